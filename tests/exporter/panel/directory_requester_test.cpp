// The Change button's handler against the stand-in host's scripted file requester.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exporter/panel/panel_rig.h"

namespace {

using exporter::chooseContentDirectory;
using namespace testsupport;

// The content path display on a panel of its own, as the handler finds it in the job.
class RequesterTest : public ::testing::Test {
protected:
    // Builds just the one control that the handler updates. The recorded calls are cleared at the
    // end, so that setting up the control cannot be mistaken for an update by the handler.
    void SetUp() override {
        const PanelServices *services = rig_.toolkit.services();
        panel_ = services->createPanel("requester", nullptr);
        ControlDesc desc{};
        desc.type = VAL_STRING;
        desc.shape.string.width = 32;
        controls_.contentPathInfo =
            services->addControl(panel_, ZR_INFO_CONTROL, &desc, CONTENT_PATH_LABEL);
        rig_.toolkit.clearCalls();
    }
    void TearDown() override { rig_.toolkit.services()->destroyPanel(panel_); }

    // Returns the text of each value set since the last clearCalls, in call order. Repeated texts
    // are kept, so a test can tell one update from two.
    std::vector<std::string> displayed() const {
        std::vector<std::string> texts;
        for (const standin::ToolkitCall &call : rig_.toolkit.calls()) {
            if (call.op == "setAttr" && call.code == CA_VALUE) {
                texts.push_back(call.text);
            }
        }
        return texts;
    }

