/*
 * Feeds a status field from two sides: messages store state and ask for a redraw, while the timer
 * counts that state down and polls what no message announces. draw() asks currentView() which of
 * four views applies, so no view is ever switched explicitly; changing the state is enough.
 * Counters run in timer ticks, except the hold of a finished job, which reads a microsecond clock.
 * Drawing writes state too: the idle view chooses a font size for the preset name and keeps it
 * until the name or the GUI scale changes. Ports may be bound as late as setVisible(), so code
 * that reads one must cope with an unbound port.
 */
#include "KT_View_InfoDisplay.h"

#include "KT_MenuPortNames.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DisplayInfo.h"
#include "KT_DisplayRecord.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_ProcessDescription.h"
#include "KT_StringProvider.h"
#include "KT_Unicode.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>

namespace {

constexpr int32_t kIntegerKind[] = { KT_parameter::kKindInteger };
// The port numbers are used as plain literals below (0 mode, 1 and 2 MIDI learn, 3 pages), so the
// order of these rows must not change.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "integer", 1, kIntegerKind },
    { 1, "MIDILearnMode", 1, kIntegerKind },
    { 2, "MIDILearnType", 1, kIntegerKind },
    { 3, "Display PAGES", 1, kIntegerKind },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Text" };
// Indexes mColours and must keep the order of kColourNames.
enum Colour { kBackground, kBorder, kText };
constexpr char kGraphicNames[][32] = { "Background" };
constexpr size_t kNameLength = 31;

// A null name matches nothing, so callers need not test for it.
bool isCalled(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

// The display's texts hold kNameLength characters; a longer one loses whole characters at its end.
std::string cut(std::string text, size_t length = kNameLength)
{
    // The helper turns a count of characters into a byte length, so a multi-byte character at the
    // limit is dropped whole rather than split.
    text.resize(KT_STD::utf8PrefixOfCharacters(text, length));
    return text;
}

/** The rectangle whose top stands at the fraction of the height. */
KT_Rect line(const KT_Rect& r, float fraction) { return { r.x, r.y + r.h * fraction, r.w, r.h }; }

// The preset name keeps this distance from the field's left and right edges.
constexpr float kNamePadding = 6;

// These names stand for "no preset chosen"; drawIdle() then shows the plug-in's name. The
// comparison is exact, so "Initialize" would count as a preset's name.
bool showsPluginName(const std::string& name)
{
    return name.empty() || name == "..." || name == "initialize" || name == "-- INIT --";
}

} // namespace

KT_View_InfoDisplay::KT_View_InfoDisplay(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_InfoDisplay>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 4;
    d.portDescriptors = kPorts;
    d.numColours = 3;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    // Hands the descriptor over once it is complete; the port, colour and graphic slots used below
    // are the ones it describes.
    initSlots(d);
    flags |= kFlagDisplayChain;
    setTimerClient(true);
    readPluginName();
    addInitActions();
}

// Leaves the name as it was while there is no view or no view interface. The constructor tries
// first, and drawIdle() tries again as long as the name is empty. snprintf limits the copy to the
// array and terminates it.
void KT_View_InfoDisplay::readPluginName()
{
    if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr) {
        KT_ProcessDescription description;
        vi->getProcessDescription(description);
        std::snprintf(mPluginName, sizeof mPluginName, "%s", description.name);
    }
}

KT_View_InfoDisplay::~KT_View_InfoDisplay()
{
    if (isTimerClient())
        setTimerClient(false);
}

void KT_View_InfoDisplay::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_InfoDisplay>,
        int(sizeof(KT_View_InfoDisplay)), 200, 24, 0, 1);
}

std::chrono::microseconds KT_View_InfoDisplay::now() const
{
    // An injected clock replaces the system clock, which lets a test step through the finished-job
    // hold without waiting.
    if (mClock)
        return mClock();
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
}

