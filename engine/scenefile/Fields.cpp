/*
 * Turns a component's JSON members into typed values and reports whatever does not fit. Each Read
 * fetches its value through Find, which also notes the name in read_; the destructor compares the
 * object's keys with that list and logs the rest. A value is checked in full before the output is
 * written, so a refused one leaves the output as it was. Messages start with a place shared by the
 * whole process.
 */
#include "engine/scenefile/Fields.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scenefile/SceneBuilder.h"

namespace engine {

namespace {
// The place is kept as its parts while a build runs (copied into buffers that stay) and
// made into text only when a message needs it: most components read without a fault.
struct PlaceState {
  // Out of date while parts is true; Place then rebuilds it from file and node.
  std::string text = "code";
  std::string file, node;
  bool parts = false;
};
PlaceState& PlaceNow() {
  static PlaceState place;
  return place;
}
// Checked as a double, because 1e39 is finite there but too large for a float.
bool FiniteFloat(const nlohmann::json& v) {
  return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= FLT_MAX;
}
bool IntValue(const nlohmann::json& v) {
  if (!v.is_number_integer()) return false;
  // Large unsigned values need their own test: 18446744073709551615 read as int64 would be -1 and
  // pass the range check below.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= 0x7fffffffu;
  const auto i = v.get<std::int64_t>();
  return i >= INT32_MIN && i <= INT32_MAX;
}
}  // namespace

void Fields::SetPlace(std::string place) {
  PlaceState& p = PlaceNow();
  p.parts = false;
  p.text = place.empty() ? "code" : std::move(place);
}

void Fields::SetPlace(std::string_view file, std::string_view node) {
  PlaceState& p = PlaceNow();
  p.parts = true;
  p.file.assign(file);
  p.node.assign(node);
}

// The returned reference shows the new text after a later SetPlace, so copy it to keep it.
const std::string& Fields::Place() {
  PlaceState& p = PlaceNow();
  if (p.parts) {
    p.text = fmt::format("{}: node \"{}\"", p.file, p.node);
    p.parts = false;
  }
  return p.text;
}

// Keeps a reference to the JSON, which must outlive this object and its destructor. Null counts as
// no fields; other non-objects are logged and then read as if every field were absent.
Fields::Fields(const nlohmann::json& fields, std::string_view component)
    : json_(fields), component_(component) {
  if (!json_.is_object() && !json_.is_null()) Error("fields must be an object");
}

// Has does not note a name, so a field that is tested but not read is still reported here.
Fields::~Fields() {
  if (!json_.is_object()) return;
  for (auto it = json_.begin(); it != json_.end(); ++it)
    if (std::find(read_.begin(), read_.end(), it.key()) == read_.end())
      Error(fmt::format("has no field \"{}\"; ignored", it.key()));
}

void Fields::Error(std::string_view what) const {
  Log::Error("{}: component {}: {}", Place(), component_, what);
}

const nlohmann::json* Fields::Find(const char* name) {
  // Noted even when the field is absent or refused, so a wrong type is not reported a second time
  // as unknown.
  read_.emplace_back(name);
  if (!json_.is_object()) return nullptr;
  auto it = json_.find(name);
  return it == json_.end() ? nullptr : &*it;
}

bool Fields::Wrong(const char* name, std::string_view expected) {
  Error(fmt::format("field \"{}\" must be {}; default kept", name, expected));
  return false;
}

bool Fields::Read(const char* name, bool& out) {
  const auto* v = Find(name);
  if (!v) return true;
  if (!v->is_boolean()) return Wrong(name, "true or false");
  out = v->get<bool>();
  return true;
}

bool Fields::Read(const char* name, int& out) {
  const auto* v = Find(name);
  if (!v) return true;
  if (!IntValue(*v)) return Wrong(name, "a whole number");
  out = static_cast<int>(v->get<std::int64_t>());
  return true;
}

bool Fields::Read(const char* name, float& out) {
  const auto* v = Find(name);
  if (!v) return true;
  if (!FiniteFloat(*v)) return Wrong(name, "a finite number");
  out = static_cast<float>(v->get<double>());
  return true;
}

bool Fields::Read(const char* name, double& out) {
  const auto* v = Find(name);
  if (!v) return true;
  // No FLT_MAX limit here: 1e39 is accepted, unlike in the float overload.
  if (!v->is_number() || !std::isfinite(v->get<double>())) return Wrong(name, "a finite number");
  out = v->get<double>();
  return true;
}

bool Fields::Read(const char* name, std::string& out) {
  const auto* v = Find(name);
  if (!v) return true;
  if (!v->is_string()) return Wrong(name, "a text");
  out = v->get<std::string>();
  return true;
}

bool Fields::Read(const char* name, Vec3& out) {
  const auto* v = Find(name);
  if (!v) return true;
  if (!v->is_array() || v->size() != 3 || !FiniteFloat((*v)[0]) || !FiniteFloat((*v)[1]) ||
      !FiniteFloat((*v)[2]))
    return Wrong(name, "an array of 3 finite numbers");
  out = {float((*v)[0].get<double>()), float((*v)[1].get<double>()), float((*v)[2].get<double>())};
  return true;
}

bool Fields::Read(const char* name, std::vector<std::string>& out) {
  const auto* v = Find(name);
  if (!v) return true;
  // Every entry is checked before the list is cleared, so [\"a\", 1] keeps the whole default list.
  if (!v->is_array() || !std::all_of(v->begin(), v->end(), [](const auto& e) { return e.is_string(); }))
    return Wrong(name, "an array of texts");
  out.clear();
  for (const auto& e : *v) out.push_back(e.get<std::string>());
  return true;
}

bool Fields::Read(const char* name, std::vector<int>& out) {
  const auto* v = Find(name);
  if (!v) return true;
  if (!v->is_array() || !std::all_of(v->begin(), v->end(), IntValue))
    return Wrong(name, "an array of whole numbers");
  out.clear();
  for (const auto& e : *v) out.push_back(static_cast<int>(e.get<std::int64_t>()));
  return true;
}

ObjectRef Fields::Node(const char* name) {
  const auto* v = Find(name);
  if (!v) return {};
  if (!v->is_object() || !v->contains("node")) {
    Wrong(name, "a reference {\"node\": path}");
    return {};
  }
  // The builder has put an id beside the path by now; NodeRef reads that id, not the path.
  return SceneBuilder::NodeRef(*v);
}

std::vector<ObjectRef> Fields::Nodes(const char* name) {
  std::vector<ObjectRef> out;
  const auto* v = Find(name);
  if (!v) return out;
  if (!v->is_array()) {
    Wrong(name, "an array of references {\"node\": path}");
    return out;
  }
  // An entry without a usable id becomes an empty reference, so positions still match the
  // document.
  for (const auto& e : *v) out.push_back(SceneBuilder::NodeRef(e));
  return out;
}

}  // namespace engine
