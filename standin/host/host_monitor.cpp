// Progress monitors: every call told to the event listener as it is served, then recorded.
#include "standin/host/host.h"

namespace standin {

namespace {

// Keeps a null text apart from an empty one: null is told as none, empty text as a pair of quotes.
std::optional<std::string> optionalText(const char *text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

} // namespace

// Compares the handle by address and does not read through it, so a null or unknown handle is
// harmless here and gives 0. Real numbers start at 1, so 0 cannot be mistaken for a monitor.
int Host::monitorNumber(MonitorHandle monitor) const {
    for (const auto &state : monitors_) {
        if (state.get() == monitor) {
            return state->number;
        }
    }
    return 0;
}

MonitorHandle Host::monitorOpen(std::int32_t total, std::int32_t a, std::int32_t b, std::int32_t c,
                                const char *title, const char *caption1, const char *caption2) {
    auto state = std::make_unique<MonitorState>();
    // The number is the position in monitors_ counted from 1: with two monitors already opened,
    // the third gets 3. Closing does not take a monitor out of the list, so numbers are not used
    // twice.
    state->number = static_cast<int>(monitors_.size()) + 1;
    monitors_.push_back(std::move(state));
    MonitorCall call{MonitorCall::Kind::Open,
                     monitors_.back()->number,
                     {total, a, b, c},
                     {optionalText(title), optionalText(caption1), optionalText(caption2)}};
    // The listener has to be told first, because the add below moves the call's texts away.
    if (eventListener_ != nullptr) {
        eventListener_->monitorCalled(call);
    }
    monitorCalls_.add(std::move(call));
    return monitors_.back().get();
}

std::int32_t Host::monitorStep(MonitorHandle monitor, std::int32_t increment, const char *caption1,
                               const char *caption2) {
    MonitorCall call{MonitorCall::Kind::Step,
                     monitorNumber(monitor),
                     {increment},
                     {optionalText(caption1), optionalText(caption2)}};
    if (eventListener_ != nullptr) {
        eventListener_->monitorCalled(call);
    }
    monitorCalls_.add(std::move(call));
    return 0;
}

void Host::monitorSetting(MonitorHandle monitor, std::int32_t index, std::int32_t a, std::int32_t b,
                          std::int32_t c) {
    MonitorCall call{MonitorCall::Kind::Setting, monitorNumber(monitor), {index, a, b, c}, {}};
    if (eventListener_ != nullptr) {
        eventListener_->monitorCalled(call);
    }
    monitorCalls_.add(std::move(call));
}

// Only tells and records the close. The state stays in monitors_, so a later call with the same
// handle still finds its number.
void Host::monitorClose(MonitorHandle monitor) {
    MonitorCall call{MonitorCall::Kind::Close, monitorNumber(monitor), {}, {}};
    if (eventListener_ != nullptr) {
        eventListener_->monitorCalled(call);
    }
    monitorCalls_.add(std::move(call));
}

// Text is made here from the kept calls, in the order entries() gives them.
std::vector<std::string> Host::monitorTrace() const {
    std::vector<std::string> trace;
    for (const auto &call : monitorCalls_.entries()) {
        trace.push_back(describe(call));
    }
    return trace;
}

} // namespace standin
