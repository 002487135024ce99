/*
 * A button that looks up its colours and graphics by its current state and leaves its behaviour to
 * delegates. Delegates that are not set are taken from the parent control when a creation or
 * preferences message arrives; mouse and key events are then passed to them. Hover text travels
 * separately: entering sends the button as a string provider, and getString supplies the text.
 * Drawing works in layers, from graphic and fills through the frame to the text, limited to the
 * part inside the clip.
 */
#include "KT_StateButton.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewDelegates.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cmath>

namespace KT_StateButton {

namespace {

/** The overlap of two rectangles; touching edges give an empty one at the contact. */
KT_Rect intersection(const KT_Rect& a, const KT_Rect& b)
{
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.right(), b.right());
    const float bottom = std::min(a.bottom(), b.bottom());
    // Clamping to 0 keeps disjoint rectangles from giving a negative width or height.
    return { left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top) };
}

bool meets(const KT_Rect& a, const KT_Rect& b)
{
    // Edges count as contact here, so a rectangle that merely touches the clip still passes.
    return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

void fill(KT_Context* context, KT_Colour* colour, const KT_Rect& rect)
{
    context->setColour(colour);
    context->fillRect(rect);
}

} // namespace

Control::Control(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<Control>;
    setDefaultName(kTypeName);
    initSlots(KT_ControlClassDescriptor {});
}

Control::~Control() = default;

void Control::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<Control>, int(sizeof(Control)), kDefaultWidth,
        kDefaultHeight, 0, 1);
}

void Control::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageControlCreated || message == kMessagePreferencesChanged) {
        KT_ViewControl* parent = parentControl();
        // A delegate that is already set is kept; the parent only fills empty slots. The cast
        // gives null when the parent does not implement the interface, and the next such message
        // tries again.
        if (!menuDelegate)
            menuDelegate = dynamic_cast<KT_View_MenuDelegate*>(parent);
        if (!mouseDelegate)
            mouseDelegate = dynamic_cast<KT_View_MouseDelegate*>(parent);
        if (!progressDelegate)
            progressDelegate = dynamic_cast<KT_View_ProgressDelegate*>(parent);
    }
    KT_FontControl::receiveMessage(sender, message, value, data);
}

int Control::getProperties(KT_View_Property* records, int capacity)
{
    const int first = KT_FontControl::getProperties(records, capacity);
    // Adds no records of its own: the appended list is empty.
    return appendProperties(records, capacity, first, nullptr, 0);
}

void Control::clearInfoDisplay()
{
    // Null data withdraws the text that mouseEnter offered; a button without info text sends
    // nothing.
    if (mView && userValue<std::string>(kInfoDisplayKey))
        mView->sendMessage(0, kMessageInfoDisplay, 0, nullptr);
}

void Control::doubleClick(vec2 point, int modifiers)
{
    clearInfoDisplay();
    if (mouseDelegate)
        mouseDelegate->mouseDelegate_doubleClick(this, point, modifiers);
}

bool Control::mouseDown(vec2 point, int modifiers)
{
    // With Control held the menu delegate is asked first. Its answer carries two separate bits:
    // kTaken ends the handling here, and kAnswer is then the return value. Without kTaken the
    // click goes on to the mouse delegate as usual.
    if ((modifiers & kModControl) && menuDelegate) {
        const int answer = menuDelegate->menuDelegate_performMenu(this, point, modifiers);
        if (answer & KT_View_MenuDelegate::kTaken)
            return (answer & KT_View_MenuDelegate::kAnswer) != 0;
    }
    return mouseDelegate && mouseDelegate->mouseDelegate_mouseDown(this, point, modifiers);
}

void Control::mouseDrag(vec2 point, int)
{
    clearInfoDisplay();
    if (mouseDelegate)
        mouseDelegate->mouseDelegate_mouseDrag(this, point);
}

void Control::mouseUp(vec2 point, int)
{
    clearInfoDisplay();
    if (mouseDelegate)
        mouseDelegate->mouseDelegate_mouseUp(this, point);
}

void Control::mouseWheel(float amount, int modifiers)
{
    // The base class gets the wheel when there is no delegate or when the delegate declines it.
    if (!mouseDelegate || !mouseDelegate->mouseDelegate_mouseWheel(this, amount, modifiers))
        KT_FontControl::mouseWheel(amount, modifiers);
}

bool Control::mouseEnter(vec2)
{
    // The button itself is passed, not the text, so the receiver can fetch the string through
    // getString.
    if (mView && userValue<std::string>(kInfoDisplayKey))
        mView->sendMessage(0, kMessageInfoDisplay, 0, static_cast<KT_StringProvider*>(this));
    return true;
}

void Control::mouseExit() { clearInfoDisplay(); }

bool Control::handleKeyEvent(int code, int modifiers)
{
    // keyDelegate is used without a test of its own, so acceptsKeyFocus has to be false while it
    // is null.
    return acceptsKeyFocus() && keyDelegate->keyDelegate_handleKeyEvent(this, code, modifiers);
}

