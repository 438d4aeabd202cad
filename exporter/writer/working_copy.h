// A reserved file in a folder, removed when its owner is done with it: the host's scene is
// saved into one before it is rewritten. Its name carries the host and the process that
// reserved it and ends in "zr_", so that one a killed run left behind is known for a stale
// temporary file, which the next export into the folder removes.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "host/zr_module.h"

namespace exporter {

class WorkingCopy {
public:
    explicit WorkingCopy(std::string_view folder);
    WorkingCopy(const WorkingCopy &) = delete;
    WorkingCopy &operator=(const WorkingCopy &) = delete;
    ~WorkingCopy();

    // Asks the host to save its scene over the reserved file; false when there is none.
    bool save(const HostLocal *hostLocal) const;
    // The reserved file's path; empty when none could be reserved, and then why not.
    const std::string &path() const { return path_; }
    const std::error_code &reserveError() const { return reserveError_; }

private:
    std::string path_;
    std::error_code reserveError_;
};

} // namespace exporter
