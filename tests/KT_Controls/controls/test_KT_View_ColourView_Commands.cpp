// The colour view's commands and menus: the context menu's content, new colours and gradients, sorting,
// deleting with its undo records, renaming through the text input, hexadecimal copy and paste (damaged
// clipboard texts included) and the palette swatch menu.

#include "KT_Colour_ChangeUndo.h"
#include "KT_UndoObject.h"
#include "KT_View_Palette.h"

#include "ColourViewFixture.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

using ColourCommands = ColourViewFixture;

// Compares whole texts with their case, so "Delete" is not found where the menu holds "Delete
// Plain".
bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The list leaves out the fixed colours and the one whose flags were changed.
TEST_F(ColourCommands, MenuWithoutColourOffersCreationAndTheListedColours)
{
    colour("Sky");
    colour("apple");
    KT_Colour* gone = colour("Gone");
    gone->setEditFlags(true, true, false);
    const std::vector<std::string> texts = contextMenu({ 20, 20 });
    // The names are sorted without regard to case: by character codes "Sky" would stand before
    // "apple", since capitals have the lower codes.
    const std::vector<std::string> expected = { "New Colour", "New Gradient", "-", "Default", "apple", "Sky" };
    EXPECT_EQ(texts, expected);
}

// Names that differ from the accepted ones in the case of their first letters stay in the main
// menu, so a user's own "DefaultBlue" is not moved away.
TEST_F(ColourCommands, DefaultNamesGoIntoTheSubmenuCaseSensitively)
{
    for (const char* name : { "defaultText", "WireColour2", "DefaultBlue", "wirec9" })
        colour(name);
    std::vector<std::pair<std::string, int>> entries = menuOf([&] { view->performContextMenu({ 20, 20 }, 2); });
    // The low 16 bits of an entry's flags number the menu it belongs to, with 0 for the main one.
    // The result -1 stands for a missing entry and fails both kinds of check below.
    const auto menuOfEntry = [&](const char* text) {
        for (auto& [t, flags] : entries)
            if (t == text)
                return flags & 0xFFFF;
        return -1;
    };
    EXPECT_GT(menuOfEntry("defaultText"), 0);
    EXPECT_GT(menuOfEntry("WireColour2"), 0);
    EXPECT_EQ(menuOfEntry("DefaultBlue"), 0);
    EXPECT_EQ(menuOfEntry("wirec9"), 0);
}

TEST_F(ColourCommands, MenuWithAColourAndTheCurrentColour)
{
    KT_Colour* plain = colour("Plain");
    KT_Colour* other = colour("Other");
    view->selectColour(plain, false);
    std::vector<std::string> texts = contextMenu({ 20, 20 });
    for (const char* text : { "Duplicate Plain", "Rename Plain", "Delete Plain", "Copy Hex", "Paste Hex" })
        EXPECT_TRUE(contains(texts, text)) << text;
    EXPECT_FALSE(contains(texts, "Add Gradient Element"));
    // The current colour is the edited one: it does not head the list.
    auto firstPlain = std::find(texts.begin(), texts.end(), "Plain");
    auto defaults = std::find(texts.begin(), texts.end(), "Default");
    EXPECT_GT(firstPlain, defaults);

    // Set at the view manager and not at the view, so the current colour and the view's edited
    // colour now differ.
    viewMan->setEditedColour(other);
    texts = contextMenu({ 20, 20 });
    auto head = std::find(texts.begin(), texts.end(), "Other");
    defaults = std::find(texts.begin(), texts.end(), "Default");
    EXPECT_LT(head, defaults) << "another current colour heads the colour section";
    // Choosing the entry makes the view take over the colour it names.
    contextMenu({ 20, 20 }, "Other");
    EXPECT_EQ(view->getEditedColour(), other);
}

