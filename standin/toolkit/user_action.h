// One step of the scripted user, played when the panel it belongs to opens.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

struct UserAction {
    enum class Kind {
        Press,     // operate the control labelled `label`: its event handler is called
        Type,      // type `text` into the field labelled `label`, then its handler is called
        SetValue,  // set the toggle or number labelled `label` to `number`, then its handler
        PickTab,   // pick tab `number` of the panel's first tab choice, then its handler
        ClickArea, // click the `number`th ControlType::Area of the panel (0 is the first added)
        ClickList, // click row `number` of the list box labelled `label`, then its handler
        Redraw,    // redraw the whole panel, as when it is uncovered
        Confirm,   // close the panel with OK: openPanel returns nonzero
        Cancel,    // close the panel with Cancel: openPanel returns 0
    };

    Kind kind = Kind::Confirm;
    std::string label;
    std::string text;
    std::intptr_t number = 0;

    static UserAction press(std::string label);
    static UserAction type(std::string label, std::string text);
    static UserAction setValue(std::string label, std::intptr_t value);
    static UserAction pickTab(std::intptr_t tab);
    static UserAction clickArea(std::intptr_t nth);
    static UserAction clickList(std::string label, std::intptr_t row);
    static UserAction redraw();
    static UserAction confirm();
    static UserAction cancel();

    // "press \"OK\"", "type \"Name\" \"text\"", "pickTab 2", "clickArea 20", "confirm", ...
    std::string describe() const;
};

} // namespace standin
