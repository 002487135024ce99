/*
 * Shows cursor names in a scrolling list and edits the selected cursor in a detail view with a
 * 96-pixel preview. A press in the list runs through selectRow, which finds the cursor in the view
 * manager and hands name and cursor to DetailView::setCursor. Edits come from preview drags, bound
 * number fields and the menus of both views, and meet in setHotspot, resizeCursor and
 * setCursorGraphic, which write to the cursor and refresh the views. The list keeps only names and
 * looks each cursor up again while drawing. The normalised hotspot must be updated after every
 * deliberate hotspot move, because resizing computes the new hotspot from it.
 */
#include "KT_Edit_Cursors.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Cursor.h"
#include "KT_Graphic.h"
#include "KT_Menu.h"
#include "KT_ViewMan.h"
#include "KT_View_EditMenus.h"
#include "KT_View_Label.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace KT_Edit_Cursors {

namespace {

// The position in this table is the index draw passes to getColour, so entries cannot be reordered
// without changing the drawing code.
const char kDetailColours[7][32] = { "Background", "Border", "Text", "Unset", "Graphics Background", "Hotspot Inner",
    "Hotspot Outer" };
// Rows use these in pairs, the even index for a normal row and the odd one after it for the
// selected row; 10 and 11 belong to drawScrollbar.
const char kListColours[12][32] = { "Background normal", "Background selected", "Border normal", "Border selected",
    "Text normal", "Text selected", "Unset normal", "Unset selected", "Gfx Bkg normal", "Gfx Bkg selected",
    "Scrollbar Background", "Scrollbar Knob" };

template <class T> T* findNamed(KT_Tree* from, const char* name)
{
    // An object that has the name but another type gives null, just like a missing one, so callers
    // need a single check.
    return from ? dynamic_cast<T*>(KT_GuiObject::findByName(from, name)) : nullptr;
}

void setLabel(KT_ViewControl* from, const char* name, const std::string& text)
{
    // A skin without this label is accepted; the text is then simply not shown.
    if (auto* label = findNamed<KT_View_Label>(from, name))
        label->setText(text.c_str());
}

/** A graphic of that size fitted into the square of side s at its origin: the box. */
KT_Rect fitted(KT_Rect box, float w, float h)
{
    // Only the width of the box is read, so the caller must pass a square. A 32 x 16 graphic in a
    // square of 96 gets the height floor(96 / 32 * 16) = 48 and moves down by floor((96 - 48) / 2)
    // = 24. Equal sides, including two zeros, leave the square as it is.
    const float side = box.w;
    if (h > w) {
        box.w = std::floor(side / h * w);
        box.x += std::floor((side - box.w) * 0.5f);
    } else if (h < w) {
        box.h = std::floor(side / w * h);
        box.y += std::floor((side - box.h) * 0.5f);
    }
    return box;
}

} // namespace

// Detail view ---------------------------------------------------------------------------------------------

void DetailView::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<DetailView>, int(sizeof(DetailView)), 24, 24,
        0x1700, 6);
}

DetailView::DetailView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<DetailView>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    // This count must match the length of the name table set next to it.
    d.numColours = 7;
    d.colourNames = kDetailColours;
    initSlots(d);
}

ListView* DetailView::listView()
{
    // Looked up on first use and not in the constructor, since the partner may be created later
    // than this view. The search starts at the parent, from where both views can be reached.
    if (!mListView)
        mListView.reset(findNamed<ListView>(parent, "editCursorListView"));
    return mListView.get();
}

// The list draws the graphic and the hotspot numbers of every visible cursor, so a change made
// here makes its rows out of date too.
void DetailView::redrawPair()
{
    invalidate();
    if (ListView* list = listView())
        list->invalidate();
}

vec2 DetailView::shownSize() const
{
    return mCursor ? mCursor->getSize() : vec2 {};
}

void DetailView::updateNormalisedHotspot()
{
    const vec2 size = shownSize();
    // Stores the hotspot as a fraction of the size: 8 in a width of 32 becomes 0.25. A zero side
    // gives 0 instead of a division by zero.
    mNormalisedHotspot = { size.x != 0 ? mHotspot.x / size.x : 0, size.y != 0 ? mHotspot.y / size.y : 0 };
}

