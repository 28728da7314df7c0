#pragma once
// Short type names for the AI debug texts: the class name without namespaces.
#include <string>
#include <typeinfo>

namespace Vantor {

std::string TypeName(const std::type_info& type);

}  // namespace Vantor