// With null records it returns the number of records needed; otherwise it fills what fits and
// returns at most capacity. The own records follow those of the base class, and they point at the
// members, so they hold for this object alone.
int KT_View_InfoDisplay::getProperties(KT_View_Property* records, int capacity)
{
    int count = KT_FontControl::getProperties(records, capacity);
    using P = KT_View_Property;
    KT_View_Property own[] = {
        P::make("bigFontScale", P::kFloat, &mBigFontScale, 1, 5, 3),
        P::make("topOffset", P::kFloat, &mTopOffset, -1, 1, 0.05f),
        P::make("bottomOffset", P::kFloat, &mBottomOffset, -1, 1, 0.52f),
        P::make("bigOffset", P::kFloat, &mBigOffset, -1, 1, -0.1f),
    };
    own[0].step = 0.1f;
    for (size_t i = 1; i < std::size(own); ++i)
        own[i].step = 0.01f;
    for (const KT_View_Property& record : own) {
        if (records && count < capacity)
            records[count] = record;
        // Counts even when the record did not fit, because the null call needs the full total; the
        // return line limits it for the filling call.
        ++count;
    }
    return records ? std::min(count, capacity) : count;
}

// Reads the port's float and drops the fraction, so 2.9 gives 2. An unbound port and a port
// without a value both give 0, so a caller that must tell these from a real 0 tests mPorts first,
// as timer() does.
int KT_View_InfoDisplay::portInt(int port)
{
    const void* value = mPorts[port].parameter ? getPortValue(port) : nullptr;
    if (!value)
        return 0;
    float v;
    // Copies the bytes because the value arrives as an untyped pointer.
    std::memcpy(&v, value, sizeof v);
    return int(v);
}

// Builds the texts that belong to a port before the base class binds it. Ports 2 and 3 have no
// texts and go straight to the base.
void KT_View_InfoDisplay::connectParameterPort(int port, KT_parameter* parameter)
{
    if (parameter && parameter->kind() == KT_parameter::kKindInteger) {
        if (port == 1) {
            mLearnModeTexts.clear();
            for (std::string& name : knobValueNames(mView, parameter))
                mLearnModeTexts.push_back(cut(std::move(name)));
        } else if (port == 0) {
            mModeTexts.clear();
            mModeMax = int(parameter->max);
            // The span counts steps, not values, hence the inclusive loop. With min 0, max 2 and
            // no value names, n is 2 and the texts are "0 mode", "1 mode" and "2 mode (native)".
            const int n = int(parameter->max - parameter->min);
            const std::vector<std::string> names = knobValueNames(mView, parameter);
            for (int i = 0; i <= n; ++i) {
                const std::string name = size_t(i) < names.size() ? names[size_t(i)] : std::to_string(int(parameter->min) + i);
                mModeTexts.push_back(cut(name + (i < n ? " mode" : " mode (native)")));
            }
        }
    } else if (port == 0 && parameter) {
        // A parameter of another kind has no mode names. With the list empty, the size test in
        // drawIdle() keeps the marker away, even if mModeMax still holds an earlier maximum.
        mModeTexts.clear();
    }
    KT_FontControl::connectParameterPort(port, parameter);
}

void KT_View_InfoDisplay::setVisible(bool visible, int layers, bool withSiblings)
{
    // The base class goes first, and for hiding that is all. Binding is tried at each showing for
    // ports still unbound, so a parameter that did not exist earlier is picked up later.
    KT_FontControl::setVisible(visible, layers, withSiblings);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!visible || !vi)
        return;
    if (!mPorts[0].parameter) {
        KT_ProcessDescription description;
        vi->getProcessDescription(description);
        // strnlen bounds the read in case the name fills its array without a closing zero.
        const std::string observer(description.versionObserver,
            strnlen(description.versionObserver, sizeof description.versionObserver));
        if (!observer.empty())
            if (KT_parameter* version = vi->findParameter(observer.c_str(), "Vers")) {
                connectParameterPort(0, version);
                debugPrint("Version Info is up!");
            }
    }
    // Port 1 stands for both MIDI-learn ports here: once it is bound, port 2 is not looked up
    // again.
    if (!mPorts[1].parameter) {
        if (KT_parameter* mode = vi->findParameter("PCore", "MidiL"))
            connectParameterPort(1, mode);
        if (KT_parameter* type = vi->findParameter("PCore", "MidiT"))
            connectParameterPort(2, type);
    }
    if (!mPorts[3].parameter)
        if (KT_parameter* pages = vi->findParameter("PCore", "PagesOn"))
            connectParameterPort(3, pages);
}