std::string Control::getString()
{
    const std::string* info = userValue<std::string>(kInfoDisplayKey);
    return info ? *info : std::string();
}

void Control::setNumStates(int count)
{
    states.resize(size_t(std::max(0, count)));
    // Shrinking from 5 states to 3 while state 4 is current falls back to state 0. With a count of
    // 0 the index stays 0 and draw uses its empty state.
    if (currentState >= count)
        currentState = 0;
}

void Control::setState(int state)
{
    // An index out of range is ignored and the current state stays.
    if (state >= 0 && state < getNumStates())
        currentState = state;
}

void Control::setStateColour(int state, int index, KT_Colour* colour)
{
    if (state >= 0 && state < getNumStates() && index >= 0 && index < int(states[size_t(state)].colours.size()))
        states[size_t(state)].colours[size_t(index)] = colour;
}

void Control::setStateGraphic(int state, int index, KT_Graphic* graphic)
{
    if (state >= 0 && state < getNumStates() && index >= 0 && index < int(states[size_t(state)].graphics.size()))
        states[size_t(state)].graphics[size_t(index)] = graphic;
}

void Control::sizeToText(KT_Context* context)
{
    if (!context)
        return;
    context->setFontSize(mFontSize);
    // Rounded up so the text is not cut by a fraction of a pixel. With marginX 4, a text width of
    // 30.2 and height 20, icon mode gives 8 + 31 + 20 = 59.
    float width = 2 * marginX + std::ceil(context->getTextWidth(text.c_str()));
    if (displayMode == kIconMode)
        width += mBounds.h;
    setSize(width, mBounds.h);
}

void Control::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect clip = *context->getClipRect();
    if (!meets(mBounds, clip))
        return;
    // Replaces the whole drawing, text and frame included, but is called only when the button
    // meets the clip.
    if (customDraw) {
        customDraw(this, context);
        return;
    }
    const KT_Rect dirty = intersection(mBounds, clip);
    // Stands in when no states are set, so the colour lookups below need no special case.
    static const State kNoState;
    const State& s = currentState < getNumStates() ? states[size_t(currentState)] : kNoState;
    KT_Graphic* graphic = s.graphics.empty() ? nullptr : s.graphics[0];
    if (displayMode != kIconMode && graphic)
        graphic->draw(context, dirty, 1.0f);
    KT_Colour* background = s.colours[State::kBackground];
    KT_Colour* progressColour = s.colours[State::kProgress];
    if (progressColour && progressDelegate) {
        const float progress = progressDelegate->getProgress(this);
        if (progress < 1) {
            // Whole pixels, and both fills share this edge, so they neither overlap nor leave a
            // gap: half of a width of 101 gives 50 for progress and 51 for background.
            const float w = std::floor(progress * dirty.w);
            if (background)
                fill(context, background, { dirty.x + w, dirty.y, dirty.w - w, dirty.h });
            fill(context, progressColour, { dirty.x, dirty.y, w, dirty.h });
        } else {
            fill(context, progressColour, dirty);
        }
    } else if (background) {
        fill(context, background, dirty);
    }
    if (KT_Colour* frame = s.colours[State::kFrame]) {
        context->setColour(frame);
        // Inset by 1 on each side so the line stays within the bounds.
        context->strokeRect({ mBounds.x + 1, mBounds.y + 1, mBounds.w - 2, mBounds.h - 2 }, 1.0f);
    }
    KT_Rect area = mBounds;
    if (displayMode == kIconMode && graphic) {
        graphic->draw(context, { mBounds.x + 2, mBounds.y + 2, mBounds.h - 4, mBounds.h - 4 }, 1.0f);
        // The icon takes a square as wide as the button is high, the same amount sizeToText adds.
        // At height 20 it is drawn 16 by 16 with a margin of 2, and the text area starts at 20.
        area.x += mBounds.h;
        area.w -= mBounds.h;
    }
    if (text.empty())
        return;
    if (KT_Colour* colour = s.colours[State::kText])
        context->setColour(colour);
    else
        context->setColourRGBA(0, 0, 0, 1);
    // mFontVOffset moves the text down without changing its height.
    const KT_Rect textRect { area.x + marginX, area.y + marginY + mFontVOffset, area.w - 2 * marginX,
        area.h - 2 * marginY };
    // Half the height is added below so that lowered text or descenders are not cut, while the
    // incoming clip still limits it: a text height of 16 gives a clip of up to 24.
    const KT_Rect textClip = intersection({ textRect.x, textRect.y, textRect.w, 1.5f * textRect.h }, clip);
    // A button with a font of its own uses it; otherwise the context's current font.
    if (mFont)
        context->setFont(mFont);
    context->setFontSize(mFontSize);
    context->saveState();
    // Set between saveState and restoreState so that the narrower clip does not affect whatever is
    // drawn next.
    context->setClipRect(textClip);
    context->drawText(text.c_str(), &textRect, mFontAlignment, mFontVAlignment);
    context->restoreState();
}

} // namespace KT_StateButton
