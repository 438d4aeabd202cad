// Progress monitors: every call recorded; on a console, drawn as a bar on a terminal and as
// one plain line per file written otherwise.
#include <algorithm>

#include "standin/cli/console/monitor_phases.h"
#include "standin/cli/console/progress_line.h"
#include "standin/host/host.h"

namespace standin {

namespace {

std::optional<std::string> optionalText(const char *text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The bar is redrawn at most this often, so a long run of small steps costs no terminal time.
constexpr std::chrono::milliseconds BAR_REDRAW_INTERVAL{100};
// The bytes written are counted again only after this many times as long as the last count
// took, so that counting takes a small share of the run however many files it looks at.
constexpr int BYTES_COUNT_SHARE = 20;

} // namespace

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
    state->number = static_cast<int>(monitors_.size()) + 1;
    state->total = total;
    state->title = title ? title : "";
    monitors_.push_back(std::move(state));
    MonitorCall call{MonitorCall::Kind::Open,
                     monitors_.back()->number,
                     {total, a, b, c},
                     {optionalText(title), optionalText(caption1), optionalText(caption2)}};
    drawMonitor(call);
    monitorCalls_.add(std::move(call));
    return monitors_.back().get();
}

std::int32_t Host::monitorStep(MonitorHandle monitor, std::int32_t increment, const char *caption1,
                               const char *caption2) {
    writeProgressLine();
    // The module steps between entries, where an interrupted run can end with its files whole.
    if (console_.betweenEntries) {
        console_.betweenEntries();
    }
    MonitorCall call{MonitorCall::Kind::Step,
                     monitorNumber(monitor),
                     {increment},
                     {optionalText(caption1), optionalText(caption2)}};
    drawMonitor(call);
    monitorCalls_.add(std::move(call));
    return 0;
}

void Host::monitorSetting(MonitorHandle monitor, std::int32_t index, std::int32_t a, std::int32_t b,
                          std::int32_t c) {
    monitorCalls_.add({MonitorCall::Kind::Setting, monitorNumber(monitor), {index, a, b, c}, {}});
}

void Host::monitorClose(MonitorHandle monitor) {
    MonitorCall call{MonitorCall::Kind::Close, monitorNumber(monitor), {}, {}};
    drawMonitor(call);
    monitorCalls_.add(std::move(call));
}

std::vector<std::string> Host::monitorTrace() const {
    std::vector<std::string> trace;
    for (const auto &call : monitorCalls_.entries()) {
        trace.push_back(describe(call));
    }
    return trace;
}

void Host::writeProgressLine() {
    if (progressLine_ && console_.out != nullptr) {
        *console_.out << *progressLine_ << '\n';
    }
    progressLine_.reset();
}

void Host::noteProgress(const ZrReportedFile &file) {
    if (progressLine_ && console_.progressNote) {
        *progressLine_ += console_.progressNote(file);
    }
    writeProgressLine();
}

void Host::drawMonitor(const MonitorCall &call) {
    writeProgressLine();
    if (console_.out == nullptr || !console_.progress || call.monitor == 0) {
        return;
    }
    MonitorState &state = *monitors_[static_cast<std::size_t>(call.monitor - 1)];
    const auto now = std::chrono::steady_clock::now();
    if (call.kind == MonitorCall::Kind::Open) {
        state.opened = now;
    }
    if (call.kind == MonitorCall::Kind::Step) {
        state.done += call.numbers[0];
        if (!isPhaseStep(state.title, call.texts[0].value_or(""))) {
            state.filesDone += call.numbers[0];
        }
    }
    if (call.kind != MonitorCall::Kind::Close) {
        const auto &first = call.texts[call.kind == MonitorCall::Kind::Open ? 1 : 0];
        const auto &second = call.texts[call.kind == MonitorCall::Kind::Open ? 2 : 1];
        // A step without captions keeps showing the last ones.
        if (first || second) {
            state.caption = first.value_or("");
            if (second) {
                state.caption += (state.caption.empty() ? "" : " - ") + *second;
            }
        }
    }
    ProgressView view{state.title, state.done, state.total, state.caption};
    view.filesTotal = std::max(state.total - phaseStepsOf(state.title), 0);
    view.filesDone = std::clamp(state.filesDone, 0, view.filesTotal);
    view.writes = writesFiles(state.title);
    if (!console_.terminal) {
        // One line per step forward: the exporter names each file in a caption-only step
        // and then steps once, so every file written is one line.
        const bool forward = call.kind == MonitorCall::Kind::Step && call.numbers[0] > 0;
        if (call.kind == MonitorCall::Kind::Open) {
            *console_.out << plainProgressLine(view) << '\n';
        } else if (forward) {
            // A file's report call may come before the next monitor call and add to its line.
            progressLine_ = plainProgressLine(view);
        }
        return;
    }
    const bool last = call.kind == MonitorCall::Kind::Close;
    view.last = last;
    if (!last && call.kind != MonitorCall::Kind::Open && now - state.drawn < BAR_REDRAW_INTERVAL) {
        return;
    }
    state.drawn = now;
    // The first draw of all and each monitor's last count the bytes whatever the cost: the last
    // tells the total. A monitor opened after another starts from the other's count.
    if (console_.bytesWritten && (last || !bytesCount_.bytes || now >= bytesCount_.due)) {
        bytesCount_.bytes = console_.bytesWritten();
        const auto counted = std::chrono::steady_clock::now();
        bytesCount_.due = counted + BYTES_COUNT_SHARE * (counted - now);
        state.drawn = counted;
        const std::chrono::duration<double> elapsed = now - state.opened;
        state.bytesPerSecond =
            elapsed.count() > 0.0 ? double(*bytesCount_.bytes) / elapsed.count() : 0.0;
    }
    view.bytes = bytesCount_.bytes.value_or(0);
    view.bytesPerSecond = state.bytesPerSecond;
    *console_.out << "\r\033[K" << progressBarLine(view, console_.columns);
    if (last) {
        *console_.out << '\n';
    }
    *console_.out << std::flush;
}

} // namespace standin
