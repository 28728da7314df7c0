/*
 * Keeps one process-wide table that maps a registered name to a component type with its factory
 * and copier, and maps the type back to its name. Creation goes from name to factory to fields to
 * attachment; copying goes from a live object's dynamic type to its name and then to the copier
 * stored under it.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Entry {
  std::type_index type;
  ComponentRegistry::Factory make;
  ComponentRegistry::Copier copy;
};

struct Table {
  // std::less<> lets a string_view be looked up without building a std::string.
  std::map<std::string, Entry, std::less<>> byName;
  std::unordered_map<std::type_index, std::string> nameOf;
};

// Built on first use, so registrations made while the program starts find it ready.
Table& T() {
  static Table t;
  return t;
}

}  // namespace

void ComponentRegistry::Add(std::string name, std::type_index type, Factory make, Copier copy) {
  auto& t = T();
  // The name is copied here before the next line moves it away.
  t.nameOf[type] = name;
  t.byName.insert_or_assign(std::move(name), Entry{type, std::move(make), std::move(copy)});
}

Component* ComponentRegistry::Create(GameObject& go, std::string_view type, const nlohmann::json& fields) {
  auto& t = T();
  auto it = t.byName.find(type);
  if (it == t.byName.end()) {
    Log::Error("unknown component type \"{}\" on \"{}\"", type, go.name());
    return nullptr;
  }
  std::unique_ptr<Component> c = it->second.make();
  try {
    // A throw is logged and the component is still attached, with whatever fields were read before
    // it.
    c->ReadFields(fields);
  } catch (const std::exception& e) {
    Log::Error("bad fields for component {} on \"{}\": {}", type, go.name(), e.what());
  }
  return go.AddComponent(std::move(c));
}

bool ComponentRegistry::Has(std::string_view type) { return T().byName.find(type) != T().byName.end(); }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [name, e] : T().byName) out.push_back(name);
  return out;
}

std::string ComponentRegistry::NameOf(const Component& c) {
  auto& t = T();
  auto it = t.nameOf.find(std::type_index(typeid(c)));
  return it == t.nameOf.end() ? std::string() : it->second;
}

std::unique_ptr<Component> ComponentRegistry::Copy(const Component& c) {
  auto& t = T();
  auto it = t.nameOf.find(std::type_index(typeid(c)));
  if (it == t.nameOf.end()) return nullptr;
  auto e = t.byName.find(it->second);
  if (e == t.byName.end() || !e->second.copy) return nullptr;
  return e->second.copy(c);
}

}  // namespace engine
