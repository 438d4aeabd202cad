/*
 * Gathers gaps from two separate looks at the package. The exported scene is loaded back and its
 * references are resolved in the export folder; then each planned destination is looked up among
 * the paths the log lists. Neither look depends on the other, so a scene that cannot be loaded
 * still has its log checked.
 */
#include "standin/cli/deliver/package_check.h"

#include <fstream>
#include <set>

#include "exporter/core/log_labels.h"
#include "exporter/core/log_text.h"
#include "platform/platform.h"
#include "standin/verify/verify.h"

namespace zrhost {

namespace {

// The destinations mod_hist.log lists, as its "Relocated to" lines write them; none when the
// log cannot be read.
std::optional<std::set<std::string>> relocatedInLog(const std::string &nativeLogPath) {
    std::ifstream in(nativeLogPath, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string label(exporter::RELOCATED_TO_LABEL);
    std::set<std::string> listed;
    for (std::string line; std::getline(in, line);) {
        // Binary mode keeps the CR of a CR LF line end; left on, it would become part of the path
        // and no lookup would match.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with(label)) {
            listed.insert(line.substr(label.size()));
        }
    }
    return listed;
}

} // namespace

std::vector<std::string> packageGaps(const exporter::ExportJob &job,
                                     const std::string &nativeExportFolder) {
    std::vector<std::string> gaps;
    const std::string scenePath = platform::toNativePath(job.plan.scenePath);
    const standin::SceneLoad exported = standin::loadSceneFile(scenePath, nativeExportFolder);
    if (!exported.scene) {
        gaps.push_back(exported.error);
    } else {
        for (const auto &unresolved :
             standin::findUnresolved(*exported.scene, nativeExportFolder)) {
            gaps.push_back(standin::lineOf(unresolved));
        }
    }
    const std::string logPath = platform::toNativePath(exporter::textOr(job.paths.modHistLogPath));
    const auto listed = relocatedInLog(logPath);
    // One line stands for the whole log here; going on would report every planned file as a gap.
    if (!listed) {
        gaps.push_back(logPath + ": cannot be read");
        return gaps;
    }
    for (const auto kind : {exporter::FileKind::Object, exporter::FileKind::Image}) {
        const exporter::FileSet &set =
            kind == exporter::FileKind::Object ? job.plan.objectSet : job.plan.imageSet;
        exporter::forEachInOrder(set.get(), [&](const exporter::FileNode &node) {
            if (node.isNullObject) {
                return;
            }
            const std::string destination = exporter::destPathOf(node, kind, job.paths);
            // The planned path goes through logText first, so that it is compared in the form the
            // log writes.
            if (listed->count(exporter::logText(destination)) == 0) {
                gaps.push_back(platform::toNativePath(destination) + ": not listed in " + logPath);
            }
        });
    }
    return gaps;
}

} // namespace zrhost
