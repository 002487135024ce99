/*
 * Shows engine levels by polling: timer compares what the engine reports with what was last shown
 * and asks for a repaint only when the difference matters, and draw paints from those stored
 * values without asking the engine. Port 0 supplies a single number, kept in mDisplayed, drawn as
 * a bar, a film strip, a handle or one lamp of a running light. The two record ports supply blocks
 * of bytes and share one cache and one poll countdown. The remaining methods carry the settings
 * between the property lines, the edit menu and copies of the control.
 */
#include "KT_View_Meter.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_ControlHelpers.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_NumberText.h"
#include "KT_Printf.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
constexpr int32_t kRecordKinds[] = { KT_parameter::kTypeHiddenBlock };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Meter Value", 1, kMeterKinds },
    { 1, "MultiMeter", 1, kRecordKinds },
    { 2, "SurroundVU", 1, kRecordKinds },
};
// The eight value colours start at index kValue, so drawLevelLines can take kValue + i for line i.
constexpr char kColourNames[][32] = { "Background", "Border", "Value", "Value2", "Value3", "Value4", "Value5",
    "Value6", "Value7", "Value8" };
constexpr char kGraphicNames[][32] = { "MeterBackground", "MeterValue", "MeterHandle" };
enum Colour { kBackground = 0, kBorder, kValue };
enum Graphic { kMeterBackground = 0, kMeterValue, kMeterHandle };
// The items of the UI editor's menu, by their value.
enum Setting { kSettingVertical = 1, kSettingModuleUpdate, kSettingDimming, kSettingRunningLight };
// Full scale of a multi-meter record whose divisor is not set.
constexpr float kUnsetDivisorScale = 1.0f / 254.0f;
// Parameters the module refresh leaves alone: hidden, kept out of keyboard and learn menus, internal.
constexpr uint32_t kNotRedelivered = KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu
    | KT_parameter::kInternal;

// A text that does not start with a number leaves the setting as it was (the scanner alone would give 0).
void scanFloat(const char* text, float& target)
{
    KT_STD::scanDecimal(text, target);
}

} // namespace

KT_View_Meter::KT_View_Meter(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Meter>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 3;
    d.portDescriptors = kPorts;
    d.numColours = 10;
    d.colourNames = kColourNames;
    d.numGraphics = 3;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

void KT_View_Meter::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Meter>, int(sizeof(KT_View_Meter)), 103,
        16, 0x1700, 0);
}