// Without a handle under the mouse it would be unclear which element a pasted value is for, so the
// item is missing until one is hovered.
TEST_F(ColourCommands, GradientMenuOffersPasteOnlyOverAHandle)
{
    KT_Colour* g = gradient("G", { { 0xffffffff, 0 }, { 0x000000ff, 1 } });
    view->setMainEditor(true);
    view->selectColour(g, false);
    view->boundsForWriting() = { 10, 10, 100, 100 };
    // No mouse movement has come before, so there are no handles yet and the menu offers just the
    // commands for the whole gradient.
    std::vector<std::string> texts = contextMenu({ 50, 50 });
    EXPECT_TRUE(contains(texts, "Add Gradient Element"));
    EXPECT_TRUE(contains(texts, "Sort Gradient Elements"));
    EXPECT_FALSE(contains(texts, "Paste Hex"));

    view->mouseMoved({ 12, 12 });
    const vec2 second = view->layoutElementHandles()[1];
    setClipboard("00FF00FF");
    // The modifier opens the menu instead of starting a drag at the handle.
    menuOf([&] { view->mouseDown(second, KT_ViewControl::kModControl); }, "Paste Hex");
    EXPECT_EQ(g->getElement(1)->getHexString(), "00FF00FF") << "pasted into the hovered element";
    // The gradient object is its own first element, so its value shows that element 0 was left
    // alone.
    EXPECT_EQ(g->getHexString(), "FFFFFFFF");
}

TEST_F(ColourCommands, NewColourTakesTheClipboardAndNewGradientIsWhiteToBlack)
{
    // A readable value on the clipboard becomes the start value of the new colour.
    setClipboard("336699FF");
    contextMenu({ 20, 20 }, "New Colour");
    KT_Colour* made = view->getEditedColour();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getHexString(), "336699FF");
    EXPECT_EQ(viewMan->findColour(made->getName()), made);

    // Added after the first creation, so the single message it hears belongs to the gradient.
    auto* recorder = make<Recorder>({ 300, 10, 10, 10 }, root);
    contextMenu({ 20, 20 }, "New Gradient");
    KT_Colour* g = view->getEditedColour();
    ASSERT_TRUE(g && g->isGradient());
    EXPECT_EQ(std::string(g->getName()).rfind("Gradient ", 0), 0u) << g->getName();
    ASSERT_EQ(g->getNumElements(), 2);
    // The gradient's own value and location are those of its first stop. The second stop is a
    // child, marked as an element.
    EXPECT_EQ(g->getHexString(), "FFFFFFFF");
    EXPECT_FLOAT_EQ(g->location, 0);
    EXPECT_EQ(g->getElement(1)->getHexString(), "000000FF");
    EXPECT_FLOAT_EQ(g->getElement(1)->location, 1);
    EXPECT_TRUE(g->getElement(1)->isElement);
    EXPECT_EQ(recorder->count(108), 1);
    EXPECT_EQ(viewMan->getEditedColour(), g);
}

// Sorting exchanges the values and locations between the existing objects. Pointers to elements
// stay valid, but they may stand for another colour afterwards.
TEST_F(ColourCommands, SortingMovesValuesStably)
{
    // Red at 0.7 goes to the end. Green and blue share 0.2 and keep their order, so the result is
    // green, blue, red.
    KT_Colour* g = gradient("G", { { 0xff0000ff, 0.7f }, { 0x00ff00ff, 0.2f }, { 0x0000ffff, 0.2f } });
    KT_Colour* firstChild = g->getElement(1);
    view->selectColour(g, false);
    view->sortGradientElements();
    EXPECT_EQ(g->getHexString(), "00FF00FF");
    EXPECT_EQ(g->getElement(1)->getHexString(), "0000FFFF");
    EXPECT_EQ(g->getElement(2)->getHexString(), "FF0000FF");
    EXPECT_FLOAT_EQ(g->location, 0.2f);
    EXPECT_FLOAT_EQ(g->getElement(2)->location, 0.7f);
    EXPECT_EQ(g->getElement(1), firstChild) << "the element objects stay";
    EXPECT_STREQ(g->getName(), "G") << "names stay";
    EXPECT_FALSE(viewMan->hasUndoGroupOpen());
}

