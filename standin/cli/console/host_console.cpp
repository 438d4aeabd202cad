#include "standin/cli/console/host_console.h"

#include <algorithm>
#include <utility>

#include "standin/cli/console/monitor_phases.h"
#include "standin/cli/console/progress_line.h"

namespace zrhost {

namespace {

// The bar is redrawn at most this often, so a long run of small steps costs no terminal time.
constexpr std::chrono::milliseconds BAR_REDRAW_INTERVAL{100};
// The bytes written are counted again only after this many times as long as the last count
// took, so that counting takes a small share of the run however many files it looks at.
constexpr int BYTES_COUNT_SHARE = 20;

} // namespace

HostConsole::HostConsole(standin::Host &host, Settings settings)
    : host_(host), settings_(std::move(settings)) {
    host_.setEventListener(this);
}

HostConsole::~HostConsole() { host_.setEventListener(nullptr); }

void HostConsole::noticeShown(const standin::Message &message) {
    using Kind = standin::Message::Kind;
    std::ostream *stream = message.kind == Kind::Info ? settings_.out : settings_.errors;
    writeProgressLine();
    if (stream != nullptr) {
        // An error goes where a command line tool's errors go, under the program's name.
        if (message.kind == Kind::Error && settings_.errorText) {
            *stream << "zrhost: error: " << settings_.errorText(message);
        } else {
            *stream << (message.kind == Kind::Info ? "Notice: " : "zrhost: error: ")
                    << message.line1;
            if (message.line2) {
                *stream << " / " << *message.line2;
            }
        }
        *stream << '\n' << std::flush;
    }
}

void HostConsole::monitorCalled(const standin::MonitorCall &call) {
    using Kind = standin::MonitorCall::Kind;
    if (call.kind == Kind::Setting) {
        return;
    }
    if (call.kind == Kind::Step) {
        writeProgressLine();
        // The module steps between entries, where an interrupted run can end with its files
        // whole.
        if (settings_.betweenEntries) {
            settings_.betweenEntries();
        }
    }
    drawMonitor(call);
}

void HostConsole::fileReported(const ZrReportedFile &file) {
    if (progressLine_ && settings_.progressNote) {
        *progressLine_ += settings_.progressNote(file);
    }
    writeProgressLine();
}

void HostConsole::endReported(const ZrReportedEnd &) { writeProgressLine(); }

void HostConsole::writeProgressLine() {
    if (progressLine_ && settings_.out != nullptr) {
        *settings_.out << *progressLine_ << '\n';
    }
    progressLine_.reset();
}

void HostConsole::drawMonitor(const standin::MonitorCall &call) {
    using Kind = standin::MonitorCall::Kind;
    writeProgressLine();
    if (settings_.out == nullptr || !settings_.progress || call.monitor == 0) {
        return;
    }
    if (call.kind == Kind::Open) {
        MonitorState &opened = monitors_[call.monitor];
        opened.total = call.numbers[0];
        opened.title = call.texts[0].value_or("");
    }
    const auto found = monitors_.find(call.monitor);
    if (found == monitors_.end()) {
        return;
    }
    MonitorState &state = found->second;
    const auto now = std::chrono::steady_clock::now();
    if (call.kind == Kind::Open) {
        state.opened = now;
    }
    if (call.kind == Kind::Step) {
        state.done += call.numbers[0];
        if (!standin::isPhaseStep(state.title, call.texts[0].value_or(""))) {
            state.filesDone += call.numbers[0];
        }
    }
    if (call.kind != Kind::Close) {
        const auto &first = call.texts[call.kind == Kind::Open ? 1 : 0];
        const auto &second = call.texts[call.kind == Kind::Open ? 2 : 1];
        // A step without captions keeps showing the last ones.
        if (first || second) {
            state.caption = first.value_or("");
            if (second) {
                state.caption += (state.caption.empty() ? "" : " - ") + *second;
            }
        }
    }
    standin::ProgressView view{state.title, state.done, state.total, state.caption};
    view.filesTotal = std::max(state.total - standin::phaseStepsOf(state.title), 0);
    view.filesDone = std::clamp(state.filesDone, 0, view.filesTotal);
    view.writes = standin::writesFiles(state.title);
    if (!settings_.terminal) {
        // One line per step forward: the exporter names each file in a caption-only step
        // and then steps once, so every file written is one line.
        const bool forward = call.kind == Kind::Step && call.numbers[0] > 0;
        if (call.kind == Kind::Open) {
            *settings_.out << standin::plainProgressLine(view) << '\n';
        } else if (forward) {
            // A file's report call may come before the next monitor call and add to its line.
            progressLine_ = standin::plainProgressLine(view);
        }
        return;
    }
    const bool last = call.kind == Kind::Close;
    view.last = last;
    if (!last && call.kind != Kind::Open && now - state.drawn < BAR_REDRAW_INTERVAL) {
        return;
    }
    state.drawn = now;
    // The first draw of all and each monitor's last count the bytes whatever the cost: the last
    // tells the total. A monitor opened after another starts from the other's count.
    if (settings_.bytesWritten && (last || !bytesCount_.bytes || now >= bytesCount_.due)) {
        bytesCount_.bytes = settings_.bytesWritten();
        const auto counted = std::chrono::steady_clock::now();
        bytesCount_.due = counted + BYTES_COUNT_SHARE * (counted - now);
        state.drawn = counted;
        const std::chrono::duration<double> elapsed = now - state.opened;
        state.bytesPerSecond =
            elapsed.count() > 0.0 ? double(*bytesCount_.bytes) / elapsed.count() : 0.0;
    }
    view.bytes = bytesCount_.bytes.value_or(0);
    view.bytesPerSecond = state.bytesPerSecond;
    *settings_.out << "\r\033[K" << standin::progressBarLine(view, settings_.columns);
    if (last) {
        *settings_.out << '\n';
    }
    *settings_.out << std::flush;
}

} // namespace zrhost
