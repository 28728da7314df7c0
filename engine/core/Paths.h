#pragma once
// Where things live: the assets folder (build default DINER_ASSETS_DIR, --assets overrides)
// and the persistent data folder (SDL's per-user preference path, --data-dir overrides),
// plus whole-file text reading and writing.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct SDL_RWops;

namespace engine {

class Paths {
 public:
  static std::filesystem::path AssetsDir();
  static void SetAssetsDir(const std::filesystem::path& dir);
  // The data folder; the per-user default until SetDataDir is called.
  static std::filesystem::path DataDir();
  static void SetDataDir(const std::filesystem::path& dir);
  // SDL's per-user preference path for this game; a folder under the working directory
  // when SDL cannot give one.
  static std::filesystem::path DefaultDataDir();
  // Creates the data folder when missing. False (and logged) when it cannot be made.
  static bool EnsureDataDir();
  // Flushes every file of the data folder, and the folder itself (its renames), from the
  // system's cache to storage: after it, a phone that ends the app, or loses power, keeps
  // them. Answers how many files were synced; logs what could not be.
  static int SyncDataDir();
  // The data folder as text, for the game's file names.
  static std::string persistentDataPath() { return DataDir().string(); }
  // Back to the defaults (tests).
  static void Reset();
};

// Opens a file for reading through SDL's file functions: the one way the engine and the
// game open what they read (whole files below, fonts streamed by the font library). On a
// phone a relative path reads from the APK's packed assets, which no other file call can
// see. Null for a missing or unreadable file, or a folder. The caller closes it.
SDL_RWops* OpenReadStream(const std::filesystem::path& file);
// The whole file's bytes, the one whole-file reader of the engine and the game (assets,
// tables, save, preferences), through SDL's file functions so that a phone's packed assets
// read the same way. A missing or unreadable file, or a folder, answers none.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file);
// Whether ReadTextFile can open the file (a folder is none), asked the same way.
bool IsReadableFile(const std::filesystem::path& file);
// Writes every byte of `text` to an open descriptor, again after an interruption. False,
// with errno set, when the descriptor refuses. With `at` the bytes go from that offset on
// and the descriptor's own position stays where it was.
bool WriteAll(int fd, std::string_view text, std::optional<off_t> at = std::nullopt);
// Writes through a temporary file in the same folder renamed over the target, so a crash
// leaves either the old or the new text. False (and logged) on failure.
bool WriteTextFile(const std::filesystem::path& file, std::string_view text);

}  // namespace engine
