/*
 * Runs the view manager's actions by their four-character codes through performAction and checks
 * what they leave behind: preset list counters, control positions, undo history, log text or the
 * arguments of a started program. The edit actions read their input from two places that a test
 * has to fill first, the chain of selected controls and the pane's EditTransform. Messages to the
 * preset browser are caught by a control placed in the tree. Pages and folders are opened through
 * a script named xdg-open that comes first on PATH, so the test sees exactly what would have been
 * launched.
 */
#include "ViewFixture.h"

#include "KT_FourCC.h"
#include "KT_UndoObject.h"
#include "KT_ViewMan.h"
#include "KT_View_Pane.h"
#include "KT_PresetListBase.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Actions : public ViewFixture {
protected:
    KT_LeastPresetList* list(const char* name)
    {
        // The list has to exist before it can be fetched by its name. The cast below is unchecked,
        // so it holds only while the fixture's interface creates KT_LeastPresetList objects.
        viewInterface->createModulePresetList(name, name, KT_PresetListBase::kTypeModule, 0);
        return static_cast<KT_LeastPresetList*>(viewInterface->getModulePresetList(name));
    }
    /** A root pane holding two selected controls in edit mode. */
    void editTree()
    {
        const KT_Rect bounds { 0, 0, 400, 400 };
        pane = new KT_View_Pane(viewMan.get(), &bounds);
        viewMan->addControl(pane, nullptr);
        // With these numbers the tests can predict every result: a starts at x 10, y 10 and b at x
        // 50, y 30, both 20 by 20.
        a = make({ 10, 10, 20, 20 }, pane);
        b = make({ 50, 30, 20, 20 }, pane);
        for (TestControl* c : { a, b })
            c->setEditState(KT_ViewControl::kEditMode | KT_ViewControl::kEditSelected);
    }
    // Links the controls in the given order and makes the first one the head of the selection. The
    // last link is set to null, so a chain left over from an earlier call is cut: after { a, b },
    // select({ a }) leaves a alone.
    void select(std::vector<KT_ViewControl*> chain)
    {
        for (size_t i = 0; i < chain.size(); ++i)
            chain[i]->setNextSelected(i + 1 < chain.size() ? chain[i + 1] : nullptr);
        viewMan->setEditSelection(chain.empty() ? nullptr : chain[0]);
    }
    // Returns a copy, so a test has to call it again after an action to see the new position.
    KT_Rect at(KT_ViewControl* c) { return *c->getPosition(); }

    // Null until a test sets them. Nothing here deletes the controls: the pane is handed to the
    // view manager and the other two are made below it, so the pointers are good only as long as
    // that view manager.
    KT_View_Pane* pane = nullptr;
    TestControl* a = nullptr;
    TestControl* b = nullptr;
};

/** Answers the preset browser's messages with the text it was sent. */
class BrowserControl : public TestControl {
public:
    using TestControl::TestControl;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        // Messages in this range are taken to carry a C string, which is read without a check.
        // Message 112 with the text Presets is kept as "112 Presets"; numbers outside the range
        // are only passed on.
        if (message >= 112 && message <= 125)
            heardMessages.push_back(std::to_string(message) + " " + static_cast<const char*>(data));
        TestControl::receiveMessage(sender, message, value, data);
    }
    std::vector<std::string> heardMessages;
};

/** A folder whose "xdg-open" records its arguments, one per line, first on PATH while it lives. */
class RecordingOpener {
public:
    RecordingOpener()
    {
        const fs::path script = mFolder / "xdg-open";
        // The script collects its arguments in args.tmp and renames that to args as its last step,
        // so a reader that finds args finds it complete. The quotes around $@ and $a keep an
        // argument with spaces on one line.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << (mFolder / "args.tmp").string()
                              << "'; done\nmv '" << (mFolder / "args.tmp").string() << "' '"
                              << (mFolder / "args").string() << "'\n";
        // A newly written file is not executable, and the search along PATH needs one that is.
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        mOldPath = path ? path : "";
        ::setenv("PATH", (mFolder.string() + ":" + mOldPath).c_str(), 1);
    }
    ~RecordingOpener() { ::setenv("PATH", mOldPath.c_str(), 1); }
    /** The arguments of the one start, waiting up to ten seconds; empty when none came. */
    std::vector<std::string> arguments()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(mFolder / "args") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        // If the file never came, the stream fails to open, the loop ends at once and the result
        // is empty.
        std::ifstream in(mFolder / "args");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    // Members are built in the order they are declared, so mTemp has to stay above mFolder, which
    // takes its path. It is also destroyed after the destructor body has put PATH back.
    kt_test::TempFolder mTemp { "kt_opener" };
    fs::path mFolder = mTemp.path();
    std::string mOldPath;
};

} // namespace