// The enlarged area counts only for absolute points, outside edit mode, with the channel items on.
// With y 100 and height 24, a point at y 136 still hits. Inside it this display wins over the best
// candidate so far; elsewhere the base class decides.
KT_ViewControl* KT_View_InfoDisplay::findControlAt(vec2 point, bool relative, KT_ViewControl* best)
{
    if (!relative && !isEditModeOn() && mChannelInfo && isVisible(true) && point.x >= mBounds.x
        && point.x <= mBounds.x + mBounds.w && point.y >= mBounds.y && point.y <= mBounds.y + mBounds.h + 12)
        return this;
    return KT_FontControl::findControlAt(point, relative, best);
}

// Hands the message to the next display of the chain, which can pass it on in turn; the last one
// has no next and ends it.
void KT_View_InfoDisplay::passOn(KT_Object* sender, int message, int value, void* data)
{
    if (KT_ViewControl* next = getDisplayNext())
        next->receiveMessage(sender, message, value, data);
}

void KT_View_InfoDisplay::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case kMessageRecord:
        // Record 1 gets through during the guard after a preset change, the others do not. The
        // range test must stand before the shift, since shifting a 32-bit value by 32 or more is
        // undefined. With the mask at 0xFFFF, records 0 to 15 are accepted.
        if ((value == 1 || mPresetChangeGuard == 0) && value >= 0 && value < 32
            && (mInfoDisplayType >> value & 1u)) {
            mRecordIndex = value;
            mHoverCountdown = kHoverTicks;
            invalidate();
        }
        // Passed on even when this display ignored the record, because the next one may have a
        // different mask.
        passOn(sender, message, value, data);
        return;
    case kMessageText: {
        auto* provider = static_cast<KT_StringProvider*>(data);
        // A null provider empties the text, and that is how the message view ends; no timer clears
        // it.
        mMessageText = provider ? provider->getString() : std::string();
        invalidate();
        return;
    }
    case kMessageProgress: {
        auto* progress = static_cast<std::shared_ptr<KT_DisplayInfo::Progress>*>(data);
        // Copies the shared pointer, so the job's progress object lives at least as long as it is
        // shown. Null ends the progress view.
        mProgress = progress ? *progress : nullptr;
        // A new job must not inherit the finish time of the one before, or it could vanish as soon
        // as it finished.
        mFinishSeen = false;
        invalidate();
        return;
    }
    case kMessagePresetName: {
        const std::string name = data ? static_cast<const char*>(data) : "";
        // The same name told again before the next draw (an editor that opens hears it from the preset list and
        // from its wrapper) leaves the size still to be chosen.
        mPresetNameChanged = mPresetNameChanged || name != mPresetName;
        mPresetName = name;
        // Ends a running hover view so that the new name is seen at once.
        mHoverCountdown = 0;
        invalidate();
        passOn(sender, message, value, data);
        if (isVisible(false) && mPorts[0].parameter)
            mModeValue = portInt(0);
        // Set after the message has gone down the chain. For the next ticks, records other than 1
        // cannot cover the name just announced.
        mPresetChangeGuard = kGuardTicks;
        return;
    }
    case kMessagePresetListChanging:
        mPresetChangeGuard = kGuardTicks;
        break;
    default:
        break;
    }
    KT_FontControl::receiveMessage(sender, message, value, data);
}

bool KT_View_InfoDisplay::mouseEnter(vec2)
{
    // Redraws only if a hover view was running, so moving over a resting field costs nothing.
    if (mHoverCountdown != 0) {
        mHoverCountdown = 0;
        invalidate();
    }
    return true;
}

