// The control types addControl knows, as the toolkit keeps them. A type name enters as text
// once, at addControl; everything past it, tests included, names a type by this enum, so a
// misspelt type fails to compile instead of matching nothing.
#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

namespace standin {

enum class ControlType { Text, Info, Edit, Button, Num, Bool, TabChoice, ListBox, Area };

// The type addControl's name stands for (ZR_*_CONTROL), or nothing for a name it does not know.
std::optional<ControlType> controlTypeNamed(std::string_view name);
// The name addControl takes for the type.
const char *controlTypeName(ControlType type);

// Writes the type's name, so test failures read as the name.
std::ostream &operator<<(std::ostream &out, ControlType type);

} // namespace standin
