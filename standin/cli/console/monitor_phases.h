// The exporter's phase steps: each moves its monitor on by one but writes no file, so a
// progress bar that counts files leaves them out; and the monitor under which none is written.
#pragma once

#include <cstdint>
#include <string_view>

namespace standin {

// The monitor zrhost opens for a delivery: each of its steps is a stage of the delivery
// sequence, none a file, and what it sends is counted in bytes.
inline constexpr const char *DELIVERY_MONITOR_TITLE = "Cirrant Site Delivery";
inline constexpr std::int32_t DELIVERY_MONITOR_STEPS = 10;

// Steps the exporter spends on phases under a monitor of this title (0 for any other title).
std::int32_t phaseStepsOf(std::string_view title);

// Whether files may be written under a monitor of this title: not during the scan, which only
// looks at them; any monitor the exporter does not name may write.
bool writesFiles(std::string_view title);

// Whether a step with this first caption, under a monitor of this title, is a phase step.
bool isPhaseStep(std::string_view title, std::string_view caption);

} // namespace standin
