/*
 * Calls the write operations on a ChunkFile opened for reading, and the read and copy operations
 * on one opened for writing, and expects each call to return false. The same pair then copies a
 * header and a surface, which would come out wrong if a refused call had moved a position or left
 * bytes behind.
 */
#include "exporter/writer/chunk_file.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/exporter/writer/object_builder.h"

namespace {

using exporter::ChunkFile;

class ChunkFileTest : public ObjectFolder {};

TEST_F(ChunkFileTest, OperationsOfTheOtherModeDoNothing) {
    const std::string source = object_builder::objectFile(
        {object_builder::surface("Skin", {object_builder::subChunk("COLR", "rgb0")})});
    writeFile("in.zob", source);
    ChunkFile reader;
    ChunkFile writer;
    ASSERT_TRUE(reader.openChunkFile(hostPath("in.zob"), ChunkFile::Mode::Reading));
    ASSERT_TRUE(writer.openChunkFile(hostPath("out.zob"), ChunkFile::Mode::Writing));

    const char data[] = "data";
    EXPECT_FALSE(reader.writeFormHeader());
    EXPECT_FALSE(reader.beginChunk(exporter::SURFACE_ID, 4));
    EXPECT_FALSE(reader.writeSubChunkHeader(exporter::SURFACE_ID, 4));
    EXPECT_FALSE(reader.writeBytes(data, 4));
    EXPECT_FALSE(reader.writeAsItStands(data, 4));
    EXPECT_FALSE(reader.writeHeaderAsItStands("FORM"));
    EXPECT_FALSE(reader.patchChunkSize());

    exporter::ChunkId id{};
    std::uint16_t size = 0;
    std::string header;
    EXPECT_FALSE(writer.readFormHeader(header));
    EXPECT_FALSE(writer.copyToNextSurface(reader));
    EXPECT_FALSE(writer.nextSubChunk(id, size));
    EXPECT_FALSE(writer.readSubChunkData().has_value());
    EXPECT_FALSE(writer.copySubChunk(reader));
    EXPECT_FALSE(writer.copyRestOfChunk(reader));
    EXPECT_FALSE(writer.copyBytes(reader, 4));

    // Nothing was read or written by the refused calls: both still start at the beginning.
    EXPECT_TRUE(writer.writeFormHeader());
    EXPECT_TRUE(reader.readFormHeader(header));
    // The header text is the first 12 bytes: FORM, the length and the type.
    EXPECT_EQ(header, source.substr(0, 12));
    EXPECT_TRUE(reader.copyToNextSurface(writer));
    EXPECT_TRUE(reader.nextSubChunk(id, size));
    EXPECT_EQ(std::string(id.begin(), id.end()), "COLR");
    EXPECT_EQ(size, 4);
    EXPECT_TRUE(reader.closeChunkFile());
    EXPECT_TRUE(writer.closeChunkFile());
    // The COLR header was read but its sub-chunk never copied, so the surface holds its name
    // alone. Its size has to drop from 16 to 6 and the FORM length from 28 to 18 by the time the
    // writer is closed.
    EXPECT_EQ(readFile("out.zob"),
              object_builder::objectFile({object_builder::surface("Skin", {})}));
}

} // namespace