void DetailView::loadSizeInts()
{
    // The integers behind the bound size fields take the whole part of the shown size; without a
    // cursor both become 0.
    const vec2 size = shownSize();
    width = int32_t(size.x);
    height = int32_t(size.y);
}

void DetailView::setCursor(const std::string& name, KT_Cursor* cursor)
{
    // The name is kept even when the cursor is null, because setCursorGraphic needs it to define
    // the cursor later. Cursor and hotspot must be set before the calls below, which read them.
    mName = name;
    mCursor = cursor;
    mHotspot = cursor ? cursor->getHotspot() : vec2 {};
    hotspotX = int32_t(mHotspot.x);
    hotspotY = int32_t(mHotspot.y);
    setLabel(this, "editCursorNameContent", mName);
    updateGraphicInfo();
    loadSizeInts();
    updateNormalisedHotspot();
    invalidate();
}

void DetailView::updateGraphicInfo()
{
    // A graphic named "arrow" of 32 x 16 is written as "arrow (32,16)"; without a cursor or
    // graphic the label is emptied.
    KT_Graphic* graphic = mCursor ? mCursor->getGraphic() : nullptr;
    setLabel(this, "editCursorGfxContent",
        graphic ? fmt::format("{} ({},{})", graphic->getName(), int(graphic->getWidth()), int(graphic->getHeight()))
                : std::string());
}

void DetailView::setHotspot(vec2 p)
{
    if (!mCursor || mCursor->isSystemCursor())
        return;
    // A cursor without a width has no range to keep the hotspot in, so nothing is changed.
    const vec2 size = mCursor->getSize();
    if (size.x == 0)
        return;
    // The lower limit is applied last and so wins. With a width of 32, a point at 40 becomes 32
    // and a point at -3 becomes 1. Callers can therefore pass positions outside the preview box.
    const float x = std::max(std::min(p.x, size.x), 1.0f);
    const float y = std::max(std::min(p.y, size.y), 1.0f);
    if (vec2 { x, y } == mCursor->getHotspot())
        return;
    // The member keeps the fraction a drag can produce, while the integers for the fields drop it:
    // 12.7 is shown as 12. The normalised hotspot is left alone here on purpose of the callers:
    // resizeCursor needs the old fraction, the others update it afterwards.
    mHotspot = { x, y };
    hotspotX = int32_t(x);
    hotspotY = int32_t(y);
    mCursor->setHotspot(mHotspot);
    redrawPair();
}

void DetailView::setCursorGraphic(KT_Graphic* graphic)
{
    // System cursors cannot be edited; setHotspot and resizeCursor turn them away as well.
    if (!mView || (mCursor && mCursor->isSystemCursor()))
        return;
    if (mCursor) {
        mCursor->setGraphic(graphic);
    } else {
        if (mName.empty() || !graphic)
            return; // nothing to define
        // The cursor built here is a temporary, so the pointer to keep is fetched from the view
        // manager by name afterwards.
        mView->addCursor(KT_Cursor(mName, graphic, mHotspot, {}, false));
        mCursor = mView->getCursor(mName.c_str());
    }
    width = graphic ? int32_t(graphic->getWidth()) : 0;
    height = graphic ? int32_t(graphic->getHeight()) : 0;
    updateGraphicInfo();
    // The hotspot fields take their upper limits from the graphic, so they are bound again when it
    // changes.
    bindHotspotFields();
    if (mCursor) {
        // Passing the cursor its own hotspot applies the limits of the new size: a hotspot at 30
        // moves to 16 when the cursor is now 16 wide, and one at 0 moves to 1.
        setHotspot(mCursor->getHotspot());
        updateNormalisedHotspot();
    }
    redrawPair();
}

