/*
 * Checks the sorted sets in which an export plan keeps its files and plugins. insertFile files a
 * source under its lower-cased name, puts a number in front when another source holds that name,
 * and reports through its clash argument whether the caller must try the next number. The helper
 * enter() runs that loop, and findRelativePath has to lead each source back to its own entry
 * afterwards. Later tests cover plugin sets, release, and the tree's height and order with many
 * sorted names.
 */
#include "exporter/core/file_set.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"
#include "platform/platform.h"
#include "tests/exporter/scan/scan_fixtures.h"
#include "tests/support/scoped_system_call_fault.h"

namespace exporter {
namespace {

// A value insertFile does not write in these tests. Still 7 afterwards means a new entry was
// added, 0 that the source was already listed, and 1 that the key belongs to another source.
constexpr std::int32_t UNTOUCHED = 7;

using FileSetTest = ScanTest;

TEST_F(FileSetTest, ClassificationOfNewEntries) {
    createFile("Objects/here.zrob");
    createFile("Images/here.tga");
    struct Case {
        const char *label;
        FileKind kind;
        const char *file; // relative to the content folder, backslashes
        // Its meaning depends on the kind: 1 marks an object as a null object and an image as a
        // clip.
        std::int32_t flag;
        const char *status;
        std::int32_t isNullObject;
        std::int32_t isClip;
    };
    const Case cases[] = {
        {"null object, file missing", FileKind::Object, "Objects\\gone.zrob", 1,
         "Determined to be null object", 1, 0},
        {"object found", FileKind::Object, "Objects\\here.zrob", 0, ">> File Located <<", 0, 0},
        {"object missing", FileKind::Object, "Objects\\gone.zrob", 0, ">> FILE NOT FOUND <<", 0, 0},
        {"image found", FileKind::Image, "Images\\here.tga", 0, "Determined to be an image", 0, 0},
        {"clip found", FileKind::Image, "Images\\here.tga", 1, "Determined to be a Volari clip", 0,
         1},
        {"clip missing", FileKind::Image, "Images\\gone.avi", 1, ">> FILE NOT FOUND <<", 0, 1},
        {"image missing", FileKind::Image, "Images\\gone.tga", 0, ">> FILE NOT FOUND <<", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new job for each row, so the counts checked below start at 0.
        job = makeJob();

        FileSet &set = c.kind == FileKind::Object ? job.plan.objectSet : job.plan.imageSet;
        const std::string source = sourceOf(c.file);
        const std::string name = destinationName(c.file, 0);
        std::int32_t clash = UNTOUCHED;
        insertFile(set, source, name, 0, clash, c.kind, c.flag, job.plan.countOf(c.kind));

        ASSERT_NE(set, nullptr);
        EXPECT_EQ(clash, UNTOUCHED);
        EXPECT_EQ(statusText(set->status), c.status);
        EXPECT_EQ(set->isNullObject, c.isNullObject);
        EXPECT_EQ(set->isClip, c.isClip);
        EXPECT_EQ(job.plan.objectCount, c.kind == FileKind::Object ? 1 : 0);
        EXPECT_EQ(job.plan.imageCount, c.kind == FileKind::Image ? 1 : 0);
        // Taken from the expected status, so the null object whose file is missing must yield no
        // error entry, while a missing clip must.
        const bool missing = std::string(c.status) == ">> FILE NOT FOUND <<";
        const std::vector<ErrorEntry> errors = notFoundEntries(job.plan, job.paths);
        ASSERT_EQ(errors.size(), missing ? 1u : 0u);
        if (missing) {
            const ErrorEntry &entry = errors.front();
            EXPECT_EQ(entry.severity, 3);
            EXPECT_EQ(entry.category, 1);
            EXPECT_EQ(entry.heading, "file not found: ");
            EXPECT_EQ(entry.detail, source);
            // The error names the source as its detail and the place the file would have been
            // exported to as its advice.
            EXPECT_EQ(entry.advice, destPathOf(*set, c.kind, job.paths));
        }
    }
}

TEST_F(FileSetTest, NullObjectFileIsNeverOpened) {
    createFile("Objects/here.zrob");
    createFile("Objects/Here2.zrob");
    // The next existence test fails. A null object must leave it pending, so it is the
    // ordinary object after it that is not found.
    const testsupport::ScopedSystemCallFault fault(
        testsupport::failing(platform::SystemCall::Open, 1, EIO));
    FileSet set;
    std::int32_t clash = 0;
    insertFile(set, sourceOf("Objects\\here.zrob"), "here.zrob", 0, clash, FileKind::Object, 1,
               job.plan.countOf(FileKind::Object));
    insertFile(set, sourceOf("Objects\\Here2.zrob"), "Here2.zrob", 0, clash, FileKind::Object, 0,
               job.plan.countOf(FileKind::Object));
    EXPECT_EQ(set->status, FileStatus::NullObject);
    // Here2.zrob exists, so NotFound can only come from the planned failure. It is the right child
    // because the keys are here.zrob and here2.zrob, and '.' sorts before '2'.
    EXPECT_EQ(set->right->status, FileStatus::NotFound);
    EXPECT_TRUE(fault.fired());
}

TEST_F(FileSetTest, EntryFieldsAndTwoSpellingsOfOnePath) {
    FileSet &set = job.plan.imageSet;
    std::int32_t clash = UNTOUCHED;
    insertFile(set, sourceOf("Images\\Sky.TGA"), "Sky.TGA", 0, clash, FileKind::Image, 0,
               job.plan.countOf(FileKind::Image));
    EXPECT_EQ(clash, UNTOUCHED);
    clash = UNTOUCHED;
    // Neither spelling has a file on disk, so the two count as one source: clash becomes 0, and no
    // second entry or second error appears.
    insertFile(set, sourceOf("images\\sky.tga"), "sky.tga", 0, clash, FileKind::Image, 0,
               job.plan.countOf(FileKind::Image));
    EXPECT_EQ(clash, 0);

    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->left, nullptr);
    EXPECT_EQ(set->right, nullptr);
    EXPECT_EQ(job.plan.imageCount, 1);
    EXPECT_EQ(notFoundEntries(job.plan, job.paths).size(), 1u);
    // The first spelling stays in the source path, the file name and the destination; only the key
    // is lower-cased.
    EXPECT_EQ(set->sourcePath, sourceOf("Images\\Sky.TGA"));
    EXPECT_EQ(set->fileName, "Sky.TGA");
    EXPECT_EQ(keyOf(*set), "sky.tga");
    EXPECT_EQ(relativePathOf(*set, FileKind::Image, job.paths), "images\\proj\\Sky.TGA");
    EXPECT_EQ(destPathOf(*set, FileKind::Image, job.paths), "Z:\\export\\images\\proj\\Sky.TGA");
}

// The walk's protocol: plain name, then numbered forms until the clash indicator stays 0.
void enter(FileSet &set, const std::string &source, const std::string &name, ExportJob &job) {
    for (std::int32_t counter = 0;; ++counter) {
        // Has to be set back to 0 in each round, because insertFile leaves it alone when it adds
        // an entry. A 1 kept from the round before would make the loop go on for ever.
        std::int32_t clash = 0;
        insertFile(set, source, name, counter, clash, FileKind::Image, 0,
                   job.plan.countOf(FileKind::Image));
        // Reached both for a newly added entry and for a source that was already listed.
        if (clash == 0) {
            return;
        }
    }
}

TEST_F(FileSetTest, SecondSourceOfOneNameGetsANumberedKeyAndDestination) {
    FileSet set;
    enter(set, "C:\\a\\wood.tga", "wood.tga", job);
    std::int32_t clash = UNTOUCHED;
    // The steps of enter() taken singly: counter 0 meets wood.tga, held by C:\a, and reports 1;
    // counter 1 then adds the entry as 1_wood.tga and leaves clash alone.
    insertFile(set, "C:\\b\\Wood.tga", "Wood.tga", 0, clash, FileKind::Image, 0,
               job.plan.countOf(FileKind::Image));
    EXPECT_EQ(clash, 1);
    clash = UNTOUCHED;
    insertFile(set, "C:\\b\\Wood.tga", "Wood.tga", 1, clash, FileKind::Image, 0,
               job.plan.countOf(FileKind::Image));
    EXPECT_EQ(clash, UNTOUCHED);
    // Entering listed sources again adds nothing. This one passes wood.tga and finds itself at
    // 1_wood.tga; the next is the first source in other case. With apple.tga the count is 3.
    enter(set, "C:\\b\\Wood.tga", "Wood.tga", job);
    enter(set, "c:\\A\\WOOD.TGA", "WOOD.TGA", job);
    enter(set, "C:\\c\\apple.tga", "apple.tga", job);

    EXPECT_EQ(keysInOrder(set), (std::vector<std::string>{"1_wood.tga", "apple.tga", "wood.tga"}));
    EXPECT_EQ(job.plan.imageCount, 3);
    std::vector<std::pair<std::string, std::string>> destinations;
    forEachInOrder(set.get(), [&](const FileNode &node) {
        destinations.emplace_back(node.fileName, relativePathOf(node, FileKind::Image, job.paths));
    });
    // The number belongs to the key and the destination; fileName stays as it was given. This
    // entry comes first because digits sort before letters.
    EXPECT_EQ(destinations.front(),
              (std::pair<std::string, std::string>{"Wood.tga", "images\\proj\\1_Wood.tga"}));
}

TEST_F(FileSetTest, LookupFindsEachSourcesOwnEntry) {
    FileSet set;
    // A set with no entries is a valid argument and gives the empty text that stands for not
    // found.
    EXPECT_EQ(findRelativePath(set, FileKind::Image, job.paths, "wood.tga", "C:\\a\\wood.tga"), "");

    enter(set, "C:\\a\\wood.tga", "wood.tga", job);
    // A file whose own name is 1_wood.tga holds that key, so the third wood.tga is 2_.
    enter(set, "C:\\d\\1_wood.tga", "1_wood.tga", job);
    // Finds wood.tga and 1_wood.tga both held by other sources, so it ends up at number 2.
    enter(set, "C:\\b\\Wood.tga", "Wood.tga", job);
    // Names that begin as another name does are keys of their own.
    enter(set, "C:\\a\\wood.tg", "wood.tg", job);
    enter(set, "C:\\a\\Wood.tga.bak", "Wood.tga.bak", job);
    // Twenty more names give the lookups a deeper tree to search than the five entries above
    // would.
    for (int i = 0; i < 20; ++i) {
        // Built piece by piece: GCC 12 takes the operator+ chain for an overlapping copy.
        std::string name = "f";
        name += std::to_string(i);
        name += ".tga";
        enter(set, std::string("C:\\filler\\").append(name), name, job);
    }
    struct Case {
        const char *label;
        std::string fileName;
        std::string source;
        std::string expected;
    };
    // For C:\b\wood.tga the answer lies beyond 1_wood.tga, so a search must not stop at the first
    // numbered key of another source. C:\e\wood.tga runs out of numbered forms and gives the empty
    // text. The last row shows that a listed source is not found under a name it was not entered
    // with.
    const Case cases[] = {
        {"plain entry", "wood.tga", "C:\\a\\wood.tga", "images\\proj\\wood.tga"},
        {"plain entry, other case", "WOOD.TGA", "c:\\A\\Wood.Tga", "images\\proj\\wood.tga"},
        {"past a numbered key of another file", "wood.tga", "C:\\b\\wood.tga",
         "images\\proj\\2_Wood.tga"},
        {"file named like a numbered form", "1_wood.tga", "C:\\d\\1_wood.tga",
         "images\\proj\\1_wood.tga"},
        {"a name the start of another's", "wood.tg", "C:\\a\\wood.tg", "images\\proj\\wood.tg"},
        {"a name that goes on past another's", "WOOD.TGA.BAK", "C:\\a\\Wood.tga.bak",
         "images\\proj\\Wood.tga.bak"},
        {"source not listed", "wood.tga", "C:\\e\\wood.tga", ""},
        {"name not listed", "pine.tga", "C:\\a\\pine.tga", ""},
        {"listed source under another name", "apple.tga", "C:\\a\\wood.tga", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(findRelativePath(set, FileKind::Image, job.paths, c.fileName, c.source),
                  c.expected);
    }
}

// Spellings that differ in case only are one source where they reach one file, or where neither
// reaches any; a spelling that reaches no file and one that reaches a file are two entries, the
// first found missing, each found again by its own spelling.
TEST_F(FileSetTest, SpellingsInOtherCaseAreOneEntryOnlyWhereTheyReachTheSameFileOrNone) {
    struct Case {
        const char *label;
        std::vector<std::string> files;     // made in the content folder
        std::string link;                   // a link to the first file, beside it
        std::vector<std::string> spellings; // entered in this order, backslashes
        std::vector<std::string> entries;   // key, status, in key order
        std::vector<std::string> relocated; // each spelling's relative path
    };
    // These rows need a file system that tells upper from lower case; elsewhere Sky.tga and
    // sky.tga could not be two files, nor could a link stand beside its target under the same
    // letters.
    const Case cases[] = {
        {"two files",
         {"Images/Sky.tga", "Images/sky.tga"},
         {},
         {"Images\\Sky.tga", "Images\\sky.tga"},
         {"1_sky.tga: Determined to be an image", "sky.tga: Determined to be an image"},
         {"images\\proj\\Sky.tga", "images\\proj\\1_sky.tga"}},
        {"one file through a link",
         {"Images/Sky.tga"},
         "Images/SKY.tga",
         {"Images\\Sky.tga", "Images\\SKY.tga"},
         {"sky.tga: Determined to be an image"},
         {"images\\proj\\Sky.tga", "images\\proj\\Sky.tga"}},
        {"neither reaches a file",
         {},
         {},
         {"Images\\SKY.tga", "Images\\Sky.tga"},
         {"sky.tga: >> FILE NOT FOUND <<"},
         {"images\\proj\\SKY.tga", "images\\proj\\SKY.tga"}},
        {"the one that reaches nothing met first",
         {"Images/Sky.tga"},
         {},
         {"Images\\SKY.tga", "Images\\Sky.tga"},
         {"1_sky.tga: Determined to be an image", "sky.tga: >> FILE NOT FOUND <<"},
         {"images\\proj\\SKY.tga", "images\\proj\\1_Sky.tga"}},
        {"the one that reaches nothing met second",
         {"Images/wood.tga"},
         {},
         {"Images\\wood.tga", "IMAGES\\WOOD.TGA"},
         {"1_wood.tga: >> FILE NOT FOUND <<", "wood.tga: Determined to be an image"},
         {"images\\proj\\wood.tga", "images\\proj\\1_WOOD.TGA"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The rows share one content folder, so files and links of the row before have to go
        // first; a leftover Sky.tga would turn a missing spelling into a found one.
        std::filesystem::remove_all(content_ / "Images");
        for (const std::string &file : c.files) {
            createFile(file);
        }
        if (!c.link.empty()) {
            // A row that sets link must list at least one file, since the link points to the
            // first.
            std::filesystem::create_symlink(content_ / c.files.front(), content_ / c.link);
        }
        FileSet set;
        for (const std::string &spelling : c.spellings) {
            enter(set, sourceOf(spelling), std::string(platform::fileNameOf(spelling)), job);
        }

        std::vector<std::string> entries;
        forEachInOrder(set.get(), [&](const FileNode &node) {
            entries.push_back(keyOf(node) + ": " + std::string(statusText(node.status)));
        });
        EXPECT_EQ(entries, c.entries);
        std::vector<std::string> relocated;
        // Looked up after all spellings are entered, so a later entry that took over or hid an
        // earlier one would show here.
        for (const std::string &spelling : c.spellings) {
            relocated.push_back(findRelativePath(set, FileKind::Image, job.paths,
                                                 platform::fileNameOf(spelling),
                                                 sourceOf(spelling)));
        }
        EXPECT_EQ(relocated, c.relocated);
    }
}

TEST(PluginSet, CaseSensitiveNamesAndFirstDescriptionKept) {
    PluginSet set;
    insertPlugin(set, "Blur", "first");
    insertPlugin(set, "blur", "lower");
    insertPlugin(set, "Blur", "second");
    insertPlugin(set, "Aura", "aura");
    std::vector<std::string> seen;
    forEachInOrder(set.get(), [&](const PluginNode &node) {
        seen.push_back(node.name + "=" + node.description + "|" + node.location);
    });
    // Upper case sorts before lower case, so Blur comes ahead of blur. The second Blur changed
    // nothing, and the location of each entry is still empty.
    EXPECT_EQ(seen, (std::vector<std::string>{"Aura=aura|", "Blur=first|", "blur=lower|"}));
    freePluginSet(set);
    EXPECT_EQ(set, nullptr);
}

// Freeing a set, empty or filled, leaves it empty; what the two return is always 1.
TEST(SetRelease, AFreedSetIsEmpty) {
    for (const int held : {0, 1, 40}) {
        SCOPED_TRACE(std::to_string(held) + " entries");
        ExportJob job;
        FileSet files;
        PluginSet plugins;
        for (int i = 0; i < held; ++i) {
            const std::string name = std::to_string(i) + ".zrob";
            std::int32_t clash = 0;
            // Entered as null objects, so no file is looked for on disk.
            insertFile(files, "C:\\" + name, name, 0, clash, FileKind::Object, 1,
                       job.plan.countOf(FileKind::Object));
            insertPlugin(plugins, name, "description");
        }
        freeFileSet(files);
        freePluginSet(plugins);
        EXPECT_EQ(files, nullptr);
        EXPECT_EQ(plugins, nullptr);
    }
}

// Height measured level by level, so a degenerate tree cannot exhaust the test's own stack.
std::int32_t measuredHeight(const FileNode *root) {
    // Holds the nodes of one depth at a time; each round counts one level and gathers the
    // children. An empty tree gives 0, a root alone 1, a root with children but no grandchildren
    // 2.
    std::vector<const FileNode *> level;
    if (root != nullptr) {
        level.push_back(root);
    }
    std::int32_t height = 0;
    while (!level.empty()) {
        ++height;
        std::vector<const FileNode *> next;
        for (const FileNode *node : level) {
            if (node->left) {
                next.push_back(node->left.get());
            }
            if (node->right) {
                next.push_back(node->right.get());
            }
        }
        level = std::move(next);
    }
    return height;
}

// Names that arrive in sorted order are the worst case for a tree that does not rebalance: each
// would hang below the last, 100000 levels deep.
TEST(FileSetBalance, HundredThousandSortedNamesStayShallow) {
    constexpr int COUNT = 100000;
    auto nameOf = [](int i) {
        char name[32];
        // The zero padding makes the order of the names that of the numbers: frame000002 sorts
        // before frame000010, where frame2 would come after frame10.
        std::snprintf(name, sizeof name, "frame%06d.tga", i);
        return std::string(name);
    };
    // On the heap, as a run holds it: a job this large on the stack leads the compiler to warn
    // of members it cannot follow.
    const auto owned = std::make_unique<ExportJob>();
    ExportJob &job = *owned;
    job.paths.objectsRelDir = "objects";
    FileSet set;
    for (int i = 0; i < COUNT; ++i) {
        const std::string name = nameOf(i);
        std::int32_t clash = 0;
        // Null objects are not tested for existence, which keeps the file system out of it.
        insertFile(set, "C:\\seq\\" + name, name, 0, clash, FileKind::Object, 1,
                   job.plan.countOf(FileKind::Object));
    }
    EXPECT_EQ(job.plan.objectCount, COUNT);

    // No balanced binary tree of n nodes is higher than 1.44 log2(n + 2).
    const auto bound = static_cast<std::int32_t>(1.4405 * std::log2(COUNT + 2.0));
    const std::int32_t height = measuredHeight(set.get());
    EXPECT_LE(height, bound);
    // The height stored in the root has to agree with the one counted from the links.
    EXPECT_EQ(set->height, height);

    std::int32_t found = 0;
    for (int i = 0; i < COUNT; ++i) {
        const std::string name = nameOf(i);
        // The source is spelled with SEQ where it was entered with seq, so each hit also shows
        // that case is ignored. Hits are summed and compared once, which keeps a broken lookup
        // from printing a failure per name.
        found += findRelativePath(set, FileKind::Object, job.paths, name, "C:\\SEQ\\" + name) ==
                         "objects\\" + name
                     ? 1
                     : 0;
    }
    EXPECT_EQ(found, COUNT);
    std::int32_t walked = 0;
    std::string last;
    bool ascending = true;
    forEachInOrder(set.get(), [&](const FileNode &node) {
        // The first node has no key before it to compare with. The comparison is strict, so a key
        // that came twice would fail as well as one out of order.
        ascending = ascending && (walked == 0 || last < keyOf(node));
        last = keyOf(node);
        ++walked;
    });
    EXPECT_EQ(walked, COUNT);
    EXPECT_TRUE(ascending);
    freeFileSet(set);
    EXPECT_EQ(set, nullptr);
}

} // namespace
} // namespace exporter
