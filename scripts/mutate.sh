#!/usr/bin/env bash
# Makes, one at a time, small faults of the kind a user would suffer in the code that guards
# the user's files and what the export reports, and runs the quick test suite against each.
# A fault that no test catches is reported: a test is missing for it. The faults are made in a
# scratch copy of the working tree (tracked and new files, uncommitted changes included) with a
# build folder of its own, so the working tree is never edited. Slow (a build and a suite run
# per fault), so CI runs only its check.
#
#   scripts/mutate.sh                  every fault of the list below
#   scripts/mutate.sh NAME...          only these
#   scripts/mutate.sh --list           the names and what each fault does
#   scripts/mutate.sh --check [NAME...] only whether each fault's edit still changes its file,
#                                      without building (quick: CI runs it)
#
# Exit status 0 when every fault was caught (with --check: every edit applies); 1 when one
# escaped, no longer applies (its code changed: mend its expression) or does not build; 2 when
# the unchanged copy fails already, or for a name that is not in the list.
# The scratch copy goes in $TMPDIR; put it under ccache's base_dir to reuse the cache.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)

# Each fault: a name, the file it is made in, a GNU sed script (sed -E) that makes it, and what
# it does to a user.
names=() files=() scripts=() harms=()
fault() { names+=("$1") files+=("$2") scripts+=("$3") harms+=("$4"); }

fault plan-case exporter/scan/destination_plan.cpp \
    's/listing->lowered->end\(\), loweredHash\(name\)\)/listing->lowered->end(), std::hash<std::string_view>{}(name))/' \
    's/lowered->end\(\), loweredHash\(name\)/lowered->end(), std::hash<std::string_view>{}(name)/' \
    "the plan misses a source named with capitals in a destination folder and writes over it"
fault copy-read-error-as-end platform/file_copy.cpp \
    's/return ChunkResult::ReadFailed;/return ChunkResult::End;/' \
    "a read error mid-copy is reported as a source that changed"
fault kernel-end-as-end platform/file_copy.cpp \
    's/^( *)useKernel_ = false;/\1if (count == 0)\n\1    return ChunkResult::End;\n\1useKernel_ = false;/' \
    "a kernel copy that ends early fails the copy instead of going on through the buffer"
fault profile-line-limit exporter/core/profile_values.cpp \
    's/line.size\(\) > PROFILE_PIECE_LENGTH/line.size() > PROFILE_PIECE_LENGTH + 1/' \
    "a profile line one past a piece is saved and its value reloaded cut short"
fault profile-comma-saved exporter/core/profile_values.cpp \
    's/std::string\(key\) \+ "," \+ escapeProfileValue\(value\)/std::string(key) + "," + std::string(value)/' \
    "a project name with a comma is saved as it stands and reloaded cut at it, the rest read as settings"
fault profile-empty-as-noop exporter/core/profile_values.cpp \
    's/value.empty\(\) \? "\\n" : ",noop\\n"/",noop\\n"/' \
    "an empty project name is saved as a line that reloads as the name noop"
fault profile-refusal-unreported exporter/core/profile.cpp \
    '/\*failure = \{platform::WriteStep::Write, EINVAL\};/{n;n;s/return 0;/return 1;/}' \
    "a profile that was left unsaved is reported as saved"
fault verify-shorter-image standin/verify/verify_original.cpp \
    's/exportedFile.size\(\) != originalFile.size\(\)/exportedFile.size() > originalFile.size()/' \
    "verify passes an exported image cut short"
fault long-last-surface-unread exporter/writer/chunk_file.cpp \
    's/seekTo\(dataStart \+ chunkSize_ - 1\)/seekTo(dataStart + chunkSize_)/' \
    "the last surface of an object, longer than 255 bytes, is not relocated, with no error"
fault form-length-short-rewritten exporter/writer/chunk_file.cpp \
    's/formLength == fileSize - 8;/formLength <= fileSize - 8;/' \
    "an object whose FORM length leaves bytes out is rewritten, its header changed"
