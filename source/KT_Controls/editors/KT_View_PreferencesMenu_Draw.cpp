// The preferences menu's layout, drawing, scrolling, mouse handling and the edit flow of a value.

#include "KT_View_PreferencesMenu.h"

#include "KT_Colour.h"
#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_PreferencesView.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Label.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kInfoLabelName = "PreferencesMenuInfo";
constexpr const char* kLatencyHint = "* We recommend leaving the 'Base Latency' setting at '16 samples' unless your "
                                     "host supports regular buffer sizes. Setting 'Base Latency' to 'off' may cause "
                                     "audio distortion.\n";
// The factor at index k belongs to the name at index k of kEditorScaleNames; choose relies on that
// pairing, for example index 5 stands for 1.0. The assertion below compares the lengths and not
// the order, so both tables must be edited together.
constexpr float kScaleFactors[] = { 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f,
    1.8f, 1.9f, 2.0f };
static_assert(std::size(kScaleFactors) == std::size(kEditorScaleNames));

/** The whole part of v; a look value of any size gives a number within int (NaN gives 0). */
int toInt(double v)
{
    // NaN passes through std::clamp unchanged, and converting it to int is undefined, so it is
    // caught first.
    if (std::isnan(v))
        return 0;
    // The limits are applied while the value is still a double, because casting an out-of-range
    // double to int is undefined. The cast then cuts towards zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<int>(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// All four edges count as inside.
bool contains(const KT_Rect& r, vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

KT_Rect inset(const KT_Rect& r, float d) { return { r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d }; }

// A null on either side compares as different, even when both are null.
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Layout

void KT_View_PreferencesMenu::updateLayout()
{
    // The width is derived from the look values and replaces the one in the bounds. With padding
    // 1, header width 200, bar offset 0 and bar width 15 it is 217; anything below 100 is raised
    // to 100.
    mBounds.w = std::max(100.0f, 2.0f * float(mPadding) + mHeaderWidth + mScrollbarOffsetX + mScrollbarWidth);
    // The pane is in editor coordinates because the bounds' origin is added; the value cells
    // recorded by draw are relative to the control instead.
    mPane = { mBounds.x + float(mPadding), mBounds.y + 1, mHeaderWidth, mBounds.h - 2 };
    mLaidOutHeight = mBounds.h;
    // contentHeight and draw read this pitch, so the layout has to run before either of them after
    // a change of font size, row factor or gap. Font size 10, factor 1.2 and gap 2 give 14.
    sRowPitch = mFontSize * mRowHeightFactor + sGapYRow;
}

double KT_View_PreferencesMenu::contentHeight() const
{
    // Each part is cut to a whole number before it is added. With gap 3, header 20 and pitch 15,
    // one expanded group of four entries gives 3 + 1 + 23 + 60 = 87. The sum is 64 bits wide
    // because each part may already be as large as an int can hold.
    int64_t h = toInt(sGapYRow);
    for (const PreferencesMenuGroup& g : mGroups) {
        h += int64_t(toInt(0.5 * sGapYRow)) + toInt(double(sHeaderHeight) + sGapYRow);
        if (g.expanded)
            h += int64_t(toInt(double(g.entries.size()) * sRowPitch));
    }
    return double(h);
}

void KT_View_PreferencesMenu::clampOffset()
{
    // The offset is zero at the top of the list and negative when scrolled down, within -range to
    // 0. Content of 500 in a pane of 200 gives a range of 300, so -350 becomes -300; content that
    // fits gives range 0 and pins the list to its top.
    const double range = std::max(0.0, contentHeight() - visibleHeight());
    // Look values of any size may make a drag's step meaningless; the list then goes back to its top.
    if (!std::isfinite(mOffset) || !(range <= double(std::numeric_limits<float>::max())))
        mOffset = 0;
    mOffset = static_cast<float>(std::max(-range, std::min(double(mOffset), 0.0)));
}

void KT_View_PreferencesMenu::resolveColours()
{
    // The control's own colour wins; the named colour of the view manager is the fallback. The
    // result can still be null, so users of these colours that skip drawing on null depend on
    // this.
    auto pick = [this](int slot, const char* fallback) {
        KT_Colour* c = getColour(slot);
        return c || !fallback || !mView ? c : mView->findColour(fallback);
    };
    mColours.border = pick(kBorder, "black");
    mColours.text = pick(kText, "red");
    // There is no fallback here: without a background colour drawValueCell leaves the cell
    // unfilled.
    mColours.background = pick(kBackground, nullptr);
    mColours.headerText = pick(kHeaderTextColour, "black");
    mColours.headerFill = pick(kHeaderColour, "white");
    mColours.nameText = pick(kPropertyNameColour, "white");
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

void KT_View_PreferencesMenu::draw(KT_Context* context)
{
    if (!context)
        return;
    // The cast gives null when the control of that name is not a label; the hint and its star are
    // then both left out.
    KT_View_Label* info = mView ? dynamic_cast<KT_View_Label*>(KT_GuiObject::findByName(mView->getRootControl(), kInfoLabelName))
                                : nullptr;
    // The info label shows the latency hint while that row is drawn; it is set once per paint, and only when
    // it changes, so painting the menu does not invalidate the label again and again.
    const char* infoText = "";
    // The order matters: updateLayout sets the pane and the row pitch from which clampOffset works
    // out the range, and the clamped offset is needed for the first row's position below.
    // mouseDrag also leaves its offset for this clamp.
    resolveColours();
    updateLayout();
    clampOffset();
    const float bx = mBounds.x, by = mBounds.y;
    context->saveState();
    if (mFont)
        context->setFont(mFont);
    context->setFontSize(mFontSize);
    // The offset is zero or negative, so scrolling down moves the first header up. With gap 3 and
    // offset -50.5 the list starts at -47.
    int y = toInt(double(sGapYRow) + mOffset);
    // The cells are recorded afresh with each drawing, so mouseDown tests against what was last
    // painted. They hold borrowed entry pointers.
    mHitCells.clear();

    const KT_Rect paneBack { mPane.x - float(mPadding), mPane.y, 2.0f * float(mPadding) + mHeaderWidth, mPane.h };
    if (KT_Colour* c = getColour(kBackgroundScrollPane)) {
        context->setColour(c);
        context->fillRect(paneBack);
    }
    if (KT_Colour* c = getColour(kBorderScrollPane)) {
        context->setColour(c);
        context->strokeRect(paneBack, 1);
    }
    // The clip starts 6 below the pane's top and ends 2 above its bottom, which keeps partly
    // scrolled rows off the pane's border.
    context->setClipRect({ mPane.x, mPane.y + 6, mHeaderWidth, mPane.h - 8 });

    const float rowH = rowHeight();
    for (PreferencesMenuGroup& group : mGroups) {
        if (group.entries.empty())
            continue;
        drawGroupHeader(context, group, float(mPadding), float(y), mHeaderWidth, sHeaderHeight);
        context->setFontSize(mFontSize);
        y = toInt(double(sHeaderHeight) + sGapYRow + y);
        // A collapsed group records no hit cells, so its values cannot be clicked.
        if (!group.expanded)
            continue;
        for (KT_PreferenceEntry* e : group.entries) {
            std::string text = e->displayName.empty() ? std::string(e->key) : e->displayName;
            // The star is added when the label exists to carry the note it points to. If this row
            // is not drawn, infoText stays empty and the label is cleared after the loop.
            if (info && same(e->key, "BaseLatencyBuffer16")) {
                infoText = kLatencyHint;
                text = "* " + text;
            }
            const float nameX = bx + float(mPadding) + mPropertyNameOffsetX;
            if (isEditModeOn()) {
                context->saveState();
                context->setColour(mView ? mView->findColour("red") : nullptr);
                context->strokeRect({ nameX + 0.5f, by + float(y) + 0.5f, mPropertyNameWidth - 1, rowH - 1 }, 0.5f);
                context->restoreState();
            }
            context->setColour(mColours.nameText);
            KT_Rect nameBox { nameX, by + float(y) + mFontVOffset, mPropertyNameWidth, 1.1f * mFontSize };
            // Alignment 0 starts the text half a font size in from the edge, 5 units at size 10.
            if (mNameTextAlignment == 0)
                nameBox.x += 0.5f * mFontSize;
            context->drawText(text.c_str(), &nameBox, mNameTextAlignment, mFontVAlignment);
            // An entry without choices shows its name alone: it gets no value cell and no hit
            // cell, so a click cannot open a menu for it.
            if (e->uiType != KT_PreferenceEntry::kNoChoices) {
                // This text remains when the stored value equals none of the options.
                std::string value = "-select-";
                for (const KT_NameCell& option : e->options) {
                    // The raw option text is compared and the display text is looked up
                    // afterwards. The length limit keeps the comparison inside the option's
                    // fixed-size cell.
                    if (std::strncmp(option.text, e->value, KT_NameCell::kSize) == 0) {
                        value = shownValue(e->key, option.text);
                        break;
                    }
                }
                // This x is relative to the control: drawValueCell adds the bounds' origin itself,
                // and the hit cell needs the relative value because mouseDown compares it with a
                // local point.
                const float x = float(mPadding) + mPropertyNameOffsetX + mPropertyNameWidth + sGapXColumn;
                drawValueCell(context, value, x, float(y), mValueWidth);
                // The clickable area is one unit larger than the drawn cell on each side.
                mHitCells.push_back({ { x - 1, float(y) - 1, mValueWidth + 2, rowH + 2 }, e });
            }
            // The position is cut to a whole unit after each row. With a pitch of 14.4, rows
            // starting at 10 fall at 10, 24 and 38.
            y = toInt(double(y) + sRowPitch);
        }
        y = toInt(double(y) + 0.5 * sGapYRow);
    }
    // The pane's clip must be dropped here, since the scroll bar lies outside it.
    context->restoreState();
    if (info && std::strcmp(info->getText() ? info->getText() : "", infoText) != 0)
        info->setText(infoText);
    drawScrollBar(context, 2.0f * float(mPadding) + mHeaderWidth + mScrollbarOffsetX, 0);
}

void KT_View_PreferencesMenu::drawGroupHeader(KT_Context* context, PreferencesMenuGroup& group, float x, float y,
    float w, float h)
{
    const float bx = mBounds.x, by = mBounds.y;
    context->saveState();
    context->setFontSize(mHeaderFontSize);
    // A stroke of width 1 is centred on its path, so the half unit offset and the size less one
    // keep the border exactly within x to x + w. The fill is inset by another half unit and ends
    // where the border begins.
    const KT_Rect r { bx + x + 0.5f, by + y + 0.5f, w - 1, h - 1 };
    if (mColours.headerFill) {
        context->setColour(mColours.headerFill);
        context->fillRect(inset(r, 0.5f));
    }
    if (mColours.border) {
        context->setColour(mColours.border);
        context->strokeRect(r, 1);
    }
    context->setColour(mColours.headerText);
    KT_Rect box { bx + x, by + y + float(mHeaderTextVOffset), w, h };
    if (mHeaderTextAlignment == 0)
        box.x += 0.5f * mHeaderFontSize;
    context->drawText(group.name.c_str(), &box, mHeaderTextAlignment, 1);
    // The underscore starts at the text's left edge, including the indent above, and takes the
    // header text colour that is still set. Length 0 turns it off.
    if (mUnderscoreLength > 0) {
        const float lineY = r.y + r.h + mUnderscoreOffsetY;
        context->drawLine({ box.x, lineY }, { box.x + mUnderscoreLength, lineY }, mUnderscoreWidth);
    }
    context->restoreState();
    if (!mShowExpandButtons)
        return;
    // The button is centred in the square at the header's right end. A height of 20 with factor
    // 0.5 gives a side of 10 and a margin of 5; factor 1 fills the square.
    const float s = mExpandButtonSizeFactor * h, m = (h - s) / 2;
    // The rectangle is stored in editor coordinates, so mouseDown must test it with the unshifted
    // point.
    group.hitRect = { bx + x + w - h + m, by + y + m, s, s };
    if (mColours.headerText) {
        context->setColour(mColours.headerText);
        context->strokeRect({ group.hitRect.x + 0.5f, group.hitRect.y + 0.5f, s - 1, s - 1 }, 1);
    }
    if (KT_Graphic* g = getGraphic(kExpand))
        g->draw(context, group.hitRect, group.expanded ? 1 : 0);
}

void KT_View_PreferencesMenu::drawValueCell(KT_Context* context, const std::string& text, float x, float y, float w)
{
    const float bx = mBounds.x, by = mBounds.y;
    const KT_Rect r { bx + x + 0.5f, by + y + 0.5f, w - 1, rowHeight() - 1 };
    if (mColours.background) {
        context->setColour(mColours.background);
        context->fillRect(inset(r, 0.5f));
    }
    if (mColours.border) {
        context->setColour(mColours.border);
        context->strokeRect(r, 1);
    }
    context->setColour(mColours.text);
    KT_Rect box { bx + x, by + y + mFontVOffset, w, 1.1f * mFontSize };
    if (mValueTextAlignment == 0)
        box.x += 0.5f * mFontSize;
    context->drawText(text.c_str(), &box, mValueTextAlignment, mFontVAlignment);
}

void KT_View_PreferencesMenu::drawScrollBar(KT_Context* context, float x, float y)
{
    const float bx = mBounds.x, by = mBounds.y, s = mScrollbarWidth;
    KT_Colour* colour = mColours.border;
    const KT_Rect up { bx + x + 0.5f, by + y + 0.5f, s - 1, s - 1 };
    context->setColour(colour);
    context->strokeRect(up, 1);
    if (KT_Graphic* g = getGraphic(kScrollUp))
        g->draw(context, up, 1);

    // These two values are relative to the control. With height 200 and bar width 15 the track
    // runs from 18 to 182, leaving 3 units to the button on either side.
    mBar.trackTop = 1.2f * s + y;
    mBar.trackLength = mBounds.h - 2.4f * s;
    const KT_Rect track { bx + x + 1, by + mBar.trackTop + 1, s - 2, mBar.trackLength - 2 };
    if (KT_Colour* c = getColour(kScrollbarBG)) {
        context->setColour(c);
        context->fillRect(track);
    }
    context->setColour(colour);
    context->strokeRect(track, 1);

    const KT_Rect area = inset(track, 0.15f * s);
    const double h = contentHeight(), v = visibleHeight(), length = area.h;
    // The thumb takes the visible share of the inner track: half the content visible in a length
    // of 160 gives 80. It is at least twice the bar's width, but the outer minimum lets the
    // track's length win when the track is shorter than that.
    const double wanted = h > 0 ? v / h * length : length;
    mBar.thumbLength = static_cast<float>(std::min(std::max(wanted, 2.0 * s), length));
    mBar.thumbTop = area.y;
    // The thumb's free travel maps onto the scroll range. With content 400, view 200, length 160
    // and thumb 80, an offset of -100 puts the thumb 40 below the top. Testing h > v also keeps
    // the divisor above zero.
    if (mOffset < 0 && h > v)
        mBar.thumbTop = static_cast<float>(area.y + (length - mBar.thumbLength) * -double(mOffset) / (h - v));
    context->setColour(getColour(kScrollbarHandle) ? getColour(kScrollbarHandle) : colour);
    context->fillRect({ area.x + 0.5f, mBar.thumbTop + 0.5f, area.w - 1, mBar.thumbLength - 1 });

    mBar.downTop = mBounds.h - s;
    const KT_Rect down { bx + x + 0.5f, by + y + mBar.downTop + 0.5f, s - 1, s - 1 };
    context->setColour(colour);
    context->strokeRect(down, 1);
    if (KT_Graphic* g = getGraphic(kScrollDown))
        g->draw(context, down, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse

bool KT_View_PreferencesMenu::mouseDown(vec2 point, int)
{
    const vec2 local { point.x - mBounds.x, point.y - mBounds.y };
    // Forgetting the entry first means that a press which opens no option menu leaves nothing for
    // a later choice to be stored in.
    mCurrentEntry = nullptr;
    for (const HitCell& cell : mHitCells) {
        if (contains(cell.rect, local) && cell.entry->uiType != KT_PreferenceEntry::kNoChoices) {
            openOptionMenu(local, cell.entry);
            return false;
        }
    }
    // Everything left of the scroll-bar column belongs to the list, and a press there starts no
    // drag.
    if (local.x < 2.0f * float(mPadding) + mHeaderWidth + mScrollbarOffsetX) {
        for (PreferencesMenuGroup& g : mGroups) {
            if (contains(g.hitRect, point)) {
                g.expanded = !g.expanded;
                invalidate();
            }
        }
        return false;
    }
    return pressScrollBar(local.y);
}

bool KT_View_PreferencesMenu::pressScrollBar(float localY)
{
    // A button press moves the list by a fifth of the thumb's free travel, but at least 10 units.
    // Track length 164 with half the content visible leaves 82 free, so the step is 16.4.
    const double h = contentHeight(), v = visibleHeight(), length = mBar.trackLength;
    const double wanted = h > 0 ? v / h * length : length;
    const double freeLength = length - std::min(std::max(wanted, 2.0 * mScrollbarWidth), length);
    const float step = static_cast<float>(std::max(10.0, freeLength / 5));
    // The small gap between a button and the track counts as part of that button. The upper side
    // adds to the offset, moving towards 0, and the lower side subtracts.
    if (localY <= mBar.trackTop || localY >= mBar.downTop) {
        mOffset += localY <= mBar.trackTop ? step : -step;
        clampOffset();
        invalidate();
        return false;
    }
    mDragging = true;
    // The thumb's top is stored in editor coordinates and is made local to match the press. The
    // distance kept below lets the thumb be held where it was grabbed instead of jumping to the
    // pointer.
    const float thumb = mBar.thumbTop - mBounds.y;
    if (localY >= thumb && localY < thumb + mBar.thumbLength)
        mGrabOffset = localY - thumb;
    return true;
}

void KT_View_PreferencesMenu::mouseDrag(vec2 point, int)
{
    if (!mDragging)
        return;
    const float y = std::trunc(point.y - mBounds.y);
    // Movement beyond the track's ends is ignored, so the list stays where it was until the
    // pointer returns. Inside, the offset changes by the pointer's distance from the grabbed spot:
    // thumb top 50, grab 10 and pointer 65 scroll by 5.
    if (y < mBar.trackTop || y > mBar.trackTop + mBar.trackLength)
        return;
    // Not clamped here: the next drawing clamps the offset and places the thumb from it.
    mOffset -= y - (mBar.thumbTop - mBounds.y + mGrabOffset);
    invalidate();
}

void KT_View_PreferencesMenu::mouseUp(vec2, int) { mDragging = false; }

void KT_View_PreferencesMenu::mouseWheel(float amount, int)
{
    // When the whole list fits, the wheel just returns it to the top.
    if (visibleHeight() > contentHeight()) {
        mOffset = 0;
        invalidate();
        return;
    }
    // The amount is cut to a whole number before it is multiplied, so at speed 10 an amount of 0.9
    // does nothing and -1.5 scrolls by 10.
    const int step = toInt(double(toInt(amount)) * mScrollSpeed);
    if (step >= -1 && step <= 1)
        return;
    mOffset += float(step);
    clampOffset();
    invalidate();
}

// ---------------------------------------------------------------------------------------------------------------
// The edit flow of a value

void KT_View_PreferencesMenu::openOptionMenu(vec2 local, KT_PreferenceEntry* entry)
{
    if (!mView)
        return;
    mView->beginMenu(this, local, 0);
    // handleMenuItem refuses a choice without this entry, so it is set before the menu pops up.
    mCurrentEntry = entry;
    // If no option equals the stored value, the first one is checked; if several do, the last one
    // is.
    int current = 0;
    for (int j = 0; j < entry->optionCount(); ++j)
        if (std::strncmp(entry->options[size_t(j)].text, entry->value, KT_NameCell::kSize) == 0)
            current = j;
    for (int j = 0; j < entry->optionCount(); ++j) {
        char* option = entry->options[size_t(j)].text;
        // The item displays the shown text but carries the raw option as its data, which is what
        // gets stored. The shown string lasts for one pass of the loop, hence the copy flag; the
        // option stays in the store's entry.
        const std::string shown = shownValue(entry->key, option);
        mView->addMenuItem(0, kChooseItemId, shown.c_str(), nullptr,
            KT_ViewMan::kFlagCheckable | (j == current ? KT_ViewMan::kFlagChecked : 0) | KT_ViewMan::kFlagCopyText,
            option);
    }
    // The position passed here counts from one, in line with handleMenuItem, where index 0 means
    // no choice.
    mView->popUpMenu(current + 1, 0);
}

bool KT_View_PreferencesMenu::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // The low 16 bits of an item id hold the command and the high bits a marker: kChooseItemId is
    // 0x10005. An item with this command but another marker is consumed without effect.
    if (menuTag == 0 && item->menuNumber() == 0 && (item->id & 0xffff) == kCommandChoose) {
        if ((item->id & ~0xffff) != 0x10000)
            return true;
        if (!mCurrentEntry || mCurrentEntry->uiType == KT_PreferenceEntry::kNoChoices || !item->data) {
            debugPrint(KT_LogLevel::error, "ERROR!! Well, currentEditPref should not be null at this point..");
            return true;
        }
        char chosen[KT_NameCell::kSize] = {};
        // The last byte stays zero, so the text is terminated even if the option fills its cell.
        // The copy also keeps the choice independent of the entry it came from.
        std::memcpy(chosen, item->data, KT_NameCell::kSize - 1);
        choose(chosen);
        return true;
    }
    const bool used = KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
    // The font control may have changed the font size, on which the row pitch depends.
    if (isEditModeOn()) {
        updateLayout();
        invalidate();
    }
    return used;
}

// The caller must have checked that mCurrentEntry is set, as handleMenuItem does.
void KT_View_PreferencesMenu::choose(const char* chosen)
{
    if (!mView)
        return;
    // The store's entry may be searched and rewritten while its value is stored: work on copies.
    const std::string type = mCurrentEntry->type, key = mCurrentEntry->key;
    const int id = mCurrentEntry->id, kind = mCurrentEntry->kind;
    // Gamma is passed on as the option's position in the list, not as its text, and the general
    // store call below is not reached.
    if (key == "Graphics Gamma") {
        for (int j = 0; j < mCurrentEntry->optionCount(); ++j)
            if (same(mCurrentEntry->options[size_t(j)].text, chosen))
                mView->setGraphicsGamma(j);
        return;
    }
    // The new scale is applied at once, then control falls through so that the choice is stored as
    // well.
    if (key == "DefaultUISize") {
        for (size_t k = 0; k < std::size(kEditorScaleNames); ++k)
            if (same(kEditorScaleNames[k].text, chosen))
                mView->setGuiScale(kScaleFactors[k]);
    }
    // A skin found among the scripts is announced to the plug-in interface, selected, and stored
    // with the silent call. A name that matches no script falls through to the ordinary store
    // call.
    if (key == "DefaultSkin") {
        for (int i = 0; const KT_ScriptRecord* skin = mView->getScript(i); ++i) {
            if (skin->name != chosen)
                continue;
            if (KT_View_Interface* vi = mView->getViewInterface())
                vi->setStringParameterByName("PCore", "GFile", skin->name);
            mView->selectTheme(i);
            mView->setPreferenceSilently(type.c_str(), key.c_str(), chosen, id, kind, true);
            return;
        }
    }
    mView->setPreference(type.c_str(), key.c_str(), chosen, id, kind, true);
    // The message goes out after the value is stored, so a receiver that reads the preference gets
    // the new one.
    if (key == "WireTransparency" || key == "WireWeight")
        mView->sendMessage(2048, kMessageWireLook, 0, nullptr);
    mView->repaint();
}
