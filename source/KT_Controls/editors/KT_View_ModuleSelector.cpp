/*
 * Shows the modules named in a grid value as buttons, sorted under collapsible group headers, and
 * marks each as in use or available. Port 0 delivers the grid, which is copied into mGrid; port 1
 * delivers a comma-separated list of group names, from which mGroups is built. buildContent turns
 * the groups into a tree of stack, headers, line flows and buttons, and updateItemStates later
 * recolours the buttons from the grid. Incoming values and messages mostly just set pending flags,
 * which prepareLayout works off. The control also slides in and out together with its parent pane.
 */
#include "KT_View_ModuleSelector.h"

#include "KT_Animation.h"
#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_Layout.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetListBase.h"
#include "KT_StateButton.h"
#include "KT_ViewMan.h"
#include "KT_View_Header.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t kGridKinds[] = { 1284 };
constexpr int32_t kGroupKinds[] = { 1540 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Grid Structure", 1, kGridKinds },
    { 1, "Module Display Groups", 1, kGroupKinds },
};
constexpr char kColourNames[][32] = { "Background", "Frame", "Header Background", "Header Text", "Header Frame",
    "Header Line", "Module Active Background", "Module Active Frame", "Module Active Text",
    "Module Inactive Background", "Module Inactive Frame", "Module Inactive Text", "Module DuringDrag Background",
    "Module DuringDrag Frame", "Module DuringDrag Text" };
// These indexes must follow the order of kColourNames, because slots are fetched by number.
enum {
    kBackground,
    kFrame,
    kHeaderBackground,
    kHeaderText,
    kHeaderFrame,
    kHeaderLine,
    kModuleActiveBackground, // three per item state: background, frame, text
};
constexpr char kGraphicNames[][32] = { "Background", "Triangle Open", "Triangle Closed" };
enum { kGraphicBackground, kTriangleOpen, kTriangleClosed };
constexpr char kAlignNames[][32] = { "left", "center", "right", "" };
constexpr char kTriangleNames[][32] = { "none", "left", "right", "" };
constexpr int kModuleGroupOffset = 64; // display group index in a module-info record; negative for none

// The cast relies on ItemName having the same layout as one 32-character row of these tables.
const KT_View_Property::ItemName* items(const char (*names)[32])
{
    return reinterpret_cast<const KT_View_Property::ItemName*>(names);
}

// Copies the bytes because a position in the grid or in a record need not be aligned for an
// int32_t.
int32_t readInt(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Reads at a fixed byte offset into the record, so a change to the layout of KT_ModuleInfo must be
// matched in kModuleGroupOffset.
int displayGroupOf(const KT_ModuleInfo* info)
{
    return readInt(reinterpret_cast<const uint8_t*>(info) + kModuleGroupOffset);
}

/** A slot's name, read within its 8 bytes whether or not a zero ends it. */
std::string slotName(const uint8_t* slot)
{
    const char* name = reinterpret_cast<const char*>(slot);
    return std::string(name, strnlen(name, KT_View_ModuleSelector::kSlotNameBytes));
}

} // namespace

KT_View_ModuleSelector::KT_View_ModuleSelector(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    weightH = weightV = 100;
    setDefaultName(kTypeName);
    mCreator = &KT_EditorControlSetup::create<KT_View_ModuleSelector>;
    initSlots(KT_EditorControlSetup::descriptor(kPorts, kColourNames, kGraphicNames));
    // Paired with the removal in the destructor; without that the view would keep a pointer to a
    // destroyed control.
    if (mView)
        mView->addLayoutClient(this);
}

KT_View_ModuleSelector::~KT_View_ModuleSelector()
{
    if (mView)
        mView->removeLayoutClient(this);
}

void KT_View_ModuleSelector::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_ModuleSelector>,
        int(sizeof(KT_View_ModuleSelector)), 200, 100, 0, 1);
}

