// The man page and the bash completion say what zrhost's help texts say: every command and
// every option.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

// Returns the given group of each match, 0 being the whole match. The set drops repeats and sorts,
// so callers compare what was found and not where or how often.
std::set<std::string> matches(const std::string &text, const std::regex &pattern, int group) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[group]);
    }
    return found;
}

std::set<std::string> optionsIn(const std::string &help) {
    // A match ends at the first character that is neither a letter nor a hyphen, so "--to=DIR"
    // yields --to. It takes as much as it can: --original-content is one name and does not also
    // count as --original.
    return matches(help, std::regex("--[a-z][a-z-]*"), 0);
}

// The overview's command lines: two blanks, the command, two blanks or more.
std::set<std::string> commands() {
    // The line "  export  ..." yields "export". Usage lines are indented by more than two blanks
    // and do not match, so the command column must keep its exact indent for the tests here to see
    // a command.
    return matches(testsupport::runZrhost({"--help"}).out, std::regex("\n  ([a-z]+)  "), 1);
}

// The same in the overview's order.
std::vector<std::string> commandsInOrder() {
    // Text and pattern are kept in named variables because the iterators refer to them for the
    // whole loop.
    const std::string overview = testsupport::runZrhost({"--help"}).out;
    const std::regex line("\n  ([a-z]+)  ");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(overview.begin(), overview.end(), line);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

std::string helpOf(const std::string &command) {
    return testsupport::runZrhost({command, "--help"}).out;
}

// What the completion offers for the words typed, the last one being completed. The words are
// bash's words of the command line as typed, in shell syntax (a backslash or quote the user
// typed is written inside single quotes); setup is run first.
std::set<std::string> completed(const std::string &words, const std::string &setup = "") {
    // The script lives in a folder of its own for the length of one call.
    const testsupport::TempFolder folder;
    // Does by hand what bash does at a Tab: fills COMP_WORDS, points COMP_CWORD at the last word,
    // calls the completion function and reads COMPREPLY. For the words zrhost '' there are two
    // words, the index is 1 and the word being completed is empty. The setup comes after the
    // completion is sourced and before it is called, so a cd or a changed variable is in force
    // when the replies are made.
    const std::string script =
        folder.write("complete.bash", "source '" + std::string(ZRHOST_COMPLETION) + "'\n" + setup +
                                          "\nCOMP_WORDS=(" + words +
                                          ")\nCOMP_CWORD=$((${#COMP_WORDS[@]}-1))\n_zrhost\n"
                                          "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    // The deleter closes the pipe, and unique_ptr does not call it when popen failed and gave
    // null.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(("bash " + script).c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 256> buffer{};
    // A line longer than the buffer arrives in pieces that are simply joined again. Without a pipe
    // the loop does not run and the result is an empty set.
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        out += buffer.data();
    }
    // With no replies printf still prints one empty line. The pattern needs at least one
    // character, so that line does not turn into an empty reply. A reply with blanks stays whole,
    // as lines are what is split.
    return matches(out, std::regex("[^\n]+"), 0);
}

TEST(ZrhostDocs, TheCompletionOffersTheCommandsAndEachCommandsOptions) {
    std::set<std::string> expected = commands();
    // Stops the test when the overview is not read as expected: with no commands found, the loop
    // below would check nothing and pass. A command added to zrhost needs this number raised.
    ASSERT_EQ(expected.size(), 6u);
    expected.insert({"--help", "--version"});
    EXPECT_EQ(completed("zrhost ''"), expected);
    for (const std::string &command : commands()) {
        SCOPED_TRACE(command);
        // A lone hyphen asks for options. The sets must be equal, so an option that the help lacks
        // fails just like one that the completion lacks.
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
    // Makes a folder "my shots" beside the file "my shot.zrs": the prefix "my" then fits one of
    // each kind, which shows whether an argument takes files or folders only.
    folder.write("shots/my shots/kept", "");
    folder.write("shots/other.zrs", "");
    folder.write("modules/exporter.p", "");
    folder.write("modules/my module.p", "");
    // Lies among the modules without their .p ending, so it must not be offered.
    folder.write("modules/notes.txt", "");
    folder.write("installed/bin/zrhost", "");
    // An installed program has its modules under lib, in an architecture folder, while the one in
    // the build has them right beside it. The two hold different modules, so a reply tells which
    // folder was read.
    folder.write("installed/lib/x86_64-linux-gnu/zerith/modules/gallery.p", "");
    folder.write("built/bin/zrhost", "");
    folder.write("built/bin/exporter.p", "");
    for (const char *program : {"installed/bin/zrhost", "built/bin/zrhost"}) {
        // The files are written as plain text, so the execute permission of a program has to be
        // added.
        std::filesystem::permissions(folder.native(program), std::filesystem::perms::owner_all);
    }
    const std::string shots = base + "/shots/";
    // The child bash inherits the test's environment. A value set there would take the place of
    // the folder found from the program's path.
    const std::string unset = "unset ZRHOST_MODULES";
    struct Case {
        const char *label;
        // Shell source that goes between the brackets of COMP_WORDS=(...), so quotes in it are
        // read by bash and a bare = is a word of its own.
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

// A help text's usage block, its first paragraph, with "usage: " written as blanks: a command's
// own, and the overview's of every command, line up the same.
std::string usageOf(const std::string &help) {
    // A text without an empty line is taken whole, as find then returns npos.
    std::string usage = help.substr(0, help.find("\n\n"));
    if (usage.starts_with("usage: ")) {
        // Seven blanks for the seven characters of "usage: " keep the columns: "usage: zrhost
        // list" becomes "       zrhost list", indented like the lines below it.
        usage.replace(0, 7, 7, ' ');
    }
    return usage;
}

// Every help text fits an 80-column terminal, and the overview shows each command's usage as
// the command's own help does, every option of it (--json among them) included.
TEST(ZrhostDocs, TheHelpTextsFitEightyColumnsAndTheOverviewShowsEachUsage) {
    const std::string overview = testsupport::runZrhost({"--help"}).out;
    std::vector<std::pair<std::string, std::string>> helps = {{"zrhost --help", overview}};
    for (const std::string &command : commands()) {
        helps.emplace_back("zrhost " + command + " --help", helpOf(command));
        SCOPED_TRACE(command);
        // The command's block must occur in the overview as one piece, so a different line break
        // or indent fails as well as a missing option.
        EXPECT_NE(usageOf(overview).find(usageOf(helps.back().second)), std::string::npos)
            << usageOf(helps.back().second);
    }
    for (const auto &[label, help] : helps) {
        SCOPED_TRACE(label);
        // An empty text has no lines to measure and would pass the width check unnoticed.
        ASSERT_FALSE(help.empty());
        for (const std::string &line : matches(help, std::regex("[^\n]+"), 0)) {
            // The size is in bytes, so a character outside ASCII counts more than once.
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
}

// The man page as a reader sees its text: roff's escapes and font changes taken out.
std::string plainText(std::string page) {
    // Removes the font changes to bold, roman, italic and previous: \fB\-\-to\fR is --to once the
    // next step has turned \- into a hyphen.
    page = std::regex_replace(page, std::regex(R"(\\f[BRIP])"), "");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    page = std::regex_replace(page, std::regex(R"(\\&)"), "");
    // Comes last because it creates backslashes. Done earlier, \e- would become \- and then lose
    // its backslash to the hyphen rule.
    return std::regex_replace(page, std::regex(R"(\\e)"), "\\");
}

std::string manPage() {
    // A file that cannot be opened reads as an empty text, which the caller has to check for.
    std::ifstream in(ZRHOST_MAN_PAGE);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each section's text by its name, and the names in the page's order.
struct ManSections {
    // Gets an entry at each heading, so a section that occurs twice shows here, while in the map
    // its two texts run together.
    std::vector<std::string> order;
    std::map<std::string, std::string> text;
};

ManSections sectionsOf(const std::string &page) {
    ManSections sections;
    // Points at the text of the section being read; lines before the first heading belong to none
    // and are dropped. Later insertions into a std::map do not move its elements, so the pointer
    // stays good.
    std::string *current = nullptr;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        // Puts back the line end that getline removed, because the checks look for whole lines
        // such as ".B ZRHOST_MODULES" with the newline after it.
        line.push_back('\n');
        if (line.starts_with(".SH ")) {
            // Leaves out the four characters of ".SH " and the newline at the end: ".SH NAME" with
            // its newline is 9 long, and 4 characters from position 4 are NAME.
            std::string name = line.substr(4, line.size() - 5);
            // A name of several words is quoted in roff, as in "EXIT STATUS"; the quotes are not
            // part of the name.
            if (name.size() > 1 && name.front() == '"') {
                name = name.substr(1, name.size() - 2);
            }
            sections.order.push_back(name);
            current = &sections.text[name];
        } else if (current != nullptr) {
            *current += line;
        }
    }
    return sections;
}

// The page has the sections a man page has, each holding what the help texts say: the usage of
// every command as its synopsis, each command's help and exit status, and what no help text
// says (the environment, the files, examples); roff reads it without a warning.
TEST(ZrhostDocs, TheManPageHasEverySectionAManPageHas) {
    if (std::string(ZRHOST_MAN_PAGE).empty()) {
        GTEST_SKIP() << "help2man was not found: no man page was made";
    }
    const std::string page = manPage();
    // The page was made, so an empty text here is a failure and not a reason to skip.
    ASSERT_FALSE(page.empty());
    const ManSections sections = sectionsOf(page);
    std::vector<std::string> expected = {"NAME", "SYNOPSIS", "DESCRIPTION"};
    // The command sections must follow the overview's order, which the sorted set from commands()
    // would lose.
    for (const std::string &command : commandsInOrder()) {
        std::string section = "COMMAND " + command;
        // The parameter is unsigned char because toupper is undefined for negative values, which a
        // plain char can have.
        std::transform(section.begin(), section.end(), section.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        expected.push_back(section);
    }
    expected.insert(expected.end(), {"EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"});
    // Comparing the whole list also catches a section too many, one repeated or one out of place.
    EXPECT_EQ(sections.order, expected);

    // A missing section gives an empty text, so the searches below report it as a failed check
    // instead of ending in an exception.
    const auto text = [&sections](const std::string &name) {
        const auto found = sections.text.find(name);
        return found == sections.text.end() ? std::string() : plainText(found->second);
    };
    // The usage belongs in the synopsis and must not be left in the description as well.
    EXPECT_EQ(text("DESCRIPTION").find("usage:"), std::string::npos) << text("DESCRIPTION");
    for (const std::string &command : commands()) {
        SCOPED_TRACE(command);
        const std::string help = helpOf(command);
        // Drops the seven leading blanks of the first line, and the next step drops them from the
        // lines after it. The page's synopsis has no such indent; blanks beyond the seven stay.
        std::string usage = usageOf(help).substr(7);
        usage = std::regex_replace(usage, std::regex("\n       "), "\n");
        EXPECT_NE(text("SYNOPSIS").find(usage), std::string::npos) << text("SYNOPSIS");
        std::smatch status;
        // Takes the text from "Exit status: " to the first empty line or the end of the help. [^]
        // matches a newline too, which a dot would not, and the lazy *? keeps later paragraphs
        // out. The match refers into help, which is why that is a named variable.
        ASSERT_TRUE(std::regex_search(help, status, std::regex("\nExit status: ([^]*?)\n(\n|$)")));
        const std::string told = std::regex_replace(status[1].str(), std::regex("\n"), " ");
        // Expects the command in bold on a line of its own and then its status text as a single
        // line, for which the line breaks of the help were turned into blanks above. The request
        // .B is still there, since plainText removes escapes and not requests.
        EXPECT_NE(text("EXIT STATUS").find(".B " + command + "\n" + told + "\n"), std::string::npos)
            << text("EXIT STATUS");
    }
    for (const auto &[section, word] :
         std::vector<std::pair<std::string, std::string>>{{"ENVIRONMENT", ".B ZRHOST_MODULES\n"},
                                                          {"ENVIRONMENT", ".B XDG_CONFIG_HOME\n"},
                                                          {"FILES", "/exporter.cfg\n"},
                                                          {"EXAMPLES", "zrhost export "},
                                                          {"EXAMPLES", "zrhost verify "}}) {
        EXPECT_NE(text(section).find(word), std::string::npos) << section << ": " << word;
    }

    // -ww turns on all of groff's warnings and -z suppresses the formatted page. Warnings go to
    // stderr, which popen does not read, hence the redirection.
    std::unique_ptr<FILE, int (*)(FILE *)> groff(
        ::popen(("groff -man -ww -z '" + std::string(ZRHOST_MAN_PAGE) + "' 2>&1").c_str(), "r"),
        ::pclose);
    std::string warnings;
    std::array<char, 256> buffer{};
    while (groff && std::fgets(buffer.data(), buffer.size(), groff.get()) != nullptr) {
        warnings += buffer.data();
    }
    // The exit status is needed, so the pipe is closed by hand; release comes first, or the
    // deleter would close it a second time. A pipe that never opened counts as -1.
    const int status = groff ? ::pclose(groff.release()) : -1;
    // Here it is the shell that says "not found" and exits with an error. Both signs are asked
    // for, so that a warning with these words from a groff that ran well is still reported below.
    if (status != 0 && warnings.find("not found") != std::string::npos) {
        GTEST_SKIP() << "groff was not found: the page was not read as roff";
    }
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(status, 0);
}

TEST(ZrhostDocs, TheManPageListsEveryCommandAndOption) {
    if (std::string(ZRHOST_MAN_PAGE).empty()) {
        GTEST_SKIP() << "help2man was not found: no man page was made";
    }
    std::ifstream in(ZRHOST_MAN_PAGE);
    std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    page = std::regex_replace(page, std::regex(R"(\\f[BRIP])"), "");
    // A page writes an option as \-\-to, in which the option pattern finds no double hyphen until
    // the backslashes are gone.
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    ASSERT_FALSE(page.empty());
    // Starts with the options of the overview, so that those no command's help mentions are looked
    // for too.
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
        // Compares whole option names: --original-content on the page does not make up for a
        // missing --original, as a plain text search would let it.
        EXPECT_EQ(optionsIn(page).count(option), 1u) << option;
    }
}

} // namespace
