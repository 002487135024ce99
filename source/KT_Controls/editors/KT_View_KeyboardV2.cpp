/*
 * Draws a keyboard from images, plays notes by click and drag, and edits a twelve-bit scale mask
 * through cells on the lowest octave. updateKeyGeometry turns the images and bounds into the
 * widths and left edges that keyAt and draw share. Presses only send values; the mirrors of the
 * held note and the mask change when setParameterValue receives them, and the held-key block is
 * refreshed by timer. draw also stores the cell rectangles that mouseDown and drawLockIndicator
 * use, so those depend on an earlier paint. The cell last pressed is kept as the root for the
 * scale menu.
 */
#include "KT_View_KeyboardV2.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DrawMath.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_NumberText.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    { 5, "QuantizeBits", 1, kIntKinds },
    { 6, "ParameterMode", 1, kIntKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Value", "Quantize" };
constexpr const char* kCentreNames[5] = { "cs_pos_norm", "ds_pos_norm", "fs_pos_norm", "gs_pos_norm", "as_pos_norm" };
// Black key centres as fractions of the octave width, in the order of kBlackPitch and
// kCentreNames.
constexpr float kCentreDefaults[5] = { 0.13f, 0.30f, 0.55f, 0.71f, 0.87f };

constexpr int kWhiteSemitone[8] = { 0, 2, 4, 5, 7, 9, 11, 0 };
constexpr int kBlackPitch[5] = { 1, 3, 6, 8, 10 };
constexpr int kCommandOptions = 5;

bool isWhite(int pitchClass) { return (0xAB5 >> pitchClass & 1) != 0; }

int whiteIndexOf(int pitchClass)
{
    return int(std::find(kWhiteSemitone, kWhiteSemitone + 7, pitchClass) - kWhiteSemitone);
}

} // namespace

// Steps between neighbouring scale notes: H is one semitone, W two, and a digit multiplies the
// letter after it. applyScale skips other characters. The steps of an entry must add up to 12, as
// in "3H-W-W-3H-W": 3 + 2 + 2 + 3 + 2.
const KT_View_KeyboardV2::Scale KT_View_KeyboardV2::kScales[kNumScales] = {
    { "Chromatic", "H-H-H-H-H-H-H-H-H-H-H-H" },
    { "Minor", "W-H-W-W-H-W-W" },
    { "Melodic Minor", "W-H-W-W-W-W-H " },
    { "Harmonic Minor", "W-H-W-W-H-3H-H" },
    { "Minor Pentatonic", "3H-W-W-3H-W" },
    { "Blues", "3H-W-H-H-3H-W" },
    { "Major", "W-W-H-W-W-W-H" },
    { "Major Pentatonic", "W-W-3H-W-3H" },
    { "Phrygian Dominant", "H-3H-H-W-H-W-W" },
    { "Diminished", "H-W-H-W-H-W-H-W" },
    { "Dorian", "W-H-W-W-W-H-W" },
    { "Locrian", "H-W-W-H-W-W-W" },
    { "Lydian", "W-W-W-H-W-W-H" },
    { "Lydian Augmented", "W-W-W-W-H-W-H" },
    { "Mixolydian", "W-W-H-W-W-H-W" },
};

void KT_View_KeyboardV2::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_KeyboardV2>, int(sizeof(KT_View_KeyboardV2)),
        720, 108, 0x1700, 5);
}

KT_View_KeyboardV2::KT_View_KeyboardV2(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_KeyboardV2>;
    setDefaultName("KeyboardV2");
    initSlots(KT_EditorControlSetup::timerClient(kPorts, kColourNames, KT_KeyboardPoll::kGraphicNames));
    updateKeyGeometry();
}

KT_View_KeyboardV2::~KT_View_KeyboardV2() = default;

