#include "exporter/writer/working_copy.h"

#include <new>
#include <optional>

#include "exporter/core/path_rules.h"
#include "platform/platform.h"

namespace exporter {

WorkingCopy::WorkingCopy(std::string_view folder) {
    if (std::optional<std::string> reserved =
            platform::reserveUniqueFile(folder, platform::WORKING_COPY_SUFFIX, &reserveError_)) {
        path_ = toBackslashes(std::move(*reserved));
    }
}

WorkingCopy::~WorkingCopy() {
    if (path_.empty()) {
        return;
    }
    // Removing composes the native path; a destructor must not let an allocation failure
    // escape, and without memory the reserved file can only stay where it is.
    try {
        platform::removeFile(path_);
    } catch (const std::bad_alloc &) {
    }
}

bool WorkingCopy::save(const HostLocal *hostLocal) const {
    return !path_.empty() && hostLocal != nullptr && hostLocal->writeSceneCopy != nullptr &&
           hostLocal->writeSceneCopy(path_.c_str()) != 0;
}

} // namespace exporter
