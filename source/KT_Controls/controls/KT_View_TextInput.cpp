#include "KT_View_TextInput.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kTextKinds[] = { KT_parameter::kTypeTextBlock };
constexpr KT_PortDescriptor kPorts[] = { { 0, "Text", 1, kTextKinds } };
enum Slot { kBackground, kBackgroundDisabled, kText, kTextDisabled, kHint, kHintDisabled, kCursor };
constexpr char kColourNames[][32] = { "Background", "Background disabled", "Text", "Text disabled", "Text not set",
    "Text not set & disabled", "Cursor Color" };
constexpr char kGraphicNames[][32] = { "Background", "Background disabled" };
constexpr KT_View_Property::ItemName kTruncationNames[] = { "none", "left", "" };
constexpr int kReturn = 13;

/** The text up to its terminator, at most capacity - 1 bytes. */
std::string cut(const char* text, size_t capacity)
{
    return std::string(text, strnlen(text, capacity - 1));
}

} // namespace

KT_View_TextInput::KT_View_TextInput(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_TextInput>;
    setDefaultName(kTypeName);
    text.reserve(kTextCapacity);
    KT_ControlClassDescriptor d;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numColours = 7;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    if (viewMan && mColours[kText])
        mColours[kText] = viewMan->findColour("black");
}

KT_View_TextInput::~KT_View_TextInput() = default;

void KT_View_TextInput::registerType()
{
    KT_BuiltinControls::bind(
        kTypeName, &KT_BuiltinControls::create<KT_View_TextInput>, int(sizeof(KT_View_TextInput)), 64, 12, 0, 1);
}

int KT_View_TextInput::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    KT_View_Property own[2] = {
        P::make("text truncation", P::kInt, &truncation, 0, 1, 0, kTruncationNames),
        P::make("empty string replace", P::kText, mEmptyText, 0, kHintCapacity, kHintCapacity),
    };
    own[1].capacity = kHintCapacity;
    const int first = KT_FontControl::getProperties(records, capacity);
    return appendProperties(records, capacity, first, own, 2);
}

void KT_View_TextInput::setText(const std::string& newText)
{
    truncatedText.clear();
    text = newText.substr(0, kTextCapacity - 1);
    textChanged();
}

void KT_View_TextInput::textChanged()
{
    invalidate();
    if (restoreKeyFocus && mView)
        mView->setSelectedControl(this, false);
}

void KT_View_TextInput::startEntry()
{
    if (!mView || editing)
        return;
    if (mView->isKeyControlEnabled())
        restoreKeyFocus = true;
    editing = true;
    // The entry writes into the text's own storage: give it the whole capacity, cut at the terminator when
    // the entry ends.
    text.resize(kTextCapacity, '\0');
    mView->startTextInputInplace(this, kTextCapacity, text.data(), nullptr);
}

bool KT_View_TextInput::mouseDown(vec2, int)
{
    if (!isEditModeOn())
        startEntry();
    return false;
}

bool KT_View_TextInput::handleKeyEvent(int code, int)
{
    if (isEditModeOn())
        return handleFontSizeKey(code);
    if (code != kReturn)
        return false;
    startEntry();
    return true;
}

void KT_View_TextInput::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageEntryEnded) {
        if (!editing)
            return;
        editing = false;
        text.resize(strnlen(text.data(), text.size()));
        truncatedText.clear();
        if (delegate)
            delegate->textInputDelegate_textEnded(this, text, value != 0);
        KT_parameter* parameter = mPorts[0].parameter;
        if (!parameter) {
            restoreKeyFocus = false;
            invalidate();
            return;
        }
        // The engine keeps at most its text size; a cancelled entry re-sends the unchanged text.
        const size_t size = std::max<size_t>(size_t(std::max(0.0f, parameter->max)), text.size() + 1);
        std::vector<char> buffer(size, '\0');
        std::memcpy(buffer.data(), text.data(), text.size());
        ParameterValueSet(0, buffer.data());
        text = cut(buffer.data(), std::min<size_t>(size, kTextCapacity));
        textChanged();
        restoreKeyFocus = false;
        return;
    }
    if (message == kMessagePresetLoaded) {
        if (mPorts[0].parameter)
            if (const void* value = getPortValue(0)) {
                truncatedText.clear();
                text = cut(static_cast<const char*>(value), kTextCapacity);
                textChanged();
            }
        return;
    }
    KT_FontControl::receiveMessage(sender, message, value, data);
}

