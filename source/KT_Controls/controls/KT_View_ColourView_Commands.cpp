// The colour view's commands: new colours and gradients, duplicate, rename and
// delete, gradient elements, hexadecimal copy and paste, and the two context
// menus (the view's own and a palette swatch's).

#include "KT_View_ColourView.h"

#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_Colour_ChangeUndo.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ObjectHost.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <cstring>
#include <strings.h>

namespace {

// Carries out the commands of the two context menus. performContextMenu and the palette's mouse
// handler build menus whose actions call the command methods when chosen, so those methods test
// the view manager and the colour again. Clipboard text enters through the helper below, which may
// give nothing, and reaches newColour and pasteHex. Undo records are made before the change they
// cover. Rename is split in two: renameColour keeps the record and the buffer until finishRename
// takes them up.
std::optional<std::string> clipboardText(KT_ViewMan* viewMan)
{
    auto session = viewMan->createPasteSession();
    return KT::Paste::getClipboard(session).getString(KT_Clipboard::kText);
}

} // namespace

bool KT_View_ColourView::isDefaultName(const char* name)
{
    return name && (std::strncmp(name, "default", 7) == 0 || std::strncmp(name, "WireC", 5) == 0);
}

std::vector<KT_Colour*> KT_View_ColourView::listedColours() const
{
    std::vector<KT_Colour*> list;
    KT_ObjectHost* objects = mView ? mView->getObjectHost() : nullptr;
    if (!objects)
        return list;
    const KT_ObjectHost::Entry* entries = objects->getEntries();
    for (int i = 0; i < objects->getCount(); ++i) {
        if (!(entries[i].flags & KT_Colour::kFlagColour) || entries[i].object == this)
            continue;
        auto* colour = dynamic_cast<KT_Colour*>(entries[i].object);
        if (colour && colour->isMutable() && colour->isEditable() && !colour->isElement)
            list.push_back(colour);
    }
    // Names compare without regard to case, so "blue" comes before "Red"; the stable sort leaves
    // colours of equal name in entry order.
    std::stable_sort(list.begin(), list.end(),
        [](const KT_Colour* a, const KT_Colour* b) { return strcasecmp(a->getName(), b->getName()) < 0; });
    return list;
}

// Context menus -------------------------------------------------------------------------------------

