/*
 * Draws a title strip above one content child and keeps its own height equal to the strip plus the
 * content, or to the strip alone when collapsed. fitToContent() holds that rule; layout() applies
 * it before and after arranging the child, and draw() applies it again before painting.
 * Collapsing, by a click on the triangle or through setCollapsed(), marks the parent layout first
 * and then tells enflateListener. The shortened title is cached in truncatedText, which draw()
 * fills when it is empty.
 */
#include "KT_View_Header.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewDelegates.h"
#include "KT_ViewMan.h"

#include <cstring>

namespace {

// The values index mColours and must keep the order of kColourNames; GraphicSlot is tied to
// kGraphicNames in the same way.
enum Slot { kBackground, kBackgroundDisabled, kText, kTextDisabled, kTriangle, kLine };
enum GraphicSlot { kGraphicBackground, kGraphicBackgroundDisabled, kTriangleOpen, kTriangleClosed };
constexpr char kColourNames[][32] = { "Background", "Background disabled", "Text", "Text disabled", "Triangle",
    "Line" };
constexpr char kGraphicNames[][32] = { "Background", "Background disabled", "Triangle enflated",
    "Triangle deflated" };
constexpr KT_View_Property::ItemName kTruncationNames[] = { "none", "left", "" };
constexpr KT_View_Property::ItemName kStyleNames[] = { "none", "undeline", "" };
constexpr KT_View_Property::ItemName kTriangleNames[] = { "none", "left", "right", "" };

} // namespace

KT_View_Header::KT_View_Header(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Header>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = 6;
    d.colourNames = kColourNames;
    d.numGraphics = 4;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    // Runs after initSlots() so that it can replace the text colour set there; without a view
    // manager there is nowhere to look up "black".
    if (viewMan && mColours[kText])
        mColours[kText] = viewMan->findColour("black");
}

KT_View_Header::~KT_View_Header() = default;

void KT_View_Header::registerType()
{
    KT_BuiltinControls::bind(
        kTypeName, &KT_BuiltinControls::create<KT_View_Header>, int(sizeof(KT_View_Header)), 64, 12, 0, 4);
}

// The records hold the addresses of this header's own fields, so they belong to this one instance.
int KT_View_Header::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const KT_View_Property own[3] = {
        P::make("text truncation", P::kInt, &truncation, 0, 1, 0, kTruncationNames),
        P::make("render style", P::kInt, &renderStyle, 0, 1, 0, kStyleNames),
        P::make("triangle position", P::kInt, &trianglePosition, 0, 2, 0, kTriangleNames),
    };
    return appendProperties(records, capacity, 0, own, 3);
}

void KT_View_Header::setLabelText(const std::string& text)
{
    // draw() shortens the text only when this cache is empty, so without the clear the old title
    // would stay on screen.
    truncatedText.clear();
    labelText = text;
    invalidate();
}

void KT_View_Header::clearText() { setLabelText(std::string()); }

void KT_View_Header::markParentLayout()
{
    // The cast gives null for a missing parent as well as for one that is not a layout, and both
    // are left alone.
    if (auto* layout = dynamic_cast<KT_Layout::Base*>(parent))
        layout->setNeedsLayout();
}

void KT_View_Header::setCollapsed(bool on)
{
    // An unchanged state ends here, so the listener hears only real changes, and a listener that
    // sets the same state again cannot loop.
    if (on == collapsed)
        return;
    collapsed = on;
    markParentLayout();
    if (enflateListener)
        enflateListener->enflateStateChanged(this);
}

bool KT_View_Header::layout(KT_Context* context, const KT_Rect& clip)
{
    // The content takes the header's width before it is arranged: a line flow arranged at an older,
    // narrower width would report the height of that width.
    fitToContent();
    if (auto* inner = dynamic_cast<KT_Layout::ILayouter*>(firstChild))
        inner->layout(context, clip);
    // Arranging the child may have changed its height, so the header is fitted a second time.
    fitToContent();
    return true;
}

