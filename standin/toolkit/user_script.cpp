// The scripted user: what happens between a panel's first picture and its closing.
#include <algorithm>

#include "standin/toolkit/toolkit_impl.h"

namespace standin {

namespace {

// The first match in add order wins, so of two controls sharing a label the later one cannot be
// reached by it. An empty label finds the first unlabelled control.
ControlEntry *labelled(Toolkit::Impl &impl, const PanelEntry &panel, const std::string &label) {
    for (const auto id : panel.state.controls) {
        if (impl.controls[id]->state.label == label) {
            return impl.controls[id].get();
        }
    }
    return nullptr;
}

ControlEntry *nthOfType(Toolkit::Impl &impl, const PanelEntry &panel, ControlType type,
                        std::intptr_t nth) {
    for (const auto id : panel.state.controls) {
        // nth drops only when the type matches, so 1 picks the second control of that type. A
        // negative nth finds nothing and ends as a refusal.
        if (impl.controls[id]->state.type == type && nth-- == 0) {
            return impl.controls[id].get();
        }
    }
    return nullptr;
}

ControlEntry *targetOf(Toolkit::Impl &impl, const PanelEntry &panel, const UserAction &action) {
    switch (action.kind) {
    case UserAction::Kind::PickTab: return nthOfType(impl, panel, ControlType::TabChoice, 0);
    case UserAction::Kind::ClickArea:
        return nthOfType(impl, panel, ControlType::Area, action.number);
    default: return labelled(impl, panel, action.label);
    }
}

// Why the user cannot do this, or empty when they can.
std::string refusal(const ControlEntry *target, const UserAction &action) {
    // The null test must come first because the others read the target. The first reason found is
    // reported, so a control both hidden and disabled is "hidden".
    if (target == nullptr) {
        return "no such control";
    }
    if (target->state.hidden()) {
        return "hidden";
    }
    if (target->state.disabled()) {
        return "disabled";
    }
    // Numbers count from 0: with three tabs, 0 to 2 pass while 3 and -1 are refused. For a list
    // the limit is the rows fetched last.
    const auto outside = [&](std::size_t count) {
        return action.number < 0 || static_cast<std::size_t>(action.number) >= count;
    };
    if (action.kind == UserAction::Kind::PickTab && outside(target->state.items.size())) {
        return "no such tab";
    }
    if (action.kind == UserAction::Kind::ClickList && outside(target->state.listRows.size())) {
        return "no such row";
    }
    return {};
}

void play(Toolkit::Impl &impl, PanelEntry &panel, const UserAction &action) {
    const std::size_t panelId = panel.state.id;
    // A redraw has no target control, so it is handled before the lookup that would refuse it.
    if (action.kind == UserAction::Kind::Redraw) {
        impl.record(callOf("user", panelId, NO_ID, 0, 0, action.describe()));
        impl.redrawPanel(panel);
        return;
    }
    ControlEntry *target = targetOf(impl, panel, action);
    const std::string why = refusal(target, action);
    if (!why.empty()) {
        // A refused step changes no state and calls no handler; its reason goes into the entry's
        // label.
        impl.record(callOf("refused", panelId, NO_ID, 0, 0, action.describe(), why));
        return;
    }
    impl.record(callOf("user", panelId, NO_ID, 0, 0, action.describe()));
    switch (action.kind) {
    case UserAction::Kind::Type: target->state.text = action.text; break;
    case UserAction::Kind::SetValue:
    case UserAction::Kind::PickTab:
    case UserAction::Kind::ClickList: target->state.value = action.number; break;
    default: break;
    }
    if (action.kind != UserAction::Kind::Press && action.kind != UserAction::Kind::ClickArea) {
        impl.fitSurface(panel);
        // paintControl does not refetch list rows, so the clicked row number still refers to the
        // rows the user was shown.
        impl.paintControl(*target); // the new value shows before the handler runs
    }
    impl.callEventHandler(*target);
}

} // namespace

bool Toolkit::Impl::runPanel(PanelEntry &panel) {
    PanelState &state = panel.state;
    state.open = true;
    ++state.opens;
    redrawPanel(panel);

    std::vector<UserAction> actions;
    if (const auto found = scripts.find(state.title);
        found != scripts.end() && !found->second.empty()) {
        // The script leaves the queue before it is played, so a handler that opens another panel
        // with this title gets the next script, not this one again.
        actions = std::move(found->second.front());
        found->second.pop_front();
    }
    bool confirmed = true;
    for (const auto &action : actions) {
        // Checked before each step, since the first redraw or an earlier handler may have
        // destroyed the panel.
        if (state.destroyed) {
            break;
        }
        if (action.kind == UserAction::Kind::Confirm || action.kind == UserAction::Kind::Cancel) {
            record(callOf("user", state.id, NO_ID, 0, 0, action.describe()));
            confirmed = action.kind == UserAction::Kind::Confirm;
            break;
        }
        play(*this, panel, action);
    }
    // A panel its own handler destroyed cannot be confirmed: its controls are gone.
    confirmed = confirmed && !state.destroyed;
    // A destroyed panel has no surface left, so shown keeps whatever an earlier opening stored.
    if (panel.surface) {
        state.shown = Picture{panel.surface->width, panel.surface->height, panel.pixels};
    }
    state.open = false;
    state.lastConfirmed = confirmed;
    return confirmed;
}

} // namespace standin