TEST_F(Actions, TheBuiltinTableAndItsMenu)
{
    const auto& table = KT_ViewMan::getBuiltinActions();
    // Fatal on purpose: the loop below indexes the table up to this size.
    ASSERT_EQ(table.size(), 25u);
    const std::vector<std::pair<const char*, const char*>> expected = { { "nepr", "next preset" },
        { "pvpr", "prev preset" }, { "undo", "undo" }, { "redo", "redo" }, { "xfrm", "transform" },
        { "xarr", "array" }, { "alnt", "align top" }, { "alnl", "align left" }, { "alnr", "align right" },
        { "alnb", "align bottom" }, { "_web", "go website" }, { "rmaM", "clear all MIDI assigns" },
        { "mmCC", "message box confirm" }, { "mmDC", "message box abort" }, { "mmAC", "message box disagree" },
        { "smpe", "set all params for MPE" }, { "tgsj", "toggle show junk" },
        { "tgef", "toggle show empty folders" }, { "tgti", "toggle tag inspector" }, { "folU", "folder up" },
        { "cleF", "clear folder" }, { "resP", "restore preset" }, { "pbSD", "preset browser - show directory" },
        { "pbSS", "preset browser - show search" }, { "_pst", "submit to y-zo" } };
    for (size_t i = 0; i < expected.size(); ++i) {
        const char* code = expected[i].first;
        // The first character goes into the highest byte, so "nepr" gives 0x6E657072.
        EXPECT_EQ(table[i].code, (int32_t(code[0]) << 24 | int32_t(code[1]) << 16 | int32_t(code[2]) << 8 | code[3]))
            << code;
        EXPECT_STREQ(table[i].name, expected[i].second);
    }

    // The two numbers given to addActionMenuItems come back as menu number and id of the entries,
    // and each entry's data points to its action record. Entry 5 is the sample because the sixth
    // row of the table is "xarr".
    viewMan->beginMenu(nullptr, { 0, 0 }, 0);
    viewMan->addActionMenuItems(3, 44);
    const auto items = viewMan->getMenuItems();
    ASSERT_EQ(items.size(), 25u);
    EXPECT_EQ(items[5].menuNumber(), 3);
    EXPECT_EQ(items[5].id, 44);
    EXPECT_EQ(items[5].text, table[5].name); // the table's own text, not a copy
    EXPECT_EQ(static_cast<const KT_ViewMan::ActionRecord*>(items[5].data)->code, fourCC("xarr"));
    viewMan->endMenu();
}

TEST_F(Actions, PresetStepsAndListToggles)
{
    KT_LeastPresetList* presets = list("Presets");
    KT_LeastPresetList* tuning = list("Tuning");

    viewMan->performAction(fourCC("nepr"), nullptr);
    EXPECT_EQ(presets->nextCount, 1);
    EXPECT_EQ(viewMan->getPresetStepCount(), 0);
    viewMan->setLastModifiers(8); // Command: a hundred more over the next ticks
    viewMan->performAction(fourCC("nepr"), nullptr);
    // One step is made at once and the hundred others are only counted as pending, so nextCount
    // goes from 1 to 2 and not to 102.
    EXPECT_EQ(presets->nextCount, 2);
    EXPECT_EQ(viewMan->getPresetStepCount(), 100);
    // The modifier is still set, so this is again a step with a hundred to follow. Stepping
    // backwards makes the pending count negative, and it replaces the 100 from before.
    viewMan->performAction(fourCC("pvpr"), "Tuning");
    EXPECT_EQ(tuning->previousCount, 1);
    EXPECT_EQ(presets->previousCount, 0);
    EXPECT_EQ(viewMan->getPresetStepCount(), -100);
    viewMan->setLastModifiers(0);
    viewMan->performAction(fourCC("pvpr"), "NoSuchList"); // nothing to step
    EXPECT_EQ(viewMan->getPresetStepCount(), -100);

    // "tgsj" comes twice, so its flag is flipped and flipped back, while the other two end up
    // switched on. The size of 5 leaves room for the terminating null.
    static constexpr char toggles[][5] = { "tgsj", "tgef", "tgti", "tgsj" };
    for (const auto& code : toggles)
        viewMan->performAction(fourCC(code), "Tuning");
    // The toggles always address "Presets".
    EXPECT_FALSE(presets->showJunk);
    EXPECT_TRUE(presets->showEmptyFolders);
    EXPECT_TRUE(presets->showTagInspector);
    EXPECT_FALSE(tuning->showEmptyFolders);
    EXPECT_EQ(viewMan->getTagsDescription(), nullptr);
}