// The new element goes to the end of the list, as index 2, although its location lies between the
// other two. Order comes from sorting, not from adding.
TEST_F(ColourCommands, AddedElementTakesTheMenuLocationAndTheClipboard)
{
    KT_Colour* g = gradient("G", { { 0xffffffff, 0 }, { 0x000000ff, 1 } });
    view->selectColour(g, false);
    setClipboard("FF000080");
    // The menu opens 25 below the top of a view that is 100 high, so the location is 25 / 100 =
    // 0.25.
    contextMenu({ 20, 10 + 25 }, "Add Gradient Element");
    ASSERT_EQ(g->getNumElements(), 3);
    KT_Colour* added = g->getElement(2);
    EXPECT_FLOAT_EQ(added->location, 0.25f);
    EXPECT_TRUE(added->isElement);
    EXPECT_EQ(added->getHexString(), "FF000080") << "pasted as it was copied";
}

// A delete keeps the objects in the list and marks them, so pointers held by views and undo
// records stay valid. Marking means a new name for the gradient and, for every element, the value
// 0 and no further editing.
TEST_F(ColourCommands, DeletingMarksTheGradientAndItsElementsWithOneRecordEach)
{
    KT_Colour* g = gradient("G", { { 0xff0000ff, 0 }, { 0x00ff00ff, 0.5f }, { 0x0000ffff, 1 } });
    view->selectColour(g, false);
    contextMenu({ 20, 20 }, "Delete G");
    // Closes the undo group. Until then the delete would not yet count as a step in the history.
    viewMan->commitUndo();
    EXPECT_STREQ(g->getName(), "- deleted -");
    EXPECT_STREQ(g->getElement(1)->getName(), "G e1");
    for (int i = 0; i < 3; ++i) {
        KT_Colour* e = g->getElement(i);
        EXPECT_EQ(e->getHexString(), "00000000") << i;
        EXPECT_FALSE(e->isMutable());
        EXPECT_FALSE(e->isEditable());
    }
    EXPECT_EQ(view->getEditedColour(), g) << "the view keeps the colour";
    EXPECT_EQ(viewMan->findColour("- deleted -"), g) << "never removed";
    EXPECT_FALSE(contains(contextMenu({ 20, 20 }), "- deleted -"));

    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    // The record of the gradient itself is the step. Those of the other elements hang below it in
    // element order, so one undo covers them all.
    const auto* head = dynamic_cast<const KT_Colour_ChangeUndo*>(viewMan->getUndoHistory());
    ASSERT_TRUE(head);
    EXPECT_STREQ(head->getName(), "Delete Colour");
    EXPECT_EQ(head->getTarget(), g);
    std::vector<KT_Colour*> targets;
    for (KT_Tree* r = head->firstChild; r; r = r->next)
        targets.push_back(dynamic_cast<KT_Colour_ChangeUndo*>(r)->getTarget());
    EXPECT_EQ(targets, (std::vector<KT_Colour*> { g->getElement(1), g->getElement(2) }));

    // Undo must bring back the edit flags as well as names and values; otherwise the restored
    // elements could not be changed.
    viewMan->undo();
    EXPECT_STREQ(g->getName(), "G");
    EXPECT_EQ(g->getElement(2)->getHexString(), "0000FFFF");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(g->getElement(i)->isMutable()) << "an undone delete leaves every element editable " << i;
        EXPECT_TRUE(g->getElement(i)->isEditable()) << i;
    }
    viewMan->redo();
    EXPECT_STREQ(g->getName(), "- deleted -");
    EXPECT_FALSE(g->getElement(1)->isMutable());
}

// Calls the command directly, without the menu, to show that deleteColour() itself refuses such a
// colour and leaves no undo step behind.
TEST_F(ColourCommands, DeletingAnImmutableColourChangesNothing)
{
    KT_Colour* black = viewMan->findColour("black");
    view->deleteColour(black);
    viewMan->commitUndo();
    EXPECT_STREQ(black->getName(), "black");
    EXPECT_EQ(viewMan->getUndoHistorySize(), 0);
}