void DetailView::resizeCursor(float w, float h)
{
    KT_Graphic* graphic = mCursor ? mCursor->getGraphic() : nullptr;
    if (!graphic || mCursor->isSystemCursor())
        return;
    const float gw = graphic->getWidth(), gh = graphic->getHeight();
    const vec2 current = mCursor->getSize();
    if (vec2 { w, h } == current)
        return;
    // The side that differs from the current size leads, and the width wins if both differ. For a
    // 32 x 16 graphic shown at its own size, entering a width of 64 gives the height 64 * 16 / 32
    // = 32. Graphics with a zero side skip this, which avoids dividing by zero.
    if (scaleProportional && gw > 0 && gh > 0) {
        if (w != current.x)
            h = w * gh / gw;
        else
            w = h * gw / gh;
    }
    // Returning to the graphic's own size drops an explicit size instead of storing an equal one,
    // so the cursor has no fixed size again. "Reset Size" depends on this branch.
    bool hadSize = false;
    mCursor->getExplicitSize(hadSize);
    if (hadSize && w == gw && h == gh)
        mCursor->setSize({}, false);
    else
        mCursor->setSize({ w, h }, true);
    // Proportional scaling may have changed the side the user did not enter, so both integers are
    // read back from the cursor.
    loadSizeInts();
    bindHotspotFields();
    // Keeps the hotspot at the same relative place: 0.25 of a new width of 64 gives 16. The stored
    // fraction is not recomputed from the rounded result, so rounding does not add up over several
    // resizes.
    const vec2 size = mCursor->getSize();
    setHotspot({ std::round(mNormalisedHotspot.x * size.x), std::round(mNormalisedHotspot.y * size.y) });
    invalidate();
}

void DetailView::bindHotspotFields()
{
    KT_Graphic* graphic = mCursor ? mCursor->getGraphic() : nullptr;
    const int w = graphic ? int(graphic->getWidth()) : 0;
    const int h = graphic ? int(graphic->getHeight()) : 0;
    // The field is given the address of the member, and receiveMessage compares against that same
    // address to tell which number was committed.
    if (auto* x = findNamed<KT_View_EditMenus>(this, "editCursorHotspotX"))
        x->bindInt(this, nullptr, &hotspotX, nullptr, 0, w);
    if (auto* y = findNamed<KT_View_EditMenus>(this, "editCursorHotspotY"))
        y->bindInt(this, nullptr, &hotspotY, nullptr, 0, h);
}

void DetailView::bindSizeFields()
{
    if (auto* w = findNamed<KT_View_EditMenus>(this, "editCursorCustomWidth"))
        w->bindInt(this, nullptr, &width, nullptr, 1, 999);
    if (auto* h = findNamed<KT_View_EditMenus>(this, "editCursorCustomHeight"))
        h->bindInt(this, nullptr, &height, nullptr, 1, 999);
    loadSizeInts();
}