TEST_F(Actions, BrowserCommandsAreSentThroughTheTree)
{
    TestControl* root = make({ 0, 0, 100, 100 });
    // The browser hangs below the root, so what it hears has been passed down the tree.
    auto* browser = new BrowserControl(viewMan.get(), KT_Rect { 0, 0, 10, 10 });
    root->addControl(browser, -1, false);
    // The first five codes give one message each. The message box codes and the unknown "zzzz"
    // must add nothing to the list.
    static constexpr char codes[][5] = { "folU", "cleF", "resP", "pbSD", "pbSS", "mmCC", "mmDC", "mmAC", "zzzz" };
    for (const auto& code : codes)
        viewMan->performAction(fourCC(code), nullptr);
    EXPECT_EQ(browser->heardMessages,
        (std::vector<std::string> { "112 Presets", "113 Presets", "114 Presets", "124 Presets", "125 Presets" }));
}

TEST_F(Actions, TransformMovesOrScalesTheSelectionInOneUndoStep)
{
    editTree();
    select({ a, b });
    KT_View_Pane::EditTransform& t = pane->getEditTransform();
    // a goes from 10, 10 to 15, 7 and b from x 50 to 55. Both moves share one undo entry.
    t.offsetX = 5;
    t.offsetY = -3;
    viewMan->performAction(fourCC("xfrm"), nullptr);
    EXPECT_EQ(at(a).x, 15);
    EXPECT_EQ(at(a).y, 7);
    EXPECT_EQ(at(a).w, 20);
    EXPECT_EQ(at(b).x, 55);
    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "move");

    // The offsets are cleared so that the second action carries the scale alone. 200 works as a
    // percentage: the width goes from 20 to 40, and the height stays at 20.
    t.offsetX = t.offsetY = 0;
    t.scaleX = 200;
    viewMan->performAction(fourCC("xfrm"), nullptr);
    EXPECT_EQ(at(a).w, 40);
    EXPECT_EQ(at(a).h, 20);
    EXPECT_EQ(viewMan->getUndoHistorySize(), 2);
    viewMan->undo();
    EXPECT_EQ(at(a).w, 20);
    viewMan->undo();
    EXPECT_EQ(at(a).x, 10);
    EXPECT_EQ(at(b).x, 50);

    // Without a selection nothing happens.
    select({});
    viewMan->performAction(fourCC("xfrm"), nullptr);
    EXPECT_EQ(at(a).x, 10);
}

TEST_F(Actions, AlignNeedsMoreThanOneSelectedControl)
{
    editTree();
    // With one control there is nothing to align to, so y stays 30 and no undo entry is made.
    select({ b });
    viewMan->performAction(fourCC("alnt"), nullptr);
    EXPECT_EQ(at(b).y, 30);
    EXPECT_EQ(viewMan->getUndoHistorySize(), 0);

    select({ a, b });
    viewMan->performAction(fourCC("alnt"), nullptr);
    EXPECT_EQ(at(a).y, at(b).y);
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
    // One undo brings both controls back, to 10 and 30.
    viewMan->undo();
    EXPECT_EQ(at(a).y, 10);
    EXPECT_EQ(at(b).y, 30);
}

