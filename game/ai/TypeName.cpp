#include "game/ai/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Vantor {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string full = (status == 0 && demangled) ? demangled.get() : type.name();
  // Drop the namespaces of the outermost name, leaving template arguments whole.
  int depth = 0;
  size_t cut = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    char c = full[i];
    if (c == '<' || c == '(')
      ++depth;
    else if (c == '>' || c == ')')
      --depth;
    else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':')
      cut = i + 2;
  }
  return full.substr(cut);
}

}  // namespace Vantor
