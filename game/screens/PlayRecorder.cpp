/*
 * Watches a run and records when each restaurant reaches its milestones, with an optional timeline
 * of JSON lines. Update writes the minutes that are due and about once a second calls Check, which
 * compares the saved level with the last entry, closes and opens entries, and stamps each
 * milestone the first time it holds. Purchases arrive from outside through Purchase and go only to
 * the timeline. The entries and the timeline are static, so Report works without the component,
 * and Reset clears them.
 */
#include "game/screens/PlayRecorder.h"

#include <cmath>
#include <fstream>
#include <memory>

#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/data/GameData.h"
#include "game/screens/UpgradeShelf.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/LevelManager.h"
#include "game/sim/SimCounters.h"

std::vector<PlayRecorder::Restaurant> PlayRecorder::restaurants;

namespace {

struct Timeline {
  std::ofstream out;
  int64_t written = 0;  // minutes written so far
  BigDecimal creditedBefore{0};
};
// Null while no timeline is open: events are then dropped and no minutes are written, but the
// milestones are still recorded.
std::unique_ptr<Timeline> timeline;

const engine::RunStateReset kForget{"PlayRecorder", &PlayRecorder::Reset};

// The restaurant the level controller has built is the save record's.
const BuildManager* BuiltStations(int level) {
  const LevelManager* lm = LevelManager::I();
  const BuildManager* bm = BuildManager::I();
  // Right after a move the save may already name the new level while the old restaurant still
  // stands. Null then keeps the old stations from counting for the new level.
  if (!lm || !lm->levelConfig || lm->levelConfig->Id != level || !bm || bm->buildMonos.empty())
    return nullptr;
  return bm;
}

double Rounded(double minutes) { return std::round(minutes * 100.0) / 100.0; }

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
  // Replaced only after the new file has opened, so a failure leaves the current timeline in use.
  timeline = std::move(t);
  return true;
}

void PlayRecorder::CloseTimeline() {
  if (timeline) timeline->out.flush();
  timeline.reset();
}

void PlayRecorder::Purchase(const char* what, const BigDecimal& price, nlohmann::ordered_json fields) {
  fields["price"] = price.ToString();
  WriteEvent(what, std::move(fields));
}

void PlayRecorder::WriteEvent(const char* event, nlohmann::ordered_json fields) {
  if (!timeline) return;
  nlohmann::ordered_json line;
  line["event"] = event;
  line["seconds"] = std::round(engine::Time::timeAsDouble() * 1000.0) / 1000.0;
  line["level"] = GameData::level();
  line["gold"] = GameData::gold().ToString();
  line["goldCredited"] = SimCounters::goldCredited.ToString();
  // Added after the common keys, which therefore come first in the line; a field with the same
  // name as one of them would overwrite its value.
  for (auto& [key, value] : fields.items()) line[key] = value;
  timeline->out << line.dump() << '\n';
}

void PlayRecorder::Update() {
  if (!GameData::IsInit) return;
  const double seconds = engine::Time::timeAsDouble();
  // With 2 minutes written, 185 seconds pass the mark of 180 and minute 3 is written; the next
  // mark is 240. The loop writes a line for each minute when one step crosses several.
  if (timeline)
    while (seconds >= double(timeline->written + 1) * 60.0) WriteMinute(timeline->written + 1);
  // Once a simulated second is close enough for minutes.
  sinceCheck_ += engine::Time::deltaTime();
  // Until the first restaurant is entered the check runs on every update, so its entry time is not
  // up to a second late.
  if (sinceCheck_ < 1.0 && !restaurants.empty()) return;
  sinceCheck_ = 0.0;
  Check(seconds / 60.0);
}

