/*
 * Turns game events into JSON, one object per line, and appends them to a file in the data
 * directory. Track only adds text to a buffer in memory; the end of each frame writes the buffer
 * out in one go, and a loss of focus or a quit does the same and also syncs the file to disk. When
 * a write fails the buffer is kept and tried again later, with the oldest lines dropped once it
 * grows too large. The event methods at the end are thin wrappers that name the properties and
 * pass them to Track.
 */
#include "game/services/SdkRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/core/RunState.h"
#include "engine/core/WallClock.h"
#include "engine/loop/FrameLoop.h"
#include "engine/scene/Object.h"
#include "game/data/GameData.h"
#include "game/util/TimeTool.h"

namespace {

struct State {
  SdkRecorder::SuperProperties superProperties;
  std::string pending;  // whole lines, each with its newline
  size_t pendingLines = 0;
  int64_t writes = 0;
  int64_t fileBytes = -1;  // size of the file as last seen; -1 before the first write
  bool failing = false;    // the last write failed (logged once until one succeeds)
  // Kept between events so that Track reuses its memory instead of allocating a new list each
  // time.
  std::vector<SdkProperty> scratch;
};

State& S() {
  static State s;
  return s;
}

// What the run recorded last is written at quit (Leave_Game flushes).
void ForgetState() { S() = State{}; }
const engine::RunStateReset kForget{"SdkRecorder", &ForgetState};

void AppendEscaped(std::string& out, std::string_view s) {
  out += '"';
  for (const char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

template <class Int>
void AppendInt(std::string& out, Int v) {
  // The longest value, the lowest int64_t, takes 20 characters, so to_chars cannot run out of
  // room.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

void AppendValue(std::string& out, const SdkValue& v) {
  // The cases follow the order of the types in SdkValue. Changing that order without changing this
  // switch makes std::get throw.
  switch (v.index()) {
    case 0:
      out += std::get<bool>(v) ? "true" : "false";
      break;
    case 1:
      AppendInt(out, std::get<int32_t>(v));
      break;
    case 2:
      AppendInt(out, std::get<int64_t>(v));
      break;
    default:
      AppendEscaped(out, std::get<std::string_view>(v));
  }
}

std::filesystem::path FilePath() { return engine::Paths::DataDir() / SdkRecorder::FileName; }

// Appends every buffered line to the file in one write. False (logged once) on failure;
// the lines then stay buffered, up to kMaxBufferedBytes.
bool WriteBuffered(bool sync) {
  State& s = S();
  if (s.pending.empty()) return true;
  const std::filesystem::path path = FilePath();
  std::error_code ec;
  struct stat st {};
  // lstat looks at the link itself, where stat would report on its target.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A link under the file's name is kept and never written through.
    std::filesystem::path aside = path;
    aside += ".corrupt-" + std::to_string(engine::WallClock::UtcMillis());
    if (::rename(path.c_str(), aside.c_str()) == 0)
      engine::Log::Warning("analytics: {} was a link; moved aside as {}", path.string(),
                           aside.filename().string());
    s.fileBytes = 0;
  }
  // The size is read from disk only when unknown; after that it is kept up to date by adding what
  // was written.
  if (s.fileBytes < 0) {
    const auto size = std::filesystem::file_size(path, ec);
    s.fileBytes = ec ? 0 : static_cast<int64_t>(size);
  }
  if (s.fileBytes >= SdkRecorder::kRotateBytes) {
    std::filesystem::path old = path;
    old += ".1";
    // The rename replaces an earlier ".1", so one older file is kept at most. If it fails, lines
    // go on being appended to the current file.
    std::filesystem::rename(path, old, ec);
    if (ec) engine::Log::Warning("analytics: cannot move {} aside: {}", path.string(), ec.message());
    s.fileBytes = 0;
  }
  std::string chunk;
  // A file cut off mid-line (a crash, a full disk) keeps its broken line to itself.
  if (s.fileBytes > 0) {
    if (std::FILE* in = std::fopen(path.string().c_str(), "rb")) {
      // If the file ends in half an event, the newline goes in first and the next event starts on
      // a line of its own.
      if (std::fseek(in, -1, SEEK_END) == 0 && std::fgetc(in) != '\n') chunk += '\n';
      std::fclose(in);
    }
  }
  chunk += s.pending;
  // O_NOFOLLOW makes the open fail if a link has appeared since the lstat above.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && engine::WriteAll(fd, chunk);
  if (fd >= 0) {
    if (sync && ok) ::fsync(fd);
    // close stands first so that the descriptor is released even after a failed write; its own
    // error counts as a failure too.
    ok = ::close(fd) == 0 && ok;
  }
  ++s.writes;
  if (!ok) {
    if (!s.failing)
      engine::Log::Error("analytics: cannot write {}; events are kept in memory for now", path.string());
    s.failing = true;
    // Part of the chunk may have reached the file, so its size is read again next time.
    s.fileBytes = -1;
    return false;
  }
  s.failing = false;
  s.fileBytes += static_cast<int64_t>(chunk.size());
  s.pending.clear();
  s.pendingLines = 0;
  return true;
}

}  // namespace

void SdkRecorder::SetSuperPropertiesProvider(SuperProperties provider) {
  S().superProperties = std::move(provider);
}

void SdkRecorder::Track(std::string_view eventName, std::span<const SdkProperty> datas) {
  State& s = S();
  std::vector<SdkProperty>& props = s.scratch;
  props.clear();
  props.insert(props.end(), datas.begin(), datas.end());
  // The provider works on the shared scratch list, so it must not call Track itself.
  if (s.superProperties) s.superProperties(props);
  std::string& out = s.pending;
  out += "{\"time\":";
  AppendInt(out, engine::WallClock::UtcMillis());
  out += ",\"name\":";
  AppendEscaped(out, eventName);
  out += ",\"properties\":{";
  bool first = true;
  for (size_t i = 0; i < props.size(); ++i) {
    bool repeated = false;
    // The first property of a name wins, so an event's own value beats one the provider appends,
    // and the object has no repeated keys.
    for (size_t j = 0; j < i && !repeated; ++j) repeated = props[j].name == props[i].name;
    if (repeated) continue;
    if (!first) out += ',';
    first = false;
    AppendEscaped(out, props[i].name);
    out += ':';
    AppendValue(out, props[i].value);
  }
  out += "}}\n";
  ++s.pendingLines;
  // While the file cannot be written, the oldest lines make room.
  if (out.size() > kMaxBufferedBytes) {
    size_t cut = 0;
    // Cuts down to half the limit, not just below it, so that trimming does not recur on every
    // event. With a limit of 100, eleven lines of 10 bytes (110) lose six and keep five.
    while (out.size() - cut > kMaxBufferedBytes / 2) {
      const size_t nl = out.find('\n', cut);
      if (nl == std::string::npos) break;
      cut = nl + 1;
      --s.pendingLines;
    }
    out.erase(0, cut);
  }
}

namespace {

// Hears the application's focus: a phone may end an app it put in the background.
class SdkRecorderHost : public engine::Component {
 public:
  void OnApplicationFocus(bool hasFocus) override {
    if (!hasFocus) SdkRecorder::Flush();
  }
  void OnApplicationQuit() override { SdkRecorder::Flush(); }
};

}  // namespace

void SdkRecorder::Install(engine::FrameLoop& loop) {
  loop.AddEndOfFrame(&SdkRecorder::EndOfFrame);
  engine::GameObject* go = engine::GameObject::Create("SdkRecorder");
  engine::GameObject::DontDestroyOnLoad(go);
  go->AddComponent<SdkRecorderHost>();
}

void SdkRecorder::EndOfFrame() { WriteBuffered(false); }

void SdkRecorder::Flush() { WriteBuffered(true); }

int64_t SdkRecorder::WriteCount() { return S().writes; }

size_t SdkRecorder::BufferedLines() { return S().pendingLines; }

namespace {

void Send(std::string_view name, std::initializer_list<SdkProperty> props) {
  // The list's array lives until the call ends, which is enough because Track turns the properties
  // into text before it returns.
  SdkRecorder::Track(name, std::span<const SdkProperty>(props.begin(), props.size()));
}

std::string_view Name(std::string_view s) { return s; }

}  // namespace

void SdkRecorder::Login(bool First_Login) { Send("Login", {{"First_Login", First_Login}}); }

void SdkRecorder::Home(bool First_Login) { Send("Home", {{"First_Login", First_Login}}); }

void SdkRecorder::Fight_Start(int32_t Level) {
  // Also stores the level's start time, so calling this does more than send an event.
  GameData::SetLevelStartTime(TimeTool::GetLocalTimeStamp());
  Send("Fight_Start", {{"Level", Level}});
}

void SdkRecorder::Fight_End(int64_t Level_Time, std::string_view Type) {
  Send("Fight_End", {{"Level_Time", Level_Time}, {"Type", Name(Type)}});
}

void SdkRecorder::Leave_Game(int64_t Duration, int32_t Level) {
  Send("Leave_Game", {{"Duration", Duration}, {"Level", Level}});
}

void SdkRecorder::Upgrade() {
  // The count lives in the preferences and so carries on across runs; the first upgrade sends 1.
  const int n = engine::Prefs::GetInt("Upgrade_buy", 0) + 1;
  engine::Prefs::SetInt("Upgrade_buy", n);
  Send("Upgrade", {{"Upgrade_buy", int32_t{n}}});
}

void SdkRecorder::Buy(std::string_view Buy_Type) { Send("Buy", {{"Buy_Type", Name(Buy_Type)}}); }

void SdkRecorder::Equip_Box(int32_t Box_Id) {
  // One count for all boxes, whatever Box_Id is: opening box 3 and then box 5 sends Big_use 1 and
  // then 2.
  const int n = engine::Prefs::GetInt("Equip_Box_Box_Id", 0) + 1;
  engine::Prefs::SetInt("Equip_Box_Box_Id", n);
  Send("Equip_Box", {{"Box_Id", Box_Id}, {"Big_use", int32_t{n}}});
}

void SdkRecorder::Signin_Reward(int32_t Signin) { Send("Signin_Reward", {{"Signin", Signin}}); }

void SdkRecorder::Ads_Click(AdsType Ads_Type) {
  Send("Ads_Click", {{"Ads_Type", Name(AdsTypeName(Ads_Type))}, {"Level", GameData::level()}});
}

void SdkRecorder::Ads_Play(AdsType Ads_Type, bool Ads_Has) {
  Send("Ads_Play",
       {{"Ads_Type", Name(AdsTypeName(Ads_Type))}, {"Ads_Has", Ads_Has}, {"Level", GameData::level()}});
}

void SdkRecorder::Ads_Over(AdsType Ads_Type, bool Ads_Reward) {
  Send("Ads_Over",
       {{"Ads_Type", Name(AdsTypeName(Ads_Type))}, {"Ads_Reward", Ads_Reward}, {"Level", GameData::level()}});
}

void SdkRecorder::Int(InterstitialType Int_Type) {
  Send("Int", {{"Int_Type", Name(InterstitialTypeName(Int_Type))}, {"Level", GameData::level()}});
}