void KT_View_Meter::connectParameterPort(int port, KT_parameter* parameter)
{
    // The scale is taken over only from a parameter the port accepts; a null or unsuitable one
    // leaves the previous scale standing.
    if (port == kPortValue && parameter && mPorts[kPortValue].acceptsKind(parameter->type)) {
        mMinimum = parameter->min;
        mMaximum = parameter->max;
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

const void* KT_View_Meter::getPortValue(int)
{
    // The port number is ignored, so the record ports yield the number of port 0 as well. The
    // pointer leads to the live member, whose content changes with later polls.
    return &mDisplayed;
}

void KT_View_Meter::setParameterValue(int port, const void* value)
{
    // Only port 0 carries a number; the record ports' blocks are read by the poll.
    if (port == kPortValue && value)
        std::memcpy(&mDisplayed, value, sizeof mDisplayed);
    KT_ViewControl::setParameterValue(port, value);
}

// The caller must have checked that the port has a parameter, because it is used here without a
// test. The result is false only when a block with a divisor is missing, and timer then drops the
// rest of its tick.
bool KT_View_Meter::pollRecord(int port, bool withDivisor)
{
    // Skips as many ticks as the countdown holds: from 3, three calls return here and the fourth
    // reads the block.
    if (mPollCountdown-- > 0)
        return true;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const void* block = vi ? vi->getParameterValue(mPorts[port].parameter->ParamID) : nullptr;
    if (!block) {
        if (withDivisor) {
            debugPrint("KT_MultiMeterRecord* mr = (KT_MultiMeterRecord*) is NULL");
            return false;
        }
        return true;
    }
    // Engine blocks are bytes without alignment: the record is read as a copy.
    KT_MultiMeterRecord copy;
    std::memcpy(&copy, block, sizeof copy);
    const KT_MultiMeterRecord* record = &copy;
    // A new divisor moves the lines even if the bytes are the same, so it needs a repaint of its
    // own.
    if (withDivisor && record->divisor != mCachedDivisor) {
        mCachedDivisor = record->divisor;
        mPollCountdown = 0;
        invalidate();
    }
    // Unchanged bytes slow the polling down to spare the engine calls; the first change brings it
    // back to every tick.
    if (std::memcmp(record->values, mCachedBytes, sizeof mCachedBytes) == 0) {
        mPollCountdown = kQuietPollTicks;
    } else {
        std::memcpy(mCachedBytes, record->values, sizeof mCachedBytes);
        mPollCountdown = 0;
        invalidate();
    }
    return true;
}

int KT_View_Meter::filmStripFrames() const
{
    // The cast gives null for an empty slot as well as for a plain graphic, so both count as 0
    // frames and timer falls back to its fixed threshold.
    const auto* strip = dynamic_cast<const KT_MultiFrameGraphic*>(mGraphics[kMeterValue]);
    return strip ? strip->getFrameCount() : 0;
}

// Sends the module's current parameter values out again when its meter moves, so that controls
// showing them can follow.
void KT_View_Meter::redeliverModule()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const KT_parameter* own = mPorts[kPortValue].parameter;
    if (!vi || !own)
        return;
    const int count = vi->getNumParameters();
    // Steps back to the module's first parameter: ParamID 42 with indexInModule 2 starts at 40.
    // The loop ends at the first parameter of another module, so it relies on a module's
    // parameters being numbered in one run.
    for (int i = std::max(0, own->ParamID - own->indexInModule); i < count; ++i) {
        const KT_parameter* p = vi->getParamInfo(i, false);
        if (!p || p->moduleIndex != own->moduleIndex)
            break;
        if (p->kind() == KT_parameter::kKindMeter || (p->flags & kNotRedelivered))
            continue;
        if (const void* value = vi->getParameterValue(i))
            vi->extern_setParameter(i, value, false);
    }
}

void KT_View_Meter::timer()
{
    // A hidden meter reads nothing from the engine; it catches up on its first visible tick.
    if (!isVisible(true))
        return;
    if (mPorts[kPortMultiMeter].parameter && !pollRecord(kPortMultiMeter, true))
        return;
    if (mPorts[kPortSurroundVU].parameter)
        pollRecord(kPortSurroundVU, false);
    const KT_parameter* p = mPorts[kPortValue].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!p || !vi)
        return;
    const float v = vi->getParameterValue(p->ParamID, false);
    if (mRunningLight) {
        if (v != mDisplayed) {
            // Has to be read before mDisplayed is overwritten, or entering and leaving the window
            // could not be told apart from staying.
            const bool wasInside = insideWindow(mDisplayed);
            mDisplayed = v;
            // A lamp changes its look only when the value crosses the window's edge or, with
            // dimming, moves within it. Other changes are stored without going through
            // setParameterValue.
            if ((insideWindow(v) && mDimming) || insideWindow(v) != wasInside)
                setParameterValue(kPortValue, &v);
        }
        return;
    }
    // The comparison is exact, so even a change too small to show on the meter sends the module's
    // values out.
    if (mModuleUpdate && v != mDisplayed) {
        mDisplayed = v;
        redeliverModule();
    }
    if (const int frames = filmStripFrames(); frames > 0) {
        // Compares frames, not values: with 11 frames, 0.52 and 0.54 both round to frame 5 and
        // nothing happens, while 0.56 reaches frame 6. mDisplayed keeps the last shown value until
        // then, so a slow drift still adds up to a new frame.
        if (int((frames - 1) * mDisplayed + 0.5f) != int((frames - 1) * v + 0.5f)) {
            mDisplayed = v;
            invalidate();
        }
    } else if (std::fabs(v - mDisplayed) > 0.01f) {
        // Set only on a repaint, so the threshold is measured from the value last shown. A rise of
        // 0.004 per tick passes it on the third tick, at 0.012.
        mDisplayed = v;
        invalidate();
    }
}

