#include "game/screens/PlayRecorder.h"

#include <cmath>
#include <fstream>
#include <memory>

#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "game/config/LevelConfig.h"
#include "game/data/GameData.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/LevelManager.h"
#include "game/sim/PlayerActions.h"
#include "game/sim/SimCounters.h"

std::vector<PlayRecorder::Restaurant> PlayRecorder::restaurants;

namespace {

struct Timeline {
  std::ofstream out;
  int64_t written = 0;  // minutes written so far
  BigDecimal creditedBefore{0};
};
std::unique_ptr<Timeline> timeline;

const engine::RunStateReset kForget{"PlayRecorder", &PlayRecorder::Reset};

// The restaurant the level controller has built is the save record's.
const BuildManager* BuiltStations(int level) {
  const LevelManager* lm = LevelManager::I();
  const BuildManager* bm = BuildManager::I();
  if (!lm || !lm->levelConfig || lm->levelConfig->Id != level || !bm || bm->buildMonos.empty())
    return nullptr;
  return bm;
}

}  // namespace

PlayRecorder* PlayRecorder::Create() {
  engine::GameObject* go = engine::GameObject::Create("PlayRecorder");
  engine::GameObject::DontDestroyOnLoad(go);
  return go->AddComponent<PlayRecorder>();
}

void PlayRecorder::Reset() {
  restaurants.clear();
  CloseTimeline();
}

bool PlayRecorder::OpenTimeline(const std::string& path, std::string* error) {
  auto t = std::make_unique<Timeline>();
  t->out.open(path, std::ios::out | std::ios::trunc);
  if (!t->out) {
    if (error) *error = "cannot write the timeline to " + path;
    return false;
  }
  timeline = std::move(t);
  return true;
}

void PlayRecorder::CloseTimeline() {
  if (timeline) timeline->out.flush();
  timeline.reset();
}

void PlayRecorder::Update() {
  if (!GameData::IsInit) return;
  const double seconds = engine::Time::timeAsDouble();
  if (timeline)
    while (seconds >= double(timeline->written + 1) * 60.0) WriteMinute(timeline->written + 1);
  // Once a simulated second is close enough for minutes.
  sinceCheck_ += engine::Time::deltaTime();
  if (sinceCheck_ < 1.0 && !restaurants.empty()) return;
  sinceCheck_ = 0.0;
  Check(seconds / 60.0);
}

void PlayRecorder::Check(double minute) {
  const int level = GameData::level();
  if (!restaurants.empty() && restaurants.back().level != level) {
    Restaurant& left = restaurants.back();
    left.movedOn = minute - left.enteredMinute;
  }
  if (restaurants.empty() || restaurants.back().level != level) {
    // The first restaurant counts once it is built.
    if (restaurants.empty() && !BuiltStations(level)) return;
    Restaurant entered;
    entered.level = level;
    entered.enteredMinute = minute;
    restaurants.push_back(entered);
  }
  Restaurant& cur = restaurants.back();
  const BuildManager* stations = BuiltStations(level);
  if (!stations) return;
  if (!cur.stationsUnlocked) {
    bool all = true;
    for (const engine::Ref<BuildMono>& ref : stations->buildMonos)
      if (const BuildMono* b = ref.Get(); b && !b->IsUnLock()) all = false;
    if (all) cur.stationsUnlocked = minute - cur.enteredMinute;
  }
  if (!cur.upgradesBought && PlayerActions::UnboughtUpgrades().empty())
    cur.upgradesBought = minute - cur.enteredMinute;
}

void PlayRecorder::WriteMinute(int64_t minute) {
  const BigDecimal credited = SimCounters::goldCredited;
  nlohmann::ordered_json line;
  line["minute"] = minute;
  line["level"] = GameData::level();
  line["gold"] = GameData::gold().ToString();
  line["goldCredited"] = credited.ToString();
  line["incomePerMinute"] = (credited - timeline->creditedBefore).ToString();
  timeline->out << line.dump() << '\n';
  timeline->out.flush();
  timeline->creditedBefore = credited;
  timeline->written = minute;
}

nlohmann::ordered_json PlayRecorder::Report() {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  const auto minutes = [](const std::optional<double>& m) -> nlohmann::ordered_json {
    if (!m) return nullptr;
    return std::round(*m * 100.0) / 100.0;
  };
  for (const Restaurant& r : restaurants) {
    out.push_back({{"level", r.level},
                   {"enteredMinute", std::round(r.enteredMinute * 100.0) / 100.0},
                   {"stationsUnlockedMinutes", minutes(r.stationsUnlocked)},
                   {"upgradesBoughtMinutes", minutes(r.upgradesBought)},
                   {"movedOnMinutes", minutes(r.movedOn)}});
  }
  return out;
}
