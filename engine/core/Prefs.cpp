/*
 * Holds preferences as one JSON object in a static store and moves it between memory and disk.
 * Gets, sets and deletes go through Values, which loads the file when the data folder differs from
 * the one last loaded. Changes only mark the store dirty; Save writes the whole object and clears
 * the mark.
 */
#include "engine/core/Prefs.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RunState.h"

namespace engine {
namespace {

constexpr const char* kFile = "prefs.json";

struct Store {
  std::optional<std::filesystem::path> loadedFrom;
  nlohmann::json values = nlohmann::json::object();
  bool dirty = false;
};

Store& S() {
  static Store s;
  return s;
}
const RunStateReset kForget{"Prefs", &Prefs::Unload};

nlohmann::json& Values() {
  Store& s = S();
  std::filesystem::path dir = Paths::DataDir();
  // An empty optional equals no path, so the first call always goes on to load.
  if (s.loadedFrom == dir) return s.values;
  // The folder changed (or first use): pending changes belong to the old folder.
  if (s.dirty && s.loadedFrom) Prefs::Save();
  // Recorded before the read, so a missing or unparsable file counts as loaded and is not read
  // again on each call.
  s.loadedFrom = dir;
  s.values = nlohmann::json::object();
  s.dirty = false;
  auto text = ReadTextFile(dir / kFile);
  if (!text) return s.values;
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    Log::Warning("preferences file {} is unreadable; starting empty", (dir / kFile).string());
    return s.values;
  }
  s.values = std::move(parsed);
  return s.values;
}

const nlohmann::json* Find(std::string_view key) {
  auto& v = Values();
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

void Put(std::string_view key, nlohmann::json value) {
  Values()[std::string(key)] = std::move(value);
  // Set after Values has run, because a load there clears the mark.
  S().dirty = true;
}

}  // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
  auto* v = Find(key);
  return v && v->is_number_integer() ? v->get<int>() : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  auto* v = Find(key);
  return v && v->is_number_float() ? v->get<float>() : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  auto* v = Find(key);
  return v && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) { Put(key, value); }
// Kept as a JSON floating-point number: 2.0f is dumped as 2.0, so it still passes GetFloat's type
// check after a reload.
void Prefs::SetFloat(std::string_view key, float value) { Put(key, double(value)); }
void Prefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
bool Prefs::HasKey(std::string_view key) { return Find(key) != nullptr; }

void Prefs::DeleteKey(std::string_view key) {
  auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) return;
  v.erase(it);
  S().dirty = true;
}

void Prefs::DeleteAll() {
  Values() = nlohmann::json::object();
  S().dirty = true;
}

bool Prefs::Save() {
  Store& s = S();
  if (!s.dirty || !s.loadedFrom) return true;
  std::error_code ec;
  std::filesystem::create_directories(*s.loadedFrom, ec);
  if (!WriteTextFile(*s.loadedFrom / kFile, s.values.dump(1))) return false;
  // Reached only when the write succeeded; after a failure the mark stays and the next Save tries
  // again.
  s.dirty = false;
  return true;
}

bool Prefs::IsDirty() { return S().dirty; }

// Drops unsaved changes too: the store is replaced without a Save.
void Prefs::Unload() { S() = {}; }

}  // namespace engine
