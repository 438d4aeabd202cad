#include "exporter/scan/export_planning.h"

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include <sys/stat.h>

#include "tests/exporter/writer/writer_fixtures.h"

namespace writer_test {
namespace {

using exporter::FileKind;

class DestinationPlanTest : public WriterTest {
protected:
    // Every image's destination relative to the export folder, by its source relative to the
    // content folder (both with forward slashes).
    std::map<std::string, std::string> destinations(const exporter::FileSet &set) const {
        // Sorted by source, so a comparison does not depend on the order of the set.
        std::map<std::string, std::string> found;
        // The separator belongs to the prefix, so the cut leaves maps\sky.tga without a leading
        // backslash. Sources have to lie under the content folder, because the cut goes by length
        // alone and does not compare the text.
        const std::string contentPrefix = host(content()) + "\\";
        exporter::forEachInOrder(set.get(), [&](const exporter::FileNode &node) {
            std::string source = node.sourcePath.substr(contentPrefix.size());
            std::replace(source.begin(), source.end(), '\\', '/');
            const std::string told = exporter::relativePathOf(node, FileKind::Image, job.paths);
            // The full and the relative path come from separate calls, so a test that uses this
            // helper also checks that the two agree.
            EXPECT_EQ(exporter::destPathOf(node, FileKind::Image, job.paths),
                      *job.choices.exportDirEdit + "\\" + told);
            std::string relative = told;
            std::replace(relative.begin(), relative.end(), '\\', '/');
            found[source] = relative;
        });
        return found;
    }