fault reference-tail-dropped exporter/writer/object_rewrite.cpp \
    's/^( *)reference.append\(after\);/\1static_cast<void>(after);/' \
    "the bytes a surface reference holds after its zero are lost"
fault suffix-clip-first scenegrammar/scene_grammar.h \
    's/SUFFIXES\{SEQUENCE_SUFFIX, CLIP_SUFFIX\}/SUFFIXES{CLIP_SUFFIX, SEQUENCE_SUFFIX}/' \
    "a sequence whose reference holds a clip suffix is exported as one file, its frames lost"
fault export-keyword-exact scenegrammar/scene_grammar.cpp \
    's/return keyword.starts_with\(known\);/return keyword == known;/' \
    "a LoadObjectLayer line keeps its reference into the user's folders, not the export"
fault verify-suffix-in-reference standin/verify/scene_lines.cpp \
    's/argument.find\(suffix\) == std::string_view::npos;/argument.find(suffix) != std::string_view::npos;/' \
    "verify passes an exported image line that turned a still into a clip or a sequence"
fault verify-malformed-as-chunks standin/verify/object_compare.cpp \
    's/!isWellFormedObject\(\*originalHeader, original_.size\(\)\)/false/' \
    "verify passes a file that is no object whose header the export rewrote"
fault verify-reference-tail-shorter standin/verify/object_compare.cpp \
    's/exportedAfter.size\(\) != originalAfter.size\(\)/exportedAfter.size() > originalAfter.size()/' \
    "verify passes a reference whose bytes after its zero were dropped"
fault log-escape-unescaped exporter/core/log_text.cpp \
    's/ \|\| c == ESCAPE;/;/' \
    "a name holding the escape character reads in the logs as another name"
fault verify-first-block-only standin/verify/file_compare.cpp \
    's/while \(result.bytesCompared < length\) \{/if (result.bytesCompared < length) {/' \
    "verify passes an exported file that differs only past its first 64 KiB"
fault verify-folder-as-image standin/verify/verify.cpp \
    's/!fs::is_regular_file\(file, error\)/!fs::exists(file, error)/' \
    "verify passes an export that holds a folder where an image should be"
fault verify-links-not-followed standin/verify/verify_paths.cpp \
    's/fs::path real = fs::weakly_canonical\(path, error\);/fs::path real = path;/' \
    "verify passes an export whose files are links to the originals, outside the export"
fault sequence-padding-from-unpadded standin/scene/scene.cpp \
    's/return std::nullopt; \/\/ unpadded:/return DEFAULT_FRAME_DIGITS; \/\/ unpadded:/' \
    "a sequence padded to four digits past frame 999 is looked for with three: its frames missing"
fault verify-shorter-chunk standin/verify/object_compare.cpp \
    's/exported.size != original.size/exported.size > original.size/' \
    "verify passes an object whose chunk was cut short"
fault copy-changed-source-lands platform/file_copy.cpp \
    's/outcome.status == CopyStatus::Copied && !detail::unchangedSince\(source.get\(\), opened\)/false/' \
    "a source written to while it is copied lands as a mix of two files"
fault stamp-change-time-ignored platform/file_system.cpp \
    's/static_cast<std::int64_t>\(info.st_ctim.tv_(sec|nsec)\)/0/' \
    "a source rewritten in place with its modification time put back lands as a mix of two files"
fault compare-changed-source-kept platform/file_copy.cpp \
    's/if \(sameBytes && detail::unchangedSince\(source.get\(\), opened\)\)/if (sameBytes)/' \
    "a source rewritten while compared with its earlier copy leaves that copy as if it were current"
fault record-racy-trusted exporter/core/export_record.cpp \
    's/return state.modifiedNs < before && state.changedNs < before;/return state.modifiedNs <= before \&\& state.changedNs <= before;/' \
    "a file changed in the tick its record was written is left unread, its new bytes never exported"
