/*
 * Draws a horizontal keyboard and turns clicks into note and velocity values for the engine.
 * boundsChanged derives key counts, widths and hit boundaries from the control's bounds, and both
 * hitTest and draw work from those results. A click passes through hitTest and mouseDown to send,
 * while the engine's state comes back by two ways: setParameterValue stores single values, and
 * timer polls the meters and the key-state block. The highlights therefore follow what the engine
 * reports, not the click itself.
 */
#include "KT_View_Keyboard.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DrawMath.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_KeyboardPoll.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
constexpr int32_t kIntKinds[] = { KT_parameter::kKindInteger };
constexpr int32_t kKeyStateKinds[] = { KT_parameter::kTypeHiddenBlock };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "KeyMeter", 1, kMeterKinds },
    { 1, "VelMeter", 1, kMeterKinds },
    { 2, "InternalKey", 1, kIntKinds },
    { 3, "InternalVel", 1, kIntKinds },
    { 4, "KeyPressed", 1, kKeyStateKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Value" };

constexpr int kWhiteSemitone[8] = { 0, 2, 4, 5, 7, 9, 11, 0 }; // index 7: the octave's right edge
constexpr int kBlackSemitone[5] = { 1, 3, 6, 8, 10 };
// Number of white keys among the first r semitones of an octave; this entry and the one in the
// next table add up to r. For r = 3 (pitches 0, 1, 2) they are 2 and 1.
constexpr int kWhitePerRemainder[13] = { 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 7 };
constexpr int kBlackPerRemainder[13] = { 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5 };
constexpr float kBlackLeft[5] = { 9.28571f, 25, 51.4286f, 67.1429f, 82.1429f }; // % of the octave
constexpr float kBlackWidthPercent = 7.85714f;
constexpr float kBlackShare = 0.65f;

bool isWhite(int pitchClass) { return (0xAB5 >> pitchClass & 1) != 0; }

// Position of a white pitch among the seven of its octave, such as 4 for pitch 7. A black pitch is
// not found and gives 7, so callers test isWhite first.
int whiteIndexOf(int pitchClass)
{
    const int* at = std::find(kWhiteSemitone, kWhiteSemitone + 7, pitchClass);
    return int(at - kWhiteSemitone);
}

} // namespace

void KT_View_Keyboard::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_Keyboard>, int(sizeof(KT_View_Keyboard)),
        720, 108, 0x1700, 5);
}

KT_View_Keyboard::KT_View_Keyboard(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_Keyboard>;
    setDefaultName("Keyboard");
    initSlots(KT_EditorControlSetup::timerClient(kPorts, kColourNames, KT_KeyboardPoll::kGraphicNames));
    boundsChanged();
}

void KT_View_Keyboard::boundsChanged()
{
    const int n = mKeyCount;
    int octaves = 0;
    int rest = n;
    if (n >= 12) {
        // Counts whole octaves, at most 12. With 61 keys this is (61 - 23 + 11) / 12 + 1 = 5,
        // which leaves a rest of 1 and so 36 white and 25 black keys.
        octaves = std::min(11, (n - std::min(n, 23) + 11) / 12) + 1;
        rest = n - 12 * octaves;
    }
    rest = std::clamp(rest, 0, 12);
    mOctaves = octaves;
    mWhiteKeys = 7 * octaves + kWhitePerRemainder[rest];
    mBlackKeys = 5 * octaves + kBlackPerRemainder[rest];
    mWhiteWidth = mWhiteKeys > 0 ? mBounds.w / float(mWhiteKeys) : 0;
    mOctaveWidth = 7 * mWhiteWidth;
    mBlackHitWidth = kBlackWidthPercent * mOctaveWidth * 0.01f + 2;
    mBlackLength = std::trunc(kBlackShare * mBounds.h);
    // Entry p is the left edge of pitch p within an octave, for the zone the black keys reach. A
    // white entry after a black one is that key's edge plus the hit width: in an octave 140 wide,
    // pitch 1 begins at 13 and pitch 2 at 26.
    const float o = mOctaveWidth;
    mBoundary = { 0, 0.0928571f * o, 0, 0.25f * o, 0, 3 * mWhiteWidth, 0.514286f * o, 0, 0.671429f * o, 0,
        0.821429f * o, 0 };
    for (int i : { 2, 4, 7, 9, 11 })
        mBoundary[size_t(i)] = mBoundary[size_t(i - 1)] + mBlackHitWidth;
}

const void* KT_View_Keyboard::getPortValue(int) { return &mHeldKey; }

void KT_View_Keyboard::setParameterValue(int port, const void* value)
{
    if (value && port >= kKeyMeter && port <= kInternalVel) {
        // Indexed by port, so the order must match the Port enum. Port 4 carries the key-state
        // block, not a float, and is left out.
        float* mirrors[] = { &mMeterKey, &mMeterVelocity, &mHeldKey, &mHeldVelocity };
        std::memcpy(mirrors[port], value, sizeof(float));
    }
    KT_ViewControl::setParameterValue(port, value);
}

bool KT_View_Keyboard::isHeld(int note) const { return KT_KeyboardPoll::isSet(mHeld, note); }

