/*
 * Builds the steps of a scripted user and puts them into words. The factories all go through make
 * and fill just the fields their kind uses, so kind decides which of label, text and number mean
 * anything. describe reads the same fields back, and the script player logs that text for played
 * and refused steps alike.
 */
#include "standin/toolkit/user_action.h"

#include <utility>

namespace standin {

namespace {

UserAction make(UserAction::Kind kind, std::string label = {}, std::string text = {},
                std::intptr_t number = 0) {
    UserAction action;
    action.kind = kind;
    action.label = std::move(label);
    action.text = std::move(text);
    action.number = number;
    return action;
}

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

} // namespace

UserAction UserAction::press(std::string label) { return make(Kind::Press, std::move(label)); }

UserAction UserAction::type(std::string label, std::string text) {
    return make(Kind::Type, std::move(label), std::move(text));
}

// The value travels in number and text stays empty; a value of 40 for the label Width reads back
// as setValue "Width" 40.
UserAction UserAction::setValue(std::string label, std::intptr_t value) {
    return make(Kind::SetValue, std::move(label), {}, value);
}

UserAction UserAction::pickTab(std::intptr_t tab) { return make(Kind::PickTab, {}, {}, tab); }

UserAction UserAction::clickArea(std::intptr_t nth) { return make(Kind::ClickArea, {}, {}, nth); }

UserAction UserAction::clickList(std::string label, std::intptr_t row) {
    return make(Kind::ClickList, std::move(label), {}, row);
}

UserAction UserAction::redraw() { return make(Kind::Redraw); }

UserAction UserAction::confirm() { return make(Kind::Confirm); }

UserAction UserAction::cancel() { return make(Kind::Cancel); }

std::string UserAction::describe() const {
    switch (kind) {
    case Kind::Press: return "press " + quoted(label);
    case Kind::Type: return "type " + quoted(label) + " " + quoted(text);
    case Kind::SetValue: return "setValue " + quoted(label) + " " + std::to_string(number);
    case Kind::PickTab: return "pickTab " + std::to_string(number);
    case Kind::ClickArea: return "clickArea " + std::to_string(number);
    case Kind::ClickList: return "clickList " + quoted(label) + " " + std::to_string(number);
    case Kind::Redraw: return "redraw";
    case Kind::Confirm: return "confirm";
    case Kind::Cancel: return "cancel";
    }
    // Reached only when kind holds a value outside the enumeration, since the switch returns for
    // each of its members.
    return "?";
}

} // namespace standin
