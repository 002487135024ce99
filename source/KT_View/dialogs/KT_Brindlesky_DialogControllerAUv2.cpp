/*
 * Makes labels, buttons, check boxes and text fields sized from a measurement of their own text,
 * and passes a widget's action or a cancel on to the delegate. The factories share make, which
 * measures the title and adds the padding of the kind; the builder later overwrites the frames
 * with those of its layout. The delegate owns this controller, so the plain pointer back to it
 * stays good for the controller's life.
 */
#include "KT_Brindlesky_DialogControllerAUv2.h"

#include "KT_DialogDrawing.h"
#include "PlatformCG.h"
#include "PlatformTextInput.h"

#include <cmath>

using KT_Dialog::DrawnControl;

KT_Brindlesky_DialogControllerAUv2::KT_Brindlesky_DialogControllerAUv2(KT_Dialog::Impl::CocoaDelegate* handler)
    : mHandler(handler)
{
}

std::unique_ptr<KT_Brindlesky_DialogControllerAUv2> KT_Brindlesky_DialogControllerAUv2::controllerWithHandler(
    KT_Dialog::Impl::CocoaDelegate* handler)
{
    return std::make_unique<KT_Brindlesky_DialogControllerAUv2>(handler);
}

KT_Rect KT_Brindlesky_DialogControllerAUv2::measureText(const std::string& text)
{
    const cg::TextFontRef& font = KT_Dialog::dialogFont();
    // The line height of the font, whatever the text (an empty text has no line of its own).
    static const float lineHeight = [&font] {
        const double black[4] = { 0, 0, 0, 1 };
        // Measured once, on a sample with a tall and a descending letter, then kept; 15 stands in
        // when no line can be made.
        const auto line = cg::TextLine::create("Xg", font, black);
        double ascent = 0, descent = 0;
        if (line)
            line->typographicBounds(&ascent, &descent);
        return line ? static_cast<float>(std::ceil(ascent + descent)) : 15.0f;
    }();
    const double black[4] = { 0, 0, 0, 1 };
    // An empty text is 0 wide but keeps the full line height.
    const auto line = text.empty() ? nullptr : cg::TextLine::create(text, font, black);
    const double width = line ? line->typographicBounds(nullptr, nullptr) : 0;
    return { 0, 0, static_cast<float>(std::ceil(width)), lineHeight };
}

namespace {

std::unique_ptr<DrawnControl> make(DrawnControl::Kind kind, const std::string& title, float extraWidth, float extraHeight,
    float minHeight = 0)
{
    auto control = std::make_unique<DrawnControl>();
    control->kind = kind;
    control->title = title;
    const KT_Rect size = KT_Brindlesky_DialogControllerAUv2::measureText(title);
    // A check box text of 41 by 15 gives 63 by 18: 41 + 22 wide, and 15 + 2 = 17 raised to the
    // minimum of 18.
    control->frame = { 0, 0, size.w + extraWidth, std::max(size.h + extraHeight, minHeight) };
    return control;
}

} // namespace

std::unique_ptr<DrawnControl> KT_Brindlesky_DialogControllerAUv2::labelWithString(const std::string& text)
{
    return make(DrawnControl::Kind::Label, text, 4, 2);
}

std::unique_ptr<DrawnControl> KT_Brindlesky_DialogControllerAUv2::buttonWithString(const std::string& text)
{
    return make(DrawnControl::Kind::PushButton, text, 24, 10);
}

std::unique_ptr<DrawnControl> KT_Brindlesky_DialogControllerAUv2::checkBoxWithString(const std::string& text)
{
    return make(DrawnControl::Kind::CheckBox, text, 22, 2, 18);
}

std::unique_ptr<DrawnControl> KT_Brindlesky_DialogControllerAUv2::textInputWithString(const std::string& text)
{
    // The title stays empty because the text lives in the editing object; its width is added
    // separately.
    auto field = make(DrawnControl::Kind::TextField, std::string(), 8, 8);
    field->frame.w += measureText(text).w;
    field->text = std::make_unique<platform::TextField>();
    field->text->setText(text);
    platform::connectGeneralPasteboard(*field->text);
    return field;
}

void KT_Brindlesky_DialogControllerAUv2::handleAction(DrawnControl* sender)
{
    // The call may end the dialog and destroy the delegate together with this controller, so
    // nothing may follow it.
    if (sender)
        mHandler->activate(*sender);
}

void KT_Brindlesky_DialogControllerAUv2::cancelOperation() { mHandler->cancel(); }