// The fields are copied into headers, flows and buttons when those are created. Only the item
// height is applied again later, by prepareLayout when it handles a rebuild.
int KT_View_ModuleSelector::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const P own[] = {
        P::make("layout line height", P::kFloat, &mLineHeight, 0, 99, 16),
        P::make("module item spacing", P::kFloat, &mItemSpacing, 0, 99, 4),
        P::make("module item height", P::kFloat, &mItemHeight, 0, 99, 14),
        P::make("module text marginH", P::kFloat, &mTextMarginH, 0, 99, 2),
        P::make("module text marginV", P::kFloat, &mTextMarginV, 0, 99, 2),
        P::make("module font size", P::kFloat, &mFontSize, 0, 99, 2),
        P::make("module font v offset", P::kFloat, &mFontVOffset, -50, 50, -2),
        P::make("module separator line size", P::kFloat, &mSeparatorLineSize, 0, 99, 1),
        P::make("module separator line align", P::kInt, &mSeparatorLineAlign, 0, 2, 0, items(kAlignNames)),
        P::make("header alignment", P::kInt, &mHeaderAlignment, 0, 2, 0, items(kAlignNames)),
        P::make("header triangle position", P::kInt, &mHeaderTrianglePosition, 0, 2, 0, items(kTriangleNames)),
        P::make("header font size", P::kFloat, &mHeaderFontSize, 0, 99, 10),
        P::make("header font v offset", P::kFloat, &mHeaderFontVOffset, -50, 50, -2),
        P::make("header line size", P::kFloat, &mHeaderLineSize, 0, 99, 1),
        P::make("content font size", P::kFloat, &mContentFontSize, 0, 99, 10),
    };
    return appendProperties(records, capacity, 0, own, int(std::size(own)));
}

// Engine values ----------------------------------------------------------------------------------------

void KT_View_ModuleSelector::setParameterValue(int port, const void* value)
{
    // A grid value must start with kGridCode; otherwise it is logged and dropped before the base
    // sees it. Accepted values change no button here, they only mark the states as pending for the
    // next prepareLayout.
    if (port == 0) {
        uint32_t code = 0;
        if (value)
            std::memcpy(&code, value, sizeof code);
        if (code != kGridCode) {
            debugPrint("KT_View_Grid::setParameterValue encountered non-Grid parameter structure");
            return;
        }
        const KT_parameter* p = mPorts[0].parameter;
        // Copying mGrid onto itself is skipped, since memcpy must not be given overlapping blocks.
        // The size is the smaller of the buffer and the parameter's max, with a negative max
        // counted as 0, so neither side is overrun. Without a bound parameter the old grid stays.
        if (p && value != mGrid) {
            const size_t size = std::min<size_t>(kGridBytes, size_t(std::max(0.0f, p->max)));
            std::memcpy(mGrid, value, size);
        }
        mItemStatesPending = true;
    } else if (port == 1) {
        // The groups are filled from mGrid as it stands now, so the grid has to arrive before the
        // group names for its modules to be listed.
        setDisplayGroups(value);
        mItemStatesPending = true;
    }
    KT_ViewControl::setParameterValue(port, value);
}

