/*
 * Translates between the toolkit's control types and the host's type names. Both directions scan
 * the same table, so a name that is read in is the name that is written out.
 */
#include "standin/toolkit/control_type.h"

#include <iterator>
#include <ostream>

#include "host/zr_panels.h"

namespace standin {

namespace {

struct NamedType {
    ControlType type;
    const char *name;
};

// A type without a row here cannot be found by name and prints as an empty string, so a new
// enumerator needs its row.
constexpr NamedType NAMED_TYPES[] = {
    {ControlType::Text, ZR_TEXT_CONTROL},
    {ControlType::Info, ZR_INFO_CONTROL},
    {ControlType::Edit, ZR_EDIT_CONTROL},
    {ControlType::Button, ZR_BUTTON_CONTROL},
    {ControlType::Num, ZR_NUM_CONTROL},
    {ControlType::Bool, ZR_BOOL_CONTROL},
    {ControlType::TabChoice, ZR_TAB_CHOICE_CONTROL},
    {ControlType::ListBox, ZR_LIST_BOX_CONTROL},
    {ControlType::Area, ZR_AREA_CONTROL},
};

} // namespace

std::optional<ControlType> controlTypeNamed(std::string_view name) {
    for (const NamedType &named : NAMED_TYPES) {
        // Compares characters, not pointers, so a caller's own copy of a name matches too; case
        // counts.
        if (name == named.name) {
            return named.type;
        }
    }
    return std::nullopt;
}

const char *controlTypeName(ControlType type) {
    for (const NamedType &named : NAMED_TYPES) {
        if (named.type == type) {
            return named.name;
        }
    }
    return "";
}

std::ostream &operator<<(std::ostream &out, ControlType type) {
    return out << controlTypeName(type);
}

} // namespace standin
