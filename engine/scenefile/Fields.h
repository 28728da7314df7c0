#pragma once
// Reading a component's fields in its ReadFields. A field of the wrong type, or one the
// component does not read, is a logged error naming the document and the node being
// built (or "code" outside a document build); the field keeps its default.
//
//   void ReadFields(const nlohmann::json& j) override {
//     engine::Fields f(j, "BuildMono");
//     f.Read("buildId", buildId);
//     root = f.Node("root");
//   }   // unknown fields are reported when `f` goes away
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine {

class Fields {
 public:
  Fields(const nlohmann::json& fields, std::string_view component);
  ~Fields();
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;

  // Absent: `out` unchanged, true. Present with the wrong type: error, unchanged, false.
  bool Read(const char* name, bool& out);
  bool Read(const char* name, int& out);
  bool Read(const char* name, float& out);
  bool Read(const char* name, double& out);
  bool Read(const char* name, std::string& out);
  bool Read(const char* name, Vec3& out);
  bool Read(const char* name, std::vector<std::string>& out);
  bool Read(const char* name, std::vector<int>& out);
  // A {"node": path} reference; none when absent or unresolved.
  ObjectRef Node(const char* name);
  std::vector<ObjectRef> Nodes(const char* name);
  bool Has(const char* name) const { return json_.is_object() && json_.contains(name); }
  void Error(std::string_view what) const;

  // Where fields are being read from (set by the scene builder around each component).
  static void SetPlace(std::string place);
  // The same as SetPlace("<file>: node \"<node>\""), the text made only when asked for.
  static void SetPlace(std::string_view file, std::string_view node);
  static const std::string& Place();

 private:
  const nlohmann::json* Find(const char* name);
  bool Wrong(const char* name, std::string_view expected);
  const nlohmann::json& json_;
  std::string component_;
  std::vector<std::string> read_;
};

}  // namespace engine
