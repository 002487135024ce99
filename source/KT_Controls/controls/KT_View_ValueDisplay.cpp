#include "KT_View_ValueDisplay.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ValueToString.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kPortKinds[] = { KT_parameter::kKindMeter, KT_parameter::kKindContinuous, KT_parameter::kTypeTextBlock };
constexpr KT_PortDescriptor kPorts[] = { { 0, "meter / parameter", 3, kPortKinds } };
constexpr char kColourNames[][32] = { "Background", "Border", "Text" };
constexpr char kGraphicNames[][32] = { "DisplayBackground", "DisplayValue" };
constexpr KT_View_Property::ItemName kFormatNames[] = { "None", "Generic", "Alterantive", "Seconds", "" };
enum Colour { kBackground, kBorder, kText };
enum Graphic { kDisplayBackground, kDisplayValue };

bool isText(const KT_parameter* p) { return (p->type & KT_parameter::kTypeTextBlock) != 0; }

} // namespace

KT_View_ValueDisplay::KT_View_ValueDisplay(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_View_ValueDisplay::create;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numColours = 3;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

KT_GuiObject* KT_View_ValueDisplay::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_ValueDisplay(static_cast<KT_ViewMan*>(viewMan), &rect);
}

void KT_View_ValueDisplay::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_ValueDisplay)), kDefaultWidth, kDefaultHeight,
        0x1100, 1);
}

int KT_View_ValueDisplay::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const KT_View_Property own[2] = {
        P::make("Decimal Places", P::kInt, &mDecimalPlaces, 0, 10, 0),
        P::make("Text Format", P::kInt, &mTextFormat, 0, 3, 0, kFormatNames),
    };
    int count = KT_FontControl::getProperties(records, capacity);
    for (const KT_View_Property& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

void KT_View_ValueDisplay::selectAlternative()
{
    mHasAlternative = false;
    KT_parameter* p = mPorts[0].parameter;
    if (!p)
        return;
    if (isText(p)) {
        mTextFormat = kFormatGeneric;
        return;
    }
    if (mTextFormat != kFormatAlternative)
        return;
    const int count = std::clamp(p->numAlternatives, 0, 8);
    if (count == 0) {
        debugPrint("KT_ValueDisplay uses alternative value representation but parameter does not provide any");
        return;
    }
    mAlternativeUnit = *std::min_element(p->alternatives, p->alternatives + count);
    mHasAlternative = true;
}

void KT_View_ValueDisplay::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port == 0 && parameter) {
        mMinimum = parameter->min;
        mMaximum = parameter->max;
        mDefault = parameter->defaultValue;
        mShownValue = mDefault;
        setTimerClient(true);
        // The selection reads the port's parameter, so it is chosen for the new one before binding.
        KT_parameter* old = mPorts[0].parameter;
        mPorts[0].parameter = parameter;
        selectAlternative();
        mPorts[0].parameter = old;
    }
    KT_FontControl::connectParameterPort(port, parameter);
}

void KT_View_ValueDisplay::timer()
{
    KT_parameter* p = mPorts[0].parameter;
    if (!isVisible(true) || !p || !mView || !mView->getViewInterface())
        return;
    const float value = mView->getViewInterface()->getParameterValue(p->ParamID, false);
    if (value != mShownValue || std::isnan(value) || std::isnan(mShownValue)) {
        mShownValue = value;
        invalidate();
    }
}

std::string KT_View_ValueDisplay::formatNumber(float value, int decimals, bool seconds)
{
    const int places = std::clamp(decimals, 0, 10);
    const char* unit = "";
    double v = value;
    if (seconds) {
        unit = v < 1 ? "ms" : "s";
        if (v < 1)
            v *= 1000;
    }
    return std::string(KT_STD::DecimalText(v, places).view()) + unit;
}

std::string KT_View_ValueDisplay::getValueText()
{
    KT_parameter* p = mPorts[0].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!p || !vi)
        return {};
    if (isText(p))
        return vi->getParameterValueString(p->ParamID, 0).toString();
    if (p->kind() == KT_parameter::kKindData)
        return {};
    float v = vi->getParameterValue(p->ParamID, false);
    // A converter the skin named on the PARAMETER line (valuestring) gives the text its unit.
    if (mPorts[0].converter)
        return mPorts[0].converter->rawValueToString(vi, p, &v, 0).toString();
    switch (mTextFormat) {
    case kFormatGeneric:
        return vi->getParameterValueString(p->ParamID, 0).toString();
    case kFormatAlternative:
        if (mHasAlternative)
            return vi->getParameterAlternativeValueString(p->ParamID, mAlternativeUnit, 0).toString();
        return vi->getParameterValueString(p->ParamID, 0).toString();
    case kFormatSeconds:
        return formatNumber(v, mDecimalPlaces, true);
    default:
        return formatNumber(v, mDecimalPlaces, false);
    }
}

