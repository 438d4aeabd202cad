#include "tests/gallery/gallery_fixture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "gallery/gallery_service.h"
#include "host/zr_services.h"
#include "standin/zrtools2/zrtools2_test_hooks.h"

namespace gallery_test {

RecordingClient *RecordingClient::current = nullptr;
GalleryTest *GalleryTest::current = nullptr;

struct ClientCallbacks {
    static RecordingClient &client() { return *RecordingClient::current; }
    // The sample's index, or -1 when its block is too small to hold one.
    static std::int32_t indexOf(void *sampleData) {
        if (client().request.dataSize < static_cast<std::int32_t>(sizeof(SampleBlock))) {
            return -1;
        }
        return static_cast<SampleBlock *>(sampleData)->index;
    }

    // The returned pointer refers to text held in captions_, so it lasts only until generate grows
    // that vector or rewrites the slot. Asking for a sample that was never generated makes at()
    // throw.
    static const char *caption(void *sampleData) {
        RecordingClient &c = client();
        const std::int32_t index = indexOf(sampleData);
        c.log.push_back("caption " + std::to_string(index));
        return index < 0 ? "Blank" : c.captions_.at(static_cast<std::size_t>(index)).c_str();
    }

    static const char *const *description(void *sampleData) {
        RecordingClient &c = client();
        const std::int32_t index = indexOf(sampleData);
        c.log.push_back("description " + std::to_string(index));
        // A list with nothing but its terminator means no rows. It is static because the caller
        // reads it after this function has returned.
        static const char *const none[] = {nullptr};
        return index < 0 ? none : c.rowPointers_.at(static_cast<std::size_t>(index)).data();
    }

    static std::int32_t generate(void *clientData, void *sampleData, std::int32_t index,
                                 std::int32_t count) {
        RecordingClient &c = client();
        std::string line = "generate " + std::to_string(index) + "/" + std::to_string(count);
        if (clientData != c.request.clientData) {
            line += " (not the client's data)";
        }
        const auto *bytes = static_cast<const unsigned char *>(sampleData);
        for (std::int32_t i = 0; i < c.request.dataSize; ++i) {
            if (bytes[i] != 0) {
                line += " (not zero-filled)";
                break;
            }
        }
        c.log.push_back(line);
        if (c.request.dataSize >= static_cast<std::int32_t>(sizeof(SampleBlock))) {
            const SampleBlock block{index, SAMPLE_TAG};
            std::memcpy(sampleData, &block, sizeof block);
        } else if (c.request.dataSize > 0) {
            // A block too small for a SampleBlock still tells its sample by every byte.
            std::memset(sampleData, smallBlockByte(index),
                        static_cast<std::size_t>(c.request.dataSize));
        }
        const auto slot = static_cast<std::size_t>(index);
        c.captions_.resize(std::max(c.captions_.size(), slot + 1));
        c.captions_[slot] = "Sample " + std::to_string(index);
        c.rows_.resize(std::max(c.rows_.size(), slot + 1));
        c.rowPointers_.resize(std::max(c.rowPointers_.size(), slot + 1));
        c.rows_[slot].clear();
        if (c.descriptions == Descriptions::Two) {
            c.rows_[slot] = {RecordingClient::descriptionRow(index, 0),
                             RecordingClient::descriptionRow(index, 1)};
        }
        c.rowPointers_[slot].clear();
        for (const std::string &row : c.rows_[slot]) {
            c.rowPointers_[slot].push_back(row.c_str());
        }
        c.rowPointers_[slot].push_back(nullptr);
        return 1;
    }

