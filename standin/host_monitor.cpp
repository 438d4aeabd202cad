// Progress monitors: every call recorded; on a console, drawn as a bar on a terminal and as
// one plain line per change otherwise.
#include <algorithm>

#include "standin/host.h"

namespace standin {

namespace {

// Null and empty captions must stay apart: in drawMonitor() a step with two null captions keeps
// the old caption, while an empty one clears it.
std::optional<std::string> optionalText(const char *text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

constexpr int BAR_WIDTH = 30;

} // namespace

// The handle is only compared, never dereferenced, so an unknown or null one is harmless to look
// up and gives 0. Real numbers start at 1.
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
    // The number is the position in monitors_ plus one: the third monitor gets 3 and sits at index
    // 2. drawMonitor() relies on this, so entries must not be removed or reordered.
    state->number = static_cast<int>(monitors_.size()) + 1;
    state->total = total;
    state->title = title ? title : "";
    monitors_.push_back(std::move(state));
    // The state has been moved into the list by now, so it is reached through back(). It must be
    // listed before drawMonitor() looks it up.
    MonitorCall call{MonitorCall::Kind::Open,
                     monitors_.back()->number,
                     {total, a, b, c},
                     {optionalText(title), optionalText(caption1), optionalText(caption2)}};
    // Drawing comes before recording, because the push moves the call's contents away.
    drawMonitor(call);
    monitorCalls_.push_back(std::move(call));
    // The list keeps ownership. The handle stays valid when the vector grows, since only the
    // unique_ptrs move.
    return monitors_.back().get();
}

std::int32_t Host::monitorStep(MonitorHandle monitor, std::int32_t increment, const char *caption1,
                               const char *caption2) {
    MonitorCall call{MonitorCall::Kind::Step,
                     monitorNumber(monitor),
                     {increment},
                     {optionalText(caption1), optionalText(caption2)}};
    drawMonitor(call);
    monitorCalls_.push_back(std::move(call));
    return 0;
}

// Settings are recorded but not drawn, as they change neither count nor caption.
void Host::monitorSetting(MonitorHandle monitor, std::int32_t index, std::int32_t a, std::int32_t b,
                          std::int32_t c) {
    monitorCalls_.push_back(
        {MonitorCall::Kind::Setting, monitorNumber(monitor), {index, a, b, c}, {}});
}

// The state stays in the list after closing, which keeps later numbers unique.
void Host::monitorClose(MonitorHandle monitor) {
    MonitorCall call{MonitorCall::Kind::Close, monitorNumber(monitor), {}, {}};
    drawMonitor(call);
    monitorCalls_.push_back(std::move(call));
}

std::vector<std::string> Host::monitorTrace() const {
    std::vector<std::string> trace;
    for (const auto &call : monitorCalls_) {
        trace.push_back(describe(call));
    }
    return trace;
}

void Host::drawMonitor(const MonitorCall &call) {
    // Without a console the done count is not advanced either; the calls are still recorded by the
    // callers.
    if (console_ == nullptr || call.monitor == 0) {
        return;
    }
    MonitorState &state = *monitors_[static_cast<std::size_t>(call.monitor - 1)];
    if (call.kind == MonitorCall::Kind::Step) {
        state.done += call.numbers[0];
    }
    if (call.kind != MonitorCall::Kind::Close) {
        // An opening call carries the title at index 0, so its captions sit one place further on
        // than those of a step.
        const auto &first = call.texts[call.kind == MonitorCall::Kind::Open ? 1 : 0];
        const auto &second = call.texts[call.kind == MonitorCall::Kind::Open ? 2 : 1];
        // A step without captions keeps showing the last ones.
        if (first || second) {
            state.caption = first.value_or("");
            // "a" and "b" give "a - b"; a second caption alone gives "b" without the dash.
            if (second) {
                state.caption += (state.caption.empty() ? "" : " - ") + *second;
            }
        }
    }
    const std::string counts = std::to_string(state.done) + "/" + std::to_string(state.total);
    if (!consoleIsTerminal_) {
        const std::string &text = call.kind == MonitorCall::Kind::Close ? "done" : state.caption;
        *console_ << state.title << " [" << counts << "]" << (text.empty() ? "" : " ") << text
                  << '\n';
        return;
    }
    // 5 of 20 fills 5 * 30 / 20 = 7 places. A total of zero or less draws an empty bar instead of
    // dividing by it, and the clamp keeps both string lengths from going negative.
    const int filled =
        state.total > 0 ? std::clamp(state.done * BAR_WIDTH / state.total, 0, BAR_WIDTH) : 0;
    *console_ << "\r\033[K" << state.title << " [" << std::string(filled, '#')
              << std::string(BAR_WIDTH - filled, '.') << "] " << counts << ' ' << state.caption;
    if (call.kind == MonitorCall::Kind::Close) {
        *console_ << '\n';
    }
    *console_ << std::flush;
}

} // namespace standin
