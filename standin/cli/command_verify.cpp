// zrhost verify SCENE [--content DIR] [--original SCENE [--original-content DIR]]: is every
// file the scene names inside the content folder? With --original: does the scene, loaded
// from the content folder, load the same bytes as the original scene loads from its own? Exit
// 0 when it does, 1 when something is missing, different or outside the content folder.
#include "standin/cli/arguments.h"
#include "standin/cli/zrhost.h"
#include "standin/scene.h"
#include "standin/verify.h"

namespace zrhost {

namespace {

int listUnresolvedReferences(const standin::Scene &scene, const std::string &scenePath,
                             const std::string &content, Console console) {
    const auto problems = standin::findUnresolvedReferences(scene, content);
    for (const auto &problem : problems) {
        console.out << problem << '\n';
    }
    console.out << scenePath << ": " << problems.size()
                << (problems.size() == 1 ? " reference does" : " references do")
                << " not resolve inside " << content << '\n';
    return problems.empty() ? EXIT_SUCCEEDED : EXIT_FAILED;
}

int compareWithOriginal(const standin::Scene &scene, const std::string &content,
                        const Arguments &arguments, Console console) {
    const std::string originalPath = *arguments.value("--original");
    const std::string originalContent =
        arguments.value("--original-content").value_or(standin::defaultContentFolder(originalPath));
    const auto original = standin::loadSceneFile(originalPath, originalContent);
    if (!original.scene) {
        console.err << "zrhost verify: " << original.error << '\n';
        return EXIT_USAGE;
    }
    const auto comparison =
        standin::compareWithOriginal(scene, content, *original.scene, originalContent);
    for (const auto &line : comparison.lines) {
        console.out << line << '\n';
    }
    console.out << standin::summaryOf(comparison) << '\n';
    return comparison.passed() ? EXIT_SUCCEEDED : EXIT_FAILED;
}

} // namespace

int runVerify(const std::vector<std::string> &words, Console console) {
    const auto parsed = parseArguments(
        words, {{"--content", true}, {"--original", true}, {"--original-content", true}});
    std::string error = parsed.error;
    if (parsed.arguments && parsed.arguments->positional.size() != 1) {
        error = "expects exactly one SCENE";
    } else if (parsed.arguments && parsed.arguments->value("--original-content") &&
               !parsed.arguments->value("--original")) {
        error = "--original-content needs --original";
    }
    if (!parsed.arguments || !error.empty()) {
        console.err << "zrhost verify: " << error << '\n';
        return EXIT_USAGE;
    }
    const Arguments &arguments = *parsed.arguments;
    const std::string &scenePath = arguments.positional.front();
    const std::string content =
        arguments.value("--content").value_or(standin::defaultContentFolder(scenePath));
    const auto load = standin::loadSceneFile(scenePath, content);
    if (!load.scene) {
        console.err << "zrhost verify: " << load.error << '\n';
        return EXIT_USAGE;
    }
    if (arguments.value("--original")) {
        return compareWithOriginal(*load.scene, content, arguments, console);
    }
    return listUnresolvedReferences(*load.scene, scenePath, content, console);
}

} // namespace zrhost