void KT_View_InfoDisplay::timer()
{
    bool redraw = false;
    if (mPresetChangeGuard > 0)
        --mPresetChangeGuard;
    // Asks for a redraw on the step from 1 to 0 alone, the moment the hover view gives way.
    if (mHoverCountdown != 0 && --mHoverCountdown == 0)
        redraw = true;
    // Port 0 is read every 51 ticks; the countdown rests at 0 while the port is unbound.
    if (mPollCountdown > 0) {
        --mPollCountdown;
    } else if (mPorts[0].parameter) {
        if (isVisible(false)) {
            const int value = portInt(0);
            redraw = redraw || value != mModeValue;
            mModeValue = value;
        }
        // Restarts the countdown for a hidden display too, which then skips the read until the
        // next round.
        mPollCountdown = kPollTicks;
    }
    if (mProgress) {
        std::string message = mProgress->getMessage();
        mProgressCount = mProgress->getItemCount();
        mProgressIndex = mProgress->getItemNumber();
        if (message != mProgressMessage) {
            mProgressMessage = std::move(message);
            redraw = true;
        }
        // Rounded to whole percents so that small advances cause no redraw: 41.2 and 41.4 both
        // give 41. The tolerance below merely compares two rounded floats.
        const float percent = std::round(mProgress->getProgress());
        if (std::fabs(percent - mProgressPercent) > 0.1f) {
            mProgressPercent = percent;
            redraw = true;
        }
        if (mProgress->isFinished()) {
            // The first tick that finds the job finished notes the time; later ticks measure from
            // it. With a finish at 10,000,000 microseconds, the job is dropped at the first tick
            // from 16,000,000 on.
            if (!mFinishSeen) {
                mFinishedAt = now();
                mFinishSeen = true;
            } else if ((now() - mFinishedAt).count() > kFinishedHoldMicros) {
                mFinishSeen = false;
                mProgress.reset();
                redraw = true;
            }
        }
    }
    if (redraw)
        invalidate();
}

std::string KT_View_InfoDisplay::progressLine() const
{
    // Item 2 of 3 with the message "Scan" gives "2/3:Scan"; a single item gives just "Scan".
    if (mProgressCount >= 2)
        return fmt::format("{}/{}:{}", mProgressIndex, mProgressCount, mProgressMessage);
    return mProgressMessage;
}

// The order of the tests is the priority: a job hides a message, and a message hides hover
// information. The hover countdown goes on meanwhile, so a record can expire unseen.
KT_View_InfoDisplay::View KT_View_InfoDisplay::currentView() const
{
    if (mProgress)
        return View::Progress;
    if (!mMessageText.empty())
        return View::Message;
    // The start guard (and a record that says nothing) must not leave the field blank: the name shows.
    if (mHoverCountdown > 0 && hoverRecordSaysSomething())
        return View::Hover;
    return View::Idle;
}

bool KT_View_InfoDisplay::hoverRecordSaysSomething() const
{
    const KT_DisplayRecord* record = mView ? mView->getDisplayRecord(mRecordIndex) : nullptr;
    return record && (record->source || record->name[0] || record->value[0] || record->extra[0]);
}

void KT_View_InfoDisplay::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect& r = mBounds;
    context->saveState();
    // Clips to the bounds, since big texts and shifted lines can reach beyond the field. The saved
    // state brings the former clip back at the end.
    context->setClipRect(r);
    if (KT_Graphic* g = mGraphics[0])
        g->draw(context, r, 1);
    // The colour is painted over the graphic, so an opaque one covers it.
    if (KT_Colour* fill = mColours[kBackground]) {
        context->setColour(fill);
        context->fillRect(r);
    }
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    if (KT_Colour* border = mColours[kBorder]) {
        context->setColour(border);
        // A stroke lies half on each side of its path. Moved in by half a unit, a line of width 1
        // stays within the bounds: with x 10 and width 200 the path runs from 10.5 to 209.5 and
        // the line covers 10 to 210.
        context->strokeRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1 }, 1);
    }
    if (KT_Colour* text = mColours[kText])
        context->setColour(text);
    else
        context->setColourRGBA8(0xFF);
    switch (currentView()) {
    case View::Progress: drawProgress(context, r); break;
    case View::Message: context->drawText(mMessageText.c_str(), &r, 1, 1); break;
    case View::Hover: drawHover(context, r); break;
    case View::Idle: drawIdle(context, r); break;
    }
    context->restoreState();
}

