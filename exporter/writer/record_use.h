// The export's record of what it wrote, as a run uses it: the earlier export's record read
// before any file is, and this run's written once the logs are.
#pragma once

#include <string>

namespace exporter {

struct ExportJob;
struct JobPaths;

// Where the record lies: in the logs folder, beside the logs.
std::string recordPathOf(const JobPaths &paths);

// Reads the record the earlier export left, unless the host asked that every file be compared
// by content, and marks each planned file it proves unchanged (recordVouches): its source and
// its destination each stand exactly as the record says the export left them, neither changed
// since (each time before the record's own last write), and for an object every reference the
// record holds would be written with the same text today. Tells the host's report what became
// of the record. A record that is missing, cannot be read, is of another format or writer, fails
// its checksum or belongs to another export vouches for nothing.
void useEarlierRecord(ExportJob &job);

// Writes this run's record, as every export file is written (a temporary name, then the rename):
// every image and object it wrote or found unchanged, with the states that prove it next time.
void writeRunRecord(ExportJob &job);

} // namespace exporter