void DetailView::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // The field has already written the member when this arrives, so the values are read from
    // there. The fraction is updated after setHotspot, because that call may have limited the
    // position.
    if (message == KT_View_EditMenus::kMessageValueCommitted) {
        if (data == &hotspotX || data == &hotspotY) {
            setHotspot({ float(hotspotX), float(hotspotY) });
            updateNormalisedHotspot();
        } else if (data == &width || data == &height) {
            resizeCursor(float(width), float(height));
        }
    } else if (message == kMessagePreferencesChanged) {
        // Binding needs the fields to be found by name, so it is repeated on this message instead
        // of being done in the constructor.
        bindHotspotFields();
        bindSizeFields();
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

KT_Rect DetailView::previewBox() const
{
    const KT_Rect square { mBounds.x + kPreviewMargin, mBounds.y + kPreviewMargin, kPreviewSize, kPreviewSize };
    KT_Graphic* graphic = mCursor ? mCursor->getGraphic() : nullptr;
    if (!graphic)
        return square;
    const vec2 size = mCursor->getSize();
    return fitted(square, size.x, size.y);
}

vec2 DetailView::viewToCursor(vec2 p) const
{
    const KT_Rect box = previewBox();
    // Without a graphic the box itself serves as the size, which makes the scale 1. For a 32 x 32
    // cursor in the box of 96, a point 48 pixels from the left edge becomes 48 * 32 / 96 = 16.
    // Points beside the fitted box give values outside the cursor, which setHotspot limits.
    const vec2 size = mCursor && mCursor->getGraphic() ? mCursor->getSize() : vec2 { box.w, box.h };
    return { (p.x - box.x) * size.x / box.w, (p.y - box.y) * size.y / box.h };
}

vec2 DetailView::cursorToView(vec2 c) const
{
    // The exact inverse of viewToCursor; both must use the same box and size, or the marker would
    // not appear under the pointer that placed it.
    const KT_Rect box = previewBox();
    const vec2 size = mCursor && mCursor->getGraphic() ? mCursor->getSize() : vec2 { box.w, box.h };
    return { c.x * box.w / size.x + box.x, c.y * box.h / size.y + box.y };
}

bool DetailView::mouseDown(vec2 point, int modifiers)
{
    // Tested before the preview square, so the menu opens from anywhere in the view.
    if (modifiers & 2)
        return optionsMenu(point, modifiers);
    const KT_Rect square { mBounds.x + kPreviewMargin, mBounds.y + kPreviewMargin, kPreviewSize, kPreviewSize };
    if (point.x < square.x || point.y < square.y || point.x > square.x + square.w || point.y > square.y + square.h)
        return false;
    // Drags count only after a press inside the preview square. They may then leave it, since
    // setHotspot limits the position.
    mDragging = true;
    setHotspot(viewToCursor(point));
    updateNormalisedHotspot();
    return true;
}

void DetailView::mouseDrag(vec2 point, int)
{
    if (!mDragging)
        return;
    setHotspot(viewToCursor(point));
    updateNormalisedHotspot();
}

void DetailView::mouseUp(vec2 point, int modifiers)
{
    // The release point is applied while the flag is still set; clearing it first would make
    // mouseDrag ignore the last position.
    mouseDrag(point, modifiers);
    mDragging = false;
}

bool DetailView::optionsMenu(vec2 point, int)
{
    if (!mView)
        return false;
    // The action pointers below refer to entries of this menu, so they must be set up before the
    // menu is moved into showMenuAt.
    KT_Menu::Menu menu(mView);
    KT_Menu::Action* show = menu.addAction("Show Hotspot", true, [this] {
        showHotspot = !showHotspot;
        invalidate();
    });
    show->setCheckable();
    show->setChecked(showHotspot);
    show->setEnabled(mCursor != nullptr);
    KT_Menu::Action* proportional
        = menu.addAction("Scale Proportional", true, [this] { scaleProportional = !scaleProportional; });
    proportional->setCheckable();
    proportional->setChecked(scaleProportional);
    proportional->setEnabled(mCursor != nullptr);
    KT_Menu::Action* reset = menu.addAction("Reset Size", true, [this] {
        if (KT_Graphic* g = mCursor ? mCursor->getGraphic() : nullptr)
            resizeCursor(g->getWidth(), g->getHeight());
    });
    reset->setEnabled(mCursor && !mCursor->isSystemCursor());
    menu.addSeparator();
    // A system cursor passes no current graphic, because its graphic cannot be replaced here. The
    // last argument is false without a name, the case in which setCursorGraphic has nothing to
    // define.
    KT_Graphic* current = mCursor && !mCursor->isSystemCursor() ? mCursor->getGraphic() : nullptr;
    addGraphicsMenu(&menu, [this](KT_Graphic* g) { setCursorGraphic(g); }, current, !mName.empty());
    return mView->showMenuAt(point, 0, std::move(menu)) != 0;
}

void DetailView::draw(KT_Context* context)
{
    if (KT_Colour* back = getColour(0)) {
        context->setColour(back);
        context->fillRect(mBounds);
    }
    KT_Colour* border = getColour(1);
    if (border) {
        context->setColour(border);
        context->strokeRect(mBounds, 1);
    }
    const KT_Rect square { mBounds.x + kPreviewMargin, mBounds.y + kPreviewMargin, kPreviewSize, kPreviewSize };
    KT_Graphic* graphic = mCursor ? mCursor->getGraphic() : nullptr;
    const KT_Rect box = graphic ? fitted(square, graphic->getWidth(), graphic->getHeight()) : square;
    if (KT_Colour* fill = getColour(4)) {
        context->setColour(fill);
        context->fillRect(box);
    }
    if (border) {
        context->setColour(border);
        context->strokeRect(square, 1);
    }
    if (graphic) {
        // Drawn after the background fill and the frame, so the graphic covers both where they
        // meet.
        graphic->draw(context, box, 0);
    } else if (KT_Colour* unset = getColour(3)) {
        // A framed cross marks a name without a cursor or a cursor without a graphic.
        context->setColour(unset);
        context->strokeRect(square, 1);
        context->drawLine({ square.x, square.y }, { square.x + square.w, square.y + square.h }, 1);
        context->drawLine({ square.x + square.w, square.y }, { square.x, square.y + square.h }, 1);
    }
    if (showHotspot && mCursor) {
        // The marker comes last to stay above the graphic. The outer disc of radius 5 goes first,
        // since it would otherwise hide the inner one of radius 2.
        const vec2 at = cursorToView(mHotspot);
        context->setColour(getColour(6)); // none: opaque black
        context->fillCircle(at, 5);
        context->setColour(getColour(5));
        context->fillCircle(at, 2);
    }
}

// List view -----------------------------------------------------------------------------------------------

void ListView::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<ListView>, int(sizeof(ListView)), 24, 24, 0x1700,
        6);
}

