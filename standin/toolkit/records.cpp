/*
 * Turns call log entries and numeric toolkit codes into readable text. ToolkitCall::describe picks
 * a line layout by the op string and fills it from the entry's shared fields, so what code, value,
 * text and label mean depends on the op. Small helpers keep the pieces uniform: ids read p0 or c3,
 * a missing id reads null, and a code without a name reads as its number.
 */
#include "standin/toolkit/records.h"

#include <cstdio>

namespace standin {

namespace {

// Built by appending rather than with operator+ on temporaries: GCC 12 at -O3 reports
// false -Wrestrict overlaps for the inlined concatenation.
std::string prefixed(char prefix, const std::string &text) {
    std::string out(1, prefix);
    out.append(text);
    return out;
}

// Nothing is escaped, so a path such as D:\out shows its single backslash.
std::string quoted(const std::string &text) {
    std::string out = prefixed('"', text);
    out.push_back('"');
    return out;
}

std::string panelName(std::size_t id) {
    return id == NO_ID ? "null" : prefixed('p', std::to_string(id));
}

std::string controlName(std::size_t id) {
    return id == NO_ID ? "null" : prefixed('c', std::to_string(id));
}

std::string hex(std::intptr_t value) {
    char buffer[32];
    // %jx expects a uintmax_t, hence the cast. A negative value wraps to its two's complement
    // form, so -1 prints as all f digits.
    std::snprintf(buffer, sizeof buffer, "0x%jx", static_cast<std::uintmax_t>(value));
    return buffer;
}

std::string numberList(const std::vector<std::int32_t> &values) {
    std::string out;
    for (const auto value : values) {
        out.push_back(' ');
        out.append(std::to_string(value));
    }
    return out;
}

std::string codeName(std::int32_t code, const char *const *names, std::size_t count) {
    // The sign test must come before the cast, since a negative code would turn into a huge index.
    // Null entries mark gaps in the numbering and fall back to the number too.
    if (code >= 0 && static_cast<std::size_t>(code) < count && names[code] != nullptr) {
        return names[code];
    }
    return std::to_string(code);
}

} // namespace

std::string controlAttrName(std::int32_t code) {
    // The position in the table is the code, so the null entries must stay to keep later names
    // aligned: 4 gives CA_VALUE, 10 gives "10" and 13 gives CA_DRAW_HANDLER.
    static const char *const names[] = {
        "CA_LEFT",       "CA_TOP",       "CA_WIDTH",       "CA_HEIGHT",       "CA_VALUE",
        "CA_FIELD_LEFT", "CA_FIELD_TOP", "CA_FIELD_WIDTH", "CA_FIELD_HEIGHT", "CA_LABEL_WIDTH",
        nullptr,         nullptr,        nullptr,          "CA_DRAW_HANDLER", "CA_EVENT_HANDLER",
        nullptr,         "CA_USER_DATA", "CA_PANEL",       "CA_SERVICES"};
    return codeName(code, names, std::size(names));
}

std::string panelAttrName(std::int32_t code) {
    static const char *const names[] = {nullptr, nullptr, "PA_WIDTH",        "PA_HEIGHT", nullptr,
                                        nullptr, nullptr, "PA_DRAW_HANDLER", nullptr,     nullptr,
                                        nullptr, nullptr, "PA_USER_DATA"};
    return codeName(code, names, std::size(names));
}

std::string drawModeName(std::int32_t mode) {
    static const char *const names[] = {"DM_HIDE", "DM_NORMAL", "DM_DISABLED", "DM_REFRESH"};
    return codeName(mode, names, std::size(names));
}

std::string colourName(std::int32_t colour) {
    switch (colour) {
    case COLOR_CONTROL_FRAME: return "COLOR_CONTROL_FRAME";
    case COLOR_FIELD_FRAME: return "COLOR_FIELD_FRAME";
    case COLOR_TAB_RULE: return "COLOR_TAB_RULE";
    default: return std::to_string(colour);
    }
}

std::string ToolkitCall::describe() const {
    // Panel and control attributes are numbered separately and overlap: in the name tables 7 is
    // PA_DRAW_HANDLER for a panel but CA_FIELD_WIDTH for a control. The op therefore has to decide
    // which set of codes is tested.
    const bool panelOp = op == "getPanelAttr" || op == "setPanelAttr";
    const bool pointer = panelOp
                             ? (code == PA_DRAW_HANDLER || code == PA_USER_DATA)
                             : (code == CA_DRAW_HANDLER || code == CA_EVENT_HANDLER ||
                                code == CA_USER_DATA || code == CA_PANEL || code == CA_SERVICES);
    // isText wins over the attribute code, so a string value is quoted whatever its code. This
    // form is used only by the four attribute ops below; the other layouts format value
    // themselves.
    const std::string shown = isText ? quoted(text) : pointer ? hex(value) : std::to_string(value);

    if (op == "createPanel") {
        return op + " " + quoted(text) + " -> " + (panel == NO_ID ? "failed" : panelName(panel));
    }
    if (op == "addControl") {
        // Here text is the control's type name, written bare, while the label is quoted so that an
        // empty or blank one stays visible.
        return op + " " + panelName(panel) + " " + text + " " + quoted(label) + " -> " +
               (control == NO_ID ? "failed" : controlName(control));
    }
    if (op == "destroyPanel" || op == "panelDrawHandler") {
        return op + " " + panelName(panel);
    }
    if (op == "openPanel") {
        return op + " " + panelName(panel) + " " + std::to_string(code);
    }
    if (op == "closePanel") {
        return op + " " + panelName(panel) + " -> " + std::to_string(value);
    }
    if (op == "getPanelAttr") {
        return op + " " + panelName(panel) + " " + panelAttrName(code) + " -> " + shown;
    }
    if (op == "setPanelAttr") {
        return op + " " + panelName(panel) + " " + panelAttrName(code) + " " + shown;
    }
    if (op == "nextControl") {
        // value holds the id of the control that was found. A negative one means there was none
        // and is mapped to NO_ID, so the line ends in null.
        return op + " " + panelName(panel) + " " + controlName(control) + " -> " +
               controlName(value < 0 ? NO_ID : static_cast<std::size_t>(value));
    }
    if (op == "getAttr") {
        return op + " " + controlName(control) + " " + controlAttrName(code) + " -> " + shown;
    }
    if (op == "setAttr") {
        return op + " " + controlName(control) + " " + controlAttrName(code) + " " + shown;
    }
    if (op == "drawControl" || op == "areaDrawHandler") {
        return op + " " + controlName(control) + " " + drawModeName(code);
    }
    if (op == "eventHandler") {
        return op + " " + controlName(control);
    }
    if (op == "listCount") {
        return op + " " + controlName(control) + " -> " + std::to_string(value);
    }
    if (op == "listItem") {
        // value is the row asked for and text the string that came back, hence the quotes around
        // text alone.
        return op + " " + controlName(control) + " " + std::to_string(value) + " -> " +
               quoted(text);
    }
    if (op == "drawLine") {
        return op + " " + panelName(panel) + " " + colourName(code) + numberList(numbers);
    }
    if (op == "drawBorder") {
        // code is a border style here, not a colour as in drawLine, so it stays a number.
        return op + " " + panelName(panel) + " " + std::to_string(code) + numberList(numbers);
    }
    if (op == "drawRGBPixel") {
        return op + " " + panelName(panel) + numberList(numbers);
    }
    if (op == "refused") {
        // text is the action that was not played and label the reason, which goes in the brackets.
        return op + " " + panelName(panel) + " " + text + " (" + label + ")";
    }
    // Serves "user", and also any op without a layout above, which then shows only its panel and
    // text.
    return op + " " + panelName(panel) + " " + text;
}

} // namespace standin
