// zrhost's commands run in the test's own process, as a user runs them from a shell: the exit
// status and everything printed on stdout and stderr.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "standin/cli/zrhost.h"

namespace testsupport {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome runZrhost(const std::vector<std::string> &arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = zrhost::run(arguments, {out, err});
    return {status, out.str(), err.str()};
}

} // namespace testsupport