ListView::ListView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<ListView>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = 12;
    d.colourNames = kListColours;
    initSlots(d);
}

DetailView* ListView::detailView()
{
    // Found on demand, as in DetailView::listView, so neither view depends on the other being
    // created first.
    if (!mDetailView)
        mDetailView.reset(findNamed<DetailView>(parent, "editCursorDetailView"));
    return mDetailView.get();
}

void ListView::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // In list mode 0 the names are collected from the controls, so a new control can add one.
    if (message == kMessageControlCreated)
        rebuildList();
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void ListView::setVisible(bool visible, int layers, bool withSiblings)
{
    // The state is read before the base class changes it, so only a real change from hidden to
    // visible rebuilds the list.
    const bool was = isVisible(false);
    KT_ViewControl::setVisible(visible, layers, withSiblings);
    if (!was && isVisible(false))
        rebuildList();
}

void ListView::rebuildList()
{
    if (!mView)
        return;
    // Mode 0 can give names that no cursor defines yet. They are drawn as unset, and choosing a
    // graphic for one defines it.
    mNames = listMode == 0 ? KT_Cursor::collectCursorNames(mView->getRootControl()) : mView->getCursorNames();
    // A selection that is no longer in the list is dropped here; the detail view is not told and
    // goes on showing its cursor.
    if (std::find(mNames.begin(), mNames.end(), mSelected) == mNames.end())
        mSelected.clear();
}

int ListView::rowShift() const
{
    // draw and mouseDown both use this value, so a press reaches the row that is drawn under the
    // pointer.
    const int rest = scroll % mRowHeight;
    return rest != 0 ? mRowHeight - rest : 0;
}

int ListView::maxScroll() const
{
    const float content = float(mRowHeight) * float(mNames.size());
    // With 100 names of 16 pixels in a view 200 high, the limit is 1600 - 200 = 1400; a list that
    // fits gives 0.
    return mBounds.h > content ? 0 : int(content - mBounds.h);
}

void ListView::clampScroll()
{
    scroll = std::clamp(scroll, 0, std::max(0, maxScroll()));
}

void ListView::drawScrollbar(KT_Context* context)
{
    context->saveState();
    const KT_Rect bar { mBounds.x + mBounds.w - kScrollbarWidth, mBounds.y, kScrollbarWidth, mBounds.h };
    context->setClipRect(bar);
    if (KT_Colour* back = getColour(10)) {
        context->setColour(back);
        context->fillRect(bar);
    }
    if (KT_Colour* knob = getColour(11)) {
        const KT_Rect track { bar.x + kScrollbarInset, bar.y + kScrollbarInset, bar.w - 2 * kScrollbarInset,
            bar.h - 2 * kScrollbarInset };
        // The knob has the same share of the track as the track has of the content. With a view
        // 200 high the track is 192, so 1600 pixels of content give a knob of 192 * 192 / 1600,
        // about 23 pixels. A list that fits fills the track.
        const float content = float(mNames.size()) * float(mRowHeight);
        // The rectangle is kept for mouseDown, which tests presses against the knob as last drawn.
        // It is set only when a knob colour exists, so without that colour the knob cannot be
        // dragged.
        if (float(mNames.size()) > track.h / float(mRowHeight))
            mKnob = { track.x, track.y + float(scroll) * track.h / content, track.w, track.h * track.h / content };
        else
            mKnob = track;
        context->setColour(knob);
        context->fillRect(mKnob);
    }
    context->restoreState();
}