// Splits at commas and keeps empty names in the middle, because a name's position is its group
// number: "A,,B" gives three entries and B stays number 2. One trailing comma adds no entry, so
// "A,B," gives two. Null or empty text gives none.
std::vector<std::string> KT_View_ModuleSelector::readGroupNames(const void* value) const
{
    std::vector<std::string> names;
    if (!value)
        return names;
    const KT_parameter* p = mPorts[1].parameter;
    const char* text = static_cast<const char*>(value);
    // A text block holds at most its parameter's data size; never read past it, ended or not.
    const size_t limit = p && p->max > 0 ? size_t(p->max) : 0;
    // Without a usable size the text must end in a zero, as strlen is the only bound left.
    const size_t length = limit ? strnlen(text, limit) : std::strlen(text);
    const std::string all(text, length);
    size_t start = 0;
    for (;;) {
        const size_t comma = all.find(',', start);
        names.push_back(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (!all.empty() && all.back() == ',')
        names.pop_back();
    if (all.empty())
        names.clear();
    return names;
}

void KT_View_ModuleSelector::setDisplayGroups(const void* handed)
{
    const KT_parameter* p = mPorts[1].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // The engine's current text is preferred over the one handed in.
    const void* text = p && vi ? vi->getParameterValue(p->ParamID) : nullptr;
    if (!text)
        text = handed; // an unbound port: the text as it was handed in
    const std::vector<std::string> names = readGroupNames(text);
    mGroups.clear();
    mGroups.reserve(names.size() + 1);
    // Walks every slot of the grid in row order, so modules appear in a group in that order. Empty
    // slots and names the interface does not know are skipped, and without an interface the groups
    // remain empty.
    auto collect = [this, vi](Group& group, auto&& belongs) {
        if (!vi)
            return;
        for (int slot = 0; slot < kGridRows * kGridColumns; ++slot) {
            // The slots begin after a 12-byte head: the code at 0, the column count at 4 and the
            // row count at 8.
            const std::string name = slotName(mGrid + 12 + slot * kSlotBytes);
            if (name.empty())
                continue;
            if (const KT_ModuleInfo* info = vi->findModuleInfo(name.c_str()); info && belongs(displayGroupOf(info)))
                group.modules.push_back(info);
        }
    };
    // A module joins the group whose position equals its stored index. With three names, index 1
    // goes to the second group, while index 5 matches neither a named group nor the last one and
    // gets no button.
    for (size_t g = 0; g < names.size(); ++g) {
        mGroups.push_back({ names[g], nullptr, {} });
        collect(mGroups.back(), [g](int index) { return index == int(g); });
    }
    // This group is added even when no names were given, and it takes the modules with a negative
    // index.
    mGroups.push_back({ "Other", nullptr, {} });
    collect(mGroups.back(), [](int index) { return index < 0; });
}

// Content -------------------------------------------------------------------------------------------------

KT_Layout::Stack* KT_View_ModuleSelector::getStack() const
{
    // Relies on the stack being the first child, which buildContent arranges; before that the
    // result is null.
    return dynamic_cast<KT_Layout::Stack*>(firstChildControl());
}

KT_StateButton::Control* KT_View_ModuleSelector::findItem(const std::string& shortName) const
{
    const auto it = mItems.find(shortName);
    return it == mItems.end() ? nullptr : it->second;
}

void KT_View_ModuleSelector::buildContent()
{
    // The content is built only once: any existing child makes later calls return, so a repeated
    // rebuild request does not duplicate the tree.
    if (firstChildControl())
        return;
    auto* stack = new KT_Layout::Stack(mView, &mBounds);
    stack->setEditState(0);
    stack->setEditFlags(false, true, false);
    stack->spacing.spacing = 0;
    // The stack has to be attached before the groups are made, because createGroup finds it
    // through getStack and uses it without a null check.
    addControl(stack, -1, false);
    stack->boundsForWriting() = mBounds;
    stack->setFitToContent(true);
    stack->setColour(nullptr, 0);
    stack->setColour(nullptr, 1);
    for (Group& group : mGroups)
        group.header = createGroup(group);
    if (mView && mView->getContext())
        stack->layout(mView->getContext(), mBounds);
}

// Builds one branch from the inside out: the buttons go into the flow, the flow into the header,
// and the header into the stack.
KT_View_Header* KT_View_ModuleSelector::createGroup(const Group& group)
{
    KT_View_Header* header = createHeader(group.name);
    KT_ViewControl* flow = createLineFlow(group.name);
    header->addControl(flow, -1, false);
    for (const KT_ModuleInfo* info : group.modules) {
        const std::string shortName = slotName(reinterpret_cast<const uint8_t*>(info->shortNames));
        KT_StateButton::Control* button = createModuleItem(shortName, info->moduleIndex);
        // The key is read with the same 8-byte rule as the grid slots, so that updateItemStates
        // can find the button by its slot name.
        mItems[shortName] = button;
        flow->addControl(button, -1, false);
    }
    getStack()->addControl(header, -1, false);
    return header;
}

KT_View_Header* KT_View_ModuleSelector::createHeader(const std::string& name)
{
    const KT_Rect r { mBounds.x, mBounds.y, mBounds.w, mLineHeight };
    auto* header = new KT_View_Header(mView, &r);
    header->setEditFlags(false, true, false);
    header->setEditState(0);
    std::string upper = name;
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which
    // plain char can give for bytes above 127.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    header->setLabelText(upper);
    header->setColourForSlotName(getColour(kHeaderBackground), "Background");
    header->setColourForSlotName(getColour(kHeaderText), "Text");
    header->setColourForSlotName(getColour(kHeaderLine), "Line");
    header->setGraphicForSlotName(getGraphic(kTriangleOpen), "Triangle enflated");
    header->setGraphicForSlotName(getGraphic(kTriangleClosed), "Triangle deflated");
    header->setFontAlignment(mHeaderAlignment);
    header->setCollapsed(false);
    header->trianglePosition = mHeaderTrianglePosition;
    header->setFontSize(mHeaderFontSize);
    header->setFontVOffset(mHeaderFontVOffset);
    header->titleHeight = mLineHeight;
    // Makes this control the header's listener, with enflateStateChanged as the handler that shows
    // or hides the flow.
    header->enflateListener = this;
    return header;
}

KT_ViewControl* KT_View_ModuleSelector::createLineFlow(const std::string& name)
{
    const KT_Rect r { mBounds.x, mBounds.y, mBounds.w, 0 };
    auto* flow = new KT_Layout::LineFlow(mView, &r);
    flow->setEditFlags(false, true, false);
    flow->setEditState(0);
    flow->setName((name + "-LineFlow").c_str());
    flow->itemSpacing = mItemSpacing;
    flow->alignLine = mSeparatorLineAlign;
    flow->lineHeight = mLineHeight;
    return flow;
}

KT_StateButton::Control* KT_View_ModuleSelector::createModuleItem(const std::string& shortName, int moduleIndex)
{
    const KT_Rect r {};
    auto* button = new KT_StateButton::Control(mView, &r);
    button->setEditFlags(false, true, false);
    button->text = shortName;
    styleModuleItem(button);
    button->setUserData("ModuleID", moduleIndex);
    std::string fullName;
    // The display name is read within the size of its array, so a name that fills it without a
    // closing zero is still handled. Without an interface or record the info text ends after
    // "Install Module ".
    if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr)
        if (const KT_ModuleInfo* info = vi->getModuleInfo(moduleIndex))
            fullName.assign(info->displayName, strnlen(info->displayName, sizeof info->displayName));
    button->setUserData(KT_StateButton::Control::kInfoDisplayKey, std::string("Install Module ") + fullName);
    return button;
}

void KT_View_ModuleSelector::styleModuleItem(KT_StateButton::Control* button)
{
    button->setEditState(0);
    button->setNumStates(3);
    // Each state takes three consecutive colour slots from kModuleActiveBackground on. State 1
    // with slot 2 gives 6 + 3 + 2 = 11, "Module Inactive Text"; the last combination gives 14, the
    // final name in the table.
    for (int s = 0; s < 3; ++s)
        for (int slot = 0; slot < 3; ++slot)
            button->setStateColour(s, slot, getColour(kModuleActiveBackground + 3 * s + slot));
    button->mouseDelegate = this;
    button->marginX = mTextMarginH;
    button->marginY = mTextMarginV;
    button->setFontVOffset(mFontVOffset);
    button->setFontSize(mFontSize);
    // Sets the height and keeps the width; fitting the width to the text needs a context, so
    // without one it stays as it was.
    button->resizeInPlace(button->getPosition()->w, mItemHeight);
    if (mView && mView->getContext())
        button->sizeToText(mView->getContext());
}

// Sets the state of each button whose name occurs in the grid; buttons without a slot keep the
// state they had.
void KT_View_ModuleSelector::updateItemStates()
{
    const int32_t columns = readInt(mGrid + 4);
    const int32_t rows = readInt(mGrid + 8);
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            // The row stride is the full kGridColumns and not the column count in use, so the same
            // slot keeps its place when the visible grid shrinks.
            const uint8_t* slot = mGrid + 12 + (r * kGridColumns + c) * kSlotBytes;
            // A first byte of zero marks an empty slot. The signed comparison also passes over
            // bytes from 0x80 up.
            if (static_cast<signed char>(slot[0]) <= 0)
                continue;
            KT_StateButton::Control* button = findItem(slotName(slot));
            if (!button)
                continue;
            // A slot counts as available when its flag word, stored right after the name, says so,
            // or when it lies outside the rows and columns in use. With columns at 4, a named slot
            // at c = 4 is therefore available whatever its flag.
            const bool free = (readInt(slot + kSlotNameBytes) & kSlotFree) || r >= rows || c >= columns;
            button->setState(free ? kItemAvailable : kItemInUse);
        }
}

