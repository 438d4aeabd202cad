/*
 * Turns a command's words into options and positional words in one pass from left to right,
 * checking each option against the specs the command hands in. The first problem ends the pass and
 * comes back as text without arguments, so a caller holds either arguments or an error. Option
 * values stay text; a command that wants a number passes the text to parseInteger and checks the
 * range itself.
 */
#include "standin/cli/arguments.h"

#include <algorithm>
#include <charconv>

namespace zrhost {

namespace {

// A lone "-" and an empty word are positional. "-5" counts as an option here, so a negative number
// gets through only as an option's value or after "--".
bool isOption(const std::string &word) { return word.size() > 1 && word.front() == '-'; }

} // namespace

std::optional<std::string> Arguments::value(const std::string &name) const {
    const auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional(found->second);
}

ParsedArguments parseArguments(const std::vector<std::string> &words,
                               const std::vector<OptionSpec> &specs) {
    Arguments arguments;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (optionsEnded || !isOption(word)) {
            arguments.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "-h" || word == "--help") {
            arguments.help = true;
            return {std::move(arguments), {}};
        }
        const std::size_t equals = word.find('=');
        // Without "=" this takes the whole word. The first "=" splits, so "--to=a=b" gives the
        // name "--to" and the value "a=b".
        const std::string name = word.substr(0, equals);
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&name](const OptionSpec &s) { return s.name == name; });
        if (spec == specs.end()) {
            return {std::nullopt, "unknown option " + name};
        }
        if (arguments.values.contains(name) || arguments.flags.contains(name)) {
            return {std::nullopt, name + " given twice"};
        }
        if (!spec->takesValue) {
            if (equals != std::string::npos) {
                return {std::nullopt, name + " takes no value"};
            }
            arguments.flags.insert(name);
            continue;
        }
        if (equals != std::string::npos) {
            arguments.values[name] = word.substr(equals + 1);
            continue;
        }
        if (i + 1 == words.size()) {
            return {std::nullopt, name + " needs a value"};
        }
        // The next word is taken whatever it looks like: "--to --json" makes "--json" the folder.
        // Stepping i keeps the loop from reading it again.
        arguments.values[name] = words[++i];
    }
    return {std::move(arguments), {}};
}

std::optional<std::int32_t> parseInteger(const std::string &text) {
    std::int32_t value = 0;
    // from_chars stops at the first character that does not fit, so "12x" leaves end short of the
    // text's end and is refused; "3000000000" sets error as out of range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace zrhost
