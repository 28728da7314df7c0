// The font and image libraries and the sound decoder on desktop Linux: not among what the dynamic loader
// maps at exec, opened by the first call that needs them.
#include <SDL_ttf.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

namespace {

// The libraries the executable itself names (DT_NEEDED).
std::vector<std::string> Needed() {
  std::vector<std::string> out;
  const char* strings = nullptr;
  for (const ElfW(Dyn)* d = _DYNAMIC; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
  if (!strings) return out;
  for (const ElfW(Dyn)* d = _DYNAMIC; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_NEEDED) out.emplace_back(strings + d->d_un.d_val);
  return out;
}

bool Loaded(const std::string& part) {
  std::pair<const std::string*, bool> args{&part, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* a = static_cast<std::pair<const std::string*, bool>*>(data);
        if (info->dlpi_name && std::string(info->dlpi_name).find(*a->first) != std::string::npos)
          a->second = true;
        return 0;
      },
      &args);
  return args.second;
}

// Where the program's TTF_Init lives: the library itself when it is linked as usual.
std::string Home(void* fn) {
  Dl_info info{};
  return dladdr(fn, &info) && info.dli_fname ? info.dli_fname : "";
}

}  // namespace

TEST(SdlAddons, NoneIsLinkedAtExecAndTheFontLibraryOpensOnItsFirstUse) {
#if !defined(__linux__) || defined(__ANDROID__)
  GTEST_SKIP() << "linked as usual on this platform";
#endif
  EXPECT_EQ(Home(reinterpret_cast<void*>(&TTF_Init)).find("libSDL2_ttf"), std::string::npos)
      << "the program's TTF_Init is the library's own";
  const std::vector<std::string> needed = Needed();
  ASSERT_FALSE(needed.empty());
  bool sdl = false;
  for (const std::string& n : needed) {
    sdl = sdl || n.starts_with("libSDL2-2.0");
    for (const char* addon : {"libSDL2_ttf", "libSDL2_image", "libvorbisfile"})
      EXPECT_EQ(n.find(addon), std::string::npos) << n;
  }
  EXPECT_TRUE(sdl) << "SDL itself stays linked";

  const bool before = Loaded("libSDL2_ttf");
  if (!before) {
    // Asking or shutting down opens nothing.
    EXPECT_EQ(TTF_WasInit(), 0);
    TTF_Quit();
    EXPECT_FALSE(Loaded("libSDL2_ttf"));
  }
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  EXPECT_TRUE(Loaded("libSDL2_ttf"));
  EXPECT_GT(TTF_WasInit(), 0);
  TTF_Quit();
}