TEST_F(ColourCommands, RenameThroughTheTextInput)
{
    KT_Colour* c = colour("Sky");
    view->createLabel(0);
    view->selectColour(c, false);
    // Runs one whole rename: choose the item, check the prepared entry, replace its text, then
    // commit or cancel. An assertion that fails in here leaves the lambda but not the test.
    const auto rename = [&](const std::string& text, bool cancel = false) {
        contextMenu({ 20, 20 }, ("Rename " + std::string(c->getName())).c_str());
        ASSERT_EQ(viewMan->getTextInputTarget(), view);
        ASSERT_TRUE(textEntry->entryBuffer);
        EXPECT_STREQ(textEntry->entryBuffer, c->getName()) << "the entry starts with the name";
        viewMan->commitUndo(); // the click that chose the entry ends before anything is typed
        // Writes within the size of the entry, so a long name is shortened before the view
        // receives it.
        KT_ViewMan::copyEnteredText(textEntry->entryBuffer, textEntry->entrySize, text);
        if (cancel)
            viewMan->cancelTextInput(27, 0);
        else
            viewMan->commitTextInput(13, 0);
    };

    rename("Sky");
    EXPECT_EQ(viewMan->getUndoHistorySize(), 0) << "the same name is no step";

    rename("Ocean");
    EXPECT_STREQ(c->getName(), "Ocean");
    EXPECT_STREQ(view->getLabel(), "Ocean");
    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "Rename Colour");

    {
        LogCapture log;
        rename("It's");
        const std::string text = log.take();
        EXPECT_STREQ(c->getName(), "Ocean") << "a quote would break the setup line";
        EXPECT_NE(text.find("may not hold"), std::string::npos) << text;
    }
    rename("Nothing", true);
    EXPECT_STREQ(c->getName(), "Ocean");

    // Long names are cut at a whole character within 31 bytes.
    rename(std::string(30, 'x') + "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(std::string(c->getName()), std::string(30, 'x'));

    // Two steps lead back to Sky. The unchanged, refused and cancelled entries have therefore left
    // no records between them.
    viewMan->undo();
    EXPECT_STREQ(c->getName(), "Ocean");
    viewMan->undo();
    EXPECT_STREQ(c->getName(), "Sky");
}

// The height of the click decides which colour is copied: y 110 is the bottom edge and location 1,
// y 10 the top edge and location 0.
TEST_F(ColourCommands, CopyHexOfAGradientTakesTheColourAtTheMouseHeight)
{
    KT_Colour* g = gradient("G", { { 0xffffffff, 0 }, { 0x000000ff, 1 } });
    view->selectColour(g, false);
    contextMenu({ 20, 10 + 100 }, "Copy Hex");
    EXPECT_EQ(clipboard(), "000000FF") << "the bottom of the view, not the first element";
    contextMenu({ 20, 10 }, "Copy Hex");
    EXPECT_EQ(clipboard(), "FFFFFFFF");
}

TEST_F(ColourCommands, CopyThenPasteIsOneUndoStepAndTheSameValueIsNone)
{
    KT_Colour* from = colour("From", 0x336699ff);
    KT_Colour* to = colour("To", 0x000000ff);
    view->selectColour(from, false);
    contextMenu({ 20, 20 }, "Copy Hex");
    viewMan->commitUndo();
    EXPECT_EQ(clipboard(), "336699FF");
    view->selectColour(to, false);
    contextMenu({ 20, 20 }, "Paste Hex");
    viewMan->commitUndo();
    EXPECT_EQ(to->getHexString(), "336699FF");
    // One step after both commits shows that copying records nothing and that the paste is a step
    // of its own.
    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "Paste Hex Colour");

    contextMenu({ 20, 20 }, "Paste Hex");
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1) << "pasting the value it has is no step";

    // If the second paste had left a record, this undo would end at 336699FF instead of the old
    // black.
    viewMan->undo();
    EXPECT_EQ(to->getHexString(), "000000FF");
    viewMan->redo();
    EXPECT_EQ(to->getHexString(), "336699FF");
}