void ListView::draw(KT_Context* context)
{
    drawScrollbar(context);
    context->saveState();
    const float lw = mBounds.w - kScrollbarWidth;
    const KT_Rect list { mBounds.x, mBounds.y, lw, mBounds.h };
    context->setClipRect(list);
    if (KT_Colour* back = getColour(0)) {
        context->setColour(back);
        context->fillRect(list);
    }
    context->setFontSize(11);
    const int rh = mRowHeight;
    const int first = scroll / rh;
    const int shift = rowShift();
    const int last = first + int(mBounds.h / float(rh)) + (shift != 0 ? 1 : 0);
    // Icons leave 2 pixels free on each side: 12 for rows of 16, 28 for rows of 32.
    const float s = float(rh - 4);
    KT_Rect row { mBounds.x, mBounds.y - float(shift), lw, float(rh) };
    KT_Rect icon { mBounds.x + 2, row.y + 2, s, s };
    // The fixed 80 leaves room for the hotspot column. With a list width of 184 and icons of 12,
    // the name runs from 16 to 108 and the hotspot text starts at 112.
    KT_Rect name { mBounds.x + s + 4, row.y + 1, lw - s - 80, s };
    KT_Rect hotspot { mBounds.x + lw - 72, row.y + 1, 70, s };
    for (int i = first; i < last && i < int(mNames.size()); ++i) {
        const std::string& n = mNames[size_t(i)];
        KT_Cursor* cursor = mView ? mView->findCursor(n) : nullptr; // none: an unset name, drawn as such
        const bool selected = n == mSelected;
        if (selected) {
            context->setColour(getColour(1)); // none: opaque black
            context->fillRect(row);
            if (KT_Colour* border = getColour(3)) {
                context->setColour(border);
                context->strokeRect(row, 1);
            }
        }
        KT_Graphic* graphic = cursor ? cursor->getGraphic() : nullptr;
        if (graphic) {
            if (KT_Colour* back = getColour(selected ? 9 : 8)) {
                context->setColour(back);
                context->fillRect(icon);
            }
            const float gw = graphic->getWidth(), gh = graphic->getHeight();
            KT_Rect at = icon;
            // The longer side fills the icon and the other is centred: a 16 x 32 graphic in an
            // icon of 12 gets the width 6 and moves right by 3.
            if (gh > gw) {
                at.w = std::floor(gw * s / gh);
                at.x += std::floor((s - at.w) * 0.5f);
            } else if (gw > gh) {
                at.h = std::floor(gh * s / gw);
                at.y += std::floor((s - at.h) * 0.5f);
            }
            graphic->draw(context, at, 1);
        } else if (KT_Colour* unset = getColour(selected ? 7 : 6)) {
            context->setColour(unset);
            context->fillRect(icon);
        }
        if (KT_Colour* text = getColour(selected ? 5 : 4)) {
            context->setColour(text);
            context->drawText(n.c_str(), &name, 0, 1);
            if (cursor) {
                const vec2 h = cursor->getHotspot();
                // Padded to three digits so that the column lines up: a hotspot of 4, 12 reads
                // "x:004 y:012".
                const std::string t = fmt::format("x:{:03.0f} y:{:03.0f}", h.x, h.y);
                context->drawText(t.c_str(), &hotspot, 0, 1);
            }
        }
        // All four rectangles move together, also for rows without a cursor, so that the columns
        // stay in line.
        row.y += float(rh);
        icon.y += float(rh);
        name.y += float(rh);
        hotspot.y += float(rh);
    }
    if (KT_Colour* border = getColour(2)) {
        context->setColour(border);
        context->strokeRect(list, 1);
    }
    context->restoreState();
}

void ListView::mouseWheel(float amount, int)
{
    // A positive amount moves towards the start of the list; the result is then held between 0 and
    // maxScroll.
    scroll -= int(amount);
    clampScroll();
    invalidate();
}

