// The curve editor's frame: drawing (background, plot rectangle, clip, help
// box) and the mouse, wheel and key input it hands to the current controller.

#include "KT_UnorderedSplineEditor.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DisplayRecord.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ViewMan.h"
#include "UNO_ToolCode.h"

#include <algorithm>
#include <cmath>

using namespace UnoSpline;

// Passes drawing, mouse, wheel and key input to the current controller, which works directly on
// the editor's own edit curve and morph target through pointers. attachCurrent hands over those
// pointers with the plot rectangle and the visible range, and draw calls it each time, so a zoom
// or resize reaches the controller with the next redraw. Drags, releases, double clicks and
// handled keys are followed by sendCurves, while a press or a hover sends nothing. The hints
// gathered while hovering are kept in members and shown later by draw as the help box.
void KT_UnorderedSplineEditor::attachCurrent()
{
    if (currentController)
        currentController->attach(plotRect(), &editCurve, &morphTarget, visibleFrom, visibleTo);
}

void KT_UnorderedSplineEditor::draw(KT_Context* context)
{
    if (!context)
        return;
    if (KT_Graphic* background = getGraphic(kGraphicShapeBG))
        background->draw(context, mBounds, 1.0f);
    if (KT_Colour* border = getColour(kColourBorder)) {
        context->setColour(border);
        context->fillRect(mBounds);
    }
    if (currentController) {
        KT_Colour* colours[kNumColours];
        for (int i = 0; i < kNumColours; ++i)
            colours[i] = getColour(i);
        currentController->setupColours(mView, colours, kNumColours);
        // The copy has to come first: slot 6 is then overwritten with labelAlignment, which a
        // later copy would undo.
        std::copy(std::begin(drawProperties), std::end(drawProperties), currentController->drawProperties);
        currentController->drawProperties[6] = float(labelAlignment);
        currentController->loopHandleGraphics[0] = getGraphic(kGraphicLoopL);
        currentController->loopHandleGraphics[1] = getGraphic(kGraphicLoopR);
        attachCurrent();
        context->saveState();
        // The clip leaves a border of 2 on each side, hence 4 less in width and height. It is
        // restored before the help box, which uses the full bounds.
        context->setClipRect({ mBounds.x + 2, mBounds.y + 2, mBounds.w - 4, mBounds.h - 4 });
        currentController->drawOverlay(*context);
        context->restoreState();
    }
    if (helpOn && hintCount > 0) {
        const float height = float(hintCount) * 20.0f;
        // The box goes to the half the pointer is not in. With bounds from y 0 to 64 and one hint,
        // a pointer at y 50 puts it at y 0, and a pointer at y 10 puts it at y 44.
        const bool top = hoverPoint.y > mBounds.y + mBounds.h / 2;
        const KT_Rect box { mBounds.x, top ? mBounds.y : mBounds.y + mBounds.h - height, mBounds.w, height };
        if (KT_Colour* c = getColour(kColourMorphVectors))
            context->setColour(c);
        else
            context->setColourRGBA8(0x40);
        context->fillRect(box);
        if (KT_Colour* c = getColour(kColourKnots))
            context->setColour(c);
        else
            context->setColourRGBA8(0xFFFFFFFF);
        context->setFontSize(12);
        for (int i = 0; i < hintCount && i < kMaxHints; ++i) {
            const KT_Rect row { box.x, box.y + 20.0f * float(i), box.w, 20 };
            context->drawText(hintTexts[i].c_str(), &row, 0, 0);
        }
    }
}

void KT_UnorderedSplineEditor::updateValueDisplay()
{
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    if (!record || !currentController)
        return;
    char label[64] = {}, value[64] = {};
    // When the controller has no hint for the moment, the display keeps its last name and value.
    if (!currentController->getValueHint(label, value))
        return;
    record->setName(label);
    record->setValue(value);
    mView->commitDisplayRecord(0, 1);
}