    static std::int32_t evaluate(void *sampleData, float u, float v, unsigned char *colour) {
        RecordingClient &c = client();
        const std::int32_t index = indexOf(sampleData);
        c.noteEvaluation(index, u, v);
        // Turns the fractions back into pixel numbers of a 64 by 64 thumbnail: u = 0.5 gives x =
        // 32, which colourAt turns into a red of 128.
        const std::uint32_t rgb = RecordingClient::colourAt(
            index, static_cast<std::int32_t>(u * 64.0f), static_cast<std::int32_t>(v * 64.0f));
        colour[0] = static_cast<unsigned char>(rgb >> 16);
        colour[1] = static_cast<unsigned char>(rgb >> 8);
        colour[2] = static_cast<unsigned char>(rgb);
        return 1;
    }
};

RecordingClient::RecordingClient() {
    current = this;
    request.dataSize = sizeof(SampleBlock);
    request.sampleCaption = ClientCallbacks::caption;
    request.sampleDescription = ClientCallbacks::description;
    request.generateSample = ClientCallbacks::generate;
    request.evaluateSample = ClientCallbacks::evaluate;
}

RecordingClient::~RecordingClient() { current = nullptr; }

std::vector<std::string> RecordingClient::logOf(std::string_view word) const {
    std::vector<std::string> lines;
    for (const std::string &line : log) {
        // The added space makes the whole first word count, so "caption" finds "caption 3" but
        // would not find a line starting with "captions".
        if (line.starts_with(std::string(word) + " ")) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::int32_t RecordingClient::totalEvaluations() const {
    std::int32_t total = 0;
    for (const auto &[index, count] : evaluations) {
        total += count;
    }
    return total;
}

std::string RecordingClient::descriptionRow(std::int32_t index, int row) {
    return "Row " + std::to_string(row) + " of sample " + std::to_string(index);
}

std::uint32_t RecordingClient::colourAt(std::int32_t sample, std::int32_t x, std::int32_t y) {
    // Pixels 0 to 63 give 0 to 252, which fits a byte. Blue fits up to sample 31, where it is 0x80
    // + 124 = 252.
    return ZR_PACK_RGB(x * 4, y * 4, 0x80 + sample * 4);
}

void RecordingClient::noteEvaluation(std::int32_t index, float u, float v) {
    ++evaluations[index];
    if (index == 0) {
        firstSampleUV.emplace_back(u, v);
    }
    // Ending the prefix with " x" keeps samples apart: "evaluate 1 x" does not match "evaluate 12
    // x5". A repeat rewrites the last line, so "evaluate 3 x41" becomes "evaluate 3 x42", while
    // any other line in between starts a new run at 1.
    const std::string prefix = "evaluate " + std::to_string(index) + " x";
    if (!log.empty() && log.back().starts_with(prefix)) {
        const int count = std::stoi(log.back().substr(prefix.size())) + 1;
        log.back() = prefix + std::to_string(count);
    } else {
        log.push_back(prefix + "1");
    }
}

GalleryTest::GalleryTest() {
    // Both current and the toolkit must be in place before activate, because lookup uses them to
    // answer.
    current = this;
    toolkit_.emplace();
    std::memset(clientBlock, 0xAB, sizeof clientBlock);
    client.request.clientData = clientBlock;
    zrtools2ResetHooks();
    activate();
}

GalleryTest::~GalleryTest() {
    EXPECT_EQ(zrtools2LiveRasters(), 0) << "a raster outlived the gallery call";
    current = nullptr;
}

void *GalleryTest::lookup(const char *name, std::int32_t useMode) {
    GalleryTest &test = *current;
    test.lookups.push_back(std::string(name) + "/" + std::to_string(useMode));
    // One table serves every fixture in the process. Its functions capture nothing and read
    // current when called, so a message lands in the fixture that is live then.
    static const MessageServices messageServices = {
        [](const char *line1, const char *line2) {
            current->messages.push_back(std::string("info ") + line1 + " | " +
                                        (line2 != nullptr ? line2 : "(none)"));
        },
        [](const char *line1, const char *line2) {
            current->messages.push_back(std::string("error ") + line1 + " | " +
                                        (line2 != nullptr ? line2 : "(none)"));
        },
    };
    if (std::strcmp(name, ZR_SERVICE_MESSAGES) == 0 && !test.withholdMessages) {
        return const_cast<MessageServices *>(&messageServices);
    }
    if (std::strcmp(name, ZR_SERVICE_PANELS) == 0 && !test.withholdPanels) {
        return const_cast<PanelServices *>(test.toolkit().services());
    }
    return nullptr;
}

// Messages, lookups and the client's log are kept, so a loop that compares them per case must
// clear them itself. Queued actions go with the old toolkit, so call play afterwards, and don't
// use panel or control references taken before.
void GalleryTest::freshToolkit() {
    toolkit_.reset();
    toolkit_.emplace();
}

void GalleryTest::activate() {
    GlobalServiceSlot slot{ZR_SERVICE_GALLERY, nullptr};
    // ASSERT_EQ returns from the function on failure and so needs a void one, which is why the
    // constructor calls this method instead of asserting itself.
    ASSERT_EQ(gallery::activateGallery(2, &GalleryTest::lookup, &slot, nullptr), 0);
}

std::int32_t GalleryTest::show(const char *const *tabNames, std::int32_t columns,
                               std::int32_t rows) {
    return gallery::galleryService().showGallery(&client.request, PANEL_TITLE, tabNames, columns,
                                                 rows);
}

void GalleryTest::play(std::vector<standin::UserAction> actions) {
    toolkit().script(PANEL_TITLE, std::move(actions));
}

const standin::PanelState &GalleryTest::galleryPanel() const {
    // Throws instead of asserting, since gtest's fatal assertions can't be used in a function that
    // returns a value.
    const standin::PanelState *panel = toolkit().findPanel(PANEL_TITLE);
    if (panel == nullptr) {
        throw std::runtime_error("no gallery panel was created");
    }
    return *panel;
}

std::vector<const standin::ControlState *> GalleryTest::areas() const {
    return toolkit().controlsOfType(galleryPanel().id, standin::ControlType::Area);
}

const standin::ControlState &GalleryTest::areaOf(std::int32_t sample) const {
    // The position among the panel's areas is taken as the sample number, counted across all
    // pages. With six samples to a page, area 7 is the second one on page 1.
    return *areas().at(static_cast<std::size_t>(sample));
}

const standin::ControlState &GalleryTest::onlyControl(standin::ControlType type) const {
    const auto found = toolkit().controlsOfType(galleryPanel().id, type);
    if (found.size() != 1) {
        throw std::runtime_error(std::string("not exactly one ") + standin::controlTypeName(type));
    }
    return *found.front();
}

std::vector<std::string> GalleryTest::panelCalls(std::string_view op) const {
    return toolkit().panelCallLines(galleryPanel().id, op);
}

} // namespace gallery_test
