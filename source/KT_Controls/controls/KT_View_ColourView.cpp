// The colour view's selection, propagation, messages, wheel, setup lines and
// edit-mode menu. Drawing and handles, commands and the palette live in the
// KT_View_ColourView_*.cpp files.

#include "KT_View_ColourView.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Colour_ChangeUndo.h"
#include "KT_DisplayRecord.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ShapeRect.h"
#include "KT_ViewMan.h"
#include "KT_View_Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Keeps one edited colour and carries changes of it to the rest of the editor. A colour arrives
// through selectColour or a selection message; syncEditedColour then pushes its channels to the
// connected controls, updates the value display and sends message 57. Values coming the other way
// enter by listenerValueChanged, which writes the channel and reports it without pushing to the
// controls again. mEditedColour is the shared state and must be set before syncEditedColour runs,
// which does nothing when it is null.
constexpr int32_t kFloatKind[] = { 1 };
constexpr KT_PortDescriptor kListenerSlots[] = {
    { 0, "Red", 1, kFloatKind },
    { 1, "Green", 1, kFloatKind },
    { 2, "Blue", 1, kFloatKind },
    { 3, "Alpha", 1, kFloatKind },
};
constexpr char kSlotNames[][32] = { "Background" };

/** A channel as 0 to 255, truncated; out-of-range (and NaN) values are taken as the nearest end. */
uint32_t channelByte(float v)
{
    // Written as a negated comparison because NaN compares false with everything; a test for v <=
    // 0 would let it through to the cast.
    if (!(v > 0))
        return 0;
    if (v > 1)
        v = 1;
    // Truncation, not rounding: 0.5 gives 127.5 and so 127, while 1 gives 255.
    return static_cast<uint32_t>(v * 255.0f);
}

} // namespace

KT_View_ColourView::KT_View_ColourView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numListeners = kNumListenerSlots;
    d.listenerDescriptors = kListenerSlots;
    d.numColours = 1;
    d.colourNames = kSlotNames;
    d.numGraphics = 1;
    d.graphicNames = kSlotNames;
    initSlots(d);
    buildPaletteItems();
}

KT_View_ColourView::~KT_View_ColourView()
{
    // The palette's items point at the swatches: leave the palette while this view is whole.
    if (mPalette)
        mPalette->attachClient(this, false);
    mPalette = nullptr;
}

void KT_View_ColourView::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_ColourView>,
        int(sizeof(KT_View_ColourView)), 100, 100, 0x1700, 6);
}

// The tests run from slot range to array to port to owner, so each access is valid.
// syncEditedColour relies on this and uses the owner without testing it.
bool KT_View_ColourView::listenerConnected(int slot) const
{
    return slot >= 0 && slot < mNumListeners && mListeners && mListeners[slot] && mListeners[slot]->owner;
}

// Selection and propagation -------------------------------------------------------------------------

void KT_View_ColourView::announceSelection(KT_Colour* colour)
{
    // The value -1 marks a view's own selection. receiveMessage drops it in a view that has
    // neither a connected red slot nor main-editor mode, so plain views do not follow one another.
    if (colour && !listenerConnected(kSlotRed) && !mMainEditor)
        sendMessage(0, kMessageColourSelected, -1, colour);
}

void KT_View_ColourView::tellLinkedControl(KT_Colour* colour)
{
    if (KT_ViewControl* linked = mLinkedControl.get())
        linked->receiveMessage(this, kMessageColourChosen, mLinkId, colour);
}

// The member is set first because syncEditedColour reads it, and HSV is brought up to date before
// anyone hears of the colour. With null the sync and the announcement do nothing and the view
// manager is not told, but a linked control is still sent the null.
void KT_View_ColourView::selectColour(KT_Colour* colour, bool refresh)
{
    mEditedColour = colour;
    setLabelText(colour ? colour->getName() : "no colour");
    if (colour)
        refreshHSV(colour);
    syncEditedColour();
    if (refresh)
        refreshPalette();
    invalidate();
    announceSelection(colour);
    tellLinkedControl(colour);
    if (mView)
        mView->setEditedColour(colour);
}

