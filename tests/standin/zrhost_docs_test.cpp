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
#include "tests/support/temp_folder.h"

namespace {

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
    return matches(testsupport::runZrhost({"--help"}).out, std::regex("\n  ([a-z]+)  "), 1);
}

std::string helpOf(const std::string &command) {
    return testsupport::runZrhost({command, "--help"}).out;
}

// What the completion offers for the words typed, the last one being completed. The words are
// bash's words of the command line as typed, in shell syntax (a backslash or quote the user
// typed is written inside single quotes); setup is run first.
std::set<std::string> completed(const std::string &words, const std::string &setup = "") {
    const testsupport::TempFolder folder;
    const std::string script =
        folder.write("complete.bash", "source '" + std::string(ZRHOST_COMPLETION) + "'\n" + setup +
                                          "\nCOMP_WORDS=(" + words +
                                          ")\nCOMP_CWORD=$((${#COMP_WORDS[@]}-1))\n_zrhost\n"
                                          "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(("bash " + script).c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 256> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        out += buffer.data();
    }
    return matches(out, std::regex("[^\n]+"), 0);
}

TEST(ZrhostDocs, TheCompletionOffersTheCommandsAndEachCommandsOptions) {
    std::set<std::string> expected = commands();
    ASSERT_EQ(expected.size(), 5u);
    expected.insert({"--help", "--version"});
    EXPECT_EQ(completed("zrhost ''"), expected);
    for (const std::string &command : commands()) {
        SCOPED_TRACE(command);
        EXPECT_EQ(completed("zrhost " + command + " -"), optionsIn(helpOf(command)));
    }
}

// Completed arguments are names: one with blanks is one reply, typed with a backslash or in
// quotes as well as not; "--opt=value" completes the value as "--opt value" does, whether bash
// breaks the word at "=" or not; "modules" offers the module files of the module folder.
TEST(ZrhostDocs, TheCompletionKeepsNamesWholeAndCompletesEachArgumentsKind) {
    const testsupport::TempFolder folder;
    const std::string base = folder.native().string();
    folder.write("shots/my shot.zrs", "");
    folder.write("shots/my shots/kept", "");
    folder.write("shots/other.zrs", "");
    folder.write("modules/exporter.p", "");
    folder.write("modules/my module.p", "");
    folder.write("modules/notes.txt", "");
    folder.write("installed/bin/zrhost", "");
    folder.write("installed/lib/x86_64-linux-gnu/zerith/modules/gallery.p", "");
    folder.write("built/bin/zrhost", "");
    folder.write("built/bin/exporter.p", "");
    for (const char *program : {"installed/bin/zrhost", "built/bin/zrhost"}) {
        std::filesystem::permissions(folder.native(program), std::filesystem::perms::owner_all);
    }
    const std::string shots = base + "/shots/";
    const std::string unset = "unset ZRHOST_MODULES";
    struct Case {
        const char *label;
        std::string words;
        std::string setup;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"a scene with a blank",
         "zrhost export '" + shots + "my'",
         "",
         {shots + "my shot.zrs", shots + "my shots"}},
        {"a blank typed with a backslash",
         "zrhost export '" + shots + "my\\ shot.'",
         "",
         {shots + "my shot.zrs"}},
        {"a name typed in quotes",
         "zrhost list \"'" + shots + "my s\"",
         "",
         {shots + "my shot.zrs", shots + "my shots"}},
        {"--to DIR: folders only",
         "zrhost export x.zrs --to '" + shots + "my'",
         "",
         {shots + "my shots"}},
        {"--to=DIR, broken at =",
         "zrhost export x.zrs --to = '" + shots + "my'",
         "",
         {shots + "my shots"}},
        {"--to=DIR, just after =",
         "zrhost export x.zrs --to =",
         "cd '" + shots + "'",
         {"my shots"}},
        {"--to=DIR, one word",
         "zrhost list x.zrs '--to=" + shots + "my'",
         "",
         {"--to=" + shots + "my shots"}},
        {"--content=DIR, broken at =",
         "zrhost verify x.zrs --content = '" + shots + "my'",
         "",
         {shots + "my shots"}},
        {"--content=DIR, one word",
         "zrhost export x.zrs '--content=" + shots + "m'",
         "",
         {"--content=" + shots + "my shots"}},
        {"--original-content=DIR, one word",
         "zrhost verify x.zrs '--original-content=" + shots + "my'",
         "",
         {"--original-content=" + shots + "my shots"}},
        {"--snapshot=FILE, one word",
         "zrhost export x.zrs '--snapshot=" + shots + "o'",
         "",
         {"--snapshot=" + shots + "other.zrs"}},
        {"a value for an option that takes none",
         "zrhost export x.zrs '--quiet=" + shots + "'",
         "",
         {}},
        {"modules: the files of $ZRHOST_MODULES",
         "zrhost modules ''",
         "export ZRHOST_MODULES='" + base + "/modules'",
         {"exporter.p", "my module.p"}},
        {"modules: a name begun",
         "zrhost modules my",
         "export ZRHOST_MODULES='" + base + "/modules'",
         {"my module.p"}},
        {"modules: an installed zrhost's module folder",
         "'" + base + "/installed/bin/zrhost' modules ''",
         unset,
         {"gallery.p"}},
        {"modules: the folder of a zrhost in a build",
         "'" + base + "/built/bin/zrhost' modules ''",
         unset,
         {"exporter.p"}},
        {"modules: a path is a file",
         "zrhost modules '" + shots + "o'",
         "export ZRHOST_MODULES='" + base + "/modules'",
         {shots + "other.zrs"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(completed(c.words, c.setup), c.expected) << c.words;
    }
}

TEST(ZrhostDocs, TheManPageListsEveryCommandAndOption) {
    if (std::string(ZRHOST_MAN_PAGE).empty()) {
        GTEST_SKIP() << "help2man was not found: no man page was made";
    }
    std::ifstream in(ZRHOST_MAN_PAGE);
    std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    page = std::regex_replace(page, std::regex(R"(\\f[BRIP])"), "");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    ASSERT_FALSE(page.empty());
    std::set<std::string> listed = optionsIn(testsupport::runZrhost({"--help"}).out);
    for (const std::string &command : commands()) {
        std::string section = "COMMAND " + command;
        std::transform(section.begin(), section.end(), section.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        EXPECT_NE(page.find(section), std::string::npos) << command;
        EXPECT_NE(page.find("zrhost " + command), std::string::npos) << command;
        const std::set<std::string> options = optionsIn(helpOf(command));
        listed.insert(options.begin(), options.end());
    }
    for (const std::string &option : listed) {
        EXPECT_EQ(optionsIn(page).count(option), 1u) << option;
    }
}

} // namespace
