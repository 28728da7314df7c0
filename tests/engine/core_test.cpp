// Math conventions, the seeded generator, preferences and whole-file writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/RunState.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerRoundTripsAndFollowsTheAxisOrder) {
  const Vec3 angles[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 200, 30}, {80, 10, 350}};
  for (Vec3 a : angles) {
    SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
    Quat q = Quat::Euler(a);
    Quat back = Quat::Euler(q.EulerAngles());
    EXPECT_LT(Quat::Angle(q, back), 0.05f);
  }
  // Z turns first, then X, then Y: so (90, 90, 0) sends +Z down to -Y then leaves it there.
  ExpectNear(Quat::Euler(90, 90, 0) * Vec3::Forward(), {0, -1, 0});
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), {1, 0, 0});
  ExpectNear(Quat::Euler(0, 90, 90) * Vec3::Up(), {0, 0, 1});
  ExpectNear(Quat::LookRotation({1, 0, 1}) * Vec3::Forward(), Vec3{1, 0, 1}.Normalized());
}

// Rotations that agree to float precision skip the arc cosine: every pair must still come
// out bit for bit as the arc cosine gives it, the same rotation, its negation and a rotation
// one step of a float away included.
TEST(Math, AngleBetweenRotationsIsTheArcCosineBitForBit) {
  const Quat q = Quat::Euler(10, 200, 30);
  const Quat near{q.x, q.y, std::nextafter(q.z, 1.0f), q.w};
  const Quat pairs[][2] = {{q, q},
                           {q, {-q.x, -q.y, -q.z, -q.w}},
                           {q, near},
                           {Quat{}, Quat{}},
                           {Quat{}, Quat::Euler(0, 1e-3f, 0)},
                           {Quat{}, Quat::Euler(0, 0.1f, 0)},  // just short of 1
                           {Quat{}, Quat::Euler(0, 90, 0)},
                           {{0, 2, 0, 0}, {0, 1, 0, 0}},  // unnormalised: |dot| past 1
                           {q, {std::nanf(""), 0, 0, 1}}};
  for (const auto& [a, b] : pairs) {
    const float want = 2.0f * std::acos(std::min(std::fabs(Quat::Dot(a, b)), 1.0f)) * kRad2Deg;
    const float got = Quat::Angle(a, b);
    EXPECT_TRUE(SameBits(got, want) || (std::isnan(got) && std::isnan(want)))
        << a.x << "," << a.y << "," << a.z << "," << a.w << " against " << b.x << "," << b.y << "," << b.z
        << "," << b.w << ": " << got << " for " << want;
  }
}

// A direction too long to square comes out of normalising as zero; LookRotation must treat
// it as no direction at all, for the forward and for the right axis made from up.
TEST(Math, LookRotationOfDirectionsTooLongToSquare) {
  EXPECT_TRUE(SameBits(Quat::LookRotation({1e20f, 0, 0}), Quat::Identity()));
  EXPECT_TRUE(SameBits(Quat::LookRotation({0, 0, 0}), Quat::Identity()));
  // Up so long that up x forward overflows: the fallback right axis (+Y, from +Z x forward)
  // gives a proper rotation facing forward, its up along +Z.
  const Quat q = Quat::LookRotation({1, 0, 0}, {0, 1e30f, 0});
  ExpectNear(q * Vec3::Forward(), {1, 0, 0});
  ExpectNear(q * Vec3::Up(), {0, 0, 1});
  EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
}

TEST(Math, MatrixInverseAndRayTests) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 3, 4});
  Vec3 p{0.5f, -1, 2};
  ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
  Bounds b{{0, 0, 5}, {1, 1, 1}};
  float d = 0;
  EXPECT_TRUE(b.IntersectRay({{0, 0, 0}, {0, 0, 1}}, d));
  EXPECT_NEAR(d, 4.0f, 1e-5f);
  EXPECT_FALSE(b.IntersectRay({{0, 0, 0}, {0, 0, -1}}, d));
  EXPECT_FALSE(b.IntersectRay({{3, 0, 0}, {0, 0, 1}}, d));
  Plane ground = Plane::FromPointNormal({0, 1, 0}, {0, 1, 0});
  EXPECT_TRUE(ground.Raycast({{0, 5, 0}, {0, -1, 0}}, d));
  EXPECT_NEAR(d, 4.0f, 1e-5f);
}

TEST(Random, SameSeedSameNumbersAndRangesHold) {
  RandomGenerator a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint64_t x = a.NextU64();
    EXPECT_EQ(x, b.NextU64());
    differs |= x != c.NextU64();
  }
  EXPECT_TRUE(differs);
  // A fixed value pins the algorithm: saves made with a seed stay reproducible.
  EXPECT_EQ(RandomGenerator(1).NextU64(), 0xb3f2af6d0fc710c5ull);
  int hits[3] = {};
  for (int i = 0; i < 3000; ++i) {
    int v = a.Range(-1, 2);
    ASSERT_GE(v, -1);
    ASSERT_LT(v, 2);
    ++hits[v + 1];
    float f = a.Range(2.0f, 3.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 3.0f);
  }
  for (int h : hits) EXPECT_GT(h, 800);
  EXPECT_EQ(a.Range(5, 5), 5);
  Random::InitState(99);
  float first = Random::value();
  Random::InitState(99);
  EXPECT_EQ(Random::value(), first);
  EXPECT_EQ(Random::seed(), 99u);
}

