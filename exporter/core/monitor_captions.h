// The titles and captions of the export's progress monitors, for the exporter that steps them
// and for the host that shows them (the stand-in host tells the phase steps from the file steps
// by these words).
#pragma once

namespace exporter {

inline constexpr char FILE_LIST_MONITOR_TITLE[] = "Generating File List";
inline constexpr char OBJECT_LIST_CAPTION[] = "Obtaining Object File List";
inline constexpr char IMAGE_LIST_CAPTION[] = "Obtaining Image File List";

inline constexpr char EXPORT_MONITOR_TITLE[] = "Scene File Export";
inline constexpr char IMAGE_EXPORT_CAPTION[] = "Exporting Image Files";
inline constexpr char OBJECT_EXPORT_CAPTION[] = "Exporting Object Files";
inline constexpr char SCENE_EXPORT_CAPTION[] = "Exporting Scene File";
inline constexpr char LOG_WRITING_CAPTION[] = "Writing Log Files";

} // namespace exporter
