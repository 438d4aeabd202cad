#include "standin/cli/arguments.h"

#include <algorithm>
#include <charconv>

namespace zrhost {

std::optional<std::string> Arguments::value(const std::string &name) const {
    const auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional(found->second);
}

ParsedArguments parseArguments(const std::vector<std::string> &words,
                               const std::vector<OptionSpec> &specs) {
    Arguments arguments;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            arguments.positional.push_back(word);
            continue;
        }
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&word](const OptionSpec &s) { return s.name == word; });
        if (spec == specs.end()) {
            return {std::nullopt, "unknown option " + word};
        }
        if (arguments.values.contains(word) || arguments.flags.contains(word)) {
            return {std::nullopt, word + " given twice"};
        }
        if (!spec->takesValue) {
            arguments.flags.insert(word);
            continue;
        }
        if (i + 1 == words.size()) {
            return {std::nullopt, word + " needs a value"};
        }
        arguments.values[word] = words[++i];
    }
    return {std::move(arguments), {}};
}

std::optional<std::int32_t> parseInteger(const std::string &text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace zrhost
