// Questions drawn over the open editor: a box its caller waits for that goes
// without an answer (the editor closes under it, another box is put over it)
// answers as nobody could be asked, with the safe button and never the first,
// destructive one; notes are shown one at a time, each seen; a drop while a box
// is up is refused; a hidden editor is asked nothing.

#include "KT_DialogAlerts.h"
#include "KT_DialogFrontEnd.h"
#include "KT_DragDrop.h"
#include "KT_HiddenEditors.h"
#include "KT_MessageBox.h"

#include "ViewFixture.h"

#include "DrawnQuestions.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

/** A control that takes every drop and counts them. */
class DropTarget : public TestControl, public KT_DragDrop::Receiver {
public:
    using TestControl::TestControl;
    void dragEntered(KT_DragDrop::Session*) override { }
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session*) override { return {}; }
    void dragExited(KT_DragDrop::Session*) override { }
    bool handleDrop(KT_DragDrop::Session*) override
    {
        ++drops;
        return true;
    }
    int drops = 0;
};

const char* const kOtherDialog = R"({ "Type": "Dialog", "Text": "Rename", "Width": 300,
  "Controls": { "Type": "VStack", "Controls": [
    { "Type": "Button", "Text": "Done", "Action": "Done", "Default": true } ] } })";

} // namespace

class Questions : public ViewFixture {
protected:
    void TearDown() override
    {
        KT_Dialog::setAlertAnswerer({});
        ViewFixture::TearDown();
    }
    /** A fresh editor whose host view is open. */
    void openEditor()
    {
        viewMan.reset();
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        viewMan->openHostView();
    }
};

TEST_F(Questions, ABoxLeftWithoutAnAnswerWhileItsCallerWaitsGetsTheSafeAnswer)
{
    struct Way {
        const char* name;
        std::function<void(KT_Headless_ViewMan&)> leave;
    };
    const Way ways[] = {
        { "the host view closes", [](KT_Headless_ViewMan& v) { v.closeHostView(); } },
        { "the editor is torn down", [](KT_Headless_ViewMan& v) { v.beforeDelete(); } },
        { "another box is put over it",
            [](KT_Headless_ViewMan& v) {
                EXPECT_TRUE(KT_Dialog::showDialog(&v, nlohmann::json::parse(kOtherDialog), "Rename",
                    [](const std::string&, const KT_Dialog::Values&) {}, {}));
            } },
    };
    struct Labels {
        std::vector<std::string> labels;
        std::string safe;
    };
    // The conflict questions put the destructive answer first.
    const Labels sets[] = {
        { { "Replace", "Skip" }, "Skip" },
        { { "Replace", "Skip", "Stop" }, "Stop" },
        { { "Overwrite", "Cancel", "Backup and Save" }, "Cancel" },
        { { "Replace All", "Skip" }, "Skip" },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const auto leaveOnFirstLook = [&](bool& drawn) {
            KT_Dialog::setAlertAnswerer([&, asked = 0](const KT_Dialog::Alert&) mutable {
                if (asked++ == 0) {
                    drawn = viewMan->getDialogBox() != nullptr;
                    way.leave(*viewMan);
                }
                return -1; // nobody presses anything
            });
        };
        for (const Labels& set : sets) {
            SCOPED_TRACE(set.labels.front() + " ... " + set.labels.back());
            openEditor();
            bool drawn = false;
            leaveOnFirstLook(drawn);
            EXPECT_EQ(KT_Dialog::showMessageBoxWithButtons(viewMan.get(), { "Items exist", 0 }, { "", 0 }, set.labels, 2),
                set.safe);
            EXPECT_TRUE(drawn);
        }
        // The confirmation before the editor resets the plug-in: OK resets.
        openEditor();
        bool drawn = false;
        leaveOnFirstLook(drawn);
        EXPECT_EQ(KT_Dialog::showMessageBox(viewMan.get(), { "Load Init Preset?", 1 },
                      { "Beware, current setting will be lost!", 1 }, KT_Dialog::kButtonOk | KT_Dialog::kButtonCancel, 1),
            KT_Dialog::kButtonCancel);
        EXPECT_TRUE(drawn);
    }
}

// A drop while a box is up could put a second box over the first: it is refused, and taken again once the box
// has gone.
TEST_F(Questions, ADropWhileABoxIsUpIsRefused)
{
    viewMan->openHostView();
    auto* target = make<DropTarget>({ 0, 0, 100, 100 });
    KT_DragDrop::Session session;
    session.setPoint(50, 50);
    KT_Dialog::showPlainMessageBox(viewMan.get(), "Note", "Read me", KT_Dialog::kButtonOk, 0);
    ASSERT_NE(viewMan->getDialogBox(), nullptr);
    EXPECT_EQ(viewMan->performDrop(&session), 0);
    EXPECT_EQ(target->drops, 0);
    ASSERT_TRUE(kt_test::pressOnBox(*viewMan, "OK"));
    EXPECT_EQ(viewMan->performDrop(&session), 1);
    EXPECT_EQ(target->drops, 1);
    viewMan->closeHostView();
}