TEST_F(Actions, ArrayRepeatsTheStepFromThePrototype)
{
    struct Case {
        int count;
        std::vector<float> xs; // of the pane's children after the action
    };
    for (const Case& test : { Case { 5, { 10, 40, 70, 100, 130 } }, Case { 2, { 10, 40 } }, Case { 0, { 10, 40 } } }) {
        // The old view manager is destroyed before the next one is built on the same interface, so
        // each case starts with an empty tree.
        viewMan.reset();
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        const KT_Rect bounds { 0, 0, 400, 400 };
        pane = new KT_View_Pane(viewMan.get(), &bounds);
        viewMan->addControl(pane, nullptr);
        auto* first = make<Copyable<>>({ 10, 10, 20, 20 }, pane);
        first->setEditState(KT_ViewControl::kEditMode | KT_ViewControl::kEditSelected);
        viewMan->rebuildEditSelection();
        // The copy lands 30 to the right and 5 down, at 40, 15. The action repeats that step until
        // the pane holds arrayCount controls: 5 gives x 10, 40, 70, 100, 130, while 2 and 0 add
        // nothing to the two already there.
        first->clone(false, nullptr, 30, 5);
        pane->getEditTransform().arrayCount = test.count;

        LogCapture log;
        viewMan->performAction(fourCC("xarr"), nullptr);
        EXPECT_NE(log.take().find("doing " + std::to_string(test.count) + " clones now..."), std::string::npos);
        std::vector<float> xs;
        for (KT_ViewControl* c = pane->firstChildControl(); c; c = c->nextControl()) {
            xs.push_back(c->getPosition()->x);
            // The position has just been added to xs, so size minus one is the index of this
            // control: the third one is expected at y 20.
            EXPECT_EQ(c->getPosition()->y, 10 + 5 * float(xs.size() - 1));
        }
        EXPECT_EQ(xs, test.xs) << test.count;
        // The last copy is current and alone selected.
        KT_ViewControl* last = pane->firstChildControl();
        while (last->nextControl())
            last = last->nextControl();
        EXPECT_EQ(viewMan->getEditSelection(), last);
        EXPECT_EQ(last->getNextSelected(), nullptr);
        if (test.count > 2) {
            EXPECT_EQ(viewMan->getSelectedControl(), last);
        }
    }
    // Without a prototype nothing is copied and nothing logged.
    a = make({ 300, 300, 10, 10 }, pane);
    select({ a });
    LogCapture log;
    viewMan->performAction(fourCC("xarr"), nullptr);
    EXPECT_EQ(log.take().find("clones now"), std::string::npos);
}

TEST_F(Actions, MpeSettingsLogWhatTheEngineLacks)
{
    LogCapture log;
    viewMan->performAction(fourCC("smpe"), nullptr);
    const std::string text = log.take();
    // All five names are expected from a single call, so the action goes on after the first
    // parameter it cannot find.
    for (const char* missing : { "Voice::Logic", "VCC::PB", "VCC::PBD", "VCC::Mode", "MPE::Status" })
        EXPECT_NE(text.find(std::string("MPE Set All Action: did not find param ") + missing), std::string::npos)
            << missing;
}

TEST_F(Actions, WebPagesAndFoldersOpenOnlyWhatTheyName)
{
    // Both folder names contain a space, which would split the path into several arguments if it
    // went through a shell unquoted.
    const kt_test::TempFolder temp("kt actions");
    const fs::path folder = temp / "a folder";
    fs::create_directories(folder);
    {
        RecordingOpener opener;
        // "_dir" and "_lnk" are not in the built-in table, yet performAction handles them.
        viewMan->performAction(fourCC("_dir"), folder.c_str());
        const std::vector<std::string> args = opener.arguments();
        ASSERT_EQ(args.size(), 1u); // one argument, spaces and all
        EXPECT_EQ(args[0].rfind("file://", 0), 0u);
        EXPECT_NE(args[0].find("a%20folder"), std::string::npos);
    }
    {
        // A new opener for each start: arguments() returns as soon as args exists, so a file left
        // from the previous start would be read instead.
        RecordingOpener opener;
        viewMan->performAction(fourCC("_lnk"), "https://example.org/a?b=c");
        EXPECT_EQ(opener.arguments(), std::vector<std::string> { "https://example.org/a?b=c" });
    }
    // Refused before anything is started: other schemes, paths, options, missing folders; without a text
    // the maker's home page, which is not set here.
    for (const char* refused : { "file:///etc/passwd", "/usr/bin/xterm", "-x", "https://exa mple.org", "" }) {
        LogCapture log;
        viewMan->performAction(fourCC("_web"), *refused ? refused : nullptr);
        EXPECT_NE(log.take().find("not a web address"), std::string::npos) << refused;
    }
    LogCapture log;
    viewMan->performAction(fourCC("_dir"), (folder / "missing").c_str());
    viewMan->performAction(fourCC("_dir"), nullptr);
    EXPECT_NE(log.take().find("no folder"), std::string::npos);
}

TEST_F(Actions, SubmissionOnlyInItsProduct)
{
    LogCapture log;
    viewMan->performAction(fourCC("_pst"), nullptr);
    EXPECT_NE(log.take().find("not Plinthaura"), std::string::npos);
}
