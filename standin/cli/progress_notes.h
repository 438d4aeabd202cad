// The plain progress stream (a line per file, not a terminal) told what the plan knows of each
// file: a step whose caption is a file the plan found missing is marked "(missing)", one
// exported under another name shows it ("wood.tga (as 1_wood.tga)"). The module's captions
// stay as they are; the notes are added to the lines on their way to the console, matched to
// the plan's entries in the order the export steps through them.
#pragma once

#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "exporter/core/export_job.h"

namespace zrhost {

// What the line of a file's step adds to its caption: " (missing)", " (as NEW_NAME)", or
// nothing.
std::string stepNote(const exporter::FileNode &node);

// Adds " NOTE" to each line "TITLE [DONE/TOTAL] CAPTION" whose caption is the next file of
// the plan with that name and a note; passes every other line through as it is.
class ProgressNotes : public std::streambuf {
public:
    ProgressNotes(std::ostream &out, const exporter::ExportJob &plan);
    ProgressNotes(const ProgressNotes &) = delete;
    ProgressNotes &operator=(const ProgressNotes &) = delete;
    ~ProgressNotes() override;

    std::ostream &stream() { return stream_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    void endLine();

    std::ostream &out_;
    std::string line_;
    // Each caption's notes in the order the export steps through the files of that name, and
    // the next one to add.
    struct Notes {
        std::vector<std::string> inOrder;
        std::size_t next = 0;
    };
    std::map<std::string, Notes> notes_;
    std::ostream stream_{this};
};

} // namespace zrhost