bool KT_UnorderedSplineEditor::mouseDown(vec2 point, int modifiers)
{
    // Cleared on each press so that mouseUp can tell a plain click from a drag.
    dragging = false;
    downPoint = point;
    if (!currentController)
        return false;
    if (modifiers & 2) {
        std::vector<int> codes;
        std::map<int, std::string> labels;
        // When the controller offers no menu for this point, the press goes on to its mouseDown
        // below, with the second flag set.
        if (currentController->collectContextMenu(point, codes, labels)) {
            KT_Menu::Menu menu(mView);
            for (int code : codes) {
                const PaletteItem* item = findItem(code);
                // A code without a palette item is left out of the menu; HarmonicGrid, for
                // example, only gets an item when curveKind is 0 as the items are built.
                if (!item)
                    continue;
                const auto label = labels.find(code);
                const std::string text = label != labels.end() ? label->second : std::string(item->label);
                switch (item->type) {
                case PaletteItem::kSeparator:
                    menu.addSeparator();
                    break;
                case PaletteItem::kInert:
                    // Inert items appear as enabled entries that do nothing when chosen.
                    menu.addAction(text, true, [] {});
                    break;
                case PaletteItem::kMomentary: {
                    // The code is captured by value because the entry is chosen after this loop
                    // has ended.
                    KT_Menu::Action* action = menu.addAction(text, true, [this, code] { handleToolCode(code, 1); });
                    action->setEnabled(isToolCodeActive(code, 1));
                    break;
                }
                default:
                    break;
                }
            }
            return mView ? mView->showMenuAt(point, 0, std::move(menu)) != 0 : false;
        }
    }
    const bool handled = currentController->mouseDown(point, (modifiers & 1) != 0, (modifiers & 2) != 0,
                                                      (modifiers & 4) != 0);
    updateValueDisplay();
    invalidate();
    return handled;
}

void KT_UnorderedSplineEditor::mouseDrag(vec2 point, int)
{
    dragging = true;
    if (!currentController)
        return;
    // A travel of zero or less would break the divisions below, so 200 stands in. With 200, a
    // pointer 100 to the right of the press point and 50 less in y gives dx 0.5 and dy 0.25. Both
    // are measured from the press point, not from the previous drag event.
    const float travel = mouseTravel > 0 ? mouseTravel : 200.0f;
    const float dx = (point.x - downPoint.x) / travel;
    const float dy = -(point.y - downPoint.y) / travel;
    currentController->mouseDrag(point, dx, dy);
    updateValueDisplay();
    sendCurves();
    invalidate();
}

void KT_UnorderedSplineEditor::mouseUp(vec2 point, int)
{
    if (currentController)
        currentController->mouseUp(point, dragging);
    dragging = false;
    sendCurves();
    refreshPalette();
    invalidate();
}

bool KT_UnorderedSplineEditor::acceptsDoubleClick()
{
    return currentController && currentController->acceptsDoubleClick();
}

void KT_UnorderedSplineEditor::doubleClick(vec2 point, int)
{
    if (!currentController) {
        debugPrint("Doubleclick but no Controller");
        return;
    }
    if (!currentController->acceptsDoubleClick()) {
        debugPrint("Doubleclick but Controller does not want it");
        return;
    }
    currentController->doubleClick(point);
    sendCurves();
    invalidate();
}

