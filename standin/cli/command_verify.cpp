// zrhost verify SCENE [--content DIR]: is every file the scene names inside the content
// folder? Exit 0 when it is, 1 when something is missing.
#include "standin/cli/arguments.h"
#include "standin/cli/zrhost.h"
#include "standin/scene.h"
#include "standin/verify.h"

namespace zrhost {

int runVerify(const std::vector<std::string> &words, Console console) {
    const auto parsed = parseArguments(words, {{"--content", true}});
    if (!parsed.arguments || parsed.arguments->positional.size() != 1) {
        console.err << "zrhost verify: "
                    << (parsed.arguments ? "expects exactly one SCENE" : parsed.error) << '\n';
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
    const auto problems = standin::findUnresolvedReferences(*load.scene, content);
    for (const auto &problem : problems) {
        console.out << problem << '\n';
    }
    console.out << scenePath << ": " << problems.size()
                << (problems.size() == 1 ? " reference does" : " references do")
                << " not resolve inside " << content << '\n';
    return problems.empty() ? EXIT_SUCCEEDED : EXIT_FAILED;
}

} // namespace zrhost