// Only moves the content under the strip; matching the width is left to fitToContent().
void KT_View_Header::placeContent()
{
    KT_ViewControl* content = firstChildControl();
    if (!content)
        return;
    const KT_Rect* box = content->getPosition();
    const float x = mBounds.x;
    const float y = mBounds.y + titleHeight;
    if (box->x != x || box->y != y)
        content->moveBy(false, false, x - box->x, y - box->y);
    if (auto* layout = dynamic_cast<KT_Layout::Base*>(content))
        layout->setNeedsLayout();
}

void KT_View_Header::shiftChildrenToOrigin()
{
    KT_ViewControl* content = firstChildControl();
    if (!content)
        return;
    const KT_Rect* box = content->getPosition();
    content->moveBy(false, false, mBounds.x - box->x, mBounds.y + titleHeight - box->y);
    // The content is already in its new place here, so a nested layouter lines its children up
    // with the final origin.
    if (auto* inner = dynamic_cast<KT_Layout::ILayouter*>(content))
        inner->shiftChildrenToOrigin();
}

// With a strip of 20 and content 100 high the header becomes 120 high, and 20 when collapsed or
// without a child. The width stays as it is and is passed on to the content.
void KT_View_Header::fitToContent()
{
    if (collapsed) {
        setSize(mBounds.w, titleHeight);
        return;
    }
    KT_ViewControl* content = firstChildControl();
    if (!content) {
        setSize(mBounds.w, titleHeight);
        return;
    }
    // Taken as a copy, so the comparison and the height handed to place() do not depend on a
    // rectangle that the move may change.
    const KT_Rect box = *content->getPosition();
    const float y = mBounds.y + titleHeight;
    if (box.x != mBounds.x || box.w != mBounds.w || box.y != y) {
        KT_Layout::Base::place(content, mBounds.x, y, mBounds.w, box.h);
        if (auto* layout = dynamic_cast<KT_Layout::Base*>(content))
            layout->setNeedsLayout();
    }
    // The height is read again because placing the content may have altered it.
    setSize(mBounds.w, titleHeight + content->getPosition()->h);
}

// A disabled header without a disabled colour falls back to the enabled one. The result can still
// be null, so callers test it.
KT_Colour* KT_View_Header::colourFor(int enabled, int disabled) const
{
    if (!isEnabled() && mColours[disabled])
        return mColours[disabled];
    return mColours[enabled];
}

KT_Graphic* KT_View_Header::graphicFor(int enabled, int disabled) const
{
    if (!isEnabled() && mGraphics[disabled])
        return mGraphics[disabled];
    return mGraphics[enabled];
}

void KT_View_Header::draw(KT_Context* context)
{
    if (!context)
        return;
    fitToContent();
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    if (KT_Graphic* background = graphicFor(kGraphicBackground, kGraphicBackgroundDisabled))
        background->draw(context, mBounds, 1.0f);
    // The fill comes after the background picture, so an opaque colour covers it.
    if (KT_Colour* background = colourFor(kBackground, kBackgroundDisabled)) {
        context->setColour(background);
        context->fillRect(mBounds);
    }
    if (KT_Colour* text = colourFor(kText, kTextDisabled))
        context->setColour(text);
    else
        context->setColourRGBA(0, 0, 0, 1);
    placeContent();

    // The caption gives up a square of side titleHeight to the triangle: at width 200 and height
    // 20 it is 180 wide, and starts 20 further right when the triangle is on the left.
    KT_Rect caption { mBounds.x, mBounds.y, mBounds.w, titleHeight };
    if (trianglePosition == kTriangleLeft) {
        caption.x += titleHeight;
        caption.w -= titleHeight;
    } else if (trianglePosition == kTriangleRight) {
        caption.w -= titleHeight;
    }
    // The limit is 90 percent of the scaled caption width, cut to a whole number: 185 at scale 1
    // gives 166.
    if (truncation != 0 && truncatedText.empty())
        truncatedText = context->truncateText(labelText.c_str(), float(int(caption.w * context->getScale() * 0.9f)));
    const std::string& shown = truncatedText.empty() ? labelText : truncatedText;
    // The clip covers only the caption, so the state must be restored before the triangle, which
    // lies outside it, is drawn. Its extra half height leaves room for text moved down by
    // mFontVOffset.
    context->saveState();
    context->setClipRect({ caption.x, caption.y, caption.w, 1.5f * titleHeight });
    const KT_Rect textRect { caption.x, caption.y + mFontVOffset, caption.w, titleHeight };
    context->drawText(shown.c_str(), &textRect, mFontAlignment, mFontVAlignment);
    context->restoreState();

    KT_Graphic* triangle = mGraphics[collapsed ? kTriangleClosed : kTriangleOpen];
    if (triangle && trianglePosition == kTriangleLeft)
        triangle->draw(context, { mBounds.x, mBounds.y, titleHeight, titleHeight }, 1.0f);
    else if (triangle && trianglePosition == kTriangleRight)
        triangle->draw(context, { mBounds.right() - titleHeight, mBounds.y, titleHeight, titleHeight }, 1.0f);
    if (KT_Colour* line = mColours[kLine]) {
        context->setColour(line);
        const float y = mBounds.y + titleHeight - 3;
        context->drawLine({ mBounds.x, y }, { mBounds.right(), y }, 1.0f);
    }
}

