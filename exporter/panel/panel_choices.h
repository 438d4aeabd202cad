// What the export panel takes into the job when the user confirms: the delivery toggle, the
// project name and, derived from them and the export directory, every destination path.
#pragma once

namespace exporter {

struct ExportJob;

// From exportDirEdit and projectNameEdit (made one folder name): every destination folder and
// path of the job, and hasExportDir.
void deriveDestinationFolders(ExportJob &job);

// Reads the confirmed panel's controls (the job's control handles) into the job.
void readPanelChoices(ExportJob &job);

} // namespace exporter
