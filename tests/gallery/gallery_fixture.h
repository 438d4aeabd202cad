// Fixtures for the gallery's tests: a recording client behind a GalleryRequest, a lookup that
// serves a recording message service and the headless toolkit, and one call of the gallery.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/zr_gallery.h"
#include "host/zr_module.h"
#include "standin/toolkit/toolkit.h"

namespace gallery_test {

inline constexpr const char *PANEL_TITLE = "Gallery Test";
inline constexpr std::int32_t PIXELS_PER_THUMBNAIL = 64 * 64;

// A sample's data block as the recording client fills it.
struct SampleBlock {
    std::int32_t index;
    std::int32_t tag; // distinguishes a generated block from a zero-filled one
};
inline constexpr std::int32_t SAMPLE_TAG = 0x5A5A;

// What the client fills each byte of sample index's block with when the block is smaller than
// a SampleBlock: never zero, never the 0xAB the tests fill the client's block with.
inline unsigned char smallBlockByte(std::int32_t index) {
    return static_cast<unsigned char>(0x40 + index % 0x40);
}

enum class Descriptions { Empty, Two };

// A client whose callbacks record what the gallery asked, in order. Runs of evaluations of
// one sample are logged once, with their count; a generation that was not handed the
// client's data block or a zero-filled sample block says so in its line.
class RecordingClient {
public:
    RecordingClient();
    ~RecordingClient();
    RecordingClient(const RecordingClient &) = delete;
    RecordingClient &operator=(const RecordingClient &) = delete;

    GalleryRequest request{};
    Descriptions descriptions = Descriptions::Two;
    // "generate 3/24", "evaluate 3 x4096", "caption 3", "description 3"
    std::vector<std::string> log;
    std::map<std::int32_t, std::int32_t> evaluations;   // per sample index
    std::vector<std::pair<float, float>> firstSampleUV; // u, v of every evaluation of sample 0

    std::int32_t totalEvaluations() const;
    // The log's lines that start with this word.
    std::vector<std::string> logOf(std::string_view word) const;

    // What the description callback returns for sample i (Descriptions::Two).
    static std::string descriptionRow(std::int32_t index, int row);
    // The colour of a sample's thumbnail at pixel (x, y); samples differ in their blue.
    static std::uint32_t colourAt(std::int32_t sample, std::int32_t x, std::int32_t y);

    static RecordingClient *current;

    void noteEvaluation(std::int32_t index, float u, float v);

private:
    std::vector<std::vector<std::string>> rows_;
    std::vector<std::vector<const char *>> rowPointers_;
    std::vector<std::string> captions_;
    friend struct ClientCallbacks;
};

// The host's side of a gallery call made straight to the gallery's logic. Public, as the
// tables' arrange steps reach into it.
class GalleryTest : public ::testing::Test {
public:
    GalleryTest();
    ~GalleryTest() override;

    // Activates the gallery's logic with this fixture's lookup; asserts it answered 0.
    void activate();
    // Calls showGallery with the client's request.
    std::int32_t show(const char *const *tabNames, std::int32_t columns, std::int32_t rows);
    // Queues the user's actions for the next gallery panel.
    void play(std::vector<standin::UserAction> actions);

    const standin::PanelState &galleryPanel() const;
    std::vector<const standin::ControlState *> areas() const;
    const standin::ControlState &areaOf(std::int32_t sample) const;
    const standin::ControlState &onlyControl(standin::ControlType type) const;
    // Module calls of one kind on the gallery panel, as the toolkit describes them.
    std::vector<std::string> panelCalls(std::string_view op) const;

    standin::Toolkit &toolkit() { return *toolkit_; }
    const standin::Toolkit &toolkit() const { return *toolkit_; }
    // Replaces the toolkit with a new one: no panels, no records, no planned failures.
    void freshToolkit();

    RecordingClient client;
    std::vector<std::string> messages; // "line1 | line2"
    std::vector<std::string> lookups;
    bool withholdMessages = false;
    bool withholdPanels = false;
    // Bytes handed to the gallery as the client's data block: a SampleBlock then a guard.
    unsigned char clientBlock[16];

    static GalleryTest *current;
    static void *lookup(const char *name, std::int32_t useMode);

private:
    std::optional<standin::Toolkit> toolkit_;
};

// Three page titles and the 2 rows, 4 columns of the demo.
inline const char *const threeTabs[] = {"Page 1", "Page 2", "Page 3", nullptr};

} // namespace gallery_test