// Toggles the content when the triangle is hit, yet returns false even then. Only a menu delegate
// that took a Control-click can make the answer true.
bool KT_View_Header::mouseDown(vec2 point, int modifiers)
{
    if ((modifiers & kModControl) && menuDelegate) {
        const int answer = menuDelegate->menuDelegate_performMenu(this, point, modifiers);
        // kTaken tells whether the delegate handled the click and kAnswer what to return; if it
        // was not taken, the click goes on to the triangle test.
        if (answer & KT_View_MenuDelegate::kTaken)
            return (answer & KT_View_MenuDelegate::kAnswer) != 0;
    }
    float left = 0;
    if (trianglePosition == kTriangleLeft)
        left = mBounds.x;
    else if (trianglePosition == kTriangleRight)
        left = mBounds.right() - titleHeight;
    else
        return false;
    // This is the square in which draw() paints the triangle, edges included, so the two must
    // change together.
    const bool hit = point.x >= left && point.x <= left + titleHeight && point.y >= mBounds.y
        && point.y <= mBounds.y + titleHeight;
    if (!hit)
        return false;
    // The state flips before the listener is called, so the listener already sees the new value.
    collapsed = !collapsed;
    markParentLayout();
    if (enflateListener)
        enflateListener->enflateStateChanged(this);
    invalidate();
    // If the listener has the parent arranged during its callback, this second mark asks for
    // another pass.
    markParentLayout();
    // The header's height is about to change, which affects parent area outside its own bounds.
    if (KT_ViewControl* p = parentControl())
        p->invalidate();
    return false;
}

bool KT_View_Header::handleKeyEvent(int code, int modifiers)
{
    // In edit mode keys go to the font size and the delegate is not told; otherwise the delegate
    // is told but the result is still false.
    if (isEditModeOn())
        return handleFontSizeKey(code);
    if (keyDelegate)
        keyDelegate->keyDelegate_handleKeyEvent(this, code, modifiers);
    return false;
}

void KT_View_Header::setProperty(const char* name, int id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (!name)
        return;
    // Assigning a null pointer to a std::string is undefined, so a missing value becomes an empty
    // label.
    if (std::strcmp(name, "labeltext") == 0)
        labelText = value ? value : "";
    else
        applyFontTextRecord(name, value);
}

bool KT_View_Header::performEditMenu(vec2 point, bool ownMenu) { return performAlignmentEditMenu(point, ownMenu); }

void KT_View_Header::addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers)
{
    KT_FontControl::addEditMenuItems(menu, point, modifiers);
    addAlignmentActions(menu);
}

bool KT_View_Header::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    return handleAlignmentMenuItem(point, menuTag, chosenIndex, item);
}