// Works off at most one pending request per call. A rebuild needs a valid context and otherwise
// stays pending, while state updates can still go ahead. With nothing to do it returns before
// invalidate, so idle calls cause no redraw.
void KT_View_ModuleSelector::prepareLayout()
{
    KT_Context* context = mView ? mView->getContext() : nullptr;
    if (mRebuildPending && context && context->isValid()) {
        mRebuildPending = false;
        buildContent();
        // Every button gets the placeholder width again, including those from an earlier build.
        for (auto& [name, button] : mItems)
            button->resizeInPlace(kPendingWidth, mItemHeight);
    } else if (mItemStatesPending) {
        mItemStatesPending = false;
    } else {
        return;
    }
    updateItemStates();
    if (KT_Layout::Stack* stack = getStack())
        stack->setNeedsLayout();
    invalidate();
}

// Ignores which header changed and brings every flow in line with its header. A flow is touched
// only if its visibility disagrees, then the stack is laid out again to close or open the gap.
void KT_View_ModuleSelector::enflateStateChanged(KT_View_Header*)
{
    KT_Layout::Stack* stack = getStack();
    if (!stack)
        return;
    for (KT_ViewControl* c = stack->firstChildControl(); c; c = c->nextControl()) {
        auto* header = dynamic_cast<KT_View_Header*>(c);
        KT_ViewControl* flow = header ? header->firstChildControl() : nullptr;
        if (!flow)
            continue;
        if (header->isCollapsed() && flow->isVisible(false))
            flow->setVisible(false, -1, false);
        else if (!header->isCollapsed() && !flow->isVisible(false))
            flow->setVisible(true, -1, false);
    }
    if (mView && mView->getContext())
        stack->layout(mView->getContext(), mBounds);
    invalidate();
}

