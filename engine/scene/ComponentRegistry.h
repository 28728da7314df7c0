#pragma once
// Component types by name, for the scene-file reader and for Instantiate.
//
//   engine::RegisterComponentType<Spinner>("Spinner");
//   engine::ComponentRegistry::Create(*go, "Spinner", fields);
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Copier = std::function<std::unique_ptr<Component>(const Component&)>;

  // Registers (or replaces) a type. Copyable types can be cloned by Instantiate.
  template <class T>
  static void Register(std::string name) {
    static_assert(std::derived_from<T, Component>);
    Copier copier;
    if constexpr (std::is_copy_constructible_v<T>)
      copier = [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
    Add(
        std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); }, std::move(copier));
  }

  // Makes the named component, fills its fields, then attaches it (Awake runs at once
  // when the object is active). Null, with a logged error, for an unknown name.
  static Component* Create(GameObject& go, std::string_view type,
                           const nlohmann::json& fields = nlohmann::json::object());
  static bool Has(std::string_view type);
  static std::vector<std::string> Names();
  // Registered name of a component's type; empty when unregistered.
  static std::string NameOf(const Component& c);
  // A copy of `c` (fields as the copy constructor copies them), or null when its type is
  // not registered as copyable.
  static std::unique_ptr<Component> Copy(const Component& c);

 private:
  static void Add(std::string name, std::type_index type, Factory make, Copier copy);
};

template <class T>
void RegisterComponentType(std::string name) {
  ComponentRegistry::Register<T>(std::move(name));
}

}  // namespace engine