    // An export into the content folder: three sources whose names meet in its images folder,
    // and a copy a previous export left there, no source, so free to be written over.
    void listThreeSkiesAndAnEarlierCopy() {
        // With the export aimed at the content folder, images/ holds sources and also receives the
        // images, so a source can stand at another entry's destination.
        aimAt(content(), "");
        // The order decides the starting names: maps/sky.tga is listed first and holds sky.tga,
        // images/sky.tga then becomes 1_sky.tga, and 2_sky.tga keeps its own name.
        for (const char *file : {"maps/sky.tga", "images/sky.tga", "images/2_sky.tga"}) {
            writeFile(content() / file, file);
            listFile(FileKind::Image, file);
        }
        writeFile(content() / "images" / "3_sky.tga", "earlier copy");
    }
};

TEST_F(DestinationPlanTest, AMovedEntryTakesANameNoEntryHoldsAndNoSourceIs) {
    listThreeSkiesAndAnEarlierCopy();

    exporter::settlePlan(job.plan, job.paths);

    EXPECT_EQ(destinations(job.plan.imageSet), (std::map<std::string, std::string>{
                                                   {"maps/sky.tga", "images/3_sky.tga"},
                                                   {"images/sky.tga", "images/1_sky.tga"},
                                                   {"images/2_sky.tga", "images/2_sky.tga"},
                                               }));
}

// Each entry is told what stands at its final destination, moved entries included, so that the
// writer need not look again: a regular file and its size, or nothing, and whether it is the
// entry's own source.
TEST_F(DestinationPlanTest, EachEntryIsToldWhatStandsAtItsFinalDestination) {
    listThreeSkiesAndAnEarlierCopy();

    exporter::settlePlan(job.plan, job.paths);

    struct Seen {
        bool known;
        bool regular;
        std::uint64_t size;
        bool own;
        bool operator==(const Seen &) const = default;
    };
    std::map<std::string, Seen> seen;
    exporter::forEachInOrder(job.plan.imageSet.get(), [&](const exporter::FileNode &node) {
        const platform::DestinationSeen &at = node.destinationSeen;
        seen[node.sourcePath] = {at.known, at.regular, at.regularSize, node.isOwnDestination};
    });
    const auto sizeOf = [this](const char *file) {
        return static_cast<std::uint64_t>(std::filesystem::file_size(content() / file));
    };
    EXPECT_EQ(
        seen,
        (std::map<std::string, Seen>{
            {host(content() / "maps/sky.tga"), {true, true, sizeOf("images/3_sky.tga"), false}},
            {host(content() / "images/sky.tga"), {true, false, 0, false}},
            {host(content() / "images/2_sky.tga"), {true, true, sizeOf("images/2_sky.tga"), true}},
        }));
}

// An export into the content folder, where the name a source is moved to holds the other
// source: the folder's listing, which ignores case, must still see that name with capitals in
// it, and a name beyond ASCII is looked up on its own.
TEST_F(DestinationPlanTest, ASourceAtTheDestinationIsSeenWhateverTheCaseOfItsName) {
    const struct {
        const char *label;
        std::string name;
    } cases[] = {
        {"capitals", "Sky.tga"},
        {"beyond ASCII", "Himmel\xC3\x9C.tga"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // Both the files and the set have to go, or the first row's names would still be listed,
        // or on disk, when the second row is settled.
        std::filesystem::remove_all(content());
        job.plan.imageSet.reset();
        aimAt(content(), "");
        // maps/ comes first so that its entry holds the plain name and the one from images/ gets
        // the prefix 1_. The plain name is a source in images/, so the maps/ entry must move, and
        // as 1_ is held it ends at 2_.
        for (const std::string folder : {"maps/", "images/"}) {
            writeFile(content() / (folder + row.name), folder);
            listFile(FileKind::Image, folder + row.name);
        }

        exporter::settlePlan(job.plan, job.paths);

        EXPECT_EQ(destinations(job.plan.imageSet),
                  (std::map<std::string, std::string>{
                      {"maps/" + row.name, "images/2_" + row.name},
                      {"images/" + row.name, "images/1_" + row.name},
                  }));
    }
}

TEST_F(DestinationPlanTest, OnlyTheSourceItselfIsLeftWhereItIs) {
    writeFile(content() / "maps" / "sky.tga", "sky");
    listFile(FileKind::Image, "maps/sky.tga");
    writeFile(content() / "maps" / "sea.tga", "sea");
    listFile(FileKind::Image, "maps/sea.tga");
    std::filesystem::create_directories(exportDir() / "images");
    // A hard link is the source file itself under a second name, with the same inode, so the
    // destination already is the source and the entry keeps its name.
    std::filesystem::create_hard_link(content() / "maps" / "sky.tga",
                                      exportDir() / "images" / "sky.tga");
    // A symlink is a file of its own that merely leads to the source. Following it would make
    // sea.tga look like its own destination, but the entry has to move to 1_sea.tga.
    std::filesystem::create_symlink(content() / "maps" / "sea.tga",
                                    exportDir() / "images" / "sea.tga");

    exporter::settlePlan(job.plan, job.paths);

    EXPECT_EQ(destinations(job.plan.imageSet), (std::map<std::string, std::string>{
                                                   {"maps/sky.tga", "images/sky.tga"},
                                                   {"maps/sea.tga", "images/1_sea.tga"},
                                               }));
    std::map<std::string, int> leftInPlace;
    exporter::forEachInOrder(job.plan.imageSet.get(), [&](const exporter::FileNode &node) {
        // The flag is stored as a number: 1 where the source already is its own destination, 0
        // where it is not.
        leftInPlace[node.fileName] = node.isOwnDestination;
    });
    EXPECT_EQ(leftInPlace, (std::map<std::string, int>{{"sky.tga", 1}, {"sea.tga", 0}}));
}

// The writer is told what the plan saw at each destination, so that it need not look again;
// only a regular file at the name itself may be left as it is.
TEST_F(DestinationPlanTest, EachEntryIsToldWhatStandsAtItsDestination) {
    const std::filesystem::path images = exportDir() / "images";
    std::filesystem::create_directories(images);
    const struct {
        const char *label;
        const char *name;
        std::function<void(const std::filesystem::path &)> place;
        // Empty unless a regular file stands at the name itself; 5 is the length of the text
        // 12345.
        std::optional<std::uint64_t> regularSize;
    } rows[] = {
        {"nothing", "none.tga", [](const auto &) {}, std::nullopt},
        {"a regular file", "file.tga", [](const auto &at) { writeFile(at, "12345"); }, 5},
        {"a symlink to one", "link.tga",
         [&](const auto &at) {
             // The target is a regular file of 5 bytes as well, so a look that followed the link
             // would report 5 and fail this row.
             writeFile(images / "target", "12345");
             std::filesystem::create_symlink(images / "target", at);
         },
         std::nullopt},
        {"a folder", "folder.tga",
         [](const auto &at) { std::filesystem::create_directories(at / "inside"); }, std::nullopt},
        {"a FIFO", "fifo.tga", [](const auto &at) { ::mkfifo(at.c_str(), 0600); }, std::nullopt},
    };
    for (const auto &row : rows) {
        writeFile(content() / "maps" / row.name, "source");
        listFile(FileKind::Image, std::string("maps/") + row.name);
        // What is placed here is not a listed source, so no entry has to move and the destinations
        // below keep their plain names.
        row.place(images / row.name);
    }

    exporter::settlePlan(job.plan, job.paths);

    std::map<std::string, const exporter::FileNode *> entries;
    exporter::forEachInOrder(job.plan.imageSet.get(), [&](const exporter::FileNode &node) {
        // The pointers lead into the set, so they are collected after settling and used while the
        // set stays unchanged.
        entries[node.fileName] = &node;
    });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        const exporter::FileNode &node = *entries.at(row.name);
        EXPECT_EQ(exporter::destPathOf(node, FileKind::Image, job.paths), host(images / row.name));
        // A destination where nothing stands counts as known too: known tells that a look was
        // taken, regular what it found.
        EXPECT_TRUE(node.destinationSeen.known);
        // The size is compared only for a regular file; otherwise both sides have to be empty.
        EXPECT_EQ(node.destinationSeen.regular ? std::optional(node.destinationSeen.regularSize)
                                               : std::nullopt,
                  row.regularSize);
    }
}

// An object that is its own destination stays only where its rewrite would keep every byte of
// it; the plan asks once the images are settled, as the rewrite points at their destinations.
// One that would change goes to the first numbered name that holds no source, its own included.
TEST_F(DestinationPlanTest, AnObjectLeftInPlaceIsOneWhoseRewriteKeepsItsBytes) {
    aimAt(content(), "");
    // The image goes elsewhere than its own name: that name holds an object's source.
    writeFile(content() / "maps/sea.tga", "sea");
    listFile(FileKind::Image, "maps/sea.tga");
    for (const char *file :
         {"objects/kept.zob", "objects/changed.zob", "objects/linked.zob", "images/sea.tga"}) {
        writeFile(content() / file, file);
        listFile(FileKind::Object, file);
    }
    std::filesystem::create_hard_link(content() / "objects/linked.zob",
                                      content() / "objects/1_linked.zob");
    const auto objectsOf = [this] {
        std::map<std::string, std::string> found;
        exporter::forEachInOrder(job.plan.objectSet.get(), [&](const exporter::FileNode &node) {
            found[node.fileName] =
                exporter::relativePathOf(node, FileKind::Object, job.paths) +
                (node.isOwnDestination ? ", in place" : "") +
                (node.renamed == exporter::RenameReason::DestinationPlan ? ", moved" : "");
        });
        return found;
    };
    struct Case {
        const char *label;
        bool withQuestion;
        std::vector<std::string> asked;
        std::map<std::string, std::string> objects;
    };
    const Case cases[] = {
        {"asked",
         true,
         {"changed.zob, images: images\\1_sea.tga", "kept.zob, images: images\\1_sea.tga",
          "linked.zob, images: images\\1_sea.tga"},
         {{"changed.zob", "objects\\1_changed.zob, moved"},
          {"kept.zob", "objects\\kept.zob, in place"},
          {"linked.zob", "objects\\2_linked.zob, moved"},
          {"sea.tga", "objects\\sea.tga"}}},
        {"no one to ask",
         false,
         {},
         {{"changed.zob", "objects\\1_changed.zob, moved"},
          {"kept.zob", "objects\\1_kept.zob, moved"},
          {"linked.zob", "objects\\2_linked.zob, moved"},
          {"sea.tga", "objects\\sea.tga"}}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        for (exporter::FileSet *set : {&job.plan.objectSet, &job.plan.imageSet}) {
            exporter::forEachInOrder(set->get(), [](exporter::FileNode &node) {
                node.exportNumber = 0;
                node.renamed = exporter::RenameReason::None;
            });
        }
        std::vector<std::string> asked;
        const exporter::RewriteKeepsBytes keepsBytes = [&](const exporter::FileNode &object) {
            std::string question = object.fileName + ", images:";
            exporter::forEachInOrder(job.plan.imageSet.get(), [&](const exporter::FileNode &image) {
                question += " " + exporter::relativePathOf(image, FileKind::Image, job.paths);
            });
            asked.push_back(question);
            return object.fileName == "kept.zob";
        };

        exporter::settlePlan(job.plan, job.paths,
                             row.withQuestion ? keepsBytes : exporter::RewriteKeepsBytes());

        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(objectsOf(), row.objects);
    }
}

TEST_F(DestinationPlanTest, TheSceneFileIsNeverADestination) {
    struct Case {
        const char *label;
        // The first name is the scene itself and the others are listed as images. In the second
        // case 1_demo.zrs is therefore a source too, and the scene has to go on to 2_demo.zrs.
        std::vector<std::string> sources; // under content/scenes
        std::string exported;
    };
    const Case cases[] = {
        {"the scene file itself", {"demo.zrs"}, "1_demo.zrs"},
        {"and an image named like the next name", {"demo.zrs", "1_demo.zrs"}, "2_demo.zrs"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(content());
        job.plan.imageSet.reset();
        job.paths.modifiedSceneName = "demo.zrs";
        aimAt(content(), "");
        for (const std::string &source : row.sources) {
            writeFile(content() / "scenes" / source, source);
        }
        job.paths.sceneSourcePath = host(content() / "scenes" / "demo.zrs");
        // Starts at 1 because the scene is made known through sceneSourcePath and is not listed as
        // an image.
        for (std::size_t i = 1; i < row.sources.size(); ++i) {
            listFile(FileKind::Image, "scenes/" + row.sources[i]);
        }

        exporter::settlePlan(job.plan, job.paths);

        EXPECT_EQ(job.plan.sceneName, row.exported);
        // The scene's path is joined with a forward slash, unlike the image destinations, which
        // use a backslash.
        EXPECT_EQ(job.plan.scenePath, *job.paths.scenesDestDir + "/" + row.exported);
    }
}

// A long sequence re-exported over an earlier export: its frames' names are looked at many
// side by side, further ahead than the plan settles at once, and one of them near the end
// holding another frame's source still moves the whole sequence.
TEST_F(DestinationPlanTest, ALongSequenceMovesWholeWhenOneOfItsNamesHoldsASource) {
    constexpr int FRAMES = 4500;
    const auto frameName = [](int frame) {
        // Frame 4500 gives frame4500.tga, 13 characters and the terminator, so 32 bytes are ample.
        char name[32];
        std::snprintf(name, sizeof name, "frame%04d.tga", frame);
        return std::string(name);
    };
    const std::filesystem::path images = exportDir() / "images";
    for (int frame = 1; frame <= FRAMES; ++frame) {
        writeFile(content() / "seq" / frameName(frame), "source");
        listFile(FileKind::Image, "seq/" + frameName(frame));
        writeFile(images / frameName(frame), "earlier");
        // Each frame's own size where it ends, so that what each frame is told is its own.
        writeFile(images / ("1_" + frameName(frame)), std::string(1 + frame % 97, 'e'));
    }
    // The earlier copy has to go first, since a hard link cannot be created over an existing name.
    // Frame 4450's destination is then the source of frame 4451, and writing to it would destroy
    // that source.
    std::filesystem::remove(images / frameName(4450));
    std::filesystem::create_hard_link(content() / "seq" / frameName(4451),
                                      images / frameName(4450));
    // The files are listed one by one and not found by a walk, so the sequence is entered by hand;
    // sequenceOrder is a node's index in imageSequences, here 0.
    job.plan.imageSequences = {{host(content()) + "\\seq\\frame.tga", "frame.tga", 0, {}}};
    exporter::forEachInOrder(job.plan.imageSet.get(),
                             [](exporter::FileNode &node) { node.sequenceOrder = 0; });

    exporter::settlePlan(job.plan, job.paths);

    std::map<std::string, std::string> expected;
    for (int frame = 1; frame <= FRAMES; ++frame) {
        // One blocked name among 4500 puts the prefix on all of them, because the frames must keep
        // a common name for the sequence reference to fit them.
        expected["seq/" + frameName(frame)] = "images/1_" + frameName(frame);
    }
    EXPECT_EQ(destinations(job.plan.imageSet), expected);
    EXPECT_EQ(job.plan.imageSequences.at(0).relativePath, "images\\1_frame.tga");
    int toldItsEarlierCopy = 0;
    exporter::forEachInOrder(job.plan.imageSet.get(), [&](const exporter::FileNode &node) {
        const platform::DestinationSeen &seen = node.destinationSeen;
        // The file name keeps its original form after a move. The cut leaves 0042.tga, for
        // instance, and stoi reads 42 and stops at the dot.
        const int frame = std::stoi(node.fileName.substr(std::string("frame").size()));
        toldItsEarlierCopy += seen.known && seen.regular &&
                              seen.regularSize == static_cast<std::uint64_t>(1 + frame % 97);
    });
    EXPECT_EQ(toldItsEarlierCopy, FRAMES);
}

TEST_F(DestinationPlanTest, AMissingFrameOfAMovedSequenceIsAdvisedWhereItGoes) {
    writeFile(content() / "A" / "clouds001.tga", "A1");
    listFile(FileKind::Image, "A/clouds001.tga");
    writeFile(content() / "C" / "clouds002.tga", "C2");
    listFile(FileKind::Image, "C/clouds002.tga");
    // Sequence B clashes with A at its first frame and with C's still at its second, both
    // missing; its third frame, missing too, was listed under the plain name.
    writeFile(content() / "B" / "clouds001.tga", "B1");
    for (const char *frame : {"B/clouds001.tga", "B/clouds002.tga", "B/clouds003.tga"}) {
        listFile(FileKind::Image, frame);
    }
    job.plan.imageSequences = {{host(content()) + "\\B\\clouds.tga", "clouds.tga", 0, {}}};
    exporter::forEachInOrder(job.plan.imageSet.get(), [&](exporter::FileNode &node) {
        // Only B's entries join the sequence; A's and C's stay single files, so they keep their
        // plain names.
        if (node.sourcePath.find("\\B\\") != std::string::npos) {
            node.sequenceOrder = 0;
        }
    });

    exporter::settlePlan(job.plan, job.paths);

    EXPECT_EQ(destinations(job.plan.imageSet), (std::map<std::string, std::string>{
                                                   {"A/clouds001.tga", "images/clouds001.tga"},
                                                   {"C/clouds002.tga", "images/clouds002.tga"},
                                                   {"B/clouds001.tga", "images/1_clouds001.tga"},
                                                   {"B/clouds002.tga", "images/1_clouds002.tga"},
                                                   {"B/clouds003.tga", "images/1_clouds003.tga"},
                                               }));
    EXPECT_EQ(job.plan.imageSequences.at(0).relativePath, "images\\1_clouds.tga");
    std::vector<std::string> advice;
    // Two errors are expected, for B's frames that are not on disk, in the order they were listed;
    // clouds001.tga was written and gets none.
    for (const exporter::ErrorEntry &entry : job.plan.errors) {
        advice.push_back(entry.detail + " -> " + entry.advice);
    }
    const std::string source = host(content()) + "\\B\\";
    const std::string images = host(exportDir()) + "\\images\\";
    EXPECT_EQ(advice, (std::vector<std::string>{
                          source + "clouds002.tga -> " + images + "1_clouds002.tga",
                          source + "clouds003.tga -> " + images + "1_clouds003.tga",
                      }));
}

} // namespace
} // namespace writer_test