void KT_View_TextInput::setParameterValue(int port, const void* value)
{
    KT_FontControl::setParameterValue(port, value);
    if (port != 0 || !value || editing)
        return;
    truncatedText.clear();
    text = cut(static_cast<const char*>(value), kTextCapacity);
    textChanged();
}

std::string KT_View_TextInput::displayText(KT_Context* context)
{
    if (editing)
        return std::string();
    const float limit = float(int(mBounds.w * (context ? context->getScale() : 1.0f) * 0.9f));
    if (!text.empty() || !mEmptyText[0]) {
        if (truncation != 0 && truncatedText.empty() && context)
            truncatedText = context->truncateText(text.c_str(), limit);
        return truncatedText.empty() ? text : truncatedText;
    }
    if (truncation != 0 && truncatedEmptyText.empty() && context)
        truncatedEmptyText = context->truncateText(mEmptyText, limit);
    return truncatedEmptyText.empty() ? std::string(mEmptyText) : truncatedEmptyText;
}

void KT_View_TextInput::draw(KT_Context* context)
{
    if (!context)
        return;
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    const bool enabled = isEnabled();
    KT_Graphic* graphic = !enabled && mGraphics[1] ? mGraphics[1] : mGraphics[0];
    if (graphic)
        graphic->draw(context, mBounds, 1.0f);
    if (KT_Colour* background = !enabled && mColours[kBackgroundDisabled] ? mColours[kBackgroundDisabled]
                                                                           : mColours[kBackground]) {
        context->setColour(background);
        context->fillRect(mBounds);
    }
    const bool hint = text.empty() && mEmptyText[0];
    KT_Colour* colour = hint && mColours[kHint] ? mColours[kHint] : mColours[kText];
    if (!enabled) {
        if (hint && mColours[kHintDisabled])
            colour = mColours[kHintDisabled];
        else if (mColours[kTextDisabled])
            colour = mColours[kTextDisabled];
    }
    if (colour)
        context->setColour(colour);
    else
        context->setColourRGBA(0, 0, 0, 1);
    const KT_Rect clip { mBounds.x, mBounds.y, mBounds.w, 1.5f * mBounds.h };
    const KT_Rect rect { mBounds.x, mBounds.y + mFontVOffset, mBounds.w, mBounds.h };
    const std::string shown = displayText(context);
    context->saveState();
    context->setClipRect(clip);
    if (fitTextToRect) {
        measuredHeight = context->drawTextWrapped(shown.c_str(), &rect, mFontAlignment, float(int(1.5f * mFontSize)));
        measuredHeight += 10;
    } else {
        context->drawText(shown.c_str(), &rect, mFontAlignment, mFontVAlignment);
    }
    context->restoreState();
}

void KT_View_TextInput::propertyChanged(const char* name)
{
    if (name && std::strcmp(name, "empty string replace") == 0) {
        mEmptyText[kHintCapacity - 1] = 0;
        truncatedEmptyText.clear();
        invalidate();
    }
}

void KT_View_TextInput::outputSetup(std::FILE* file)
{
    KT_FontControl::outputSetup(file);
    if (file && fitTextToRect)
        std::fprintf(file, "\nPROPERTY control='%s' name='fitTextToRect' id='0' value='yes'", getName());
}

void KT_View_TextInput::setProperty(const char* name, int id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (!name)
        return;
    if (std::strcmp(name, "labeltext") == 0)
        setText(value ? value : "");
    else if (std::strcmp(name, "fitTextToRect") == 0)
        fitTextToRect = value && std::strcmp(value, "yes") == 0;
    else
        applyFontTextRecord(name, value);
}

bool KT_View_TextInput::performEditMenu(vec2 point, bool ownMenu) { return performAlignmentEditMenu(point, ownMenu); }

bool KT_View_TextInput::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    return handleAlignmentMenuItem(point, menuTag, chosenIndex, item);
}