void KT_UnorderedSplineEditor::mouseWheel(float delta, int)
{
    // Zero, NaN and infinite amounts are dropped, since they would otherwise zoom for no reason or
    // spoil the visible range for good.
    if (!(delta != 0) || !std::isfinite(delta))
        return;
    float anchor = lastMovedPoint.x;
    if (mView) {
        const vec2 mouse = mView->getLastMousePosition();
        const float ddx = mouse.x - lastMovedPoint.x, ddy = mouse.y - lastMovedPoint.y;
        // The last moved point stays the anchor unless the view reports the mouse at least 20 away
        // from it.
        if (std::sqrt(ddx * ddx + ddy * ddy) >= 20.0f)
            anchor = mouse.x;
    }
    const KT_Rect plot = plotRect();
    float f = plot.w > 0 ? (anchor - plot.x) / plot.w : 0.0f;
    // Within one percent of an edge the anchor snaps to it, so that end of the range stays where
    // it is while zooming.
    if (!std::isfinite(f) || f < 0.01f)
        f = 0;
    else if (f > 0.99f)
        f = 1;
    // Taken once before either end moves, so both shifts use the same span and the value under the
    // anchor stays put. With range 0.2 to 0.6 and the anchor in the middle, a negative amount
    // gives 0.1 to 0.7 and a positive one 0.25 to 0.55.
    const float span = visibleTo - visibleFrom;
    if (delta < 0) {
        visibleTo += (1 - f) * span * 0.5f;
        visibleFrom -= f * span * 0.5f;
    } else {
        visibleTo -= (1 - f) * span * 0.25f;
        visibleFrom += f * span * 0.25f;
    }
    // Each end is limited on its own, so at the limits the value under the anchor can shift.
    visibleTo = std::min(visibleTo, 1.0f);
    visibleFrom = std::max(visibleFrom, 0.0f);
    if (getSlider())
        updateSlider(visibleFrom, visibleTo);
    invalidate();
}

void KT_UnorderedSplineEditor::mouseMoved(vec2 point)
{
    if (!currentController)
        return;
    const bool redraw = currentController->mouseMoved(point, lastMovedPoint);
    updateValueDisplay();
    const std::vector<UNO_CursorHint>& hints = currentController->getCursors(point);
    bool changed = false;
    if (!hints.empty()) {
        if (hints[0].hint != lastHintText) {
            lastHintText = hints[0].hint;
            changed = true;
        }
        // The first hint also names the cursor; the others only add text lines.
        cursorName = hints[0].cursorName;
        hintTexts[0] = hints[0].hint;
        for (size_t i = 1; i < hints.size() && i < size_t(kMaxHints); ++i) {
            if (hintTexts[i] != hints[i].hint) {
                hintTexts[i] = hints[i].hint;
                changed = true;
            }
        }
    }
    const int count = int(std::min<size_t>(hints.size(), size_t(kMaxHints)));
    // A smaller count leaves old texts in the array, but draw reads no further than hintCount.
    if (count != hintCount) {
        hintCount = count;
        changed = true;
    }
    if (mView)
        mView->setCursor(count > 0 ? mView->getCursor(cursorName.c_str()) : nullptr);
    // The hover point is stored only together with a redraw, so the help box keeps its side until
    // a hint changes or the controller asks for a redraw.
    if (changed || redraw) {
        hovering = true;
        hoverPoint = point;
        invalidate();
    }
}

void KT_UnorderedSplineEditor::mouseExit()
{
    if (mView)
        mView->setCursor(nullptr);
    hovering = false;
    // This hides the help box, and the next move that brings hints differs from zero and so draws
    // it again.
    hintCount = 0;
    invalidate();
}

void KT_UnorderedSplineEditor::openCurveGesture()
{
    // While a gesture is open, further keys and commands add no more undo entries. Callers run
    // this before the controller acts, so the entries are added ahead of the change.
    if (!mView || mView->moveGestureOpen)
        return;
    for (int port : { int(kPortEditCurve), int(kPortGuide1), int(kPortGuide2), int(kPortGuide3) })
        addParameterUndo(port);
    mView->moveGestureOpen = true;
}

bool KT_UnorderedSplineEditor::handleKeyEvent(int code, int modifiers)
{
    // The keys h and m work without a controller, because they go through the palette item and not
    // straight to a tool.
    if (code == 'h')
        return clickStackItem(ToolCode::HSelect);
    if (code == 'm')
        return clickStackItem(ToolCode::Select);
    if (!currentController)
        return false;
    openCurveGesture();
    if (!currentController->handleKeyEvent(code, modifiers))
        return false;
    sendCurves();
    refreshPalette();
    invalidate();
    updateValueDisplay();
    return true;
}