// Writes at most capacity records and returns how many were written, so a null array gives 0. The
// records point at the members themselves, so the control must outlive their use.
int KT_View_KeyboardV2::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    P own[6];
    for (int i = 0; i < 5; ++i)
        own[i] = P::make(kCentreNames[i], P::kFloat, &mBlackCentre[size_t(i)], 0, 1, kCentreDefaults[i]);
    own[5] = P::make("velocityEffectOnAlpha", P::kFloat, &mVelocityEffectOnAlpha, 0, 1, 0);
    for (int i = 0; i < 5; ++i)
        own[i].step = 0.001f;
    own[5].step = 0.01f;
    int count = 0;
    for (const P& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

void KT_View_KeyboardV2::updateKeyGeometry()
{
    KT_Graphic* white = mGraphics[kKeyWhite];
    KT_Graphic* background = mGraphics[kKeyboardBackground];
    // The key count comes from the images: a background 720 wide and a white key 20 wide make 36
    // white keys, 36 / 7 = 5 octaves and 5 * 12 + 1 = 61 keys. If either image is missing or the
    // white one has no size, the earlier scale and widths stay in force.
    if (white && background && white->getWidth() > 0 && white->getHeight() > 0) {
        mImageScale = mBounds.h / white->getHeight();
        mImageWhiteKeys = KT_Draw::truncClamp(background->getWidth() / white->getWidth(), 0, 1 << 20);
        mKeyCount = mImageWhiteKeys / 7 * 12 + 1;
        mWhiteWidth = white->getWidth() * mImageScale;
        mOctaveWidth = 7 * mWhiteWidth;
    }
    if (KT_Graphic* black = mGraphics[kKeyFirstPitch + 1])
        mBlackWidth = black->getWidth() * mImageScale;
    for (int p = 0; p < 12; ++p)
        if (isWhite(p))
            mEdge[size_t(p)] = float(whiteIndexOf(p)) * mWhiteWidth;
    // The centre property places the middle of a black key, while mEdge holds left edges, hence
    // the half width taken off. With an octave of 140, a centre of 0.13 and a key 11 wide, the
    // edge is 18.2 - 5.5 = 12.7.
    for (int b = 0; b < 5; ++b)
        mEdge[size_t(kBlackPitch[b])] = mBlackCentre[size_t(b)] * mOctaveWidth - mBlackWidth / 2;
    // A ratio outside the open range 0 to 1 counts as unset and falls back to 0.65, the same test
    // outputSetup uses to decide whether to write it.
    const float r = mRelHeightSeparation > 0 && mRelHeightSeparation < 1 ? mRelHeightSeparation : 0.65f;
    mBlackLength = std::trunc(r * mBounds.h);
}

void KT_View_KeyboardV2::connectParameterPort(int port, KT_parameter* parameter)
{
    // Connecting a quantize parameter switches on the scale cells: draw then paints them, and
    // mouseDown tests them before the keys.
    if (port == kQuantizeBits && parameter)
        mCellsActive = true;
    KT_ViewControl::connectParameterPort(port, parameter);
}

const void* KT_View_KeyboardV2::getPortValue(int) { return &mHeldKey; }

void KT_View_KeyboardV2::setParameterValue(int port, const void* value)
{
    if (value) {
        float v;
        std::memcpy(&v, value, sizeof v);
        // Velocities are kept for notes 0 ... 127 only; a key outside records nothing.
        auto record = [this](float key, float velocity) {
            // Testing the float before the cast keeps the array index in range, and a NaN key
            // fails the test too. The stored value is a fraction, such as 64 / 127 = 0.504, which
            // draw uses for opacity.
            if (key >= 0 && key < 128)
                mNoteVelocity[size_t(key)] = velocity / 127;
        };
        switch (port) {
        case kKeyMeter:
            mMeterKey = v;
            break;
        case kVelMeter:
            mMeterVelocity = v;
            // A velocity is filed under the key received last, so a key value has to arrive before
            // its velocity. releaseHeld and playNote send in that order.
            record(mMeterKey, v);
            break;
        case kInternalKey:
            mHeldKey = v;
            break;
        case kInternalVel:
            mHeldVelocity = v;
            record(mHeldKey, v);
            break;
        case kQuantizeBits:
            // The mask travels as a float. Rounding to the nearest whole number and clamping
            // before the conversion keep it within int; the twelve mask bits fit a float exactly.
            mQuantizeMask = KT_Draw::truncClamp(std::floor(v + 0.5f), -(1 << 30), 1 << 30);
            invalidate();
            break;
        default:
            break;
        }
    }
    KT_ViewControl::setParameterValue(port, value);
}

bool KT_View_KeyboardV2::isHeld(int note) const { return KT_KeyboardPoll::isSet(mHeld, note); }


int KT_View_KeyboardV2::keyAt(vec2 point) const
{
    float dx = point.x - mBounds.x;
    const float dy = point.y - mBounds.y;
    if (!(mOctaveWidth > 0) || !(mWhiteWidth > 0) || !(dx >= 0))
        return -1;
    // Octave 3 begins at note 36, the left end of the keyboard. A point exactly on an octave's
    // right edge belongs to the next octave, and the bound of 11 stops the loop for points far to
    // the right.
    int octave = 3;
    while (dx >= mOctaveWidth && octave <= 11) {
        dx -= mOctaveWidth;
        ++octave;
    }
    const float w = mWhiteWidth, b = mBlackWidth;
    const auto& e = mEdge;
    int note = -1;
    // The key after the last full octave has no black key beside it, so its whole height counts as
    // white. With white keys 20 wide, x = 705 leaves dx = 5 in octave 8, which is note 96.
    if ((dx < w && octave - 3 == mImageWhiteKeys / 7) || dy > mBlackLength) {
        note = 12 * octave + kWhiteSemitone[KT_Draw::truncClamp(dx / w, 0, 7)];
    } else {
        // A white key ends where the next key begins, and each black key is tested before the
        // white key on its right, so the black one wins where they overlap. What matches no test
        // is pitch 11.
        auto whiteHit = [&](int p, int next) { return e[size_t(p)] <= dx && dx <= e[size_t(p)] + w && dx < e[size_t(next)]; };
        auto blackHit = [&](int p) { return e[size_t(p)] <= dx && dx <= e[size_t(p)] + b; };
        int p = 11;
        if (whiteHit(0, 1))
            p = 0;
        else if (blackHit(1))
            p = 1;
        else if (whiteHit(2, 3))
            p = 2;
        else if (blackHit(3))
            p = 3;
        else if (whiteHit(4, 5))
            p = 4;
        else if (whiteHit(5, 6))
            p = 5;
        else if (blackHit(6))
            p = 6;
        else if (whiteHit(7, 8))
            p = 7;
        else if (blackHit(8))
            p = 8;
        else if (whiteHit(9, 10))
            p = 9;
        else if (blackHit(10))
            p = 10;
        note = 12 * octave + p;
    }
    return note >= 0 && note <= 127 ? note : -1;
}

// Velocity grows downwards from 0 at the top of the key to 127 at its lower end, measured over the
// length of that kind of key. On a white key 108 high, a press at 54 gives 63.
int KT_View_KeyboardV2::velocityAt(vec2 point, int note) const
{
    const float dy = point.y - mBounds.y;
    const float span = isWhite(((note % 12) + 12) % 12) ? mBounds.h : mBlackLength;
    if (!(span > 0))
        return 0;
    return KT_Draw::truncClamp(dy * 127 / span, 0, 127);
}

void KT_View_KeyboardV2::send(int port, float value) { ParameterValueSet(port, &value); }

// Sends velocity 0 for the held key. It leaves both mirrors alone; they follow when the values
// arrive in setParameterValue.
void KT_View_KeyboardV2::releaseHeld()
{
    send(kInternalKey, mHeldKey);
    send(kInternalVel, 0);
}

// For example, 100 after a held 100 is sent as 101, and 127 after 127 as 126, so the result stays
// within range. Velocity 0 is never moved, because it means release.
void KT_View_KeyboardV2::playNote(int note, float velocity, float mode)
{
    // In mode 1 the engine only hears a changed velocity: a repeat is moved by one.
    if (mPorts[kParameterMode].parameter && mode == 1 && velocity > 0 && velocity == mHeldVelocity)
        velocity = velocity >= 127 ? velocity - 1 : velocity + 1;
    send(kInternalKey, float(note));
    send(kInternalVel, velocity);
}

bool KT_View_KeyboardV2::mouseDown(vec2 point, int modifiers)
{
    // Cleared on every press, so a root is set only while the latest press was on a cell; the
    // scale menu's actions read it later.
    mRoot = -1;
    if (mCellsActive) {
        for (int k = 0; k < 12; ++k) {
            const KT_Rect& c = mCells[size_t(k)];
            if (point.x >= c.x && point.x <= c.x + c.w && point.y >= c.y && point.y <= c.y + c.h) {
                mRoot = k;
                break;
            }
        }
    }
    if (mRoot >= 0) {
        // Modifier bit 2 opens the scale menu for this cell. Any other press flips the cell's bit
        // alone: mask 2741 with cell 1 becomes 2743.
        if (modifiers & 2)
            return performContextMenu(point, modifiers) != 0;
        send(kQuantizeBits, float(mQuantizeMask ^ (1 << mRoot)));
        return false;
    }
    const int note = keyAt(point);
    if (note < 0 || !mPorts[kInternalKey].parameter || !mPorts[kInternalVel].parameter)
        return true;
    const float mode = KT_KeyboardPoll::currentValue(*this, kParameterMode, 0);
    const float velocity = float(velocityAt(point, note));
    // A held key is released only if it is the note this keyboard holds itself. A key held by
    // another source is left sounding, and the press has no further effect.
    if (isHeld(note)) {
        if (float(note) == mHeldKey) {
            send(kInternalKey, float(note));
            send(kInternalVel, 0);
        }
        return true;
    }
    // In mode 0 the earlier note ends before the new one starts; in other modes no release is sent
    // here, so notes can overlap.
    if (mode == 0 && mHeldVelocity > 0.5f)
        releaseHeld();
    playNote(note, velocity, mode);
    return true;
}

void KT_View_KeyboardV2::mouseDrag(vec2 point, int)
{
    if (!(point.x > mBounds.x && point.x < mBounds.x + mBounds.w))
        return;
    const int note = keyAt(point);
    // Moving within the sounding key would otherwise retrigger it at each mouse move. Keys the
    // engine already reports as held are passed over as well.
    if (note < 0 || float(note) == mHeldKey || isHeld(note))
        return;
    const float mode = KT_KeyboardPoll::currentValue(*this, kParameterMode, 0);
    if (mode <= 0 && mHeldVelocity > 0.5f)
        releaseHeld();
    playNote(note, float(velocityAt(point, note)), mode);
}

void KT_View_KeyboardV2::mouseUp(vec2 point, int modifiers)
{
    // Control mode 1 is the "NoteOffOnMouseUp" menu item; in mode 0 letting go of the button sends
    // no release here.
    if (mControlMode == 1 && mHeldVelocity > 0.5f)
        releaseHeld();
    mouseDrag(point, modifiers);
}

void KT_View_KeyboardV2::timer()
{
    KT_KeyboardPoll::pollKeyboard(*this, mMeterKey, mMeterVelocity, mHeld);
}

void KT_View_KeyboardV2::toggleControlMode()
{
    mControlMode = mControlMode == 0 ? 1 : 0;
    debugPrint("controlMode = %d", mControlMode);
}

bool KT_View_KeyboardV2::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // The low half of the id is the command and the high half the option: 0x20005 is command 5,
    // option 2. Option 1, "vertical", is consumed without effect.
    if (menuTag == kEditMenuTag && (item->id & 0xffff) == kCommandOptions) {
        if ((item->id >> 16) == 2)
            toggleControlMode();
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

bool KT_View_KeyboardV2::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, 0x10005, "vertical", nullptr, KT_ViewMan::kFlagCheckable, nullptr);
    mView->addMenuItem(0, 0x20005, "NoteOffOnMouseUp", nullptr,
        KT_ViewMan::kFlagCheckable | (mControlMode == 1 ? KT_ViewMan::kFlagChecked : 0), nullptr);
    return endEditMenu(ownMenu);
}