fault record-other-clock-trusted exporter/core/export_record.cpp \
    's/clock.modifiedNs - OTHER_CLOCK_MARGIN_NS \+ 1/clock.modifiedNs/' \
    "a file on a share changed just before the record was written is left unread"
fault record-checksum-unchecked exporter/core/export_record.cpp \
    's/numberOf\(sum\) != in.sum\(\)/false/' \
    "a damaged record vouches for files it no longer describes"
fault record-change-time-ignored exporter/writer/record_use.cpp \
    's/file.source != \*node.sourceState/file.source.identity != node.sourceState->identity/' \
    "a source rewritten in place with its times put back, or replaced by another file, is left unexported"
fault record-destination-unchecked exporter/writer/record_use.cpp \
    's/file.written != seen.state \|\|/false ||/' \
    "a destination changed or replaced since the export wrote it is left as it is"
fault record-references-unchecked exporter/writer/record_use.cpp \
    's/return std::all_of\(file.references.begin\(\)/return true || std::all_of(file.references.begin()/' \
    "an object whose image moved to another name keeps pointing at the old one"
fault record-other-export-trusted exporter/writer/record_use.cpp \
    's/header.exportFolder != exportFolderOf\(job\) \|\|/false \&\&/' \
    "a record copied from another export's folder vouches for files this export never wrote"
fault record-writer-ignored exporter/writer/record_use.cpp \
    's/header.writer != EXPORT_RECORD_WRITER/false/' \
    "an older exporter's record vouches for objects today's rewrite would write otherwise"
fault record-unrelocated-recorded exporter/writer/export_steps.cpp \
    's/if \(rewrite.unrelocated.empty\(\)\) \{/if (true) {/' \
    "an object with a reference left unrelocated loses its error on the next export"
fault seen-size-compared-alone platform/same_bytes.cpp \
    '/return seen.regular && seen.regularSize == size &&/{s/ && seen.regularSize == size &&/ \&\&/;n;s/fd, size\)/fd, seen.regularSize)/}' \
    "a re-export keeps the old copy of a source that grew, comparing only the copy's length"
fault stale-running-writer-removed platform/temporary_names.cpp \
    's/if \(thisHost && processRuns\(writer->pid\)\)/if (false \&\& processRuns(writer->pid))/' \
    "the temporary file of an export that still runs is removed under it, and its write fails"
fault stale-other-host-at-once platform/temporary_names.cpp \
    's/\(!thisHost && now - info.st_mtim.tv_sec <= STALE_AFTER_SECONDS\)/(false \&\& now - info.st_mtim.tv_sec <= STALE_AFTER_SECONDS)/' \
    "an export from another machine into a shared folder has its temporary file removed under it"
fault working-copy-unmarked platform/file_system.cpp \
    's/detail::createUniqueFile\(toNativePath\(prefix\), detail::temporaryNamePrefix\(\),/detail::createUniqueFile(toNativePath(prefix), std::string("zr"),/' \
    "a run killed during the scene step leaves a full unrelocated copy of the scene for good"
fault interrupt-keeps-working-copy standin/cli/export/interruption.cpp \
    's/platform::removeOwnWorkingCopy\(copy\);/static_cast<void>(copy);/' \
    "Ctrl-C during the scene step leaves an unrelocated copy of the scene in the package"
fault interrupt-removes-others-copy platform/temporary_names.cpp \
    's/writer->host != hostName\(\) \|\|$/writer->host != hostName())/; /^ *writer->pid != ::getpid\(\)\)$/d' \
    "an interrupted run removes the working copy another run of this host is rewriting"
fault list-leaves-copies standin/cli/list/command_list.cpp \
    's/platform::removeStaleTemporaryFiles\(tempDir, \*names\);/static_cast<void>(names);/' \
    "the scene copies a killed list left in the temp folder stay there for good"
