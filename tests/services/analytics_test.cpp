// The analytics recorder: one JSON line per event in analytics.jsonl, properties in order
// and then the super properties, written at most once per frame; the counters in the
// preferences; and a file that is damaged, unwritable or too big never stops anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "game/services/SdkRecorder.h"
#include "support/GameFolder.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Records events through the static SdkRecorder and checks what it leaves on disk. Each test makes
// its own GameFolder with this start time in seconds, and calls EndOfFrame or Flush before
// reading, since events wait in memory until then. Lines gives the raw text, Events the lines that
// parse, and Keys the order of names in an object. Later tests first put broken text, a folder, a
// link or an oversized file where the recorder writes.
constexpr int64_t kNow = 1710504000;

// A missing file gives an empty list, and a last line without a newline is still returned.
std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Skips lines that are not valid JSON instead of throwing, so the size of the result counts whole
// events only.
std::vector<ordered_json> Events(const fs::path& file) {
  std::vector<ordered_json> out;
  for (const std::string& l : Lines(file)) {
    ordered_json j = ordered_json::parse(l, nullptr, false);
    if (!j.is_discarded()) out.push_back(std::move(j));
  }
  return out;
}

// Gives the names in file order, which ordered_json keeps; plain nlohmann::json would sort them
// and hide a wrong order.
std::vector<std::string> Keys(const ordered_json& o) {
  std::vector<std::string> k;
  for (auto it = o.begin(); it != o.end(); ++it) k.push_back(it.key());
  return k;
}

void Supers() {
  SdkRecorder::SetSuperPropertiesProvider([](std::vector<SdkProperty>& into) {
    into.push_back({"level_id", int32_t{3}});
    into.push_back({"IsNew", false});
  });
}

TEST(Analytics, EachEventIsOneLineWithItsPropertiesInOrderThenTheSuperProperties) {
  testsupport::GameFolder folder("diner-analytics", kNow);
  Supers();
  const fs::path file = folder.dir / SdkRecorder::FileName;
  SdkRecorder::Ads_Play(AdsType::Get_Boost, true);
  SdkRecorder::Fight_End(42, "Win");
  // An unescaped newline in the text would split the event over two lines and break the one-line
  // rule.
  const SdkProperty odd[] = {{"Text", std::string_view("a \"quoted\"\nline")}, {"Text", int32_t{2}}};
  SdkRecorder::Track("Odd", odd);
  // Buffered until the frame ends, then one write for the frame.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(SdkRecorder::BufferedLines(), 3u);
  SdkRecorder::EndOfFrame();
  SdkRecorder::EndOfFrame();  // nothing new: no write
  // Three events and two frame ends make one write: the first call empties the buffer, the second
  // finds nothing in it.
  EXPECT_EQ(SdkRecorder::WriteCount(), 1);

  const std::vector<ordered_json> ev = Events(file);
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(Keys(ev[0]), (std::vector<std::string>{"time", "name", "properties"}));
  // Seconds become milliseconds: 1710504000 is written as 1710504000000, which needs 64 bits.
  EXPECT_EQ(ev[0]["time"], kNow * 1000);
  EXPECT_EQ(ev[0]["name"], "Ads_Play");
  EXPECT_EQ(Keys(ev[0]["properties"]),
            (std::vector<std::string>{"Ads_Type", "Ads_Has", "Level", "level_id", "IsNew"}));
  EXPECT_EQ(ev[0]["properties"]["Ads_Type"], "Get_Boost");
  EXPECT_EQ(ev[0]["properties"]["Ads_Has"], true);
  EXPECT_EQ(ev[0]["properties"]["Level"], 0);  // no player record
  EXPECT_EQ(ev[0]["properties"]["level_id"], 3);
  EXPECT_EQ(ev[1]["properties"]["Level_Time"], 42);
  EXPECT_EQ(ev[1]["properties"]["Type"], "Win");
  // A name given twice keeps its first value; texts survive escaping.
  EXPECT_EQ(ev[2]["properties"]["Text"], "a \"quoted\"\nline");
  EXPECT_EQ(Keys(ev[2]["properties"]), (std::vector<std::string>{"Text", "level_id", "IsNew"}));
}