int KT_View_ColourView::performContextMenu(vec2 point, int modifiers)
{
    mMenuPoint = point;
    // copyHex samples a gradient at mMousePoint, so the point of the click has to be stored there
    // as well as in mMenuPoint.
    mMousePoint = point;
    if (!mView)
        return 0;
    KT_Menu::Menu menu(mView);
    menu.addAction("New Colour", true, [this] { newColour(); });
    menu.addAction("New Gradient", true, [this] { newGradient(); });
    menu.addSeparator();
    if (KT_Colour* edited = mEditedColour) {
        const std::string name = edited->getName();
        menu.addAction("Duplicate " + name, true, [this] { duplicateColour(); });
        menu.addAction("Rename " + name, true, [this] { renameColour(); });
        menu.addAction("Delete " + name, true, [this] { deleteColour(mEditedColour); });
        menu.addSeparator();
        if (edited->isGradient()) {
            // Fixed while the menu is built: the mouse moves on to pick the entry, but the element
            // belongs where the menu was opened.
            const float location = locationAt(mMenuPoint);
            menu.addAction("Add Gradient Element", true, [this, location] { addGradientElement(location); });
            menu.addAction("Sort Gradient Elements", true, [this] { sortGradientElements(); });
            menu.addSeparator();
        }
        menu.addAction("Copy Hex", true, [this] {
            if (mEditedColour)
                copyHex(mEditedColour);
        });
        // A gradient takes a paste only on one element, so the entry needs a hovered handle. The
        // action tests the hover again because it reads the members when chosen.
        if (!edited->isGradient() || mHoverElement >= 0)
            menu.addAction("Paste Hex", true, [this] {
                if (!mEditedColour)
                    return;
                if (!mEditedColour->isGradient())
                    pasteHex(mEditedColour);
                else if (mHoverElement >= 0)
                    pasteHex(mEditedColour->getElement(mHoverElement));
            });
        menu.addSeparator();
    }
    KT_Colour* current = mView->getEditedColour();
    if (current && current != mEditedColour) {
        menu.addAction(current->getName(), true, [this, current] { selectColour(current, false); });
        menu.addSeparator();
    }
    KT_Menu::Menu* defaults = menu.addSubMenu("Default", false);
    for (KT_Colour* colour : listedColours()) {
        KT_Menu::Menu* into = isDefaultName(colour->getName()) ? defaults : &menu;
        into->addAction(colour->getName(), true, [this, colour] { selectColour(colour, false); });
    }
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

bool KT_View_ColourView::ColourPaletteMousing::acceptsMouseDown(vec2, int modifiers, PaletteItem* item)
{
    // Ids below 100 are the toggles and the new-colour item; only items from 100 on stand for a
    // colour.
    return (modifiers & kModControl) && item && item->id >= kFirstColourItem;
}

bool KT_View_ColourView::ColourPaletteMousing::handleMouseDown(vec2 point, int modifiers, PaletteItem* item)
{
    if (!(modifiers & kModControl) || !item || item->id < kFirstColourItem || !mViewMan)
        return false;
    auto* colour = static_cast<KT_Colour*>(item->dragObject);
    if (!colour) {
        debugPrint("ugh, colour object not defined");
        return false;
    }
    KT_View_ColourView* view = mView;
    KT_Menu::Menu menu(mViewMan);
    menu.addAction("Copy Hex", true, [view, colour] { view->copyHex(colour); });
    if (colour->isGradient()) {
        for (int i = 0; i < colour->getNumElements(); ++i)
            menu.addAction("Paste Element " + std::to_string(i), true,
                [view, colour, i] { view->pasteHex(colour->getElement(i)); });
    } else {
        menu.addAction("Paste Hex", true, [view, colour] { view->pasteHex(colour); });
    }
    if (colour->isMutable()) {
        menu.addSeparator();
        menu.addAction("Delete", true, [view, colour] { view->deleteColour(colour); });
    }
    mViewMan->showMenuAt(point, modifiers, std::move(menu));
    return false;
}

// Commands ------------------------------------------------------------------------------------------

void KT_View_ColourView::newColour()
{
    if (!mView)
        return;
    auto* colour = new KT_Colour(mView, nullptr);
    // Clipboard text, when there is some, sets the starting value; otherwise the colour keeps what
    // its constructor gave it.
    if (const std::optional<std::string> text = clipboardText(mView))
        colour->setFromHexString(text->c_str());
    mView->addColour(colour);
    selectColour(colour, false);
}

void KT_View_ColourView::newGradient()
{
    if (!mView)
        return;
    auto* gradient = new KT_Colour(mView, "GRADIENT");
    mEditedColour = gradient;
    mView->addColour(gradient);
    setLabelText(gradient->getName());
    // The gradient itself is the first element, here white, and the child added below is the
    // second, at location 1. isElement keeps the child out of listedColours and out of the menu
    // offers handled in receiveMessage.
    gradient->setRGBAf(1, 1, 1, 1);
    auto* end = new KT_Colour(mView, nullptr);
    gradient->add(end);
    end->setLocation(1);
    end->isElement = true;
    refreshHSV(gradient);
    syncEditedColour();
    invalidate();
    announceSelection(gradient);
    mView->setEditedColour(gradient);
}

void KT_View_ColourView::duplicateColour()
{
    if (!mEditedColour || !mView)
        return;
    auto* copy = new KT_Colour(*mEditedColour, mView);
    mEditedColour = copy;
    setLabelText(copy->getName());
    mView->addColour(copy);
    refreshHSV(copy);
    syncEditedColour();
    invalidate();
    tellLinkedControl(copy);
    mView->setEditedColour(copy);
}

void KT_View_ColourView::renameColour()
{
    if (!mEditedColour || !mView)
        return;
    // The record is handed over once the name is entered: handing it over now would let the gesture that
    // opened the menu commit it unchanged before the user has typed anything.
    mRenamed = mEditedColour;
    mRenameUndo = std::make_unique<KT_Colour_ChangeUndo>(mRenamed, "Rename Colour");
    // The buffer is a member because the entered text is read later, in finishRename. It holds 31
    // characters and the terminator, so a longer name is cut in the prompt.
    std::snprintf(mRenameBuffer, sizeof mRenameBuffer, "%s", mRenamed->getName());
    mView->requestTextInput(this, int(sizeof mRenameBuffer), mRenameBuffer, mRenamed, 0);
}

void KT_View_ColourView::finishRename(bool cancelled)
{
    KT_Colour* colour = mRenamed;
    // The pending state is cleared before any exit. A record still held at an early return is
    // destroyed, so a cancelled or refused rename leaves no undo step.
    std::unique_ptr<KT_Colour_ChangeUndo> record = std::move(mRenameUndo);
    mRenamed = nullptr;
    if (cancelled || !colour || !mView)
        return;
    mRenameBuffer[sizeof mRenameBuffer - 1] = 0;
    // The setup script writes the name inside value='...'.
    if (std::strchr(mRenameBuffer, '\'')) {
        debugPrint("Colour '%s' keeps its name: a colour name may not hold \"'\"", colour->getName());
        return;
    }
    // The record has held the old name since renameColour and is given up to the view manager
    // here. The new name comes by message, after the menu's gesture, so this method commits the
    // step itself.
    mView->addUndo(record.release());
    colour->setName(mRenameBuffer);
    mView->commitUndo();
    if (colour == mEditedColour) {
        setLabelText(colour->getName());
        commitDisplay(colour);
    }
    refreshPalette();
    invalidate();
}

void KT_View_ColourView::deleteColour(KT_Colour* colour)
{
    if (colour && colour->isMutable() && mView) {
        // Every snapshot is taken before anything changes: marking the gradient reaches its elements, and an
        // element's record taken after that would restore it as deleted.
        const int count = colour->getNumElements();
        std::vector<KT_Colour*> targets;
        for (int i = 0; i < count; ++i)
            if (KT_Colour* element = colour->getElement(i))
                targets.push_back(element);
        std::vector<KT_Colour_ChangeUndo*> records;
        for (KT_Colour* target : targets)
            records.push_back(new KT_Colour_ChangeUndo(target, "Delete Colour"));
        for (KT_Colour_ChangeUndo* record : records)
            mView->addUndo(record);
        // The colour is marked and blanked but not freed, so undo records and other holders keep a
        // valid pointer. A null or immutable colour skips all of this and only causes a repaint.
        colour->setEditFlags(false, true, false);
        colour->setName("- deleted -");
        for (KT_Colour* target : targets) {
            target->setEditFlags(false, true, false);
            target->setRGBAf(0, 0, 0, 0);
        }
        sendMessage(0, kMessageColourChanged, 0, colour);
        refreshPalette();
    }
    if (mView)
        mView->repaint();
}

void KT_View_ColourView::addGradientElement(float location)
{
    if (!mEditedColour || !mView)
        return;
    auto* element = new KT_Colour(mView, nullptr);
    mEditedColour->add(element);
    // pasteHex already syncs, but at that point the location and the element flag are not set,
    // hence the second refresh and sync below. Without clipboard text the element keeps its
    // constructor's colour.
    pasteHex(element);
    element->setLocation(location);
    element->isElement = true;
    refreshHSV(mEditedColour);
    syncEditedColour();
    invalidate();
}

void KT_View_ColourView::sortGradientElements()
{
    if (!mEditedColour)
        return;
    // Elements keep their places in the tree and only their values move, because the first one is
    // the gradient itself. All values are copied out first, as writing in place would overwrite
    // ones still to be read. Locations 0, 1, 0.4 become 0, 0.4, 1: the second and third elements
    // exchange colour and location.
    struct Values {
        std::array<float, 4> rgba;
        float location;
    };
    std::vector<Values> values;
    const int count = mEditedColour->getNumElements();
    for (int i = 0; i < count; ++i)
        if (const KT_Colour* element = mEditedColour->getElement(i))
            values.push_back({ element->getRGBA(), element->location });
    std::stable_sort(values.begin(), values.end(),
        [](const Values& a, const Values& b) { return a.location < b.location; });
    for (int i = 0; i < int(values.size()); ++i) {
        KT_Colour* element = mEditedColour->getElement(i);
        const Values& v = values[size_t(i)];
        element->setRGBAf(v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]);
        element->setLocation(v.location);
    }
    syncEditedColour();
}

