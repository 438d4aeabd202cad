// What the export cannot write to, checked once for the commands that run or plan an export.
#pragma once

#include <optional>
#include <string>

namespace exporter {
struct ExportJob;
}

namespace zrhost {

// Why the export folder given as --to (a host path) cannot be handed to the host's file
// requester, which takes at most ZR_REQUEST_BUFFER_LENGTH - 1 characters; none when it can.
std::optional<std::string> requesterPathProblem(const std::string &destinationHostPath);

// Why the export could not create its folders, with the job's destinations derived from the
// export folder and the project name: the first of the scenes, objects, images and logs folders
// and the exported scene whose path the file system would refuse (a name longer than the folder
// that would hold it allows, or a path longer than the system takes). Nothing is created; none
// when every path can be made.
std::optional<std::string> destinationFolderProblem(const exporter::ExportJob &job);

// Why the folder cannot take an export, in the system's words, or nothing when it can: it is
// a writable folder, or does not exist and its nearest existing parent is a writable folder.
std::optional<std::string> unwritableFolderReason(const std::string &nativePath);

} // namespace zrhost