void KT_View_Meter::draw(KT_Context* context)
{
    if (!context)
        return;
    // The bounds are sorted first because std::clamp requires the lower one not to exceed the
    // upper, and a parameter's minimum may lie above its maximum.
    mDisplayed = std::clamp(mDisplayed, std::min(mMinimum, mMaximum), std::max(mMinimum, mMaximum));
    drawPlainBox(context, mBounds, mGraphics[kMeterBackground], mColours[kBackground], mColours[kBorder]);
    if (mPorts[kPortValue].parameter) {
        if (mRunningLight && !insideWindow(mDisplayed)) {
            // An unlit lamp shows the strip's first frame, or nothing.
            if (mGraphics[kMeterValue])
                mGraphics[kMeterValue]->drawFrame(context, mBounds, 0, 0, 0.0f, 0, 1.0f);
            return;
        }
        drawValue(context);
        // A lamp drawn from a strip is complete, so the record displays are left out.
        if (mRunningLight && mGraphics[kMeterValue])
            return;
    }
    if (mPorts[kPortMultiMeter].parameter)
        drawLevelLines(context);
    if (mPorts[kPortSurroundVU].parameter)
        drawSurround(context);
}

void KT_View_Meter::drawValue(KT_Context* context)
{
    // Turns the value into a share of the scale: -15 on a scale from -60 to 0 gives 45/60, or
    // 0.75. A maximum below the minimum works too, since both differences are then negative.
    const float range = mMaximum - mMinimum;
    // A scale without width shows an empty meter rather than dividing by zero.
    const float f = range != 0 ? std::min(1.0f, (mDisplayed - mMinimum) / range) : 0.0f;
    if (KT_Graphic* strip = mGraphics[kMeterValue]) {
        // A lit lamp shows the strip's last position whatever the value; the share of the scale
        // matters only for an ordinary meter.
        strip->drawFrame(context, mBounds, 0, 0, mRunningLight ? 1.0f : f, 0, 1.0f);
        if (mRunningLight)
            return;
    }
    float brightness = 1;
    // Dimming falls across the window: with step 0.25 and range 0.25, a value of 0.30 gives 1 -
    // 0.05/0.25, or 0.8. Values outside the window do not get here, as draw has already returned
    // for them.
    if (mRunningLight && mDimming)
        brightness = mRunningRange != 0 ? 1 - (mDisplayed - mRunningStep) / mRunningRange : 1.0f;
    if (KT_Colour* colour = mColours[kValue]) {
        // One unit is left free on each side so that the fill does not cover the border.
        const KT_Rect r { mBounds.x + 1, mBounds.y + 1, mBounds.w - 2, mBounds.h - 2 };
        if (mRunningLight) {
            context->setColourAt(colour, 0, brightness);
            context->fillRect(r);
        } else if (range != 0 && mDisplayed != 0) {
            context->setColour(colour);
            if (mVertical) {
                // The bar grows from the scale's zero, not from its end. On a scale from -10 to 10
                // and a height of 100, zero lies 50 below the top; a value of 5 fills the 25 above
                // that line, and -5 the 25 below it.
                const float zero = r.y + r.h + mMinimum * r.h / range;
                const float size = std::fabs(mDisplayed) * r.h / range;
                context->fillRect({ r.x, mDisplayed > 0 ? zero - size : zero, r.w, size });
            } else {
                // The same rule sideways: positive values extend to the right of zero and negative
                // ones to the left.
                const float zero = r.x - mMinimum * r.w / range;
                const float size = std::fabs(mDisplayed) * r.w / range;
                context->fillRect({ mDisplayed >= 0 ? zero : zero - size, r.y, size, r.h });
            }
        }
    }
    if (KT_Graphic* handle = mGraphics[kMeterHandle]) {
        const float p = mRunningLight ? brightness : f;
        const float gw = handle->getWidth();
        const float gh = handle->getHeight();
        // Both sizes serve as divisors for the aspect ratio below, so a graphic without extent is
        // not drawn.
        if (gw <= 0 || gh <= 0)
            return;
        KT_Rect at = mBounds;
        if (mVertical) {
            // The handle fills the meter's width and keeps its proportions: a 20 by 40 graphic in
            // a meter 10 wide becomes 20 high.
            at.h = mBounds.w * gh / gw;
            // The travel is the meter's height less the handle's, so the handle touches the bottom
            // edge at 0 and the top edge at 1.
            at.y = mBounds.y + (1 - p) * (mBounds.h - at.h);
        } else {
            at.w = mBounds.h * gw / gh;
            at.x = mBounds.x + p * (mBounds.w - at.w);
        }
        handle->drawFrame(context, at, 0, 0, p, 0, 1.0f);
    }
}

