/*
 * Checks how zrhost turns names of arbitrary bytes into valid JSON text and back. jsonText is
 * compared with a table of expected encodings, and bytesOf then decodes each result to show that
 * no byte was lost. The remaining tests take such names through writeJsonDocument, first as a
 * whole document that is parsed again, then with arrays supplied element by element.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standin/cli/json_text.h"

namespace {

// The documented decoding, written out independently of the encoder: every U+F780..U+F7FF is
// its byte (code point - 0xF700), every other character its UTF-8 bytes.
std::string bytesOf(const std::string &text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone decides the length, so the text must be well-formed UTF-8, as
        // jsonText is expected to return.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length == 3) {
            const char32_t codePoint = ((lead & 0x0Fu) << 12) |
                                       ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                                       (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            // For example, EF 9F BF is U+F7FF, and taking away 0xF700 leaves the byte 0xFF.
            // Characters outside this range fall through and are copied as they are.
            if (codePoint >= 0xF780 && codePoint <= 0xF7FF) {
                bytes.push_back(static_cast<char>(codePoint - 0xF700));
                i += 3;
                continue;
            }
        }
        bytes.append(text, i, length);
        i += length;
    }
    return bytes;
}

TEST(JsonText, WritesEveryNameAsTextThatDecodesToItsBytes) {
    struct Case {
        const char *label;
        std::string name;
        std::string text; // as jsonText writes it (UTF-8)
    };
    // Literals are split where a letter follows a hex escape, since an escape takes in every hex
    // digit after it and "\xFFb" would be read as one number. In a broken sequence each byte is
    // encoded by itself: E2 82 becomes U+F7E2 U+F782. Real characters from U+F780 to U+F7FF must
    // be split up the same way, or U+F7FF would decode to the single byte FF instead of its own
    // three.
    const Case cases[] = {
        {"ASCII stays", "Images/sky.tga", "Images/sky.tga"},
        {"valid UTF-8 stays", "Bilder/h\xC3\xA4us\xE2\x82\xAC\xF0\x9F\x8C\x8D.tga",
         "Bilder/h\xC3\xA4us\xE2\x82\xAC\xF0\x9F\x8C\x8D.tga"},
        {"a byte of no sequence",
         "a\xFF"
         "b",
         "a\xEF\x9F\xBF"
         "b"},
        {"a lone continuation byte", "\x80", "\xEF\x9E\x80"},
        {"a sequence cut short, then ASCII",
         "\xE2\x82"
         "x",
         "\xEF\x9F\xA2\xEF\x9E\x82x"},
        {"a sequence cut short by the end", "\xF0\x9F\x8C", "\xEF\x9F\xB0\xEF\x9E\x9F\xEF\x9E\x8C"},
        {"an overlong form", "\xC0\xAF", "\xEF\x9F\x80\xEF\x9E\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\x9F\xAD\xEF\x9E\xA0\xEF\x9E\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\x9F\xB4\xEF\x9E\x90\xEF\x9E\x80\xEF\x9E\x80"},
        {"a literal U+F7FF is written byte by byte", "\xEF\x9F\xBF",
         "\xEF\x9F\xAF\xEF\x9E\x9F\xEF\x9E\xBF"},
        {"a literal U+F780 is written byte by byte", "\xEF\x9E\x80",
         "\xEF\x9F\xAF\xEF\x9E\x9E\xEF\x9E\x80"},
        {"U+F77F and U+F800 around the range stay", "\xEF\x9D\xBF\xEF\xA0\x80",
         "\xEF\x9D\xBF\xEF\xA0\x80"},
        {"a control character stays (JSON escapes it)", std::string("a\0\n", 3),
         std::string("a\0\n", 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = zrhost::jsonText(c.name);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(bytesOf(text), c.name);
    }
}

TEST(JsonText, ADocumentWithAnyBytesIsWrittenAndReadsBack) {
    // Joins the hard cases in one name: a stray byte, a genuine U+F7FF that looks like an encoded
    // FF, a quote and a control character.
    const std::string name = "Images/\xFF\xEF\x9F\xBF\"\x01.tga";
    // The document holds raw bytes in a key as well as in values. The library's own dump() throws
    // on invalid UTF-8 by default, so writeJsonDocument has to encode both.
    const nlohmann::json document = {{"names", {name, "plain"}}, {"key \xFE", {{"n", name}}}};
    std::ostringstream out;
    zrhost::writeJsonDocument(document, out);
    const nlohmann::json read = nlohmann::json::parse(out.str());
    EXPECT_EQ(bytesOf(read["names"][0]), name);
    EXPECT_EQ(read["names"][1], "plain");
    // The key was encoded on writing too, so it must be looked up by its jsonText form.
    EXPECT_EQ(bytesOf(read[zrhost::jsonText("key \xFE")]["n"]), name);
}

// Arrays given element by element are written exactly as the document that held them whole.
TEST(JsonText, StreamedArraysAreWrittenAsTheWholeDocumentWouldBe) {
    const std::string name = "Images/\xFF\"\x01.tga";
    const nlohmann::json nested = {{"n", name},
                                   {"list", {1, nlohmann::json::array(), {{"k", 2}}}},
                                   {"empty", nlohmann::json::object()}};
    // The library keeps object keys sorted, so the streamed arrays have to be slotted in among the
    // keys of rest: "a" goes before "counts", "files" between "counts" and "format", and "z" after
    // "m". The empty array checks that a key is still written when no element is put.
    const struct {
        const char *label;
        std::map<std::string, std::vector<nlohmann::json>> arrays;
    } cases[] = {
        {"an empty array", {{"files", {}}}},
        {"one element", {{"files", {nested}}}},
        {"several elements of every kind", {{"files", {nested, name, 3, nullptr, nested}}}},
        {"two arrays, the first key and the last", {{"a", {1, 2}}, {"z", {nested}}}},
        {"a key beyond ASCII", {{"files \xFE", {name}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const nlohmann::json rest = {{"format", 1}, {"m", name}, {"counts", {{"x", 1}}}};
        nlohmann::json whole = rest;
        // Each entry is a function that hands its elements to put one at a time. It refers to the
        // vector in the case table without copying it, so the table must outlive the write below.
        std::map<std::string, zrhost::JsonElements> streamed;
        for (const auto &[key, elements] : c.arrays) {
            whole[key] = elements;
            // Captured through a reference of its own: a structured binding cannot be
            // captured by every compiler the project builds with.
            streamed[key] = [&array = elements](const auto &put) {
                for (const nlohmann::json &element : array) {
                    put(element);
                }
            };
        }
        std::ostringstream expected;
        zrhost::writeJsonDocument(whole, expected);
        std::ostringstream out;
        // The keys in streamed are absent from rest, and the text must match the whole document to
        // the last character, spacing and commas included.
        zrhost::writeJsonDocument(rest, out, streamed);
        EXPECT_EQ(out.str(), expected.str());
    }
}

} // namespace