void KT_View_KeyboardV2::addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers)
{
    KT_ViewControl::addEditMenuItems(menu, point, modifiers);
    if (!menu)
        return;
    menu->addSeparator();
    // The action captures this, so the menu must not outlive the control. It shares
    // toggleControlMode with handleMenuItem, which keeps both menus in step.
    menu->addAction("NoteOffOnMouseUp", true, [this] { toggleControlMode(); })->setChecked(mControlMode == 1);
}

void KT_View_KeyboardV2::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    if (!file)
        return;
    const char* name = getName();
    for (int i = 0; i < 5; ++i)
        std::fprintf(file, "\nPROPERTY control='%s' name='%s' id='0' value='%s'", name, kCentreNames[i],
            KT_STD::DecimalText(mBlackCentre[size_t(i)], 6).c_str());
    // The names written here must match those setProperty compares, or a saved setup would not
    // restore the values.
    std::fprintf(file, "\nPROPERTY control='%s' name='controlMode' id='0' value='%d'", name, int(mControlMode));
    if (mRelHeightSeparation > 0 && mRelHeightSeparation < 1)
        std::fprintf(file, "\nPROPERTY control='%s' name='RelHeightSeparation' id='0' value='%s'", name,
            KT_STD::DecimalText(mRelHeightSeparation, 6).c_str());
}