void KT_View_ColourView::copyHex(KT_Colour* colour)
{
    if (!colour || !mView)
        return;
    const KT_Colour* source = colour;
    if (colour->isGradient() && mHoverElement >= 0 && mEditedColour)
        if (const KT_Colour* element = mEditedColour->getElement(mHoverElement))
            source = element;
    KT_Colour sampled;
    // With no hovered handle, the colour under the mouse is sampled from the gradient. With the
    // first handle hovered the source can be the gradient itself, so the hover test is what keeps
    // its own value from being replaced by a sample.
    if (source->isGradient() && mHoverElement == -1) {
        const KT_Colour::Bytes bytes = source->getRGBA8At(locationAt(mMousePoint));
        sampled.setRGBA8(bytes[0], bytes[1], bytes[2], bytes[3]);
        sampled.unpremultiply();
        source = &sampled;
    }
    auto session = mView->createCopySession();
    KT_Clipboard::Item item;
    item.addString(source->getHexString(), KT_Clipboard::kText);
    KT::Copy::getClipboard(session).addItem(item);
}

void KT_View_ColourView::pasteHex(KT_Colour* colour)
{
    // A null colour is accepted because the menu actions pass getElement's result on directly.
    if (!colour || !mView)
        return;
    const std::optional<std::string> text = clipboardText(mView);
    if (!text)
        return;
    // The record is made before the value changes and only once there is text, so a clipboard
    // without text adds no undo step.
    mView->addUndo(new KT_Colour_ChangeUndo(colour, "Paste Hex Colour"));
    colour->setFromHexString(text->c_str());
    // Starting from the edited colour also covers a pasted element, which is a child of it.
    if (mEditedColour)
        refreshHSV(mEditedColour);
    syncEditedColour();
}
