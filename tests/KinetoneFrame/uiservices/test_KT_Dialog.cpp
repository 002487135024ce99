/*
 * Checks where a message box gets its answer: from an installed answerer, from the editor attached
 * last, or, with neither, from a safe button worked out from the labels. The first test also
 * counts timer fires to see in which mode the run loop turns while a box is open. Answerer and
 * attached editors outlive a single call, so the tests take down what they installed; a leftover
 * would answer a later test's boxes.
 */
#include "KT_Dialog.h"
#include "KT_MessageBox.h"

#include "LogCapture.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

void countFire(platform::RunLoopTimer&, void* context) { ++*static_cast<int*>(context); }

} // namespace

TEST(KT_Dialog, AnOpenMessageBoxRunsTheLoopInTheTrackingMode)
{
    using platform::RunLoop;
    using platform::RunLoopMode;
    using platform::RunLoopTimer;
    int viewFires = 0, engineFires = 0;
    RunLoopTimer viewTimer(RunLoop::now(), 0.002, countFire, &viewFires);
    RunLoopTimer engineTimer(RunLoop::now(), 0.002, countFire, &engineFires);
    RunLoop& loop = RunLoop::current();
    // The timers differ only in mode and counter, so the counters tell which mode the loop ran in:
    // engine fires without view fires mean it was not the default one.
    ASSERT_TRUE(loop.addTimer(viewTimer, RunLoopMode::Default));
    ASSERT_TRUE(loop.addTimer(engineTimer, RunLoopMode::Common));

    // Answered when it opens: no pass of the loop runs.
    int asked = 0;
    KT_Dialog::setAnswerer([&](const std::string&, const std::string&, int, int) {
        ++asked;
        return 2;
    });
    EXPECT_EQ(KT_Dialog::showMessageBox("T", "x", 3, KT_Dialog::kStyleInformational), 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(engineFires, 0);
    EXPECT_FALSE(KT_Dialog::isMessageBoxOpen());

    // Held open until the engine's timer has fired three times; the view timer waits meanwhile.
    bool wasOpen = false;
    // Zero means no answer yet: the box stays open, the loop runs on, and the question comes
    // again. With engineFires at 0, 1 or 2 this returns 0, from 3 on it returns 1. wasOpen keeps a
    // true once seen across these calls.
    KT_Dialog::setAnswerer([&](const std::string&, const std::string&, int, int) {
        wasOpen = wasOpen || KT_Dialog::isMessageBoxOpen();
        return engineFires >= 3 ? 1 : 0;
    });
    EXPECT_EQ(KT_Dialog::showMessageBox("T", "x", 3, KT_Dialog::kStyleCritical), 1);
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(KT_Dialog::isMessageBoxOpen());
    EXPECT_GE(engineFires, 3);
    EXPECT_EQ(viewFires, 0);

    // Once the box is gone the default mode runs the view timer again.
    for (int i = 0; i < 6000 && viewFires == 0; ++i)
        loop.runFor(0.01, RunLoopMode::Default);
    // The wait is bounded at 6000 turns of 0.01 s, about a minute, so a timer that never fires
    // fails here instead of hanging.
    EXPECT_GT(viewFires, 0);
    // The lambda holds references to locals of this test and must be gone before they are.
    KT_Dialog::setAnswerer(nullptr);
    loop.removeTimer(viewTimer, RunLoopMode::Default);
    loop.removeTimer(engineTimer, RunLoopMode::Common);
}

// Nobody to ask: the safe answer, never the destructive one.
TEST(KT_Dialog, WithoutAnEditorABoxGetsItsSafeAnswerLoggedWithItsText)
{
    struct Case {
        std::vector<std::string> buttons;
        std::vector<std::string> names; // untranslated, when the labels are translations
        // An index into buttons, or -1 when none is safe. {Replace, Skip, Stop} gives 2, the same
        // without Stop falls back to Skip at 1, and {Replace, Keep Both} gives -1.
        int safe;
    } cases[] = {
        { { "OK" }, {}, 0 },
        { { "OK", "Cancel" }, {}, 1 },
        { { "Yes", "No" }, {}, 1 },
        { { "Yes", "No", "Cancel" }, {}, 2 },
        { { "Overwrite", "Cancel", "Backup and Save" }, {}, 1 },
        { { "Replace", "Skip", "Stop" }, {}, 2 },
        { { "Replace", "Skip" }, {}, 1 },
        { { "Replace", "Keep Both" }, {}, -1 },
        { { "Ersetzen", "Abbrechen" }, { "Replace", "Cancel" }, 1 },
        { {}, {}, -1 },
    };
    for (const Case& c : cases) {
        const KT_Dialog::Alert alert { "Title", "Question?", c.buttons, 0, 0, c.names };
        EXPECT_EQ(KT_Dialog::safeAnswer(alert), c.safe) << (c.buttons.empty() ? "" : c.buttons[0]);
        LogCapture log;
        EXPECT_EQ(KT_Dialog::runAlert(alert), c.safe);
        const std::string lines = log.take();
        EXPECT_NE(lines.find("no editor open to ask \"Question?\""), std::string::npos) << lines;
    }
    LogCapture log;
    // Here the buttons go in as one number and the answer is a button constant, not an index.
    EXPECT_EQ(KT_Dialog::showMessageBox("Load Init Preset?", "Beware", 3, 1), KT_Dialog::kButtonCancel);
    EXPECT_EQ(KT_Dialog::showMessageBox("Replace?", "It exists", 14, 1), KT_Dialog::kButtonCancel);
    EXPECT_EQ(KT_Dialog::showMessageBox("Replace?", "It exists", 12, 1), KT_Dialog::kButtonNo);
    EXPECT_EQ(KT_Dialog::showMessageBox("Note", "Done", 1, 0), KT_Dialog::kButtonOk);
    EXPECT_NE(log.take().find("answered \"Cancel\""), std::string::npos);
    EXPECT_EQ(KT_Dialog::showOpenFileDialog("Choose"), std::nullopt);
}

// A box asked for by nobody in particular goes to the editor opened last; a closed one is asked no more.
TEST(KT_Dialog, ABoxWithoutItsOwnEditorIsAskedOverTheEditorOpenedLast)
{
    std::vector<std::string> asked;
    // name and press are copied, since they are gone once this factory returns, while asked is
    // shared by reference so that both editors write to one list in call order. press is a button
    // index.
    const auto editor = [&asked](const std::string& name, int press) {
        return KT_Dialog::EditorAsker { [&asked, name, press](const KT_Dialog::Alert& alert) {
                                           asked.push_back(name + ":" + alert.title);
                                           return press;
                                       },
            [&asked, name](const std::string& message, const std::optional<KT_Dialog::FileFilter>&,
                const std::optional<std::filesystem::path>&) -> std::optional<std::filesystem::path> {
                asked.push_back(name + ":" + message);
                return std::filesystem::path("/chosen");
            } };
    };
    int first = 0, second = 0;
    KT_Dialog::attachEditor(&first, editor("first", 0));
    KT_Dialog::attachEditor(&second, editor("second", 1));
    EXPECT_EQ(KT_Dialog::attachedEditorCount(), 2u);
    EXPECT_EQ(KT_Dialog::showMessageBox("A", "x", 3, 0), KT_Dialog::kButtonCancel);
    {
        LogCapture notes;
        // Were this box sent to an editor, second:Note would stand in the list compared at the
        // end.
        EXPECT_EQ(KT_Dialog::showMessageBox("Note", "x", 1, 0), KT_Dialog::kButtonOk) << "a note is only logged";
    }
    EXPECT_EQ(KT_Dialog::showOpenFileDialog("Pick"), std::filesystem::path("/chosen"));
    KT_Dialog::detachEditor(&second);
    // With second gone the box falls to first, whose press 0 picks OK, where second's press 1
    // picked Cancel from the same buttons.
    EXPECT_EQ(KT_Dialog::showMessageBox("B", "x", 3, 0), KT_Dialog::kButtonOk);
    KT_Dialog::detachEditor(&first);
    EXPECT_EQ(KT_Dialog::attachedEditorCount(), 0u);
    LogCapture log;
    EXPECT_EQ(KT_Dialog::showMessageBox("C", "x", 3, 0), KT_Dialog::kButtonCancel);
    EXPECT_EQ(asked, (std::vector<std::string> { "second:A", "second:Pick", "first:B" }));
}