// Messages, visibility, drawing -----------------------------------------------------------------------

void KT_View_ModuleSelector::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // Each case only records or starts this control's own work; every message then goes on to the
    // base as well.
    switch (message) {
    case kMessageLayerChanged:
        // Layer changes that leave this control's visibility the same are ignored, which avoids
        // needless rebuilds.
        if (const bool visible = isVisible(true); visible != mLastSeenVisible) {
            mRebuildPending = true;
            mLastSeenVisible = visible;
        }
        break;
    case kMessagePresetsRefresh:
        mRebuildPending = true;
        break;
    case kMessageSetupLoaded:
        setupFinished();
        break;
    case kMessagePresetListChanged:
        // The null test on data matters: if the lookup gave null, a message without data would
        // otherwise match it.
        if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr)
            if (data && data == vi->getModulePresetList("Presets"))
                mRebuildPending = true;
        break;
    default:
        break;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

// Starts the control hidden: the slide out is begun and then finished at once through the
// animation manager. The content is built right away if the context is valid, otherwise it is left
// to prepareLayout.
void KT_View_ModuleSelector::setupFinished()
{
    hideAnimated();
    if (mView)
        mView->getAnimationManager().finish(this);
    KT_Context* context = mView ? mView->getContext() : nullptr;
    if (context && context->isValid()) {
        buildContent();
        updateItemStates();
        if (KT_Layout::Stack* stack = getStack())
            stack->setNeedsLayout();
        invalidate();
    } else {
        mRebuildPending = true;
    }
}

