#include "exporter/core/path_rules.h"

#include <algorithm>

#include "exporter/core/export_job.h"
#include "platform/platform.h"

namespace exporter {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view withoutLeadingSeparator(std::string_view path) {
    if (!path.empty() && isSeparator(path.front())) {
        path.remove_prefix(1);
    }
    return path;
}

// The path as the host reads it, with backslashes: a run of separators is one separator, and a
// "." folder is no folder, so that two texts naming one file are one source. A path's leading
// pair of separators (a network path) stays, and so does a "." that ends it (it names a
// folder, never a file). ".." stays as it is: where it leads depends on the links before it.
std::string withSeparatorsAsTheHostReadsThem(std::string_view path) {
    std::string read;
    read.reserve(path.size());
    const std::size_t leading = path.starts_with("\\\\") ? 2 : path.starts_with('\\') ? 1 : 0;
    read.append(leading, '\\');
    std::size_t at = leading;
    bool separatorOwed = false;
    while (at < path.size()) {
        if (path[at] == '\\') {
            separatorOwed = !read.empty() && read.back() != '\\';
            ++at;
            continue;
        }
        const std::size_t end = std::min(path.find('\\', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        at = end;
        if (part == "." && at < path.size()) {
            continue;
        }
        if (separatorOwed) {
            read += '\\';
            separatorOwed = false;
        }
        read += part;
    }
    if (separatorOwed) {
        read += '\\';
    }
    return read;
}

} // namespace

std::string resolveSourcePath(FileKind kind, std::string_view path, const JobPaths &paths) {
    if (kind != FileKind::Object && kind != FileKind::Image) {
        return {};
    }
    const bool hasDrive = path.size() >= 2 && path[1] == ':';
    if (hasDrive) {
        return withSeparatorsAsTheHostReadsThem(toBackslashes(std::string(path)));
    }
    // Only one leading separator is dropped before joining: a second one (a network path) is
    // then the separator after the content folder.
    std::string joined = textOr(paths.contentDir);
    joined += '/';
    joined += withoutLeadingSeparator(path);
    return withSeparatorsAsTheHostReadsThem(toBackslashes(std::move(joined)));
}

std::string destinationName(std::string_view path, std::int32_t counter) {
    std::string name;
    // Counter 2 turns a/wood.x into 2_wood.x; 0 or less leaves the bare file name, so files
    // sharing a name need different counters.
    if (counter > 0) {
        name = std::to_string(counter);
        name += '_';
    }
    name += platform::fileNameOf(path);
    return name;
}

std::string destinationPath(FileKind kind, PathForm form, std::string_view fileName,
                            const JobPaths &paths) {
    const Text *folder = nullptr;
    if (kind == FileKind::Object) {
        folder = form == PathForm::Relative   ? &paths.objectsRelDir
                 : form == PathForm::Absolute ? &paths.objectsDestDir
                                              : nullptr;
    } else if (kind == FileKind::Image) {
        folder = form == PathForm::Relative   ? &paths.imagesRelDir
                 : form == PathForm::Absolute ? &paths.imagesDestDir
                                              : nullptr;
    }
    if (folder == nullptr) {
        return {};
    }
    std::string joined = textOr(*folder);
    joined += '/';
    joined += withoutLeadingSeparator(fileName);
    return toBackslashes(std::move(joined));
}

// Independent of the locale; bytes outside A to Z pass unchanged.
char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string toLowerAscii(std::string text) {
    for (char &c : text) {
        c = toLowerAscii(c);
    }
    return text;
}

bool equalIgnoringAsciiCase(std::string_view one, std::string_view other) {
    // With both ends given, texts of different length compare unequal and neither is read past its
    // end.
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](char a, char b) { return toLowerAscii(a) == toLowerAscii(b); });
}

std::string toBackslashes(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Existence here means that the file can be opened for reading, so an unreadable one counts as
// absent.
std::int32_t fileExists(std::string_view path) { return platform::canOpenForReading(path) ? 1 : 0; }

} // namespace exporter
