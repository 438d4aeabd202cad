#include "standin/monitor_phases.h"

#include <algorithm>
#include <array>

namespace standin {

namespace {

struct PhaseMonitor {
    std::string_view title;
    // The first caption of each phase step, in the order the exporter steps them. The
    // exporter writes these as literals where it steps its monitors (exporter/driver,
    // exporter/scan), so they are repeated here, as the host sees them.
    std::array<std::string_view, 4> steps;
};

constexpr std::array<PhaseMonitor, 2> PHASE_MONITORS{{
    {"Generating File List",
     {"Obtaining Object File List", "Obtaining Object File List", "Obtaining Image File List",
      "Obtaining Image File List"}},
    {"Scene File Export",
     {"Exporting Image Files", "Exporting Object Files", "Exporting Scene File",
      "Writing Log Files"}},
}};

const PhaseMonitor *phaseMonitor(std::string_view title) {
    const auto found = std::ranges::find(PHASE_MONITORS, title, &PhaseMonitor::title);
    // The table has static storage, so the pointer stays valid; null means an unlisted title.
    return found != PHASE_MONITORS.end() ? &*found : nullptr;
}

} // namespace

std::int32_t phaseStepsOf(std::string_view title) {
    const PhaseMonitor *monitor = phaseMonitor(title);
    return monitor ? static_cast<std::int32_t>(monitor->steps.size()) : 0;
}

bool isPhaseStep(std::string_view title, std::string_view caption) {
    const PhaseMonitor *monitor = phaseMonitor(title);
    return monitor && std::ranges::find(monitor->steps, caption) != monitor->steps.end();
}

} // namespace standin
