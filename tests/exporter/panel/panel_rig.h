// A stand-in host with the headless toolkit and a loaded scene, and a job prepared against
// them, for driving the export panel's logic directly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/job_preparation.h"
#include "exporter/core/module_state.h"
#include "exporter/panel/control_values.h"
#include "exporter/panel/export_panel.h"
#include "exporter/panel/export_panel_controls.h"
#include "standin/host/host.h"
#include "standin/toolkit/toolkit.h"

namespace testsupport {

// Texts for finding controls through control(). They have to follow the panel's own labels,
// spelling included, or the lookup finds nothing and control() throws.
inline constexpr const char *SCENE_LABEL = "Scene File:";
inline constexpr const char *CONTENT_PATH_LABEL = "Current Export Content Path";
inline constexpr const char *CHANGE_LABEL = "Change Export Content Path";
inline constexpr const char *PROJECT_LABEL = "Project Name (leave blank for none)";
inline constexpr const char *DELIVERY_LABEL = "Internet Delivery Infomation";
inline constexpr const char *SITE_LABEL = "Cirrant Site - https://";
inline constexpr const char *PORT_LABEL = "Port #:";
inline constexpr const char *LOGIN_LABEL = "Account Login:";
inline constexpr const char *PASSWORD_LABEL = "Account Password:";

// The toolkit is declared before the host that is given its services, so it is destroyed after the
// host and the services outlast their user.
struct PanelRig {
    standin::Toolkit toolkit;
    standin::Host host;
    exporter::ExportJob job;

    // The scene and folders are set before the job is prepared, since preparation asks the host
    // for what it needs; the edit values come afterwards, so that preparation cannot replace them.
    PanelRig() {
        host.setPanelServices(toolkit.services());
        standin::Scene scene;
        scene.name = "shot.zrs";
        scene.filename = "Z:\\scenes\\shot.zrs";
        host.setScene(scene);
        host.setDirectory("Temp", "Z:\\tmp");
        host.setDirectory("Install", "Z:\\inst");
        host.setDirectory("Content", "Z:\\content");
        // Module state is shared by the whole process, so it is reset here to keep an earlier
        // test's state out of this job.
        exporter::moduleState() = exporter::ModuleState{};
        // An ASSERT cannot be used in a constructor, so a failed preparation is recorded and
        // construction goes on.
        EXPECT_EQ(exporter::prepareExportJob(host.lookupFunction(), job), 1);
        // Working values as a profile would have left them.
        job.choices.siteHostEdit = "site.example.org";
        job.choices.loginEdit = "me";
        job.choices.passwordEdit = "pw";
        job.choices.portEdit = 2121;
    }

    // The actions must be in place before the panel runs, filed under its title. The job is kept
    // between calls, so a second run starts from what the first one left.
    std::int32_t run(std::vector<standin::UserAction> actions) {
        toolkit.script(exporter::EXPORT_PANEL_TITLE, std::move(actions));
        return exporter::runExportPanel(host.lookupFunction(), job);
    }

    // A missing panel fails the test but gives 0 instead of reading through a null pointer.
    std::size_t panelId() const {
        const standin::PanelState *panel = toolkit.findPanel(exporter::EXPORT_PANEL_TITLE);
        EXPECT_NE(panel, nullptr);
        return panel != nullptr ? panel->id : 0;
    }
    const standin::ControlState &control(const std::string &label) const {
        const standin::ControlState *found = toolkit.findControl(panelId(), label);
        if (found == nullptr) {
            // A reference must have something to refer to, so a missing control throws and ends
            // the test here.
            throw std::runtime_error("no control " + label);
        }
        return *found;
    }
};

} // namespace testsupport