void KT_View_InfoDisplay::drawProgress(KT_Context* context, const KT_Rect& r)
{
    if (!mProgressMessage.empty()) {
        const KT_Rect top = line(r, mTopOffset);
        context->drawText(progressLine().c_str(), &top, 0, 0);
    }
    const KT_Rect bar { r.x, r.y + r.h * mBottomOffset, r.w, mFontSize + 3 };
    KT_Colour* text = mColours[kText];
    const KT_Colour::Bytes c = text ? text->getRGBA8() : KT_Colour::Bytes {};
    const float alpha = text ? c[3] / 255.0f : 1.0f;
    // Dividing by 510 instead of 255 halves the brightness, so a channel of 255 becomes 0.5. Alpha
    // keeps its full value. The dimmer bar lets the percentage drawn over it in the text colour
    // stand out.
    context->setColourRGBA(c[0] / 510.0f, c[1] / 510.0f, c[2] / 510.0f, alpha);
    context->strokeRect(bar, 1);
    // The fill grows with the percentage: at 40 percent of a width of 200 it is 80 wide.
    context->fillRect({ bar.x, bar.y, r.w * mProgressPercent / 100.0f, bar.h });
    if (text)
        context->setColour(text);
    else
        context->setColourRGBA8(0xFF);
    // Padded to three digits, so 7 becomes "  7%" and the text keeps its length up to 100.
    const std::string percent = fmt::format("{:3.0f}%", mProgressPercent);
    const KT_Rect bottom = line(r, mBottomOffset);
    context->drawText(percent.c_str(), &bottom, 1, 0);
}

void KT_View_InfoDisplay::drawHover(KT_Context* context, const KT_Rect& r)
{
    const KT_DisplayRecord* record = mView ? mView->getDisplayRecord(mRecordIndex) : nullptr;
    if (!record)
        return;
    // The record's texts are bounded arrays, so each is read up to its first zero or the array's
    // end.
    const std::string value = cut(std::string(record->value, strnlen(record->value, sizeof record->value)), 32);
    const std::string extra(record->extra, strnlen(record->extra, sizeof record->extra));
    const std::string name(record->name, strnlen(record->name, sizeof record->name));
    const KT_Rect top = line(r, mTopOffset);
    const KT_Rect bottom = line(r, mBottomOffset);
    if (record->source) {
        std::string sourceName;
        // The index decides what the untyped source points to: a control for record 1, module
        // information for the others. Whoever fills a record must keep to this, because the casts
        // cannot check it.
        if (mRecordIndex == 1)
            sourceName = static_cast<const KT_ViewControl*>(record->source)->getName();
        else
        {
            const auto* module = static_cast<const KT_ModuleInfo*>(record->source);
            sourceName.assign(module->displayName, strnlen(module->displayName, sizeof module->displayName));
        }
        context->drawText(sourceName.c_str(), &top, 0, 0);
    }
    // A name that stands alone gets the whole field; otherwise it goes to the lower line and
    // leaves room for the other texts.
    if (record->source || !value.empty() || !extra.empty())
        context->drawText(name.c_str(), &bottom, 0, 0);
    else
        context->drawText(name.c_str(), &r, 1, 1);
    if (!extra.empty()) {
        context->drawText(value.c_str(), &r, 2, 0);
        // With an extra text the value keeps the normal size, because both share the same side,
        // one above the other.
        context->drawText(extra.c_str(), &bottom, 2, 0);
    } else if (KT_STD::countUTF8Clusters(value) <= kBigValueLength) {
        // A short value is enlarged: font size 10 and scale 2.4 give 24. The size is set back
        // afterwards, as later drawing expects mFontSize.
        context->setFontSize(mFontSize * mBigFontScale);
        const KT_Rect big = line(r, mBigOffset);
        context->drawText(value.c_str(), &big, 2, 0);
        context->setFontSize(mFontSize);
    } else {
        context->drawText(value.c_str(), &bottom, 2, 0);
    }
}

