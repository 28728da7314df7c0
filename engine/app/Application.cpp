/*
 * Answers two questions about the host: its language, mapped from the first locale SDL reports to
 * an English name, and an identifier drawn once at random and read back on later calls.
 */
#include "engine/app/Application.h"

#include <SDL.h>

#include <random>

#include "engine/core/Paths.h"

namespace engine {

std::string Application::systemLanguage() {
  std::string code;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) code = locales[0].language;
    // SDL hands the list to the caller, so the code is copied out before it is freed.
    SDL_free(locales);
  }
  if (code.empty()) return "English";
  static const struct {
    const char* code;
    const char* name;
  } kNames[] = {{"zh", "Chinese"}, {"en", "English"}, {"ja", "Japanese"}, {"ko", "Korean"},
                {"fr", "French"},  {"de", "German"},  {"es", "Spanish"},  {"pt", "Portuguese"},
                {"ru", "Russian"}, {"it", "Italian"}};
  for (auto& n : kNames)
    if (code == n.code) return n.name;
  return "English";
}

std::string Application::deviceUniqueIdentifier() {
  auto file = Paths::DataDir() / "device_id";
  // Only a text of exactly 32 characters counts; a missing or cut file leads to a new draw.
  if (auto text = ReadTextFile(file); text && text->size() == 32) return *text;
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) id += hex[rd() & 15u];
  Paths::EnsureDataDir();
  WriteTextFile(file, id);
  return id;
}

}  // namespace engine
