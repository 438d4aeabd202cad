#include "standin/cli/console/monitor_phases.h"

#include <algorithm>
#include <array>

#include "exporter/core/monitor_captions.h"

namespace standin {

namespace {

struct PhaseMonitor {
    std::string_view title;
    // The first caption of each phase step, in the order the exporter steps them.
    std::array<std::string_view, 4> steps;
    bool writes; // whether any file is written while the monitor is open
};

constexpr std::array<PhaseMonitor, 2> PHASE_MONITORS{{
    // The scan only looks at files.
    {exporter::FILE_LIST_MONITOR_TITLE,
     {exporter::OBJECT_LIST_CAPTION, exporter::OBJECT_LIST_CAPTION, exporter::IMAGE_LIST_CAPTION,
      exporter::IMAGE_LIST_CAPTION},
     false},
    {exporter::EXPORT_MONITOR_TITLE,
     {exporter::IMAGE_EXPORT_CAPTION, exporter::OBJECT_EXPORT_CAPTION,
      exporter::SCENE_EXPORT_CAPTION, exporter::LOG_WRITING_CAPTION},
     true},
}};

const PhaseMonitor *phaseMonitor(std::string_view title) {
    const auto found = std::ranges::find(PHASE_MONITORS, title, &PhaseMonitor::title);
    return found != PHASE_MONITORS.end() ? &*found : nullptr;
}

} // namespace

std::int32_t phaseStepsOf(std::string_view title) {
    if (title == DELIVERY_MONITOR_TITLE) {
        return DELIVERY_MONITOR_STEPS;
    }
    const PhaseMonitor *monitor = phaseMonitor(title);
    return monitor ? static_cast<std::int32_t>(monitor->steps.size()) : 0;
}

bool writesFiles(std::string_view title) {
    const PhaseMonitor *monitor = phaseMonitor(title);
    return monitor == nullptr || monitor->writes;
}

bool isPhaseStep(std::string_view title, std::string_view caption) {
    if (title == DELIVERY_MONITOR_TITLE) {
        return true;
    }
    const PhaseMonitor *monitor = phaseMonitor(title);
    return monitor && std::ranges::find(monitor->steps, caption) != monitor->steps.end();
}

} // namespace standin
