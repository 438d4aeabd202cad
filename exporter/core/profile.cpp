#include "exporter/core/profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "exporter/core/builtin_settings.h"
#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/core/profile_values.h"
#include "platform/platform.h"

namespace exporter {
namespace {

struct Setting {
    std::string key;
    std::string value;
};

// Fields are separated by runs of commas; leading commas are skipped. A setting needs a key
// and a non-empty value, judged before the line end is cut off, so "login," followed by the
// line end still counts as a setting with an empty value. A NUL byte ends the piece, as it
// ends the text of a C buffer: a value is never carried past one into the paths made of it.
bool parseSetting(std::string_view piece, Setting &setting) {
    piece = piece.substr(0, piece.find('\0'));
    std::vector<std::string_view> fields;
    std::size_t position = 0;
    while (fields.size() < 2) {
        position = piece.find_first_not_of(',', position);
        if (position == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(piece.find(',', position), piece.size());
        fields.push_back(piece.substr(position, end - position));
        position = end;
    }
    if (fields.size() < 2) {
        return false;
    }
    const auto beforeNewline = [](std::string_view field) {
        return std::string(field.substr(0, field.find('\n')));
    };
    setting.key = beforeNewline(fields[0]);
    setting.value = beforeNewline(fields[1]);
    // Only the values the saver writes are saved escaped; any other value (a delivery setting
    // written by hand) is taken as it stands, "%25" and all.
    if (setting.key == "local_export" || setting.key == "project") {
        setting.value = unescapeProfileValue(setting.value);
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal integer from the start of the text: leading blanks and a sign allowed, 0 when no
// digit follows, held to the 32-bit range.
std::int32_t leadingInteger(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size() && isBlank(text[position])) {
        ++position;
    }
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    constexpr std::int64_t LIMIT = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        magnitude = std::min(LIMIT, magnitude * 10 + (text[position] - '0'));
        ++position;
    }
    const std::int64_t number = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(number, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

void applySetting(const Setting &setting, ExportJob &job) {
    if (setting.key == "version" || setting.key == "port") {
        // A number key with nothing after its comma leaves the value it had.
        if (setting.value.empty()) {
            return;
        }
        const std::int32_t number = leadingInteger(setting.value);
        (setting.key == "version" ? job.choices.profileVersion : job.choices.port) = number;
    } else if (setting.key == "local_export") {
        job.choices.localExportDir = setting.value;
        moduleState().chosenBefore = 1;
    } else if (setting.key == "project") {
        job.choices.projectName = setting.value;
    } else if (setting.key == "login") {
        job.choices.login = setting.value;
    } else if (setting.key == "password") {
        job.choices.password = setting.value;
    } else if (setting.key == "url") {
        job.choices.siteHost = setting.value;
    }
}

// Long lines come in pieces of PROFILE_PIECE_LENGTH characters, the line end belonging to the
// last piece, as a fixed reading buffer would deliver them. Only one piece is held at a time,
// so a file that is one endless line cannot exhaust memory.
void readSettings(platform::TextReader &reader, ExportJob &job) {
    std::string piece;
    while (reader.readPiece(piece, PROFILE_PIECE_LENGTH)) {
        Setting setting;
        if (parseSetting(piece, setting)) {
            applySetting(setting, job);
        }
    }
}

void applyDefaults(ExportJob &job) {
    if (!job.choices.login) {
        job.choices.login = std::string(DEFAULT_LOGIN);
    }
    if (!job.choices.password) {
        job.choices.password = std::string(DEFAULT_PASSWORD);
    }
    if (!job.choices.siteHost) {
        job.choices.siteHost = std::string(DEFAULT_SITE_HOST);
    }
    if (job.choices.port == 0) {
        job.choices.port = DEFAULT_PORT;
    }
}

void fillWorkingCopies(ExportJob &job) {
    job.choices.exportDirEdit = job.choices.localExportDir;
    if (job.choices.projectName) {
        job.choices.projectNameEdit = job.choices.projectName;
    }
    job.choices.siteHostEdit = job.choices.siteHost;
    job.choices.portEdit = job.choices.port;
    job.choices.loginEdit = job.choices.login;
    job.choices.passwordEdit = job.choices.password;
}

std::string integerLine(std::string_view key, std::int32_t value) {
    return std::string(key) + "," + std::to_string(value) + ",noop\n";
}

// The file's lines, or nothing when a value cannot be stored so that it loads back as it is.
std::optional<std::string> profileText(const UserChoices &choices) {
    std::string text = integerLine("version", 2) + integerLine("version", choices.profileVersion);
    const auto exportDir = textSettingLine("local_export", textOr(choices.localExportDir));
    if (!exportDir) {
        return std::nullopt;
    }
    text += *exportDir;
    if (choices.projectName) {
        const auto project = textSettingLine("project", *choices.projectName);
        if (!project) {
            return std::nullopt;
        }
        text += *project;
    }
    return text;
}

} // namespace

std::int32_t loadProfile(std::string_view path, ExportJob &job) {
    platform::TextReader reader;
    if (reader.open(path)) {
        readSettings(reader, job);
    }
    applyDefaults(job);
    fillWorkingCopies(job);
    return 1;
}

std::int32_t saveProfile(std::string_view path, ExportJob &job, platform::WriteFailure *failure) {
    job.choices.profileVersion = 1;
    if (!textOr(job.choices.exportDirEdit).empty()) {
        job.choices.localExportDir = job.choices.exportDirEdit;
    }
    if (!textOr(job.choices.projectNameEdit).empty()) {
        job.choices.projectName = job.choices.projectNameEdit;
    }
    // The delivery settings are never written: the password stays out of the file.
    const std::optional<std::string> text = profileText(job.choices);
    // A value that would load back as another one, or as other settings, leaves the file as it
    // was rather than cut or spread over lines.
    if (!text) {
        if (failure != nullptr) {
            *failure = {platform::WriteStep::Write, EINVAL};
        }
        return 0;
    }
    platform::TextWriter writer;
    const auto failed = [&writer, failure] {
        if (failure != nullptr) {
            *failure = writer.failure();
        }
        return 0;
    };
    if (!writer.open(path)) {
        return failed();
    }
    writer.write(*text);
    return writer.close() ? 1 : failed();
}

} // namespace exporter