void KT_View_ValueDisplay::draw(KT_Context* context)
{
    if (!context)
        return;
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    if (mGraphics[kDisplayBackground])
        mGraphics[kDisplayBackground]->draw(context, mBounds, 1.0f);
    if (mColours[kBackground]) {
        context->setColour(mColours[kBackground]);
        context->fillRect(mBounds);
    }
    if (mColours[kBorder]) {
        context->setColour(mColours[kBorder]);
        context->strokeRect({ mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 }, 1);
    }
    if (mGraphics[kDisplayValue]) {
        const float range = mMaximum - mMinimum;
        const float position = range != 0 ? (mShownValue - mMinimum) / range : 0;
        mGraphics[kDisplayValue]->drawFrame(context, mBounds, 0, 0, position, 0, 1);
        return;
    }
    if (mColours[kText])
        context->setColour(mColours[kText]);
    else
        context->setColourRGBA8(0xff);
    if (mPorts[0].parameter) {
        const std::string text = getValueText();
        context->drawText(text.c_str(), &mBounds, mFontAlignment, mFontVAlignment);
    }
}

void KT_View_ValueDisplay::outputProperties(std::FILE* file)
{
    if (file && mTextFormat == kFormatAlternative && mHasAlternative)
        std::fprintf(file, "\nPROPERTY control='%s' name='%s' id='1' value='%s'", getName(), "Alt Format",
            KT_parameter::getUnitName(mAlternativeUnit).c_str());
    KT_FontControl::outputProperties(file);
}

void KT_View_ValueDisplay::setProperty(const char* name, int id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (!name)
        return;
    const char* text = value ? value : "";
    int i = 0;
    float f = 0;
    if (std::strcmp(name, "displayTextAlignment") == 0 && std::sscanf(text, "%d", &i) == 1)
        mFontAlignment = i;
    else if (std::strcmp(name, "displayTextVAlignment") == 0 && std::sscanf(text, "%d", &i) == 1)
        mFontVAlignment = i;
    else if (std::strcmp(name, "displayTextSize") == 0 && KT_STD::scanDecimal(text, f))
        mFontSize = f;
    else if (std::strcmp(name, "displayTextVOffset") == 0 && KT_STD::scanDecimal(text, f))
        mFontVOffset = f;
    else if (std::strcmp(name, "Decimal Places") == 0 && std::sscanf(text, "%d", &i) == 1)
        mDecimalPlaces = i;
    else if (std::strcmp(name, "Alt Format") == 0) {
        if (const auto unit = KT_parameter::getUnitFromName(text)) {
            mHasAlternative = true;
            mAlternativeUnit = *unit;
        }
    } else if (std::strcmp(name, "Text Format") == 0) {
        mTextFormat = kFormatNone;
        for (int f2 = 0; f2 < 4; ++f2)
            if (std::strcmp(text, kFormatNames[f2]) == 0)
                mTextFormat = f2;
    }
}

bool KT_View_ValueDisplay::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_parameter* p = mPorts[0].parameter;
    const int count = p ? std::clamp(p->numAlternatives, 0, 8) : 0;
    if (p && p->kind() != KT_parameter::kKindData && mTextFormat == kFormatAlternative && count > 0) {
        mView->addMenuItem(0, 0, "", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        const int sub = mView->addSubMenu(0, "Alt. Format", 0, false);
        int32_t* sorted[8];
        for (int i = 0; i < count; ++i)
            sorted[i] = &p->alternatives[i];
        std::sort(sorted, sorted + count, [](const int32_t* a, const int32_t* b) { return *a < *b; });
        for (int i = 0; i < count; ++i) {
            const bool ticked = mHasAlternative && *sorted[i] == mAlternativeUnit;
            mView->addMenuItem(sub, kMenuAltFormat, KT_parameter::getUnitName(*sorted[i]).c_str(), nullptr,
                KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagCopyText | (ticked ? KT_ViewMan::kFlagChecked : 0),
                sorted[i]);
        }
    }
    KT_FontControl::performEditMenu(point, false);
    return endEditMenu(ownMenu);
}

bool KT_View_ValueDisplay::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0)
        return true;
    if (menuTag == kEditMenuTag && item && item->id == kMenuAltFormat && item->data) {
        mAlternativeUnit = *static_cast<const int32_t*>(item->data);
        mHasAlternative = true;
        invalidate();
        return true;
    }
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_ValueDisplay::notifyPreferenceChanged(const char* name, const char* value)
{
    if (name && std::strcmp(name, "Text Format") == 0)
        selectAlternative();
    debugPrint("notifyPreferenceChanged %s, %s", name ? name : "", value ? value : "");
}