void KT_View_KeyboardV2::setProperty(const char* name, int id, const char* value)
{
    if (name && value) {
        float f;
        int i;
        for (int b = 0; b < 5; ++b)
            if (std::strcmp(name, kCentreNames[b]) == 0 && KT_STD::scanDecimal(value, f))
                mBlackCentre[size_t(b)] = f;
        // Text that does not parse leaves the member as it was. RelHeightSeparation is stored
        // unclamped, since updateKeyGeometry checks its range.
        if (std::strcmp(name, "velocityEffectOnAlpha") == 0 && KT_STD::scanDecimal(value, f))
            mVelocityEffectOnAlpha = f;
        else if (std::strcmp(name, "RelHeightSeparation") == 0 && KT_STD::scanDecimal(value, f))
            mRelHeightSeparation = f;
        else if (std::strcmp(name, "controlMode") == 0 && std::sscanf(value, "%d", &i) == 1)
            mControlMode = i;
    }
    // The table entries among them are applied by the base; they are kept within their ranges.
    KT_ViewControl::setProperty(name, id, value);
    // This has to follow the base call, which may have written the same members. 1.3 becomes 1,
    // and a negative value or NaN becomes 0.
    auto unit = [](float& v) { v = v >= 0 ? std::min(v, 1.0f) : 0.0f; };
    for (float& centre : mBlackCentre)
        unit(centre);
    unit(mVelocityEffectOnAlpha);
    updateKeyGeometry();
    invalidate();
}

