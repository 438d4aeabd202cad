// A job with the destination folders of an export to Z:\export with project sub-folder proj,
// and a fresh content folder in which a test creates the files it wants found.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/core/export_job.h"
#include "exporter/core/file_set.h"
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override { job = makeJob(); }

    exporter::ExportJob makeJob() const {
        exporter::ExportJob fresh;
        fresh.paths.contentDir = platform::toHostPath(content_.string());
        fresh.paths.objectsRelDir = "objects/proj";
        fresh.paths.imagesRelDir = "images/proj";
        fresh.paths.objectsDestDir = "Z:\\export/objects/proj";
        fresh.paths.imagesDestDir = "Z:\\export/images/proj";
        return fresh;
    }

    // Creates the file at a path relative to the content folder, with any folders it needs.
    void createFile(std::string_view relative) const {
        const std::filesystem::path file = content_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }

    // The host path of a file in the content folder, as resolveSourcePath gives it.
    std::string sourceOf(std::string_view relativeWithBackslashes) const {
        return *job.paths.contentDir + "\\" + std::string(relativeWithBackslashes);
    }

    testsupport::TempFolder folder_;
    const std::filesystem::path content_ = folder_.native();
    exporter::ExportJob job;
};

inline std::vector<std::string> keysInOrder(const exporter::FileSet &set) {
    std::vector<std::string> keys;
    exporter::forEachInOrder(
        set.get(), [&](const exporter::FileNode &node) { keys.push_back(exporter::keyOf(node)); });
    return keys;
}