// Tries three sizes from large to small. With font size 10 and scale 2.4 they are 24 (up to 15
// characters), 16 (up to 26) and 11.5. A name of 20 characters skips the first and takes 16 if it
// is narrower than the width. The last size is not measured; drawIdle() shortens the name if
// needed.
void KT_View_InfoDisplay::choosePresetNameSize(KT_Context* context, float width)
{
    mPresetNameChanged = false;
    // Remembers the scale of this choice; drawIdle() compares it to notice a change of GUI size.
    mPresetNameScale = context->getScale();
    const size_t length = KT_STD::countUTF8Clusters(mPresetName); // characters, not bytes
    const float big = mFontSize * mBigFontScale;
    const auto fits = [&](float size) {
        // Measuring needs the candidate size in the context, so it is set for the query and then
        // put back. The font itself must already be set, which draw() does.
        context->setFontSize(size);
        const bool ok = context->getTextWidth(mPresetName) < width;
        context->setFontSize(mFontSize);
        return ok;
    };
    if (length <= 15 && fits(big)) {
        mPresetNameSize = big;
        mPresetNameVAlign = 0;
    } else if (length <= 26 && fits(big * 2 / 3)) {
        mPresetNameSize = big * 2 / 3;
        mPresetNameVAlign = 1;
    } else {
        mPresetNameSize = mFontSize * 1.15f;
        mPresetNameVAlign = 1;
    }
}

void KT_View_InfoDisplay::drawIdle(KT_Context* context, const KT_Rect& r)
{
    // The highest value is the native mode and gets no marker. The other tests keep the index
    // within the list, which can be empty or shorter than the mode range.
    if (mModeMax > 0 && mModeValue < mModeMax && mModeValue >= 0 && size_t(mModeValue) < mModeTexts.size()) {
        KT_Colour* text = mColours[kText];
        if (text)
            context->setColourAt(text, 0, 0.1f);
        std::string marker = mModeTexts[size_t(mModeValue)];
        // Keeps the first word, so "1 mode" becomes "1". The search starts at index 1 so that a
        // leading blank cannot leave an empty marker.
        const size_t blank = marker.find(' ', 1);
        if (blank != std::string::npos)
            marker.resize(blank);
        const KT_Rect t { r.x + 2, r.y + 1, r.w - 4, r.h };
        context->setFontSize(mFontSize * mBigFontScale);
        context->drawText(cut(marker).c_str(), &t, 2, 0);
        context->setFontSize(mFontSize);
        if (text)
            context->setColour(text);
        else
            context->setColourRGBA8(0xFF);
    }
    // The name stands in the middle of the field inside its padding, cut with an ellipsis when too long;
    // until a preset is named (and before the preset list has said anything) the plug-in's name stands there.
    const KT_Rect inner { r.x + kNamePadding, r.y, r.w - 2 * kNamePadding, r.h };
    if (!showsPluginName(mPresetName)) {
        // Text widths follow the GUI size a little (whole device pixels): a new size chooses again.
        if (mPresetNameChanged || !(mPresetNameSize > 0) || context->getScale() != mPresetNameScale)
            choosePresetNameSize(context, inner.w);
        context->setFontSize(mPresetNameSize);
        context->drawText(context->elideEnd(mPresetName, inner.w).c_str(), &inner, 1, 1);
    } else {
        // The view interface may have been absent when the control was made, so the name is
        // fetched here as soon as it can be had.
        if (!mPluginName[0])
            readPluginName();
        context->setFontSize(mFontSize * 1.15f);
        context->drawText(context->elideEnd(mPluginName, inner.w).c_str(), &inner, 1, 1);
    }
    context->setFontSize(mFontSize);
}

void KT_View_InfoDisplay::outputProperties(std::FILE* file)
{
    KT_FontControl::outputProperties(file);
    if (!file)
        return;
    // Written in hexadecimal because setProperty() reads it that way; a mask of 0xFFFF is stored
    // as FFFF.
    std::fprintf(file, "\nPROPERTY control='%s' name='infodisplaytype' id='0' value='%X'", getName(), mInfoDisplayType);
    if (mChannelInfo)
        std::fprintf(file, "\nPROPERTY control='%s' name='channel' id='0' value='YES'", getName());
}

void KT_View_InfoDisplay::setProperty(const char* name, int id, const char* value)
{
    // The base class sees each record first, including the two handled here.
    KT_FontControl::setProperty(name, id, value);
    if (isCalled(name, "infodisplaytype")) {
        unsigned type = 0;
        // Text that is not a hexadecimal number, or a null value, leaves the mask unchanged.
        if (std::sscanf(value ? value : "", "%X", &type) == 1)
            mInfoDisplayType = type;
    } else if (isCalled(name, "channel")) {
        // The record's presence is what counts, matching outputProperties(), which writes it only
        // while the channel items are on.
        mChannelInfo = true;
    }
}
