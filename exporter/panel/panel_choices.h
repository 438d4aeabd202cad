// What the export panel takes into the job when the user confirms: the delivery toggle, the
// project name and, derived from them and the export directory, every destination path.
#pragma once

namespace exporter {

struct ExportJob;
struct ExportPanelControls;

// From exportDirEdit and projectNameEdit (made one folder name): every destination folder and
// path of the job, and hasExportDir.
void deriveDestinationFolders(ExportJob &job);

// Reads the confirmed panel's controls into its job.
void readPanelChoices(const ExportPanelControls &controls);

} // namespace exporter
