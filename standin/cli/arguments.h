// Command-line arguments of one zrhost command: positional words and --options, given as
// "--opt value" or "--opt=value"; "--" ends the options; "-h" or "--help" asks for help.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zrhost {

struct OptionSpec {
    std::string name; // "--to"
    bool takesValue = true;
};

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values; // options with a value
    std::set<std::string> flags;               // options without one
    bool help = false;                         // -h or --help came before any "--"

    std::optional<std::string> value(const std::string &name) const;
    bool has(const std::string &flag) const { return flags.contains(flag); }
};

struct ParsedArguments {
    std::optional<Arguments> arguments; // none on an error
    std::string error;
};

// An option not in specs, an option given twice, a missing value or a value given to a flag
// is an error. Once help is asked for, the rest is not read.
ParsedArguments parseArguments(const std::vector<std::string> &words,
                               const std::vector<OptionSpec> &specs);

// A whole decimal number that fits 32 bits, or none.
std::optional<std::int32_t> parseInteger(const std::string &text);

} // namespace zrhost