void ListView::dragKnob(vec2 point)
{
    const float content = float(mRowHeight) * float(mNames.size());
    // Reverses the knob placement of drawScrollbar, where the 8 is twice kScrollbarInset: with
    // 1600 pixels of content and a track of 192, moving 10 pixels scrolls by 83. It works from the
    // start of the drag and not from the last step, so going past an end and back again leaves no
    // offset.
    scroll = mScrollAtDrag + int((point.y - mDragStart.y) * content / (mBounds.h - 8));
    clampScroll();
    if (mView)
        mView->paint(&mBounds);
}

void ListView::mouseDrag(vec2 point, int)
{
    if (mKnobDragging)
        dragKnob(point);
}

void ListView::mouseUp(vec2 point, int)
{
    if (!mKnobDragging)
        return;
    // Applies the release position before the drag ends.
    dragKnob(point);
    mKnobDragging = false;
}

bool ListView::mouseDown(vec2 point, int modifiers)
{
    const float barX = mBounds.x + mBounds.w - kScrollbarWidth;
    if (point.x >= barX && point.x <= mBounds.x + mBounds.w && point.y >= mBounds.y
        && point.y <= mBounds.y + mBounds.h) {
        // The width test rejects the empty rectangle that is in place until a knob has been drawn.
        if (point.x >= mKnob.x && point.x <= mKnob.x + mKnob.w && point.y >= mKnob.y && point.y <= mKnob.y + mKnob.h
            && mKnob.w > 0) {
            mKnobDragging = true;
            mDragStart = point;
            mScrollAtDrag = scroll;
            return true;
        }
        // The rest of the scrollbar strip neither scrolls nor selects the row beside it.
        return false;
    }
    const float shift = float(rowShift());
    const int row = scroll / mRowHeight + int((shift + point.y - mBounds.y) / float(mRowHeight));
    // A press below the last row keeps the selection, and the menu then gets no row.
    const bool hit = row >= 0 && row < int(mNames.size());
    std::string rowName;
    if (hit) {
        rowName = mNames[size_t(row)];
        // Selecting comes before the menu, so the detail view already shows this row's cursor when
        // optionsMenu asks it for the current graphic.
        selectRow(rowName);
        if (mView) {
            mView->paint(&mBounds);
            if (DetailView* detail = detailView())
                mView->paint(detail->getPosition());
        }
    }
    if (modifiers & 2)
        return optionsMenu(point, modifiers, hit ? &rowName : nullptr);
    invalidate();
    return false;
}

void ListView::selectRow(const std::string& name)
{
    mSelected = name;
    // A name without a definition passes null, which the detail view shows as unset. Without a
    // detail view only the selection in the list changes.
    if (DetailView* detail = detailView())
        detail->setCursor(name, mView ? mView->findCursor(name) : nullptr);
}

bool ListView::optionsMenu(vec2 point, int, const std::string* row)
{
    if (!mView)
        return false;
    KT_Menu::Menu menu(mView);
    KT_Menu::Action* large = menu.addAction("Large Icons", true, [this] {
        largeIcons = !largeIcons;
        // Every position in the list follows from the row height, so it must change together with
        // the flag.
        mRowHeight = largeIcons ? 32 : 16;
        invalidate();
    });
    large->setCheckable();
    large->setChecked(largeIcons);
    KT_Menu::Action* defined = menu.addAction("Show Defined", true, [this] {
        listMode = listMode == 1 ? 0 : 1;
        // The two modes draw on different sources of names, so the list is built again, which may
        // clear the selection.
        rebuildList();
        invalidate();
    });
    defined->setCheckable();
    defined->setChecked(listMode == 1);
    menu.addSeparator();
    // The graphic is changed through the detail view, so the graphics entries appear only when
    // there is one. Without a row under the pointer no graphic is passed as current.
    if (DetailView* detail = detailView()) {
        KT_Cursor* cursor = detail->getShownCursor();
        KT_Graphic* current = row && cursor && !cursor->isSystemCursor() ? cursor->getGraphic() : nullptr;
        addGraphicsMenu(&menu, [detail](KT_Graphic* g) { detail->setCursorGraphic(g); }, current, row != nullptr);
    }
    return mView->showMenuAt(point, 0, std::move(menu)) != 0;
}

} // namespace KT_Edit_Cursors