// Notes stay up without blocking their callers; the next box waits until the note before it is dismissed, so
// each is seen: further notes in line, a question in its nested loop.
TEST_F(Questions, NotesAreShownOneAtATimeAndAQuestionComesAfterThem)
{
    viewMan->openHostView();
    const auto shownTitle = [&] {
        const KT_Dialog::DrawnBox* box = viewMan->getDialogBox();
        return box ? box->title : std::string("(none)");
    };
    EXPECT_EQ(KT_Dialog::showPlainMessageBox(viewMan.get(), "First", "one", KT_Dialog::kButtonOk, 0), KT_Dialog::kButtonOk);
    EXPECT_EQ(KT_Dialog::showPlainMessageBox(viewMan.get(), "Second", "two", KT_Dialog::kButtonOk, 0), KT_Dialog::kButtonOk);
    EXPECT_EQ(shownTitle(), "First");
    ASSERT_TRUE(kt_test::pressOnBox(*viewMan, "OK"));
    EXPECT_EQ(shownTitle(), "Second");

    // A question asked while "Second" is up waits for it; a note asked for meanwhile is shown in turn too.
    bool noteAsked = false;
    platform::RunLoopObserver askNote([&] {
        if (!noteAsked && shownTitle() == "Second") {
            noteAsked = true;
            KT_Dialog::showPlainMessageBox(viewMan.get(), "Third", "three", KT_Dialog::kButtonOk, 0);
        }
    });
    platform::RunLoop::current().addObserver(askNote, platform::RunLoopMode::EventTracking);
    kt_test::NestedLoopUser user(*viewMan);
    user.press = "Skip";
    EXPECT_EQ(KT_Dialog::showMessageBoxWithButtons(viewMan.get(), { "Replace?", 0 }, { "", 0 }, { "Replace", "Skip" }, 2),
        "Skip");
    askNote.invalidate();
    EXPECT_TRUE(noteAsked);
    EXPECT_EQ(user.titles, (std::vector<std::string> { "Second", "Third", "Replace?" }));
    EXPECT_EQ(shownTitle(), "(none)");
    EXPECT_FALSE(viewMan->isInputBlocked());

    // The editor closing takes the notes waiting in line along, unshown.
    KT_Dialog::showPlainMessageBox(viewMan.get(), "Fourth", "", KT_Dialog::kButtonOk, 0);
    KT_Dialog::showPlainMessageBox(viewMan.get(), "Fifth", "", KT_Dialog::kButtonOk, 0);
    viewMan->closeHostView();
    viewMan->openHostView();
    EXPECT_EQ(shownTitle(), "(none)");
    KT_Dialog::showPlainMessageBox(viewMan.get(), "Sixth", "", KT_Dialog::kButtonOk, 0);
    EXPECT_EQ(shownTitle(), "Sixth");
    viewMan->closeHostView();
}

// A hidden editor shows nothing to answer: its questions get the safe answer at once rather than waiting unseen,
// and questions by nobody in particular no longer go to it; shown again, it is asked as before.
TEST_F(Questions, AHiddenEditorIsAskedNothing)
{
    viewMan->openHostView();
    ASSERT_EQ(KT_Dialog::attachedEditorCount(), 1u);
    KT_HiddenEditors::setHidden(*viewMan, true);
    EXPECT_EQ(KT_Dialog::attachedEditorCount(), 0u);
    EXPECT_EQ(viewMan->getDialogView(), nullptr);
    EXPECT_EQ(KT_Dialog::showMessageBoxWithButtons(viewMan.get(), { "Replace?", 0 }, { "", 0 }, { "Replace", "Skip" }, 2),
        "Skip");
    EXPECT_EQ(viewMan->getDialogBox(), nullptr);
    KT_HiddenEditors::setHidden(*viewMan, false);
    EXPECT_EQ(KT_Dialog::attachedEditorCount(), 1u);
    EXPECT_NE(viewMan->getDialogView(), nullptr);
    // Closed while hidden: showing it does not open it again.
    KT_HiddenEditors::setHidden(*viewMan, true);
    viewMan->closeHostView();
    KT_HiddenEditors::setHidden(*viewMan, false);
    EXPECT_EQ(KT_Dialog::attachedEditorCount(), 0u);
}

// Return on a drawn question presses its default: the first button, unless the caller asked for the safe one
// (an overwrite question, whose first answer replaces the file). The default is the button drawn as such.
TEST_F(Questions, ReturnPressesTheFirstButtonOrTheSafeOneWhenTheCallerAsksForIt)
{
    struct Case {
        std::vector<std::string> labels;
        int style;
        std::string pressed; // "" when Return presses nothing
    };
    const Case cases[] = {
        { { "Overwrite", "Cancel", "Backup and Save" }, 0, "Overwrite" },
        { { "Overwrite", "Cancel", "Backup and Save" }, KT_Dialog::kStyleSafeDefault, "Cancel" },
        { { "Replace", "Skip", "Stop" }, 2 | KT_Dialog::kStyleSafeDefault, "Stop" },
        { { "Replace All", "Merge" }, KT_Dialog::kStyleSafeDefault, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.front() + " style " + std::to_string(c.style));
        openEditor();
        std::string drawnDefault = "(none)";
        bool returned = false;
        KT_Dialog::setAlertAnswerer([&](const KT_Dialog::Alert&) {
            const KT_Dialog::DrawnBox* box = viewMan->getDialogBox();
            if (!box)
                return -1;
            if (!returned) {
                for (const auto& control : box->subviews)
                    if (control->kind == KT_Dialog::DrawnControl::Kind::PushButton && control->keyEquivalent == "\r")
                        drawnDefault = control->title;
                returned = true;
                viewMan->handleKeyEvent(13, 0);
                return -1;
            }
            // Return pressed nothing: the box is still up; Escape-less, the user clicks the last button.
            return static_cast<int>(c.labels.size()) - 1;
        });
        const std::string answer
            = KT_Dialog::showMessageBoxWithButtons(viewMan.get(), { "Question", 0 }, { "", 0 }, c.labels, c.style);
        EXPECT_TRUE(returned);
        EXPECT_EQ(answer, c.pressed.empty() ? c.labels.back() : c.pressed);
        EXPECT_EQ(drawnDefault, c.pressed.empty() ? "(none)" : c.pressed);
        EXPECT_EQ(viewMan->getDialogBox(), nullptr);
    }
}