std::string KT_View_ColourView::displayValue(const KT_Colour& colour)
{
    // Each channel is at most 255, so the sums never carry into a neighbouring byte: red 1, green
    // 0.5, blue 0, alpha 1 gives "RGBA: FF7F00FF".
    const uint32_t packed = (channelByte(colour.red) << 24) + (channelByte(colour.green) << 16)
        + (channelByte(colour.blue) << 8) + channelByte(colour.alpha);
    char text[32];
    std::snprintf(text, sizeof text, "RGBA: %X", packed);
    return text;
}

void KT_View_ColourView::commitDisplay(KT_Colour* colour)
{
    if (!mView || !colour)
        return;
    if (KT_DisplayRecord* record = mView->getDisplayRecord(1)) {
        record->source = this;
        record->setName(colour->getName());
        record->setValue(displayValue(*colour));
        mView->commitDisplayRecord(1, 0);
    }
}

void KT_View_ColourView::syncEditedColour()
{
    KT_Colour* colour = mEditedColour;
    if (!colour)
        return;
    float* channels[kNumListenerSlots] = { &colour->red, &colour->green, &colour->blue, &colour->alpha };
    for (int slot = 0; slot < kNumListenerSlots; ++slot) {
        if (!listenerConnected(slot))
            continue;
        KT_ViewControlPort* port = mListeners[slot];
        // A port owned by this view is passed over, so the view does not set a parameter on
        // itself.
        if (port->owner != this && port->descriptor)
            port->owner->setParameterValue(port->descriptor->index, channels[slot]);
    }
    commitDisplay(colour);
    sendMessage(0, kMessageColourChanged, 0, colour);
    if (mMainEditor)
        layoutWorkbench();
}

// Walks the siblings from the given colour on and recurses into children, so one call also covers
// the colours after it. Nodes that are not colours are stepped over, but a first child that is not
// a colour ends the descent there.
void KT_View_ColourView::refreshHSV(KT_Colour* colour)
{
    for (KT_Tree* node = colour; node; node = node->next) {
        auto* c = dynamic_cast<KT_Colour*>(node);
        if (!c)
            continue;
        c->updateHSV();
        if (c->firstChild)
            refreshHSV(dynamic_cast<KT_Colour*>(c->firstChild));
    }
}

void KT_View_ColourView::listenerValueChanged(int slot, const void* value)
{
    if (KT_Colour* colour = mEditedColour; colour && value) {
        const float v = *static_cast<const float*>(value);
        switch (slot) {
        case kSlotRed: colour->red = v; break;
        case kSlotGreen: colour->green = v; break;
        case kSlotBlue: colour->blue = v; break;
        case kSlotAlpha: colour->alpha = v; break;
        default: break;
        }
        debugPrint("changing ColourProperty of %s", colour->getName());
        sendMessage(0, kMessageColourChanged, 0, colour);
        commitDisplay(colour);
    }
    invalidate();
}

// Messages ------------------------------------------------------------------------------------------

void KT_View_ColourView::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case kMessageColourChanged: {
        auto* colour = static_cast<KT_Colour*>(data);
        if (colour && mEditedColour && (colour == mEditedColour || colour->parent == mEditedColour))
            invalidate();
        break;
    }
    case kMessageColourSelected: {
        if (value >= 0) {
            // A value of 0 or more comes from a control that wants the choice reported back;
            // tellLinkedControl returns this number to it with message 109. The link is replaced
            // even when no colour comes along.
            mLinkedControl.reset(dynamic_cast<KT_ViewControl*>(sender));
            mLinkId = value;
        } else if (!listenerConnected(kSlotRed) && !mMainEditor) {
            return; // another view's own selection: not even the base hears of it
        }
        if (auto* colour = static_cast<KT_Colour*>(data)) {
            // Refused in one case only: an immutable colour for a main editor whose red slot is
            // connected. selectColour is not used, so no announcement or message 109 goes out in
            // reply to a selection.
            if (colour->isMutable() || !listenerConnected(kSlotRed) || !mMainEditor) {
                mEditedColour = colour;
                setLabelText(colour->getName());
                syncEditedColour();
                invalidate();
            }
        } else if (value == 1) {
            mEditedColour = nullptr;
            setLabelText("no colour");
            invalidate();
        }
        break;
    }
    case kMessageColourOffered: {
        auto* colour = dynamic_cast<KT_Colour*>(sender);
        if (!colour || !data || !mView)
            break;
        debugPrint("Colour: %s", colour->getName());
        if (colour->isMutable() && !colour->isElement) {
            debugPrint("Mutable!");
            mView->addMenuItem(*static_cast<const int*>(data), kCommandSelectColour, colour->getName(), nullptr, 0,
                colour);
        }
        break;
    }
    case kMessageRenameEnded:
        // renameColour passes the colour as the request's data, so only the answer to the pending
        // rename matches. A non-zero value means cancelled.
        if (mRenamed && data == mRenamed) {
            finishRename(value != 0);
            return;
        }
        break;
    default: break;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