    // Must stay above controls_, which is constructed from this rig's job: members are initialised
    // in the order they are declared.
    PanelRig rig_;
    exporter::ExportPanelControls controls_{rig_.job};
    PanelRecord *panel_ = nullptr;
};

TEST_F(RequesterTest, AnswersBecomeTheExportDirectory) {
    struct Case {
        const char *label;
        standin::FileRequestAnswer answer;
        std::int32_t result;
        exporter::Text exportDir;
        std::vector<std::string> displayed;
    };
    // An answer with a drive is taken as it stands. A relative one is joined to "Z:\content" with
    // a forward slash, its own backslashes kept, and "D" alone counts as relative because it has
    // no colon. An empty answer, or one that starts with "(null)", gives the temporary directory.
    // Cancelling returns 0 and neither changes the job nor touches the display.
    const std::vector<Case> cases = {
        {"relative answer",
         standin::FileRequestAnswer::choose("work\\shots"),
         1,
         "Z:\\content/work\\shots",
         {"Z:\\content/work\\shots"}},
        {"drive answer", standin::FileRequestAnswer::choose("D:\\out"), 1, "D:\\out", {"D:\\out"}},
        {"empty answer", standin::FileRequestAnswer::choose(""), 1, "Z:\\tmp", {"Z:\\tmp"}},
        {"(null) answer",
         standin::FileRequestAnswer::choose("(null)\\x"),
         1,
         "Z:\\tmp",
         {"Z:\\tmp"}},
        {"one character",
         standin::FileRequestAnswer::choose("D"),
         1,
         "Z:\\content/D",
         {"Z:\\content/D"}},
        {"cancelled first requester", standin::FileRequestAnswer::cancel(), 0, "Z:\\prev", {}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        rig_.toolkit.clearCalls();
        // This state is shared across calls. Without the reset, rows after an accepted answer
        // would open at the earlier choice and no longer test a first requester.
        exporter::moduleState().chosenBefore = 0;
        // A value that no answer produces: it shows that cancelling leaves the job alone, and that
        // the start folder does not come from here.
        rig_.job.choices.exportDirEdit = "Z:\\prev";
        rig_.host.queueFileRequest(row.answer);
        EXPECT_EQ(chooseContentDirectory(nullptr, controls_), row.result);
        EXPECT_EQ(rig_.job.choices.exportDirEdit, row.exportDir);
        EXPECT_EQ(displayed(), row.displayed);
        // The busy mark has to be cleared after cancelling as well as after a choice, or the next
        // press would open nothing.
        EXPECT_EQ(exporter::moduleState().requesterBusy, 0);
    }
    // The first requester of a run opens in the temporary directory, whatever the job holds.
    const standin::FileRequestCall first{"Select Export 'Content Directory'", "(none)", "Z:\\tmp",
                                         "Z:\\tmp", 512};
    // The toolkit's calls are cleared for each row but the host's requests pile up, so one
    // identical request per row is expected.
    EXPECT_EQ(rig_.host.fileRequests(), std::vector<standin::FileRequestCall>(cases.size(), first));
}

TEST_F(RequesterTest, LaterRequestersOpenWhereTheUserChoseBefore) {
    // The answers are used up in the order queued: the first press chooses, the second cancels.
    rig_.host.queueFileRequest(standin::FileRequestAnswer::choose("D:\\first"));
    rig_.host.queueFileRequest(standin::FileRequestAnswer::cancel());
    EXPECT_EQ(chooseContentDirectory(nullptr, controls_), 1);
    // Cancelling the second shows the unchanged choice again.
    EXPECT_EQ(chooseContentDirectory(nullptr, controls_), 1);
    EXPECT_EQ(rig_.job.choices.exportDirEdit, "D:\\first");
    EXPECT_EQ(displayed(), (std::vector<std::string>{"D:\\first", "D:\\first"}));
    ASSERT_EQ(rig_.host.fileRequests().size(), 2u);
    EXPECT_EQ(rig_.host.fileRequests()[1].path, "D:\\first");
    EXPECT_EQ(rig_.host.fileRequests()[1].fullName, "D:\\first");
}

TEST_F(RequesterTest, StartFolderFallsBackToTheHostAndThenToAFixedOne) {
    struct Case {
        const char *label;
        std::optional<std::string> hostTemp;
        const char *start;
    };
    const std::vector<Case> cases = {
        {"job without a temp directory asks the host", "Z:\\hosttemp", "Z:\\hosttemp"},
        {"neither has one", std::nullopt, "C:\\Temp"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // No reset of the earlier choice is needed between these rows, because both cancel and so
        // never make one.
        rig_.job.paths.tempDir.reset();
        rig_.host.setDirectory("Temp", row.hostTemp);
        rig_.host.queueFileRequest(standin::FileRequestAnswer::cancel());
        EXPECT_EQ(chooseContentDirectory(nullptr, controls_), 0);
        // Requests add up over the rows, so the latest one belongs to this row.
        EXPECT_EQ(rig_.host.fileRequests().back().path, row.start);
    }
}

TEST_F(RequesterTest, SecondPressWhileOpenOpensNoSecondRequester) {
    // Stays -1 if the nested press never runs, which keeps the later check from passing by
    // accident.
    std::int32_t secondResult = -1;
    standin::FileRequestAnswer answer = standin::FileRequestAnswer::choose("D:\\out");
    // Presses the button again from inside the open requester. The callback is set before the
    // answer is queued, so that the queued answer carries it.
    answer.whileOpen = [&] { secondResult = chooseContentDirectory(nullptr, controls_); };
    rig_.host.queueFileRequest(answer);
    EXPECT_EQ(chooseContentDirectory(nullptr, controls_), 1);
    // The nested press reports 1 like a success, but it asks the host for nothing and leaves the
    // display alone: one request and one update remain.
    EXPECT_EQ(secondResult, 1);
    EXPECT_EQ(rig_.host.fileRequests().size(), 1u);
    EXPECT_EQ(displayed(), (std::vector<std::string>{"D:\\out"}));
}

TEST_F(RequesterTest, PressingChangeOnThePanelShowsTheChoice) {
    rig_.host.queueFileRequest(standin::FileRequestAnswer::choose("D:\\out"));
    // Here the handler is reached by a press on the real panel instead of a direct call, and
    // confirming then derives the paths from the choice: "D:\out" and the project name "change_me"
    // give "D:\out/scenes/change_me".
    ASSERT_EQ(rig_.run({standin::UserAction::press(CHANGE_LABEL), standin::UserAction::confirm()}),
              1);
    EXPECT_EQ(rig_.control(CONTENT_PATH_LABEL).text, "D:\\out");
    EXPECT_EQ(rig_.job.paths.scenesDestDir, "D:\\out/scenes/change_me");
}

} // namespace