// The test does not fix which value a damaged text gives. It asks that the colour still reads as
// eight hexadecimal digits after each paste.
TEST_F(ColourCommands, DamagedClipboardTextsAreHandledSafely)
{
    KT_Colour* target = colour("Target", 0x123456ff);
    view->selectColour(target, false);
    // The text with a zero byte needs its length of 9 given, because the constructor would
    // otherwise stop at that byte and keep two characters.
    const std::string texts[] = {
        "",
        std::string(5000, 'F'),
        "ZZZZZZZZ",
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
        "12345",
        "#FF0000",
        std::string("FF\0FF00FF", 9),
        "\xFF\xFE\xFD",
        "0xFFFFFFFF",
    };
    for (const std::string& text : texts) {
        setClipboard(text);
        // Each text is pasted over the result of the one before, so the target is not reset
        // between rounds.
        view->pasteHex(target);
        viewMan->commitUndo();
        const std::string hex = target->getHexString();
        EXPECT_EQ(hex.size(), 8u);
        EXPECT_TRUE(std::all_of(hex.begin(), hex.end(), [](char ch) { return std::isxdigit(ch); })) << hex;
    }
    // An empty clipboard differs from an empty text: there is nothing to read, so the paste must
    // stop before it opens an undo group.
    KT_Clipboard::processClipboard().clear();
    const std::string before = target->getHexString();
    view->pasteHex(target);
    EXPECT_FALSE(viewMan->hasUndoGroupOpen()) << "no text, no record";
    EXPECT_EQ(target->getHexString(), before);
}

// The mousing object decides in acceptsMouseDown() whether a click is its own, and
// handleMouseDown() then builds the menu from the colour in the item's dragObject.
TEST_F(ColourCommands, SwatchMenuOfThePalette)
{
    KT_Colour* g = gradient("G", { { 0xffffffff, 0 }, { 0x000000ff, 1 } });
    KT_View_ColourView::ColourPaletteMousing* mousing = view->getPaletteMousing();
    ASSERT_TRUE(mousing);
    PaletteItem item;
    item.id = 100;
    item.dragObject = g;
    // A click without a modifier is left to the palette itself.
    EXPECT_FALSE(mousing->acceptsMouseDown({ 0, 0 }, 0, &item));
    EXPECT_TRUE(mousing->acceptsMouseDown({ 0, 0 }, KT_ViewControl::kModControl, &item));
    // This item has no colour attached, so even a click with the modifier is not taken.
    PaletteItem toggle;
    toggle.id = 3;
    EXPECT_FALSE(mousing->acceptsMouseDown({ 0, 0 }, KT_ViewControl::kModControl, &toggle));

    std::vector<std::string> texts;
    for (auto& [text, flags] : menuOf([&] { mousing->handleMouseDown({ 0, 0 }, KT_ViewControl::kModControl, &item); }))
        texts.push_back(text);
    // There is one paste entry per element, numbered from 0, so the target is picked by its number
    // and no handle is needed.
    EXPECT_EQ(texts, (std::vector<std::string> { "Copy Hex", "Paste Element 0", "Paste Element 1", "-", "Delete" }));

    setClipboard("FF0000FF");
    menuOf([&] { mousing->handleMouseDown({ 0, 0 }, KT_ViewControl::kModControl, &item); }, "Paste Element 1");
    EXPECT_EQ(g->getElement(1)->getHexString(), "FF0000FF");

    KT_Colour* fixed = viewMan->findColour("white");
    item.dragObject = fixed;
    texts.clear();
    for (auto& [text, flags] : menuOf([&] { mousing->handleMouseDown({ 0, 0 }, KT_ViewControl::kModControl, &item); }))
        texts.push_back(text);
    // A plain colour has a single paste entry, and the fixed white gets no "Delete".
    EXPECT_EQ(texts, (std::vector<std::string> { "Copy Hex", "Paste Hex" }));

    // An item without a colour must end in a log message and no menu, because every command would
    // need the object.
    item.dragObject = nullptr;
    LogCapture log;
    EXPECT_TRUE(menuOf([&] { mousing->handleMouseDown({ 0, 0 }, KT_ViewControl::kModControl, &item); }).empty());
    EXPECT_NE(log.take().find("ugh, colour object not defined"), std::string::npos);
}

} // namespace