fault changed-source-host-path standin/cli/export/export_report.cpp \
    's/nativeOf\(file.source\) \+ "\)"/textOf(file.source) + ")"/' \
    "the line naming a source that changed while copied gives its path in the host's form"
fault copy-read-failure-as-copied exporter/writer/file_copy.cpp \
    's/case platform::CopyStatus::ReadFailed:/&\n        return {CopyResult::Copied, outcome.bytesCopied, {}, {}, {}};/' \
    "a copy that could not read its source is taken as written, with no error entry"
fault copy-write-error-unreported exporter/writer/export_steps.cpp \
    's/if \(copy.result == CopyResult::WriteFailed \|\| vanished\) \{/if (vanished) {/' \
    "an image that could not be written gets no error entry"
fault rename-failure-ignored platform/written_file.cpp \
    's/if \((sys::rename\(temporary_.*\)) != 0\) \{$/if ((\1, false)) {/' \
    "a written file whose rename failed is reported as in place"
fault flush-failure-ignored platform/written_file.cpp \
    's/sys::fflush\(stream_\) != 0/(sys::fflush(stream_), false)/' \
    "a text file whose last bytes did not reach the disk lands as whole"
fault own-destination-inverted exporter/scan/destination_plan.cpp \
    's/return present->reached == sourceOf\(entry\);/return present->reached != sourceOf(entry);/' \
    's/if \(!present \|\| !present->regular\) \{/if (!present || present->regular) {/' \
    "a link to a source is left as the export's file, and a source itself is written over"
fault profile-failure-unreported exporter/core/profile.cpp \
    's/return writer.close\(\) \? 1 : failed\(\);/writer.close();\n    return 1;/' \
    "a profile that could not be written is reported as saved"
fault gallery-one-byte-block gallery/gallery_panel.cpp \
    's/if \(request->dataSize > 0\) \{/if (request->dataSize > 1) {/' \
    "a client whose data block is one byte gets back no byte of the sample it picked"
fault key-prefix-merged exporter/core/file_set.cpp \
    's/return key.size\(\) < name.size\(\) \? -1 : key.size\(\) > name.size\(\) \? 1 : 0;/return 0;/' \
    "two files whose names begin alike are one entry, and one of them is exported for both"
fault json-renamed-destination standin/cli/plan/planned_file_records.cpp \
    's/record.sameName = destinationName == sourceName;/record.sameName = true;/' \
    "export --json names a file exported under another name by its source's name"
fault logs-scene-beside-itself exporter/logs/result_logs.cpp \
    's/logText\(job.plan.sceneName\)/logText(textOr(job.paths.modifiedSceneName))/' \
    "the logs name the scene s.zrs when an export beside itself wrote 1_s.zrs"
fault in-place-rewrite-unasked exporter/driver/job_planning.cpp \
    's/(holdsExactly\(object.sourcePath, rewritten\));/(\1 || true);/' \
    "an object that is its own destination stays unrelocated, though its rewrite would change it"
fault missing-spelling-merged exporter/core/file_set.cpp \
    's/return (platform::fileIdentity\(node.sourcePath\)) == (platform::fileIdentity\(sourcePath\));/return !\1 || !\2 || \1 == \2;/' \
    "a spelling that loads nothing takes the file another case reaches, or hides it as missing"
fault separator-runs-kept exporter/core/path_rules.cpp \
    's/separatorOwed = !read.empty\(\) && read.back\(\) != (.\\\\.);/read += \1;/' \
    "one file named by two texts (Images//a.tga, Images/a.tga) is copied twice"
fault folder-out-taken-as-in platform/paths.cpp \
    's/return false; \/\/ the root/return true;/' \
    "a folder linked out of the export folder is written into, the user's files among its targets"
fault snapshot-replaces-any-name standin/toolkit/picture.cpp \
    's/if \(type == S_IFREG\) \{/if (type != S_IFDIR) {/' \
    "a --snapshot naming a device or a link replaces it, /dev/stdout included"
