/*
 * Turns the host's recorded messages and monitor calls into one line of text each, and builds the
 * message and file request values. The stream operators print exactly what describe returns, so a
 * trace and a printed value read the same. Nothing here keeps state.
 */
#include <ostream>

#include "standin/host/host.h"

namespace standin {

namespace {

// An absent text is the bare word none, while a present text that happens to say none comes out in
// quotes.
std::string quoted(const std::optional<std::string> &text) {
    return text ? "\"" + *text + "\"" : "none";
}

// No piece is ever empty, since even an empty text brings its two quotes, so an empty out means
// that nothing has been written yet. The separator thus also works where the numbers end and the
// texts begin: {5} with {"a", none} gives 5, "a", none.
std::string joined(const std::vector<std::int32_t> &numbers,
                   const std::vector<std::optional<std::string>> &texts) {
    std::string out;
    for (const auto number : numbers) {
        out += (out.empty() ? "" : ", ") + std::to_string(number);
    }
    for (const auto &text : texts) {
        out += (out.empty() ? "" : ", ") + quoted(text);
    }
    return out;
}

} // namespace

Message Message::info(std::string line1, std::optional<std::string> line2) {
    return {Kind::Info, std::move(line1), std::move(line2)};
}

Message Message::error(std::string line1, std::optional<std::string> line2) {
    return {Kind::Error, std::move(line1), std::move(line2)};
}

std::string describe(const Message &message) {
    return std::string(message.kind == Message::Kind::Info ? "info" : "error") + "(\"" +
           message.line1 + "\", " + quoted(message.line2) + ")";
}

std::ostream &operator<<(std::ostream &out, const Message &message) {
    return out << describe(message);
}

std::string describe(const MonitorCall &call) {
    // Indexed by the numeric value of Kind, so the order here must follow the order of the enum.
    static constexpr const char *names[] = {"open", "step", "setting", "close"};
    return std::string(names[static_cast<int>(call.kind)]) + "(" +
           joined(call.numbers, call.texts) + ")";
}

std::ostream &operator<<(std::ostream &out, const MonitorCall &call) {
    return out << describe(call);
}

FileRequestAnswer FileRequestAnswer::choose(std::string hostPath) {
    return {Kind::Choose, std::move(hostPath), {}};
}

FileRequestAnswer FileRequestAnswer::cancel() { return {Kind::Cancel, {}, {}}; }

FileRequestAnswer FileRequestAnswer::fail() { return {Kind::Fail, {}, {}}; }

} // namespace standin
