#pragma once
// Key-value preferences kept in "prefs.json" in the data folder. Values are typed: an int
// read as a float (or the other way) answers the default. Loaded on first use from the
// current data folder (and again after the folder changes); changes are written by Save,
// which the frame loop calls at the end of any frame that changed something, and at quit.
#include <string>
#include <string_view>

namespace engine {

class Prefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes pending changes; true when nothing was pending or the write succeeded.
  static bool Save();
  static bool IsDirty();
  // Forgets what was loaded; the next use reads the file again (tests, data folder change).
  static void Unload();
};

}  // namespace engine