// Wheel ---------------------------------------------------------------------------------------------

KT_Colour* KT_View_ColourView::wheelStep(KT_Colour* from, int direction) const
{
    KT_Tree* node = direction > 0 ? from->next : from->prev;
    return dynamic_cast<KT_Colour*>(node);
}

void KT_View_ColourView::mouseWheel(float amount, int)
{
    if (amount == 0 || !mView)
        return;
    const int direction = amount > 0 ? 1 : -1;
    KT_Colour* first = mView->findColour(nullptr);
    KT_Colour* candidate = mEditedColour ? wheelStep(mEditedColour, direction) : first;
    if (!candidate)
        candidate = first;
    if (mMainEditor) {
        // The limit ends the search when no mutable colour turns up, because falling back to the
        // first would otherwise circle for good. The candidate reached by then is selected as it
        // is.
        for (int step = 0; candidate && !candidate->isMutable() && step < kWheelSkipLimit; ++step) {
            KT_Colour* further = wheelStep(candidate, direction);
            candidate = further ? further : first;
        }
    }
    selectColour(candidate, true);
}

// Setup ---------------------------------------------------------------------------------------------

void KT_View_ColourView::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (!file)
        return;
    if (mEditedColour)
        std::fprintf(file, "\nPROPERTY control='%s' name='editColour' id='0' value='%s'", getName(),
            mEditedColour->getName());
    // Written only when on: setProperty turns the mode on for any value, so a line for the off
    // state would switch it on when read back.
    if (mMainEditor)
        std::fprintf(file, "\nPROPERTY control='%s' name='MainEditor' id='0' value='YES'", getName());
}

void KT_View_ColourView::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (!name)
        return;
    // Only the pointer is set, with no label change or message. A null value must not reach
    // findColour, which mouseWheel calls with null to get its first colour.
    if (std::strcmp(name, "editColour") == 0)
        mEditedColour = mView && value ? mView->findColour(value) : nullptr;
    else if (std::strcmp(name, "MainEditor") == 0)
        mMainEditor = true;
}

void KT_View_ColourView::setEditedColour(KT_Colour* colour, int)
{
    // handleMenuItem passes the item's data here, so an item without a colour creates one. Without
    // a view manager, null is selected and clears the edited colour.
    if (!colour && mView) {
        colour = new KT_Colour(mView, nullptr);
        mView->addColour(colour);
        mEditedColour = colour;
    }
    selectColour(colour, true);
}

// Edit-mode menu ------------------------------------------------------------------------------------

bool KT_View_ColourView::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, kCommandMainEditor, "MainEditor", nullptr,
        KT_ViewMan::kFlagCheckable | (mMainEditor ? KT_ViewMan::kFlagChecked : 0), nullptr);
    return endEditMenu(ownMenu);
}

void KT_View_ColourView::addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers)
{
    KT_ViewControl::addEditMenuItems(menu, point, modifiers);
    if (!menu)
        return;
    menu->addSeparator();
    KT_Menu::Action* action = menu->addAction("MainEditor", true, [this] { mMainEditor = !mMainEditor; });
    action->setChecked(mMainEditor);
}

bool KT_View_ColourView::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // Only the low 16 bits are compared for this command, whereas MainEditor is compared whole:
    // 65541 is 65536 + 5, so masking would reduce it to 5.
    if (menuTag == 0 && (item->id & 0xFFFF) == kCommandSelectColour) {
        setEditedColour(static_cast<KT_Colour*>(item->data), 0);
        return true;
    }
    // Command 7 (a reference request) is the control base's alone: answering it with the object model's
    // reply request would make every listening object answer with message 0, which drops its host.
    if (menuTag == kEditMenuTag && item->id == kCommandMainEditor) {
        mMainEditor = !mMainEditor;
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
