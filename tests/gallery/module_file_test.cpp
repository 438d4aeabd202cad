// The gallery as the host loads it, reached by the demo client through the host's lookup.
#include <algorithm>

#include "examples/gallery_client/gallery_demo.h"
#include "host/zr_gallery.h"
#include "standin/host/host.h"
#include "standin/toolkit/toolkit.h"
#include "standin/zrtools2/zrtools2_test_hooks.h"

#include <gtest/gtest.h>

namespace {

using standin::UserAction;

// Both requests below name the same server to the host and differ in the name inside the slot, so
// the test shows that the slot's own name is matched, case included.
TEST(GalleryModuleFile, ServesOneGlobalServiceUnderItsExactName) {
    standin::Host host;
    std::string error;
    standin::LoadedModule *module = host.loadModule(standin::modulePath("gallery.p"), &error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->startupResult(), 4);
    const auto servers = module->servers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].className, "Global");
    EXPECT_EQ(servers[0].serverName, "ZRDesignGallery");

    // The slot starts with a pointer of the test's own rather than null, so a refused request that
    // cleared or replaced serviceData would show.
    int untouched = 0;
    GlobalServiceSlot lower{"zrdesigngallery", &untouched};
    EXPECT_EQ(host.activate("Global", "ZRDesignGallery", &lower), 3);
    EXPECT_EQ(lower.serviceData, &untouched);

    GlobalServiceSlot exact{"ZRDesignGallery", nullptr};
    EXPECT_EQ(host.activate("Global", "ZRDesignGallery", &exact), 0);
    ASSERT_NE(exact.serviceData, nullptr);
    EXPECT_EQ(static_cast<GalleryService *>(exact.serviceData)->reserved, 0);
}

// Two rows of four columns put 8 samples on a page, so sample 20 is the fifth on page 20 / 8 = 2,
// counted from zero: samples 16 to 23.
TEST(GalleryModuleFile, TheDemoClientPicksSampleTwentyOnThePageItLiesOn) {
    zrtools2ResetHooks();
    standin::Toolkit toolkit;
    standin::Host host;
    host.setPanelServices(toolkit.services());
    std::string error;
    ASSERT_NE(host.loadModule(standin::modulePath("gallery.p"), &error), nullptr) << error;
    ASSERT_NE(host.loadModule(standin::modulePath("gallery_client.p"), &error), nullptr) << error;

    // The user's actions are queued before the activation, because the panel opens and closes
    // inside that call.
    toolkit.script(ZR_GALLERY_DEMO_TITLE,
                   {UserAction::pickTab(2), UserAction::clickArea(20), UserAction::confirm()});
    GalleryDemoRequest demo{};
    demo.tabs = 3;
    demo.rows = 2;
    demo.columns = 4;
    EXPECT_EQ(host.activate(ZR_GALLERY_DEMO_CLASS, ZR_GALLERY_DEMO_NAME, &demo), 0);
    EXPECT_EQ(demo.picked, 20);
    EXPECT_STREQ(demo.caption, "Swatch 20");
    EXPECT_NE(std::find(host.lookups().begin(), host.lookups().end(), "ZRDesignGallery"),
              host.lookups().end());
    // Three pages of 2 x 4 samples give 24 creations, and by the end of the call no raster may
    // still be live.
    EXPECT_EQ(zrtools2CreateCount(), 24);
    EXPECT_EQ(zrtools2LiveRasters(), 0);
    const standin::PanelState *panel = toolkit.findPanel(ZR_GALLERY_DEMO_TITLE);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->destroyed);
    EXPECT_TRUE(host.messages().empty());
}

} // namespace