fault list-unwritable-to-passes standin/cli/list/command_list.cpp \
    's/if \(const auto reason = unwritableFolderReason\(\*destination\)\) \{/if (const std::optional<std::string> reason; false) {/' \
    "list shows a plan for a --to the export refuses, and says all is well"
fault stems-case-apart standin/cli/scene_batch.cpp \
    's/byFolder.emplace\(exporter::toLowerAscii\(project\), scene\)/byFolder.emplace(project, scene)/' \
    "scenes s.zrs and S.zrs export into one folder where case is not told apart, one over the other"
fault content-folder-unchecked standin/cli/command_line.cpp \
    's/const auto folder = parsed.arguments->value\(std::string\(option\)\);/const std::optional<std::string> folder;/' \
    "an export from a --content that is not there rewrites the scene with every file missing"
fault report-foreign-record-called exporter/core/run_report.cpp \
    's/report->magic != ZR_EXPORT_REPORT_MAGIC \|\|//' \
    "a global plug-in's record answered to the report's name is called as the report"
fault report-dropped-errors-untold exporter/core/error_list.cpp \
    's/^( *)reportError\(job.run, entry, false\);/\1static_cast<void>(entry);/' \
    "past 4096 errors the summary tells 4096, where the run made many more"
fault vanished-source-unreported exporter/writer/export_steps.cpp \
    's/copy.result == CopyResult::SourceMissing && node.status != FileStatus::NotFound;/false;/' \
    "an image gone before it is copied is missing from the export, and the run says complete"
fault failed-write-as-unchanged standin/cli/export/export_report.cpp \
    's/case ZR_REPORT_UNCHANGED: \+\+unchanged_; break;/case ZR_REPORT_NOT_WRITTEN:\n    &/' \
    "a file the run could not write is told as left unchanged"
fault failure-reason-lost platform/file_copy.cpp \
    's/outcome.failure = \{WriteStep::Land, landing.value\(\)\};/outcome.failure = {WriteStep::Land, EIO};/' \
    "a copy refused by a folder in its way is told as an input/output error"
fault logs-bytes-uncounted standin/cli/export/export_report.cpp \
    's/^( *)bytesWritten_ \+= bytes;/\1static_cast<void>(bytes);/' \
    "the bytes written leave out the logs the run wrote"
fault stdout-failure-ignored standin/cli/main.cpp \
    's/if \(flushed && std::ferror\(stdout\) == 0 && std::cout.good\(\)\) \{/if (flushed || true) {/' \
    "results lost on a full disk or a closed pipe end with status 0"
fault blank-name-unwarned standin/scene/scene_warnings.cpp \
    's/\(!isBlank\(name.front\(\)\) && !isBlank\(name.back\(\)\)\)/!isBlank(name.front())/' \
    "a file name ending with an unseen blank passes --strict, and the file is reported missing"
fault netrc-group-readable standin/delivery/netrc.cpp \
    's/\(status.st_mode & \(S_IRWXG \| S_IRWXO\)\) != 0/(status.st_mode \& S_IRWXO) != 0/' \
    "a netrc the user's group can read is used, its passwords open to the group"
fault service-on-any-host standin/delivery/store_transport.cpp \
    's/if \(!sameHost\(parts->host, siteHost\) &&/if (false \&\&/' \
    "a site that redirects to another host is sent the user's credentials there"
fault site-credentials-elsewhere standin/delivery/store_transport.cpp \
    's/Credentials\{std::nullopt, std::nullopt, settings_.credentials.netrcPath\}/settings_.credentials/' \
    "another host the site redirects to is sent the password meant for the site's own host"
fault builtin-login-sent standin/cli/deliver/delivery_login.cpp \
    's/\|\| \*login == exporter::DEFAULT_LOGIN\)/)/' \
    "the built-in login no_login is sent to the site as if it were the user's"
