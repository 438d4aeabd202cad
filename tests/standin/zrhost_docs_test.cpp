// The man page and the bash completion say what zrhost's help texts say: every command and
// every option.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "tests/support/run_zrhost.h"

namespace {

// Gathers one capture group of every match, 0 being the whole match; the set drops repeats and the
// order of appearance. The iterator refers to text and pattern without copying them, so both must
// outlive the loop.
std::set<std::string> matches(const std::string &text, const std::regex &pattern, int group) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[group]);
    }
    return found;
}

std::set<std::string> optionsIn(const std::string &help) {
    return matches(help, std::regex("--[a-z][a-z-]*"), 0);
}

// The overview's command lines: two blanks, the command, two blanks or more.
std::set<std::string> commands() {
    // The match ends at the blanks after the name and leaves the line's end unread, so the next
    // line can still match its leading newline.
    return matches(testsupport::runZrhost({"--help"}).out, std::regex("\n  ([a-z]+)  "), 1);
}

std::string helpOf(const std::string &command) {
    return testsupport::runZrhost({command, "--help"}).out;
}

// What the completion offers for the words typed, the last one being completed.
std::set<std::string> completed(const std::string &words) {
    // Sets the variables bash would set itself, with COMP_CWORD as the last word's index: "zrhost
    // ''" gives two words and index 1.
    const std::string script = "source '" + std::string(ZRHOST_COMPLETION) + "'; COMP_WORDS=(" +
                               words + "); COMP_CWORD=$((${#COMP_WORDS[@]}-1));" +
                               " _zrhost; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // popen's shell reads the script inside double quotes first; without the backslashes it would
    // expand the variables before bash saw them. The \n for printf passes through unchanged.
    const std::string command =
        "bash -c \"" + std::regex_replace(script, std::regex("[\"$`]"), "\\$&") + "\"";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 256> buffer{};
    // A line longer than the buffer arrives in pieces and is joined again by appending. A pipe
    // that failed to open leaves out empty.
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        out += buffer.data();
    }
    // An empty COMPREPLY still prints one blank line, which this pattern skips, giving an empty
    // set.
    return matches(out, std::regex("[^\n]+"), 0);
}

TEST(ZrhostDocs, TheCompletionOffersTheCommandsAndEachCommandsOptions) {
    std::set<std::string> expected = commands();
    // Stops a pattern that no longer fits the help text from leaving the loop below with nothing
    // to check. A new command means a new count here.
    ASSERT_EQ(expected.size(), 5u);
    expected.insert({"--help", "--version"});
    EXPECT_EQ(completed("zrhost ''"), expected);
    for (const std::string &command : commands()) {
        SCOPED_TRACE(command);
        EXPECT_EQ(completed("zrhost " + command + " -"), optionsIn(helpOf(command)));
    }
}

TEST(ZrhostDocs, TheManPageListsEveryCommandAndOption) {
    if (std::string(ZRHOST_MAN_PAGE).empty()) {
        GTEST_SKIP() << "help2man was not found: no man page was made";
    }
    std::ifstream in(ZRHOST_MAN_PAGE);
    std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Takes out roff's font switches, then turns its escaped hyphens into plain ones:
    // \fB\-\-help\fR becomes --help, which optionsIn can find.
    page = std::regex_replace(page, std::regex(R"(\\f[BRIP])"), "");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    ASSERT_FALSE(page.empty());
    std::set<std::string> listed = optionsIn(testsupport::runZrhost({"--help"}).out);
    for (const std::string &command : commands()) {
        std::string section = "COMMAND " + command;
        // toupper is undefined for negative values other than EOF, hence the unsigned char.
        std::transform(section.begin(), section.end(), section.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        EXPECT_NE(page.find(section), std::string::npos) << command;
        EXPECT_NE(page.find("zrhost " + command), std::string::npos) << command;
        const std::set<std::string> options = optionsIn(helpOf(command));
        listed.insert(options.begin(), options.end());
    }
    for (const std::string &option : listed) {
        // Compares whole options, so a longer one that merely begins with the same letters does
        // not count. Options found only in the page are not reported.
        EXPECT_EQ(optionsIn(page).count(option), 1u) << option;
    }
}

} // namespace