void PlayRecorder::Check(double minute) {
  const int level = GameData::level();
  if (!restaurants.empty() && restaurants.back().level != level) {
    Restaurant& left = restaurants.back();
    // The next entry starts at this same minute, so the restaurants' times join without a gap.
    // `left` must not be used after the push_back below, which may move the entries.
    left.movedOn = minute - left.enteredMinute;
    // Moving on takes the gold at Cost; the move may come before a check saw it.
    if (!left.costReached) left.costReached = left.movedOn;
    WriteEvent("movedOn", {{"from", left.level}, {"minutes", Rounded(*left.movedOn)}});
  }
  if (restaurants.empty() || restaurants.back().level != level) {
    // The first restaurant counts once it is built.
    if (restaurants.empty() && !BuiltStations(level)) return;
    Restaurant entered;
    entered.level = level;
    entered.enteredMinute = minute;
    restaurants.push_back(entered);
    // Gold above this on entering came from elsewhere than the level's opening.
    const LevelConfig* config = ConfigManager::TryGetLevelConfig(level);
    WriteEvent("entered", {{"defaultCash", config ? config->DefaultCash : 0}});
  }
  Restaurant& cur = restaurants.back();
  const BuildManager* stations = BuiltStations(level);
  if (!stations) return;
  // Stamps a milestone once and never takes it back: spending gold after costReached changes
  // nothing. Entered at minute 10 and seen at 12.5, it records 2.5.
  const auto reached = [&](std::optional<double>& when, bool now, const char* event) {
    if (when || !now) return;
    when = minute - cur.enteredMinute;
    WriteEvent(event, {{"minutes", Rounded(*when)}});
  };
  // Both start true and one lacking station turns them false. BuiltStations refuses an empty list,
  // which would otherwise pass as complete.
  bool unlocked = true, top = true;
  for (const engine::Ref<BuildMono>& ref : stations->buildMonos)
    if (const BuildMono* b = ref.Get()) {
      unlocked = unlocked && b->IsUnLock();
      top = top && b->IsMaxLevel();
    }
  reached(cur.stationsUnlocked, unlocked, "stationsUnlocked");
  reached(cur.upgradesBought, UpgradeShelf::AllBought(), "upgradesBought");
  reached(cur.stationsTop, top, "stationsTop");
  // Not null here, because BuiltStations has already checked the manager and its config.
  const LevelConfig* config = LevelManager::I()->levelConfig;
  reached(cur.costReached, GameData::gold() >= config->Cost, "costReached");
}

void PlayRecorder::WriteMinute(int64_t minute) {
  const BigDecimal credited = SimCounters::goldCredited;
  nlohmann::ordered_json line;
  line["minute"] = minute;
  line["level"] = GameData::level();
  line["gold"] = GameData::gold().ToString();
  line["goldCredited"] = credited.ToString();
  // Credited gold is compared, not the balance, so purchases don't lower the income: 20480 now and
  // 18380 a minute ago give 2100.
  line["incomePerMinute"] = (credited - timeline->creditedBefore).ToString();
  timeline->out << line.dump() << '\n';
  // Flushed each minute, so a run that dies loses little of the file; events in between may wait
  // in the buffer until then.
  timeline->out.flush();
  timeline->creditedBefore = credited;
  timeline->written = minute;
}

nlohmann::ordered_json PlayRecorder::Report() {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  const auto minutes = [](const std::optional<double>& m) -> nlohmann::ordered_json {
    // A milestone not reached appears as JSON null, which keeps it apart from one reached at
    // minute 0.
    if (!m) return nullptr;
    return Rounded(*m);
  };
  for (const Restaurant& r : restaurants) {
    out.push_back({{"level", r.level},
                   {"enteredMinute", Rounded(r.enteredMinute)},
                   {"stationsUnlockedMinutes", minutes(r.stationsUnlocked)},
                   {"upgradesBoughtMinutes", minutes(r.upgradesBought)},
                   {"stationsTopMinutes", minutes(r.stationsTop)},
                   {"costReachedMinutes", minutes(r.costReached)},
                   {"movedOnMinutes", minutes(r.movedOn)}});
  }
  return out;
}