TEST(Analytics, TheUpgradeAndBoxCountersLiveInThePreferencesAcrossRestarts) {
  testsupport::GameFolder folder("diner-analytics", kNow);
  SdkRecorder::Upgrade();
  SdkRecorder::Equip_Box(7);
  // Without this save the unload would lose the counts, and the second Upgrade would record 1
  // instead of 2.
  ASSERT_TRUE(engine::Prefs::Save());
  engine::Prefs::Unload();  // as a new process reads them
  SdkRecorder::Upgrade();
  SdkRecorder::Equip_Box(9);  // another box, the same counter
  SdkRecorder::Flush();
  const std::vector<ordered_json> ev = Events(folder.dir / SdkRecorder::FileName);
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0]["properties"]["Upgrade_buy"], 1);
  EXPECT_EQ(ev[2]["properties"]["Upgrade_buy"], 2);
  EXPECT_EQ(ev[3]["properties"]["Box_Id"], 9);
  EXPECT_EQ(ev[3]["properties"]["Big_use"], 2);
  EXPECT_EQ(engine::Prefs::GetInt("Upgrade_buy"), 2);
  // Despite its key, this holds how often Equip_Box was called, here 2, not the last id, 9.
  EXPECT_EQ(engine::Prefs::GetInt("Equip_Box_Box_Id"), 2);
}

TEST(Analytics, ADamagedFileKeepsItsBrokenLineAndTheNewEventsAreWhole) {
  testsupport::GameFolder folder("diner-analytics", kNow);
  const fs::path file = folder.dir / SdkRecorder::FileName;
  // The fragment does not end in a newline. Appending straight after it would join Login to the
  // broken line; the two lines expected below show that the event starts on its own.
  std::ofstream(file, std::ios::binary) << "{\"time\":1,\"name\":\"Lo\xff\x00gin\"," << std::flush;
  SdkRecorder::Login(true);
  SdkRecorder::EndOfFrame();
  const std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(lines.size(), 2u);
  const ordered_json j = ordered_json::parse(lines[1], nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << lines[1];
  EXPECT_EQ(j["name"], "Login");
}

TEST(Analytics, AnUnwritableFileKeepsTheEventsInMemoryUntilItCanBeWritten) {
  testsupport::GameFolder folder("diner-analytics", kNow);
  const fs::path file = folder.dir / SdkRecorder::FileName;
  fs::create_directories(file);  // a folder where the file should be
  SdkRecorder::Home(false);
  SdkRecorder::EndOfFrame();
  SdkRecorder::Flush();
  // Two failed attempts to write neither lost the event nor stored it twice.
  EXPECT_EQ(SdkRecorder::BufferedLines(), 1u);
  // However long it stays so, the memory it takes is bounded.
  const std::string big(2000, 'x');
  const SdkProperty p[] = {{"Pad", std::string_view(big)}};
  for (int i = 0; i < 2000; ++i) SdkRecorder::Track("Pad", p);
  // 2000 events of over 2000 characters would take about 4 MB. Fewer than 1000 lines means some
  // were dropped; more than 100 means the buffer was not simply emptied.
  EXPECT_LT(SdkRecorder::BufferedLines(), 1000u);
  EXPECT_GT(SdkRecorder::BufferedLines(), 100u);
  fs::remove(file);
  SdkRecorder::EndOfFrame();
  EXPECT_EQ(SdkRecorder::BufferedLines(), 0u);
  const std::vector<ordered_json> ev = Events(file);
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.back()["name"], "Pad");
}

// A link in the file's place would have the events appended to whatever it points at.
TEST(Analytics, ALinkInTheFilesPlaceIsMovedAsideNeverWrittenThrough) {
  testsupport::GameFolder folder("diner-analytics", kNow);
  const fs::path file = folder.dir / SdkRecorder::FileName;
  const fs::path target = folder.dir / "elsewhere.txt";
  std::ofstream(target) << "keep\n";
  fs::create_symlink(target, file);
  SdkRecorder::Login(true);
  SdkRecorder::EndOfFrame();
  EXPECT_EQ(Lines(target), std::vector<std::string>{"keep"});
  // Looks at the entry itself without following it, so a link still in place would be noticed.
  EXPECT_FALSE(fs::is_symlink(file));
  const std::vector<ordered_json> ev = Events(file);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0]["name"], "Login");
  int aside = 0;
  for (const auto& e : fs::directory_iterator(folder.dir))
    aside += e.path().filename().string().starts_with(std::string(SdkRecorder::FileName) + ".corrupt-");
  EXPECT_EQ(aside, 1);
}

TEST(Analytics, PastTheSizeLimitTheFileStepsAside) {
  testsupport::GameFolder folder("diner-analytics", kNow);
  const fs::path file = folder.dir / SdkRecorder::FileName;
  std::ofstream(file) << std::string(size_t(SdkRecorder::kRotateBytes), 'a') << '\n';
  SdkRecorder::Login(false);
  SdkRecorder::EndOfFrame();
  fs::path old = file;
  // This extends the file name, where /= would add a path level. The old file must be there whole:
  // kRotateBytes letters plus the newline.
  old += ".1";
  EXPECT_EQ(fs::file_size(old), uintmax_t(SdkRecorder::kRotateBytes) + 1);
  const std::vector<ordered_json> ev = Events(file);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0]["name"], "Login");
}

}  // namespace
