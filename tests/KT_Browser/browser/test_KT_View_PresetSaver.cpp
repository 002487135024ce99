// The saver's patch mode: the name cleaning, the save dialogs and what their
// answers save, the format menu, the dropped file, drawing.

#include "SaverFixture.h"

#include "KT_Colour.h"
#include "KT_RecordingContext.h"

namespace kt_test {
namespace {

using SaverTest = SaverFixture<PresetListDatabase>;
using SaverFileTest = SaverFixture<PresetListTest>;

// Walks the whole tree below root and keeps entries whose complete file name equals name, so
// ".z2i" finds just a file called exactly that and not each file with the extension. A root that
// is missing or can't be opened gives an empty result and no exception.
std::vector<fs::path> filesNamed(const fs::path& root, const std::string& name)
{
    std::vector<fs::path> found;
    std::error_code ec;
    // The error_code overloads turn a failed open or step into the end iterator, so the walk stops
    // quietly instead of throwing into the test.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == name)
            found.push_back(it->path());
    return found;
}

// ---- Names --------------------------------------------------------------------------------------

TEST(CleanDialogName, KeepsTextAndUTF8DropsControlBytesAndTrims)
{
    struct Case {
        std::string typed;
        std::string saved;
        // Codes of the dropped bytes that must show up in the log. "\tLead\x01\r" lists just 1:
        // the tab and the carriage return sit at the ends and go as blanks, while \x01 is dropped
        // as a control byte.
        std::vector<int> logged;
    } cases[] = {
        { "\tLead\x01\r", "Lead", { 1 } },
        { "   ", "", {} },
        { "Pad\x7f 2", "Pad 2", { 127 } },
        { "\x1b\x02", "", { 27, 2 } },
        { "Gr\xc3\xbc\xc3\x9f\xe2\x80\x94 \t", "Gr\xc3\xbc\xc3\x9f\xe2\x80\x94", {} },
        { "a\nb", "a\nb", {} },
    };
    // The UTF-8 row guards the bytes from 0x80 up, which are negative where char is signed; a
    // plain signed comparison with 32 would throw them away. The last row shows that a line feed
    // inside the text stays and isn't reported.
    for (const Case& c : cases) {
        // A fresh capture for each row keeps a message of one row from satisfying the check of the
        // next.
        LogCapture log;
        EXPECT_EQ(cleanDialogName(c.typed), c.saved);
        const std::string text = log.take();
        for (int code : c.logged)
            EXPECT_NE(text.find("illegal code " + std::to_string(code) + ". ignored because it's < 32"), std::string::npos)
                << text;
        // Rows without codes must log nothing of the kind: trimming blanks is silent, in contrast
        // to dropping a control byte.
        if (c.logged.empty()) {
            EXPECT_EQ(text.find("illegal code"), std::string::npos) << text;
        }
    }
}

// A name is refused when it is a folder reference itself or holds a separator or a NUL byte. Dots
// alone are no reason: "..." and "a..b" both contain ".." and still pass, so the check can't be a
// plain search for two dots.
TEST(SafeSaveName, RefusesNamesThatLeaveTheFolder)
{
    for (const char* bad : { ".", "..", "../x", "a/b" })
        EXPECT_FALSE(isSafeSaveName(bad)) << bad;
    // The explicit length 3 is needed, since a string built from the bare literal would end at the
    // NUL and test just "a".
    EXPECT_FALSE(isSafeSaveName(std::string("a\0b", 3)));
    for (const char* good : { "Lead", "...", ".hidden", "a..b" })
        EXPECT_TRUE(isSafeSaveName(good)) << good;
}

// ---- Save dialogs --------------------------------------------------------------------------------

TEST_F(SaverTest, PlainClickOpensTheDialogOfTheCurrentFormat)
{
    makeList();
    // The list is moved into install, so from here on the test reaches it through the returned
    // reference.
    TestList& held = install(std::move(list));
    held.setMaxNameLength(64);
    KT_View_PresetSaver& saver = makeSaver();
    // With an empty chooser the view manager still records the name and the arguments of the
    // dialog, which is what the test reads.
    viewMan->setDialogChooser({});
    struct Case {
        int format;
        const char* dialog;
        // Number of arguments the saver hands to the dialog: 2 for the native one, 8 for the Z2I
        // one. A new argument in the saver has to be counted here too.
        size_t overrides;
    } cases[] = { { 0, "KT_View_PresetSaver.saveNativePatch", 2 }, { 1, "KT_View_PresetSaver.saveZ2IPatch", 8 },
        { 3, "KT_View_PresetSaver.saveZ2IPatch", 8 } };
    for (const Case& c : cases) {
        vi->setPatchFormat(c.format);
        saver.mouseDown({ 5, 5 }, 0);
        EXPECT_EQ(viewMan->lastDialogName, c.dialog) << c.format;
        EXPECT_EQ(viewMan->lastDialogArguments.size(), c.overrides) << c.format;
        EXPECT_EQ(viewMan->lastDialogArguments["NameSize"], "64");
    }
    // The loop ends on format 3, so these are the arguments of a Z2I dialog. The order of the
    // cases therefore matters to these two checks.
    EXPECT_EQ(viewMan->lastDialogArguments["AuthorSize"], "128");
    EXPECT_EQ(viewMan->lastDialogArguments["DescriptionSize"], "512");
}

TEST_F(SaverTest, NoDialogWithoutAUsableDatabase)
{
    makeList();
    install(std::move(list));
    KT_View_PresetSaver& saver = makeSaver();
    // A pending scan makes the database unusable for the saver, and the click ends before a dialog
    // is opened.
    db->markScanPending();
    saver.mouseDown({ 5, 5 }, 0);
    EXPECT_EQ(viewMan->dialogCount, 0);
    db->clearScanPending();
    saver.mouseDown({ 5, 5 }, 0);
    // The count runs on across both clicks, so 1 means that the blocked click added nothing and
    // the same click after the scan added one.
    EXPECT_EQ(viewMan->dialogCount, 1);
}

// Three answers go through the same click: blanks, Cancel with a good name, and Save with a name
// that needs cleaning. Just the last one may leave a file.
TEST_F(SaverTest, TypedNameIsCleanedBeforeSavingAndBlanksSaveNothing)
{
    makeList();
    install(std::move(list));
    KT_View_PresetSaver& saver = makeSaver();
    vi->setPatchFormat(0);
    answerDialogs("Save", "   ");
    saver.mouseDown({ 5, 5 }, 0);
    // An empty name with the extension added would give a file called ".z2i", which is the one
    // looked for here.
    EXPECT_TRUE(filesNamed(presets, ".z2i").empty());
    // A name that is blank after cleaning ends the save silently, unlike a refused name, which
    // brings up a message box.
    EXPECT_TRUE(boxes.empty());

    answerDialogs("Cancel", "Lead");
    saver.mouseDown({ 5, 5 }, 0);
    EXPECT_TRUE(filesNamed(presets, "Lead.z2i").empty());

    // The capture starts after the first two clicks, so the message found can come from the third
    // save alone.
    LogCapture log;
    answerDialogs("Save", "\tLead\x01\r");
    saver.mouseDown({ 5, 5 }, 0);
    EXPECT_NE(log.take().find("illegal code 1. ignored because it's < 32"), std::string::npos);
    EXPECT_EQ(filesNamed(presets, "Lead.z2i").size(), 1u);
}

TEST_F(SaverTest, NamesLeavingTheFolderAreRefusedWithTheListsMessage)
{
    makeList();
    install(std::move(list));
    KT_View_PresetSaver& saver = makeSaver();
    // Formats 0 and 1 open different dialogs, and the refusal has to hold for the answers of both.
    for (int format : { 0, 1 }) {
        vi->setPatchFormat(format);
        for (const char* name : { "../x", "..", "." }) {
            // Emptied for each name, because the size check below expects the one box of this
            // save.
            boxes.clear();
            answerDialogs("Save", name);
            saver.mouseDown({ 5, 5 }, 0);
            ASSERT_EQ(boxes.size(), 1u) << name;
            // The recorded box is its title and its message joined by '|'.
            EXPECT_EQ(boxes[0], std::string("Saving preset failed!|The name '") + name
                    + "' contains characters that are not allowed.");
        }
    }
    // The search starts at the home folder and not at the presets, since "../x" would put its file
    // outside the folder that was chosen.
    EXPECT_TRUE(filesNamed(home.path(), "x.z2i").empty());
    // The name ".." with ".z2i" added gives "...z2i", the file that an unchecked save would have
    // left.
    EXPECT_TRUE(filesNamed(home.path(), "...z2i").empty());
}

TEST_F(SaverTest, ExtendedDialogSetsTheMetaTextsAndRestoresThemWhenTheSaveIsCancelled)
{
    makeList();
    install(std::move(list));
    KT_View_PresetSaver& saver = makeSaver();
    setText("MetaA", "Old Author");
    setText("MetaD", "Old Description");
    vi->setPatchFormat(1);
    // The author text goes through the same cleaning as a name: the leading blank and the byte
    // \x02 are dropped, and "New Author" is stored.
    const KT_Dialog::Values meta { { "AuthorText", " New Author\x02" }, { "DescriptionText", "New" },
        { "UsageText", "Play" } };

    // The Cancel answer carries the new texts too, so the unchanged author shows that they are
    // taken over on Save and not merely because the dialog returned them.
    answerDialogs("Cancel", "Lead", meta);
    saver.mouseDown({ 5, 5 }, 0);
    // The dialog is filled from the current texts, so the user edits what is already there.
    EXPECT_EQ(viewMan->lastDialogArguments["AuthorText"], "Old Author");
    EXPECT_EQ(text("MetaA"), "Old Author") << "Cancel leaves the texts";

    answerDialogs("Save", "Lead", meta);
    saver.mouseDown({ 5, 5 }, 0);
    ASSERT_EQ(filesNamed(presets, "Lead.z2i").size(), 1u);
    EXPECT_EQ(text("MetaA"), "New Author");
    EXPECT_EQ(text("MetaD"), "New");
    EXPECT_EQ(text("MetaH"), "Play");

    // Saving again over the file: the overwrite question is cancelled, the texts go back.
    std::vector<std::string> asked;
    const std::string cancel = "Cancel";
    answerQuestions(asked, cancel);
    // "Lead" exists by now, so this save leads to the overwrite question. After its Cancel the
    // texts must be those from just before this save, "New Author" and not "Old Author" or
    // "Third".
    answerDialogs("Save", "Lead", { { "AuthorText", "Third" }, { "DescriptionText", "x" }, { "UsageText", "y" } });
    saver.mouseDown({ 5, 5 }, 0);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(text("MetaA"), "New Author");
    EXPECT_EQ(text("MetaD"), "New");
    EXPECT_EQ(text("MetaH"), "Play");
    // The message box function belongs to the class and not to this test. Left in place it would
    // outlive the local vector that the questions are written to.
    KT_FileArchive::setMessageBoxFunction({});
}

TEST_F(SaverTest, CommandClickSavesOverTheCurrentPresetWithoutAskingThenSteps)
{
    // With this preference at NO the test expects the preset to be rewritten where it lies, in
    // Local/Bass.
    viewMan->setPreference("PresetBrowser", "Always Save Into User Folder", "NO", 0, 1, false);
    makeList();
    TestList& held = install(std::move(list));
    held.setSelectedFolder(held.getRootFolder()->findDBPathInPresets("/Local/Bass", false), false);
    const fs::path sub = presets / "Local/Bass/Sub.z2i";
    // Loading makes Sub the current preset, and the current preset is what a Command click saves
    // over.
    held.loadPreset(*held.findPresetItemByPath(sub.string()));
    KT_View_PresetSaver& saver = makeSaver();
    std::vector<std::string> asked;
    const std::string cancel = "Cancel";
    answerQuestions(asked, cancel);
    // Reads the raw bytes of a file; one that can't be opened comes back as an empty string.
    auto content = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    saver.mouseDown({ 5, 5 }, KT_ViewControl::kModCommand);
    EXPECT_NE(content(sub), mainPreset("A")) << "saved over";
    EXPECT_TRUE(asked.empty()) << "without the overwrite question";
    EXPECT_EQ(held.getCurrentPresetName(), "Sub") << "no step without Shift or Option";
    EXPECT_EQ(viewMan->dialogCount, 0);

    // Shift steps forward from Sub to Rhodes and Option steps back. Sub is then current again, so
    // the blocked save below is checked on the file it would have written to.
    saver.mouseDown({ 5, 5 }, KT_ViewControl::kModCommand | KT_ViewControl::kModShift);
    EXPECT_EQ(held.getCurrentPresetName(), "Rhodes");
    saver.mouseDown({ 5, 5 }, KT_ViewControl::kModCommand | KT_ViewControl::kModOption);
    EXPECT_EQ(held.getCurrentPresetName(), "Sub");

    // While the database is busy nothing is saved, and the step is the list's to make.
    const std::string saved = content(sub);
    const std::vector<std::string> loads = held.loads;
    db->markScanPending();
    saver.mouseDown({ 5, 5 }, KT_ViewControl::kModCommand | KT_ViewControl::kModShift);
    // Compared with the bytes read just before the scan was marked, as the earlier clicks had
    // already changed the file.
    EXPECT_EQ(content(sub), saved);
    db->clearScanPending();
    EXPECT_TRUE(asked.empty());
    KT_FileArchive::setMessageBoxFunction({});
}

TEST_F(SaverTest, ControlClickWithoutTheFormatParameterActsAsAPlainClick)
{
    makeList();
    install(std::move(list));
    // Set before the saver is made, so the saver finds no format parameter from the start; the
    // null info at the end confirms that.
    bridge->hideFormat = true;
    KT_View_PresetSaver& saver = makeSaver();
    viewMan->setDialogChooser({});
    // An empty menu result and a dialog name in the next check together prove the fallback: the
    // modifier is ignored and the click is handled like a plain one.
    EXPECT_TRUE(menuOf(saver, KT_ViewControl::kModControl).empty());
    EXPECT_EQ(viewMan->lastDialogName, "KT_View_PresetSaver.saveZ2IPatch");
    EXPECT_EQ(saver.getParamInfo(KT_View_PresetSaver::kPortFormat), nullptr);
}

TEST_F(SaverFileTest, WithoutItsListTheSaverDoesNothing)
{
    KT_View_PresetSaver& saver = makeSaver();
    // No list is installed in this test. Both the path that opens a dialog and the one that saves
    // and steps at once have to cope with that.
    for (int modifiers : { 0, KT_ViewControl::kModCommand | KT_ViewControl::kModShift }) {
        saver.mouseDown({ 5, 5 }, modifiers);
        EXPECT_EQ(viewMan->dialogCount, 0) << modifiers;
    }
    KT_DragDrop::Session session;
    EXPECT_EQ(saver.dragUpdated(&session).validItems, 0);
    EXPECT_FALSE(saver.handleDrop(&session));
    // The format menu needs no list, but without one it has no tag entry.
    EXPECT_EQ(menuOf(saver, KT_ViewControl::kModControl).size(), 3u);
}

// ---- Format menu ---------------------------------------------------------------------------------

TEST_F(SaverFileTest, FormatMenuListsTheEngineFormatsByHost)
{
    install(makeFileList());
    KT_View_PresetSaver& saver = makeSaver();
    // Two independent inputs shape the menu. The nks flag decides whether "nksfx" is listed at
    // all, while the extension decides whether "native" can be chosen: it is disabled for "z2i"
    // and "tfx" and enabled for "vstpreset" and "aupreset".
    struct Case {
        bool nks;
        const char* extension;
        std::vector<std::string> shown;
    } cases[] = {
        { true, "vstpreset", { "native", "z2i (checked)", "z2i extended", "nksfx" } },
        { false, "aupreset", { "native", "z2i (checked)", "z2i extended" } },
        { false, "z2i", { "native (disabled)", "z2i (checked)", "z2i extended" } },
        { true, "tfx", { "native (disabled)", "z2i (checked)", "z2i extended", "nksfx" } },
    };
    for (const Case& c : cases) {
        bridge->nks = c.nks;
        bridge->extension = c.extension;
        EXPECT_EQ(menuOf(saver, KT_ViewControl::kModControl), c.shown) << c.extension;
    }
    EXPECT_EQ(viewMan->dialogCount, 0) << "the menu replaces the dialog";
    // Entries are counted from zero and the position is the format number: "z2i extended" is
    // third, so choosing it sets 2 in the engine, and the next menu shows the check mark at index
    // 2.
    menuOf(saver, KT_ViewControl::kModControl, "z2i extended");
    EXPECT_EQ(vi->getPatchFormat(), 2);
    EXPECT_EQ(saver.getFormatIndex(), 2);
    EXPECT_EQ(menuOf(saver, KT_ViewControl::kModControl)[2], "z2i extended (checked)");
}

TEST_F(SaverTest, TagPaneEntryFollowsThePaneAndTheDatabase)
{
    makeList();
    install(std::move(list));
    KT_View_PresetSaver& saver = makeSaver();
    KT_Rect bounds { 0, 20, 50, 50 };
    auto* tagPane = new KT_View_Pane(viewMan.get(), &bounds);
    // Nothing hands the pane to the saver, which has to find it by this name.
    tagPane->setName("TagPane");
    viewMan->getRootControl()->addControl(tagPane, -1, false);
    tagPane->setVisible(false, -1, false);
    // The returned entries are those shown before the choice takes effect. The first call
    // therefore still reads "Tag this Patch" although it opens the pane, and the next one reads
    // "Close Tags".
    EXPECT_EQ(menuOf(saver, KT_ViewControl::kModControl, "Tag this Patch").back(), "Tag this Patch");
    EXPECT_TRUE(tagPane->isVisible(true));
    EXPECT_EQ(menuOf(saver, KT_ViewControl::kModControl, "Close Tags").back(), "Close Tags");
    EXPECT_FALSE(tagPane->isVisible(true));
    db->markScanPending();
    // The pane was closed by the previous choice, so the wording is the opening one again, now
    // disabled because the database is busy.
    EXPECT_EQ(menuOf(saver, KT_ViewControl::kModControl).back(), "Tag this Patch (disabled)");
    db->clearScanPending();
}

// ---- Drop ----------------------------------------------------------------------------------------

class SaverDropTest : public SaverFileTest {
protected:
    // Writes a real file below Dropped and wraps its path with the given type. The module info
    // comes from the list passed in, so an item matches the saver that works on that same list.
    KT_Clipboard::Item presetItem(const ModulePresetList& list, const std::string& name, KT_Clipboard::Type type)
    {
        const fs::path path = presets / "Dropped" / name;
        write(path, "#cm=main\n");
        KT_Clipboard::Item item;
        item.addFile(KT_Clipboard::Path(path.string()), type).addModuleInfo(list);
        return item;
    }
    // Plays the part of a drag source that allows both generic and copy, then enters before it
    // updates, as a real drag does. The result is the feedback of the update; that of the entry
    // stays readable in the session.
    static KT_DragDrop::DropFeedback hover(KT_View_PresetSaver& saver, KT_DragDrop::Session& session)
    {
        session.getClipboard().setOperations(KT_Clipboard::kOperationGeneric | KT_Clipboard::kOperationCopy);
        saver.dragEntered(&session);
        return saver.dragUpdated(&session);
    }
};

TEST_F(SaverDropTest, OnlyOneCompatibleFileOfAOneItemClipboardIsTaken)
{
    TestList& presetsList = install(makeFileList());
    KT_View_PresetSaver& saver = makeSaver();

    // Both files would be acceptable one at a time, so the refusal comes from the number of items
    // alone.
    KT_DragDrop::Session two;
    two.getClipboard().addItem(presetItem(presetsList, "A.z2i", KT_Clipboard::kZ2IPreset));
    two.getClipboard().addItem(presetItem(presetsList, "B.z2i", KT_Clipboard::kZ2IPreset));
    EXPECT_EQ(hover(saver, two).text, "Not Allowed");
    EXPECT_EQ(two.getEntryFeedback().text, "Not Allowed");
    EXPECT_FALSE(saver.handleDrop(&two));

    KT_DragDrop::Session textToo;
    textToo.getClipboard().addItem(presetItem(presetsList, "A.z2i", KT_Clipboard::kZ2IPreset));
    textToo.getClipboard().addItem(KT_Clipboard::Item().addString("Lead", KT_Clipboard::kText));
    EXPECT_EQ(hover(saver, textToo).validItems, 0) << "a second item refuses the drop";

    KT_DragDrop::Session one;
    one.getClipboard().addItem(presetItem(presetsList, "Lead Synth.z2i", KT_Clipboard::kZ2IPreset));
    const KT_DragDrop::DropFeedback feedback = hover(saver, one);
    EXPECT_EQ(feedback.validItems, 1);
    EXPECT_EQ(feedback.operation, KT_Clipboard::kOperationGeneric);
    // The text keeps its placeholder, and the name travels apart from it: argumentName says which
    // placeholder to fill, argument what to put there. "Lead Synth.z2i" arrives as "Lead Synth",
    // without its extension.
    EXPECT_EQ(feedback.text, "Load Preset '{presetName}'");
    EXPECT_EQ(feedback.argument, "Lead Synth");
    EXPECT_EQ(feedback.argumentName, "presetName");
    EXPECT_TRUE(saver.handleDrop(&one));
    // The list records each load, so a single path here also shows that the refused drop of two
    // files loaded nothing.
    EXPECT_EQ(presetsList.loads, (std::vector<std::string> { (presets / "Dropped/Lead Synth.z2i").string() }));

    KT_DragDrop::Session copyOnly;
    copyOnly.getClipboard().addItem(presetItem(presetsList, "A.z2i", KT_Clipboard::kZ2IPreset));
    // This session doesn't go through hover, which would allow the generic operation as well.
    copyOnly.getClipboard().setOperations(KT_Clipboard::kOperationCopy);
    EXPECT_EQ(saver.dragUpdated(&copyOnly).validItems, 0) << "the source must allow the generic operation";
}

TEST_F(SaverDropTest, ModuleAndTuningSaversNameTheirKindOfFile)
{
    KT_View_PresetSaver& tuning = makeSaver();
    tuning.connectParameterPort(KT_View_PresetSaver::kPortPreset, modulePreset("Tuning", "MTunN"));
    // The list is fetched after connecting the port, because binding the saver is what makes the
    // list of its module.
    auto* tuningList = dynamic_cast<TestList*>(vi->getModulePresetList(tuning.getModuleName().c_str()));
    ASSERT_NE(tuningList, nullptr);
    KT_DragDrop::Session tune;
    tune.getClipboard().addItem(presetItem(*tuningList, "Just.tun", KT_Clipboard::kTune));
    KT_DragDrop::DropFeedback feedback = hover(tuning, tune);
    EXPECT_EQ(feedback.text, "Load Tune File '{name}'");
    EXPECT_EQ(feedback.argument, "Just");
    EXPECT_EQ(feedback.argumentName, "name");
    tune.setFeedback(feedback);
    EXPECT_EQ(tune.getString(), "Load Tune File 'Just'") << "the session fills the name in";

    KT_View_PresetSaver& envelope = makeSaver();
    envelope.connectParameterPort(KT_View_PresetSaver::kPortPreset, modulePreset("Amp Envelope", "AmpEnv"));
    auto* envelopeList = dynamic_cast<TestList*>(vi->getModulePresetList("Amp Envelope"));
    ASSERT_NE(envelopeList, nullptr);
    // Set low on purpose, so that the name of the dropped file is too long for it.
    envelopeList->setMaxNameLength(6);
    KT_DragDrop::Session module;
    module.getClipboard().addItem(presetItem(*envelopeList, "Pluck Long.z2i", KT_Clipboard::kModulePreset));
    feedback = hover(envelope, module);
    // For a module preset the finished name is already part of the text, so the argument stays
    // empty. The name is shown in full here and cut just when it is sent to the engine.
    EXPECT_EQ(feedback.text, "Load Amp Envelope Preset 'Pluck Long'");
    EXPECT_TRUE(feedback.argument.empty());
    EXPECT_TRUE(envelope.handleDrop(&module));
    // The maximum 6 less one is 5, and the text has to stay below that, which leaves 4 bytes:
    // "Pluc" of "Pluck Long".
    EXPECT_EQ(engineText(), "Pluc") << "the name is cut below the list's longest name less one";
}

// ---- Drawing -------------------------------------------------------------------------------------

TEST_F(SaverFileTest, OnlyAModuleSaverDrawsItsName)
{
    KT_View_PresetSaver& saver = makeSaver();
    auto* colour = new KT_Colour(viewMan.get(), "SaverText", 0x000000ff);
    viewMan->addColour(colour);
    saver.setColour(colour, KT_View_PresetSaver::kText);
    const char* name = "Shown";
    saver.setParameterValue(KT_View_PresetSaver::kPortPreset, name);
    // Draws the saver afresh on each call and returns the recorded calls that start with
    // "drawText". Searching backwards from position 0 is a test for a prefix, so a match further
    // inside a call doesn't count.
    auto texts = [&saver] {
        KT_RecordingContext context;
        saver.draw(&context);
        std::vector<std::string> drawn;
        for (const std::string& call : context.calls())
            if (call.rfind("drawText", 0) == 0)
                drawn.push_back(call);
        return drawn;
    };
    EXPECT_TRUE(texts().empty()) << "patch mode";
    saver.connectParameterPort(KT_View_PresetSaver::kPortPreset, modulePreset("Amp Envelope", "AmpEnv"));
    saver.setParameterValue(KT_View_PresetSaver::kPortPreset, name);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_NE(texts()[0].find("'Shown'"), std::string::npos) << texts()[0];
    // An empty name in module mode is still drawn, as the word 'none'.
    saver.setParameterValue(KT_View_PresetSaver::kPortPreset, "");
    EXPECT_NE(texts()[0].find("'none'"), std::string::npos) << texts()[0];
}

} // namespace
} // namespace kt_test