void KT_View_ModuleSelector::setVisible(bool visible, int layers, bool withSiblings)
{
    // While the state is kHidden, which the end of hideAnimated sets, requests to show and to hide
    // are both ignored.
    if (state == kHidden)
        return;
    KT_ViewControl::setVisible(visible, layers, withSiblings);
}

void KT_View_ModuleSelector::draw(KT_Context* context)
{
    context->saveState();
    context->setClipRect(mBounds);
    if (KT_Graphic* graphic = getGraphic(kGraphicBackground))
        graphic->draw(context, mBounds, 1);
    // The colour is filled after the graphic, so an opaque one covers it.
    if (KT_Colour* back = getColour(kBackground)) {
        context->setColour(back);
        context->fillRect(mBounds);
    }
    context->restoreState();
}

void KT_View_ModuleSelector::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    if (!context)
        return;
    if (isVisible(true)) {
        KT_Layout::Stack* stack = getStack();
        // Layout has to be settled before anything is painted, or the children would be drawn at
        // outdated places. In edit mode it is repeated on every paint.
        if (stack && (stack->needsLayout() || isEditModeOn()))
            stack->layout(context, clip);
        if (drawSelf) {
            context->saveState();
            draw(context);
            context->restoreState();
        }
        if (drawOverlays)
            drawOverlay(context);
        // Only the first child is called; its withSiblings argument of true carries the painting
        // on to the others. The clip keeps them inside this control's bounds, and the saved state
        // removes it again before the post overlay.
        if (KT_ViewControl* child = firstChildControl()) {
            context->saveState();
            context->setClipRect(mBounds);
            child->paintTree(context, clip, drawSelf, drawOverlays, true);
            context->restoreState();
        }
        if (drawOverlays)
            drawPostOverlay(context);
    }
    // Lies outside the visibility test, so a hidden selector does not stop its siblings from being
    // painted.
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->paintTree(context, clip, drawSelf, drawOverlays, true);
}

// Sliding --------------------------------------------------------------------------------------------------

void KT_View_ModuleSelector::showAnimated()
{
    // Slides in from one control width to the right of the pane's position: with the pane at x =
    // 300 and a width of 200, from 500 to 300. The control is moved before the pane becomes
    // visible, so it does not appear at its old place first.
    KT_ViewControl* pane = parentControl();
    if (!pane || !mView)
        return;
    const KT_Rect* p = pane->getPosition();
    const vec2 shown { p->x, p->y };
    const vec2 start { p->x + mBounds.w, p->y };
    moveByVector(start, false);
    pane->setVisible(true, -1, false);
    mView->getAnimationManager().add(KT::Animation::create(this,
        KT::Animation::AnimFunc::createTranslateTo(start, shown), &KT::Animation::easeOutCubic, nullptr, nullptr));
}

void KT_View_ModuleSelector::hideAnimated()
{
    KT_ViewControl* pane = parentControl();
    if (!pane || !mView)
        return;
    const KT_Rect* p = pane->getPosition();
    const vec2 shown { p->x, p->y };
    const vec2 hidden { p->x + mBounds.w, p->y };
    // The pane is hidden only when the slide has ended, since hiding it earlier would make the
    // movement invisible. The parent is looked up again at that moment and may be null by then.
    // The cast holds because the animation is created with this as its control.
    auto finished = [](KT_ViewControl* control, KT::Animation::Manager*) {
        auto* selector = static_cast<KT_View_ModuleSelector*>(control);
        if (KT_ViewControl* parent = selector->parentControl())
            parent->setVisible(false, -1, false);
        selector->state = kHidden;
    };
    mView->getAnimationManager().add(KT::Animation::create(this,
        KT::Animation::AnimFunc::createTranslateTo(shown, hidden), &KT::Animation::easeOutCubic, finished, nullptr));
}