void KT_View_Meter::drawLevelLines(KT_Context* context)
{
    float scale = kUnsetDivisorScale;
    if (mCachedDivisor == 0)
        debugPrint("div not set - %d", mCachedDivisor);
    else
        scale = 1.0f / float(mCachedDivisor);
    for (int i = 0; i < 8; ++i) {
        // The byte 255 means that this channel has no line.
        if (mCachedBytes[i] == 255)
            continue;
        // With a divisor of 200 a byte of 150 gives 0.75, which puts the line a quarter of the way
        // down a vertical meter.
        const float level = float(mCachedBytes[i]) * scale;
        if (KT_Colour* colour = mColours[kValue + i])
            context->setColour(colour);
        // The line is one unit thick, so the travel is one unit shorter than the meter; at level 0
        // the line still lies inside.
        if (mVertical)
            context->fillRect({ mBounds.x, mBounds.y + (1 - level) * (mBounds.h - 1), mBounds.w, 1 });
        else
            context->fillRect({ mBounds.x + level * (mBounds.w - 1), mBounds.y, 1, mBounds.h });
    }
}

// Each byte holds two levels of four bits, the upper half for the top row and the lower half for
// the bottom row: 0xC3 shows 12/15, or 0.8, above 3/15, or 0.2.
void KT_View_Meter::drawSurround(KT_Context* context)
{
    KT_Graphic* cells = mGraphics[kMeterValue];
    if (!cells)
        return;
    // Whole widths are rounded up to the next eighth, so 100 gives columns of 13. The eight
    // columns leave no gap at the right but may reach past the edge, here by 4.
    const float width = float(int((mBounds.w + 7) * 0.125f));
    const float height = float(int(mBounds.h * 0.5f));
    for (int i = 0; i < 8; ++i) {
        const float x = mBounds.x + float(i) * width;
        cells->drawFrame(context, { x, mBounds.y, width, height }, 0, 0, float(mCachedBytes[i] >> 4) / 15.0f, 0, 1.0f);
        cells->drawFrame(context, { x, mBounds.y + height, width, height }, 0, 0, float(mCachedBytes[i] & 15) / 15.0f,
            0, 1.0f);
    }
}

void KT_View_Meter::copySettingsTo(KT_ViewControl* target)
{
    auto* meter = dynamic_cast<KT_View_Meter*>(target);
    if (!meter)
        return;
    meter->mVertical = mVertical;
    meter->mDimming = mDimming;
    // Only a running light passes on more than its two flags: the copy also gets the parameter and
    // the next window.
    if (!mRunningLight)
        return;
    if (KT_parameter* p = mPorts[kPortValue].parameter)
        meter->connectParameterPort(kPortValue, p);
    meter->mRunningLight = true;
    // The copy's window begins where this one ends, so copying lamp after lamp builds a chain:
    // step 0.25 with range 0.25 is followed by step 0.5.
    meter->mRunningStep = mRunningStep + mRunningRange;
    meter->mRunningRange = mRunningRange;
}