class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() : dir(fs::temp_directory_path() / ("diner-prefs-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    Paths::SetDataDir(dir);
    Prefs::Unload();
  }
  ~PrefsTest() override {
    Prefs::Unload();
    Paths::Reset();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(PrefsTest, TypedValuesSurviveAReload) {
  Prefs::SetInt("Upgrade_buy", 3);
  Prefs::SetFloat("volume", 0.25f);
  Prefs::SetString("name", "Ann");
  EXPECT_EQ(Prefs::GetInt("volume", -1), -1);  // a float is not an int
  EXPECT_EQ(Prefs::GetFloat("Upgrade_buy", -1.0f), -1.0f);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Unload();
  EXPECT_EQ(Prefs::GetInt("Upgrade_buy"), 3);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("name"), "Ann");
  EXPECT_EQ(Prefs::GetString("missing", "dflt"), "dflt");
  Prefs::DeleteKey("name");
  EXPECT_FALSE(Prefs::HasKey("name"));
  Prefs::Save();
  Prefs::Unload();
  EXPECT_FALSE(Prefs::HasKey("name"));
  EXPECT_TRUE(Prefs::HasKey("volume"));
}

TEST_F(PrefsTest, UnreadableFileStartsEmptyWithAWarning) {
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.json") << "{not json";
  LogCapture log;
  EXPECT_EQ(Prefs::GetInt("a", 5), 5);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "prefs.json"));
}

TEST_F(PrefsTest, DataDirIsCreatedAndFilesReplacedWhole) {
  Paths::SetDataDir(dir / "deep" / "er");
  ASSERT_TRUE(Paths::EnsureDataDir());
  fs::path f = Paths::DataDir() / "x.txt";
  ASSERT_TRUE(WriteTextFile(f, "one"));
  ASSERT_TRUE(WriteTextFile(f, "two"));
  EXPECT_EQ(ReadTextFile(f), "two");
  EXPECT_FALSE(fs::exists(fs::path(f) += ".tmp"));
  EXPECT_FALSE(ReadTextFile(dir / "none.txt"));
  EXPECT_FALSE(ReadTextFile(dir)) << "a folder is not a file";
  EXPECT_TRUE(IsReadableFile(f));
  EXPECT_FALSE(IsReadableFile(dir / "none.txt"));
  EXPECT_FALSE(IsReadableFile(dir));

  // Every byte value, over more than one read's chunk, and an empty file.
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes.push_back(char(i * 7 % 256));
  ASSERT_TRUE(WriteTextFile(f, bytes));
  EXPECT_EQ(ReadTextFile(f), bytes);
  ASSERT_TRUE(WriteTextFile(f, ""));
  EXPECT_EQ(ReadTextFile(f), "");
}

// Links under the file's names are never written through: the preferences and other
// files would otherwise land wherever a link points.
TEST_F(PrefsTest, LinksUnderAReplacedFilesNamesAreNotFollowed) {
  Paths::SetDataDir(dir);
  ASSERT_TRUE(Paths::EnsureDataDir());
  const fs::path f = dir / "x.txt", tmp = fs::path(f) += ".tmp";
  const fs::path outside = dir / "outside.txt", outsideToo = dir / "outside2.txt";
  std::ofstream(outside) << "keep";
  std::ofstream(outsideToo) << "keep too";
  fs::create_symlink(outside, tmp);
  fs::create_symlink(outsideToo, f);
  ASSERT_TRUE(WriteTextFile(f, "new"));
  EXPECT_EQ(ReadTextFile(outside), "keep");
  EXPECT_EQ(ReadTextFile(outsideToo), "keep too");
  EXPECT_FALSE(fs::is_symlink(f));
  EXPECT_EQ(ReadTextFile(f), "new");
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
}

// Resets run last registered first, each function once however often it registers, and
// stay registered for the next run.
TEST(RunStateTest, EndRunCallsEveryResetOnceLastRegisteredFirst) {
  static std::vector<std::string> calls;
  calls.clear();
  RunState::Register("first", [] { calls.push_back("first"); });
  const RunState::Reset second = [] { calls.push_back("second"); };
  RunState::Register("second", second);
  RunState::Register("second again", second);
  RunState::EndRun();
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
  calls.clear();
  RunState::EndRun();
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
  const std::vector<std::string> names = RunState::Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "second"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "second again"), 0);
}

TEST(AssertTest, HandlerIsReplaceable) {
  {
    ScopedAssertThrow guard;
    EXPECT_THROW(Assert(false, "did you forget X?"), AssertionFailure);
    EXPECT_NO_THROW(Assert(true, "fine"));
  }
  std::string seen;
  auto prev = SetAssertHandler([&](std::string_view m, const SourceLocation&) { seen = m; });
  Assert(false, "logged only");
  SetAssertHandler(std::move(prev));
  EXPECT_EQ(seen, "logged only");
}