KT_View_Keyboard::Hit KT_View_Keyboard::hitTest(vec2 point) const
{
    Hit hit;
    float dx = point.x - mBounds.x;
    const float dy = point.y - mBounds.y;
    // A keyboard without width, or a point left of or above it, has no key.
    if (!(mOctaveWidth > 0) || !(dx >= 0) || !(dy >= 0))
        return hit;
    int note = kLowestNote;
    // Steps off whole octaves from the left. The bound on note ends the loop for a point far to
    // the right, which the range check below then rejects.
    while (dx > mOctaveWidth && note <= 127) {
        dx -= mOctaveWidth;
        note += 12;
    }
    float span = mBounds.h;
    // Below the black keys the white width alone decides. Above that line the boundaries pick the
    // pitch, and a black key spreads its velocity over its own shorter length.
    if (dy > mBlackLength) {
        note += kWhiteSemitone[KT_Draw::truncClamp(dx / mWhiteWidth, 0, 7)];
    } else {
        int p = 0;
        while (p < 11 && dx >= mBoundary[size_t(p + 1)])
            ++p;
        note += p;
        if (!isWhite(p))
            span = mBlackLength;
    }
    if (note > 127 || !(span > 0))
        return hit;
    hit.note = note;
    // A press higher up on the key is louder: on a white key 108 high, a press at 54 gives 128 -
    // 63 = 65.
    hit.velocity = 128 - KT_Draw::truncClamp(dy * 127 / span, 0, 1 << 20);
    return hit;
}

void KT_View_Keyboard::send(int port, float value) { ParameterValueSet(port, &value); }

bool KT_View_Keyboard::mouseDown(vec2 point, int)
{
    const Hit hit = hitTest(point);
    if (hit.note < 0)
        return false;
    float velocity = float(hit.velocity);
    if (isHeld(hit.note)) {
        velocity = 0;
    } else if (mHeldVelocity > 0.5f) {
        // The note this keyboard still holds goes off before the next one sounds.
        mHeldVelocity = 0;
        send(kInternalKey, mHeldKey);
        send(kInternalVel, mHeldVelocity);
    }
    send(kInternalKey, float(hit.note));
    send(kInternalVel, velocity);
    return false;
}

void KT_View_Keyboard::timer()
{
    KT_KeyboardPoll::pollKeyboard(*this, mMeterKey, mMeterVelocity, mHeld);
}

bool KT_View_Keyboard::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // Swallows the "vertical" item of performEditMenu: the low half of its id 0x10005 is command
    // 5, and choosing it changes nothing.
    if (menuTag == kEditMenuTag && (item->id & 0xffff) == 5)
        return true;
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_Keyboard::setProperty(const char* name, int id, const char* value)
{
    // "direction" is known but the keyboard is always horizontal.
    KT_ViewControl::setProperty(name, id, value);
}

bool KT_View_Keyboard::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, 0x10005, "vertical", nullptr, KT_ViewMan::kFlagCheckable, nullptr);
    return endEditMenu(ownMenu);
}

void KT_View_Keyboard::draw(KT_Context* context)
{
    if (!context)
        return;
    const float left = mBounds.x, top = mBounds.y, width = mBounds.w, height = mBounds.h;
    if (KT_Graphic* g = mGraphics[kKeyboardBackground])
        g->draw(context, mBounds, 1);
    if (KT_Colour* c = mColours[kBackground]) {
        context->setColour(c);
        context->fillRect(mBounds);
    }
    const int meterKey = KT_Draw::truncClamp(mMeterKey, -1, 1000);
    if (KT_Colour* c = mColours[kBorder]) {
        context->setColour(c);
        // White keys 0 and 3 of an octave have no black key at their left edge, so their line runs
        // the full height; the others start below the black keys.
        static constexpr float kStart[7] = { 0, kBlackShare, kBlackShare, 0, kBlackShare, kBlackShare, kBlackShare };
        const float bottom = top + height - 1.5f;
        for (int i = 0; i < mWhiteKeys; ++i) {
            const int note = kLowestNote + 12 * (i / 7) + kWhiteSemitone[i % 7];
            const float x = left + float(i) * mWhiteWidth + 0.5f;
            context->drawLine({ x, top + std::trunc(kStart[i % 7] * height) + 0.5f }, { x, bottom }, 1);
            context->drawLine({ x + mWhiteWidth - 2, bottom }, { x, bottom }, note == meterKey ? 4.0f : 1.0f);
        }
        const float lower = top + std::trunc(kBlackShare * height) - 0.5f;
        for (int j = 0; j < mBlackKeys; ++j) {
            const int k = j / 5, m = j % 5;
            const int note = kLowestNote + 12 * k + kBlackSemitone[m];
            const float x = left + float(k) * mOctaveWidth + kBlackLeft[m] * mOctaveWidth * 0.01f - 0.5f;
            context->drawLine({ x, top + 0.5f }, { x, lower }, 1);
            context->drawLine({ x + kBlackWidthPercent * mOctaveWidth * 0.01f - 2, lower }, { x, lower },
                note == meterKey ? 4.0f : 1.0f);
        }
    }
    // Pressed images for the five full octaves, drawn at their own size. note / 12 - 3 is the
    // octave counted from note 36: note 61 lies in octave 2 at the edge of pitch 1.
    for (int note = kLowestNote; note <= 95; ++note) {
        const int p = note % 12;
        KT_Graphic* g = mGraphics[kKeyFirstPitch + p];
        if (!g || !isHeld(note))
            continue;
        const float offset = isWhite(p) ? float(whiteIndexOf(p)) * mWhiteWidth : mBoundary[size_t(p)] - 1;
        const KT_Rect r { left + float(note / 12 - 3) * mOctaveWidth + offset, top, g->getWidth(), g->getHeight() };
        g->draw(context, r, 1);
    }
    // Note 96 begins a sixth octave and has an image slot of its own, apart from the twelve pitch
    // slots.
    if (KT_Graphic* g = mGraphics[kKeyTopC]; g && isHeld(96))
        g->draw(context, KT_Rect { left + 5 * mOctaveWidth, top, g->getWidth(), g->getHeight() }, 1);
    if (KT_Graphic* g = mGraphics[kKeyboardValue])
        g->draw(context, KT_Rect { left, top, width, height }, 1);
}