void KT_View_Meter::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    if (!file)
        return;
    const char* n = getName();
    std::fprintf(file, "\nPROPERTY control='%s' name='direction' id='0' value='%s'", n,
        mVertical ? "vertical" : "horizontal");
    // Flags are written only when set, because setProperty takes the mere presence of the line as
    // on and ignores its value.
    if (mModuleUpdate)
        std::fprintf(file, "\nPROPERTY control='%s' name='ModuleUpdate' id='0' value='Yes'", n);
    if (mDimming)
        std::fprintf(file, "\nPROPERTY control='%s' name='Dimming' id='0' value='Yes'", n);
    if (mRunningLight) {
        std::fprintf(file, "\nPROPERTY control='%s' name='RunningLight' id='0' value='Yes'", n);
        // Step and range keep two decimals in the saved text, so finer values come back rounded.
        std::fprintf(file, "\nPROPERTY control='%s' name='runningStep' id='0' value='%s'", n,
            KT_STD::DecimalText(mRunningStep, 2).c_str());
        std::fprintf(file, "\nPROPERTY control='%s' name='runningRange' id='0' value='%s'", n,
            KT_STD::DecimalText(mRunningRange, 2).c_str());
    }
}

void KT_View_Meter::setProperty(const char* name, int id, const char* value)
{
    // A null value is read as empty text, which gives the strcmp below a valid string.
    const char* text = value ? value : "";
    if (name) {
        if (std::strcmp(name, "direction") == 0)
            mVertical = std::strcmp(text, "vertical") == 0;
        else if (std::strcmp(name, "ModuleUpdate") == 0)
            mModuleUpdate = true;
        else if (std::strcmp(name, "Dimming") == 0)
            mDimming = true;
        else if (std::strcmp(name, "RunningLight") == 0)
            mRunningLight = true;
        else if (std::strcmp(name, "runningStep") == 0)
            scanFloat(text, mRunningStep);
        else if (std::strcmp(name, "runningRange") == 0)
            scanFloat(text, mRunningRange);
    }
    // The base receives every property, including those already handled here and a null name.
    KT_ViewControl::setProperty(name, id, value);
}

bool KT_View_Meter::performEditMenu(vec2 point, bool ownMenu)
{
    if (!mView)
        return true;
    // As a menu of its own it is begun here, headed by the control's name, and popped up at the
    // end. Otherwise the items join a menu the caller has already begun and the caller shows it.
    if (ownMenu) {
        mView->beginMenu(this, point, kEditMenuTag);
        mView->addMenuItem(0, 0, getName(), nullptr, 0, nullptr);
    }
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const struct {
        const char* text;
        int setting;
        bool on;
    } items[] = {
        { "vertical", kSettingVertical, mVertical },
        { "ModuleUpdate", kSettingModuleUpdate, mModuleUpdate },
        { "Dimming", kSettingDimming, mDimming },
        { "RunningLight", kSettingRunningLight, mRunningLight },
    };
    // The id joins the command below and the setting above bit 16, so kMenuToggle has to fit into
    // the low 16 bits.
    for (const auto& item : items)
        mView->addMenuItem(0, kMenuToggle | (item.setting << 16), item.text, nullptr,
            KT_ViewMan::kFlagCheckable | (item.on ? KT_ViewMan::kFlagChecked : 0), nullptr);
    if (ownMenu)
        return mView->popUpMenu(0, 0) != 0;
    return true;
}

bool KT_View_Meter::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // Index 0 means that nothing was chosen, which counts as handled.
    if (chosenIndex == 0)
        return true;
    if (menuTag == kEditMenuTag && item && (item->id & 0xFFFF) == kMenuToggle) {
        switch (item->id >> 16) {
        case kSettingVertical:
            mVertical = !mVertical;
            break;
        case kSettingModuleUpdate:
            mModuleUpdate = !mModuleUpdate;
            break;
        case kSettingDimming:
            mDimming = !mDimming;
            break;
        case kSettingRunningLight:
            // Step and range stay as they are, so switching the running light off and on again
            // restores the same window.
            mRunningLight = !mRunningLight;
            break;
        default:
            break;
        }
        invalidate();
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