fault incomplete-package-delivered standin/cli/deliver/command_deliver.cpp \
    's/if \(!gaps.empty\(\)\) \{/if (false) {/' \
    "an export with files missing is delivered to the farm as if complete"
fault refused-file-unnamed standin/cli/deliver/delivery_run.cpp \
    's/<< failed.path << ": " << failed.answer/<< "a file"/' \
    "a file the site refused is not named, and the user cannot tell which one is missing"

if [[ ${1:-} == --list ]]; then
    for i in "${!names[@]}"; do
        printf '%-28s %s\n    %s\n' "${names[$i]}" "${files[$i]}" "${harms[$i]}"
    done
    exit 0
fi

check=
if [[ ${1:-} == --check ]]; then
    check=1
    shift
fi

selected=()
if (($# == 0)); then
    selected=("${!names[@]}")
else
    for wanted in "$@"; do
        found=
        for i in "${!names[@]}"; do
            [[ ${names[$i]} == "$wanted" ]] && found=$i
        done
        [[ -n $found ]] || { echo "no fault named $wanted (see --list)" >&2; exit 2; }
        selected+=("$found")
    done
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zr-mutate.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Each fault's edit made on its file's text alone: an edit that changes nothing (or a file that
# is gone, or an expression sed refuses) no longer makes its fault.
applies() {
    local file=$repo/${files[$1]}
    [[ -f $file ]] && sed -E -e "${scripts[$1]}" "$file" >"$scratch/edited" 2>/dev/null &&
        ! cmp -s "$scratch/edited" "$file"
}

if [[ -n $check ]]; then
    status=0
    for i in "${selected[@]}"; do
        result=applies
        if ! applies "$i"; then
            result="DOES NOT APPLY (mend its expression)" status=1
        fi
        printf '%-28s %s\n' "${names[$i]}" "$result"
    done
    exit $status
fi
copy=$scratch/src
# Laid out and configured as the usual build (build/ in the tree, warnings as errors), so
# ccache finds what that build compiled when the scratch copy lies under its base_dir.
build=$copy/build
mkdir -p "$copy"
git -C "$repo" ls-files -z --cached --others --exclude-standard |
    (cd "$repo" && tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$copy"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$copy" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZR_TESTS=ON -DZR_BENCH=OFF \
    -DZR_WERROR=ON "${launcher[@]}" >"$scratch/configure.log"

# Builds the copy and runs the quick suite; the names of the failed tests go to stdout. A
# hanging test is a failure too, after two minutes.
run_suite() {
    if ! cmake --build "$build" >"$scratch/build.log" 2>&1; then
        return 2
    fi
    if ctest --test-dir "$build" -LE slow -j2 --timeout 120 >"$scratch/test.log" 2>&1; then
        return 0
    fi
    sed -n '/The following tests FAILED/,$p' "$scratch/test.log" |
        sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+).*/\1/p' | tr '\n' ' '
    return 1
}

echo "building and testing the unchanged copy"
if ! failing=$(run_suite); then
    echo "the unchanged copy fails already: ${failing:-it does not build}" >&2
    exit 2
fi

status=0
for i in "${selected[@]}"; do
    file=$copy/${files[$i]}
    cp -p "$file" "$scratch/original"
    sed -E -e "${scripts[$i]}" "$scratch/original" >"$file"
    if cmp -s "$file" "$scratch/original"; then
        result="DOES NOT APPLY (mend its expression)"
        status=1
    else
        set +e
        failing=$(run_suite)
        outcome=$?
        set -e
        case $outcome in
        0) result="ESCAPED: ${harms[$i]}" status=1 ;;
        1) result="caught by $failing" ;;
        *) result="DOES NOT BUILD (mend its expression)" status=1 ;;
        esac
    fi
    # A new time, so that the build makes it again.
    cp "$scratch/original" "$file"
    printf '%-28s %s\n' "${names[$i]}" "$result"
done
exit $status