std::unique_ptr<KT_Menu::Menu> KT_View_KeyboardV2::buildScaleMenu()
{
    auto menu = std::make_unique<KT_Menu::Menu>(mView);
    for (int s = 0; s < kNumScales; ++s) {
        // s is captured by value because the loop variable is gone when an action runs. mRoot is
        // read at that moment, so the scale is built on the cell that was pressed.
        menu->addAction(kScales[s].name, [this, s] {
            debugPrint("Setting key %d to %s - %s", mRoot, kScales[s].name, kScales[s].steps);
            applyScale(s);
        });
    }
    menu->addSeparator();
    menu->addAction("Clear", [this] { send(kQuantizeBits, 0); });
    menu->addSeparator();
    addMIDIandLockMenuToMenu(menu.get());
    return menu;
}

int KT_View_KeyboardV2::performContextMenu(vec2 point, int)
{
    if (!mView)
        return 0;
    std::unique_ptr<KT_Menu::Menu> menu = buildScaleMenu();
    return mView->showMenuAt(point, 0, std::move(*menu));
}

void KT_View_KeyboardV2::applyScale(int entry)
{
    if (entry < 0 || entry >= kNumScales)
        return;
    // Degrees above the root; index 0 is the root and index 12 the octave. The octave only shows
    // that the steps were complete and does not enter the mask.
    bool set[13] = { true };
    int position = 0, multiplier = 1;
    const char* steps = kScales[entry].steps;
    size_t i = 0;
    const size_t length = strnlen(steps, sizeof kScales[entry].steps);
    for (; i < length; ++i) {
        const char c = steps[i];
        if (c == 'H' || c == 'W') {
            const int next = position + (c == 'W' ? 2 : 1) * multiplier;
            // Stopping here keeps position within the array. i then stays below length, which is
            // how the check after the loop notices the early end.
            if (next > 12)
                break;
            position = next;
            set[position] = true;
            multiplier = 1;
        } else if (c >= '2' && c <= '9') {
            multiplier = c - '0';
        }
    }
    if (i < length)
        debugPrint("current > 12");
    if (!set[12])
        debugPrint(KT_LogLevel::warning, "ALERT! NotesSet[ 12 ] != 1");
    // Without a chosen cell the scale starts at pitch 0. Degrees wrap around the octave: "Major"
    // on root 2 gives pitches 2, 4, 6, 7, 9, 11 and 1, a mask of 2774.
    const int root = std::max(0, mRoot);
    int mask = 0;
    for (int d = 0; d < 12; ++d)
        if (set[d])
            mask |= 1 << ((root + d) % 12);
    send(kQuantizeBits, float(mask));
}

