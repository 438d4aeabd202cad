// Insertion and lookup of an image sequence's frame names, met in frame order as the scene
// walk meets them. The entries are entered as null objects, which are not tested for
// existence, so the figures are those of the set and not of the file system.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "exporter/core/export_job.h"
#include "exporter/core/file_set.h"

namespace {

struct Frame {
    std::string source;
    std::string name;
};

std::vector<Frame> sequenceFrames(std::int64_t count) {
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>(count));
    for (std::int64_t frame = 1; frame <= count; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "clouds%03lld.tga", static_cast<long long>(frame));
        frames.push_back({std::string("C:\\content\\Images\\") + name, name});
    }
    return frames;
}

void fill(exporter::FileSet &set, const std::vector<Frame> &frames, exporter::ExportJob &job) {
    for (const Frame &frame : frames) {
        std::int32_t clash = 0;
        exporter::insertFile(set, frame.source, frame.name, 0, clash, exporter::FileKind::Object, 1,
                             job.plan.countOf(exporter::FileKind::Object));
    }
}

void insertSequence(benchmark::State &state) {
    const std::vector<Frame> frames = sequenceFrames(state.range(0));
    for (auto _ : state) {
        exporter::ExportJob job;
        fill(job.plan.objectSet, frames, job);
        benchmark::DoNotOptimize(job.plan.objectSet.get());
    }
    state.SetComplexityN(state.range(0));
}

void lookUpSequence(benchmark::State &state) {
    const std::vector<Frame> frames = sequenceFrames(state.range(0));
    exporter::ExportJob job;
    fill(job.plan.objectSet, frames, job);
    for (auto _ : state) {
        for (const Frame &frame : frames) {
            benchmark::DoNotOptimize(
                exporter::findRelativePath(job.plan.objectSet, exporter::FileKind::Object,
                                           job.paths, frame.name, frame.source));
        }
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(insertSequence)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oNLogN);
BENCHMARK(lookUpSequence)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oNLogN);

} // namespace