void KT_View_KeyboardV2::drawLockIndicator(KT_Context* context, const KT_Rect&)
{
    if (!mCellsActive)
        return;
    // The indicator gets the strip between the black and white cells: from the lower edge of cell
    // 1 down to the top of cell 11, and across from cell 0 to the end of cell 11.
    const KT_Rect& c = mCells[0];
    const KT_Rect& cs = mCells[1];
    const KT_Rect& b = mCells[11];
    const float y = cs.y + cs.h;
    KT_ViewControl::drawLockIndicator(context, KT_Rect { c.x, y, b.x + b.w - c.x, b.y - y });
}

void KT_View_KeyboardV2::draw(KT_Context* context)
{
    if (!context)
        return;
    const bool editing = isEditModeOn();
    if (editing)
        updateKeyGeometry();
    // In edit mode each key is drawn as if held, with fresh geometry, so a changed property shows
    // at once without playing.
    KT_KeyboardPoll::KeyState all;
    all.fill(0xff);
    const KT_KeyboardPoll::KeyState& map = editing ? all : mHeld;
    if (KT_Graphic* g = mGraphics[kKeyboardBackground])
        g->draw(context, mBounds, 1);
    float dot[4] = { 1, 0, 0, 1 };
    if (KT_Colour* c = mColours[kQuantize]) {
        const auto rgba = c->getRGBA();
        std::copy(rgba.begin(), rgba.end(), dot);
    }
    const float v = mVelocityEffectOnAlpha;
    // Keys past note 127 have no velocity and are never played: they are not drawn either.
    const int last = std::min(127, 36 + mKeyCount - 2);
    // The top key is left out here and drawn after the loop with the white key's image. With 61
    // keys the loop ends at 95 and the top key is 96.
    for (int n = 36; mKeyCount >= 2 && n <= last; ++n) {
        const int p = n % 12;
        KT_Graphic* g = mGraphics[kKeyFirstPitch + p];
        if (!g)
            continue;
        const float x = mBounds.x + float(n / 12 - 3) * mOctaveWidth + mEdge[size_t(p)];
        const float y = mBounds.y;
        const float w = isWhite(p) ? mWhiteWidth : mBlackWidth;
        const float h = g->getHeight() * mImageScale;
        // The last argument blends from full opacity to one that follows velocity. With an effect
        // of 0.5 and velocity 64 it is 0.5 * 0.504 + 0.5 = 0.752; with an effect of 0 it is 1.
        if (KT_KeyboardPoll::isSet(map, n))
            g->drawFrame(context, KT_Rect { x, y, w, h }, 0, 0, 1, 0, v * mNoteVelocity[size_t(n)] + (1 - v));
        if (n > 47)
            continue;
        KT_Rect& cell = mCells[size_t(p)];
        // Only notes 36 to 47 carry cells: a square as wide as the key at the lower end of its
        // image. It is stored even while the cells are off.
        cell = KT_Rect { x, y + h - w, w, w };
        if (!mCellsActive)
            continue;
        const vec2 centre { cell.x + cell.w / 2, cell.y + cell.h / 2 };
        if (mQuantizeMask >> p & 1) {
            context->setColourRGBA(dot[0], dot[1], dot[2], dot[3]);
            context->fillCircle(centre, 5);
        } else {
            context->setColourRGBA(dot[0], dot[1], dot[2], dot[3] / 2);
            context->strokeCircle(centre, 4, 2);
        }
    }
    const int top = 35 + mKeyCount;
    KT_Graphic* g = mGraphics[kKeyWhite];
    if (g && top <= 127 && KT_KeyboardPoll::isSet(map, top)) {
        const KT_Rect r { mBounds.x + float(top / 12 - 3) * mOctaveWidth + float(whiteIndexOf(top % 12)) * mWhiteWidth,
            mBounds.y, g->getWidth() * mImageScale, g->getHeight() * mImageScale };
        g->drawFrame(context, r, 0, 0, 1, 0, v * mNoteVelocity[size_t(top)] + (1 - v));
    }
}
