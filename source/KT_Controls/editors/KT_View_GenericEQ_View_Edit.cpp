// Editing of the generic EQ view: handle drags, resets, the context menu and the formant presets.

#include "KT_View_GenericEQ_View.h"

#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ValueToString.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Turns mouse gestures and menu choices on the EQ graph into parameter changes, all written
// through send(); the displayed band values are only read here, never assigned. A press hit-tests
// the handles, snapshots the bands and picks the drag mode, the drag computes new values from that
// state, and the release applies the last position and clears the selection. mSelectedBand carries
// the state between those calls: -1 for nothing, 0 to mBandCount - 1 for a band, mBandCount for
// the output gain. The context menu is built for each opening and offers copy, paste, clear,
// formant presets, modes and actions.
constexpr int kValuePorts = 25; // the bands' frequency, gain and Q, and the output gain

// One copy buffer for every EQ view of the process, touched on the main thread only.
struct CopyBuffer {
    // Indexed by port number, so a copy from one view can be pasted into another.
    std::array<float, kValuePorts> values {};
    // Tells a buffer never copied to from one that holds real zeros; Paste stays disabled until it
    // is set.
    bool filled = false;
};

CopyBuffer& copyBuffer()
{
    // Constructed on the first call and kept until the process ends, so references to it stay
    // valid after a view is destroyed.
    static CopyBuffer buffer;
    return buffer;
}

} // namespace

// Returns a live reference, not a snapshot: a later Copy in any EQ view changes what the caller
// sees.
const std::array<float, 25>& KT_View_GenericEQ_View::getCopyBuffer()
{
    return copyBuffer().values;
}

bool KT_View_GenericEQ_View::copyBufferFilled()
{
    return copyBuffer().filled;
}

void KT_View_GenericEQ_View::send(int port, float value)
{
    // The pointer refers to this call's own argument and is valid only until send() returns.
    ParameterValueSet(port, &value);
}

// Boxes ---------------------------------------------------------------------------------------------------

int KT_View_GenericEQ_View::hitBand(vec2 p) const
{
    const KT_Rect& b = mBounds;
    const float x0 = b.x + mMargin * mScaleX;
    const float halfW = 1.15f * mHandleSize * mScaleX / 2, halfH = 1.15f * mHandleSize * mScaleY / 2;
    for (int k = 0; k < mBandCount; ++k) {
        // Positions run from 0 to 100 at two units each, and gain is measured from the vertical
        // middle. At scale 1, position 50 lies 100 pixels right of the margin and a gain of +12
        // lies 24 pixels above the middle. The drag factors in mouseDrag() are the inverse of this
        // mapping.
        const float cx = x0 + 2 * mFrequency[k] * mScaleX;
        const float cy = b.y + b.h / 2 - 2 * mGain[k] * mScaleY;
        if (p.x >= cx - halfW && p.x <= cx + halfW && p.y >= cy - halfH && p.y <= cy + halfH)
            return k;
    }
    return -1;
}

bool KT_View_GenericEQ_View::hitOutputGain(vec2 p) const
{
    const KT_Rect& b = mBounds;
    // Beyond 24 dB the handle stops moving, so at +36 dB it is still grabbed at the +24 position.
    const float g = std::clamp(mOutputGain, -24.0f, 24.0f);
    // The hit box is a 20 pixel square at the right edge whose size ignores the scale; only its
    // offset for the gain is scaled.
    const float top = b.y + (b.h - 1) / 2 - 10 - 2 * g * mScaleY;
    return p.x >= b.x + b.w - 20 && p.x <= b.x + b.w && p.y >= top && p.y <= top + 20;
}

// Mouse -------------------------------------------------------------------------------------------------

bool KT_View_GenericEQ_View::mouseDown(vec2 point, int modifiers)
{
    mFine = false;
    mAllBands = false;
    // This modifier starts no drag: it sends each port's current value again and returns false.
    if (modifiers & 8) {
        for (int port = 0; port < kValuePorts; ++port)
            send(port, *static_cast<const float*>(getPortValue(port)));
        return false;
    }
    if (mView)
        mView->invalidateRect(mBounds);
    // Latched at the press, since mouseDrag() ignores its own modifiers. The same bit opens the
    // context menu when no handle is hit.
    mQDrag = (modifiers & 2) != 0;
    // All bands are saved, not just the one hit, because an all-bands drag offsets each from its
    // own starting value.
    for (int k = 0; k < mBandCount; ++k) {
        mSnapFrequency[k] = mFrequency[k];
        mSnapGain[k] = mGain[k];
        mSnapQ[k] = mQ[k];
    }
    const int band = hitBand(point);
    if (band >= 0) {
        mSelectedBand = band;
        mDownPoint = point;
        mFine = (modifiers & 1) != 0;
        mAllBands = (modifiers & 4) != 0;
        return true;
    }
    if (hitOutputGain(point)) {
        // One past the last band stands for the output gain, which mouseDrag() tests before using
        // the selection as a band index.
        mSelectedBand = mBandCount;
        mPreviousY = point.y;
        return true;
    }
    mSelectedBand = -1;
    if (modifiers & 2)
        return performContextMenu(point, modifiers);
    return true;
}

void KT_View_GenericEQ_View::mouseDrag(vec2 point, int)
{
    if (mSelectedBand < 0)
        return;
    if (mSelectedBand >= mBandCount) {
        // Works from the previous event rather than from the press: moving up 10 pixels at scale 1
        // adds 5 dB to mOutputGain. At the limit, turning back therefore takes effect at once.
        const float dy = point.y - mPreviousY;
        if (dy == 0)
            return;
        mPreviousY = point.y;
        // The gain goes to +-36 dB while the triangle is drawn within +-24.
        send(kOutputGain, std::clamp(mOutputGain - 0.5f * dy / mScaleY, -36.0f, 36.0f));
        return;
    }
    const int first = mAllBands ? 0 : mSelectedBand;
    const int last = mAllBands ? mBandCount - 1 : mSelectedBand;
    if (!mQDrag) {
        // Offsets are measured from the press and added to the snapshots, so clamping loses
        // nothing. With gains of 20 and 0, an all-bands drag of +10 gives 24 and 10, and dragging
        // back restores 20 and 0.
        const float dx = point.x - mDownPoint.x, dy = point.y - mDownPoint.y;
        // Halving the pixels undoes the two units per step of the drawing, which keeps the handle
        // under the pointer. Fine mode is a fixed 0.01 per pixel at any scale, so 100 pixels move
        // the position by 1.
        const float df = mFine ? 0.01f * dx : 0.5f * dx / mScaleX;
        const float dg = mFine ? -0.01f * dy : -0.5f * dy / mScaleY;
        for (int k = first; k <= last; ++k) {
            send(kFreq + k, std::clamp(mSnapFrequency[k] + df, 0.0f, 100.0f));
            send(kGain + k, std::clamp(mSnapGain[k] + dg, -24.0f, 24.0f));
        }
        showBandValue(mSelectedBand);
        return;
    }
    // Vertical movement only, independent of scale: from a Q of 50, dragging up 20 pixels gives
    // 70, or 50.2 in fine mode.
    const float dq = (point.y - mDownPoint.y) * (mFine ? 0.01f : 1.0f);
    for (int k = first; k <= last; ++k)
        send(kQ + k, std::clamp(mSnapQ[k] - dq, 0.0f, 100.0f));
}

void KT_View_GenericEQ_View::mouseUp(vec2 point, int modifiers)
{
    // Must run before the selection is cleared, as mouseDrag() does nothing without one.
    mouseDrag(point, modifiers);
    mSelectedBand = -1;
}

// Sends the parameter's default between addUndo() and commitUndo(). Without parameter info or a
// view, nothing is sent.
void KT_View_GenericEQ_View::resetToDefault(int port)
{
    KT_parameter* p = getParamInfo(port);
    if (!p || !mView)
        return;
    mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", p, this));
    send(port, p->defaultValue);
    mView->commitUndo();
}

// Resets only the gain of the band hit, leaving its frequency and Q alone, or else the output
// gain. A double click elsewhere does nothing.
void KT_View_GenericEQ_View::doubleClick(vec2 point, int)
{
    const int band = hitBand(point);
    int port = -1;
    if (band >= 0)
        port = kGain + band;
    else if (hitOutputGain(point))
        port = kOutputGain;
    if (port < 0)
        return;
    resetToDefault(port);
    if (mView)
        mView->invalidateRect(mBounds);
    mSelectedBand = -1;
}

// Menu --------------------------------------------------------------------------------------------------

std::unique_ptr<KT_Menu::Menu> KT_View_GenericEQ_View::buildContextMenu()
{
    auto menu = std::make_unique<KT_Menu::Menu>(mView, 0);
    menu->addAction("Copy", [this] {
        CopyBuffer& buffer = copyBuffer();
        // A port without parameter info is stored as 0. Paste skips ports that the receiving view
        // lacks.
        for (int port = 0; port < kValuePorts; ++port)
            buffer.values[size_t(port)] = getParamInfo(port) ? *static_cast<const float*>(getPortValue(port)) : 0.0f;
        buffer.filled = true;
    });
    KT_Menu::Action* paste = menu->addAction("Paste", [this] {
        const CopyBuffer& buffer = copyBuffer();
        for (int port = 0; port < kValuePorts; ++port)
            if (getParamInfo(port))
                send(port, buffer.values[size_t(port)]);
    });
    paste->setEnabled(copyBuffer().filled);
    menu->addSeparator();
    menu->addAction("Clear", [this] {
        for (int port = 0; port < kValuePorts; ++port) {
            const KT_parameter* p = getParamInfo(port);
            // Parameters of other kinds keep their values.
            if (p && p->kind() == KT_parameter::kKindContinuous)
                send(port, p->defaultValue);
        }
    });
    // A preset writes exactly four bands, so the submenu is offered only to four-band views. The
    // table is filled on first need, before any action can look a name up.
    if (mBandCount == 4 && mHasFormantLayout) {
        if (mFormantPresets.empty())
            fillFormantPresets();
        KT_Menu::Menu* formants = menu->addSubMenu("Preset Formants", false);
        for (const auto& preset : mFormantPresets) {
            // The action owns a copy of the name, independent of the table entry.
            const std::string name = preset.first;
            formants->addAction(name, true, [this, name] { applyFormantPreset(name.c_str()); });
        }
    }
    menu->addSeparator();

    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // Every value of the mode and action parameters is listed, however many they have.
    if (const KT_parameter* mode = getParamInfo(kMode)) {
        menu->addSeparator();
        if (vi && mode->kind() == KT_parameter::kKindInteger) {
            // The range is inclusive: min 0 and max 3 give four entries, sending 0 to 3.
            const int count = int(mode->max - mode->min);
            for (int i = 0; i <= count; ++i) {
                const KT_ValueToString::Value v = KT_ValueToString::Value::fromFloat(mode->min + float(i));
                const std::string text = std::string(vi->getValueString(mode->ParamID, &v, 0).value).substr(0, 31);
                KT_Menu::Action* entry = menu->addAction(text, [this, i] {
                    debugPrint("handled perform menu is called. switching eq mode to %d", i);
                    send(kMode, float(i));
                });
                entry->setChecked(i == mCurrentMode);
            }
        }
    }
    if (const KT_parameter* actions = getParamInfo(kActions)) {
        menu->addSeparator();
        if (vi && actions->kind() == KT_parameter::kKindInteger) {
            const int count = int(actions->max - actions->min);
            // Starts at 1 because 0 is the idle value sent after each action.
            for (int i = 1; i <= count; ++i) {
                const KT_ValueToString::Value v = KT_ValueToString::Value::fromFloat(actions->min + float(i));
                const std::string text = std::string(vi->getValueString(actions->ParamID, &v, 0).value).substr(0, 31);
                // A separator still uses up its index, so in the sequence "A", "-", "B" the last
                // entry sends 3.
                if (text == "-") {
                    menu->addSeparator();
                    continue;
                }
                // A momentary trigger: the action, then back to none.
                menu->addAction(text, true, [this, i] {
                    debugPrint("handled eqAction is called. Action %d", i);
                    send(kActions, float(i));
                    send(kActions, 0);
                });
            }
        }
    }
    return menu;
}

bool KT_View_GenericEQ_View::performContextMenu(vec2 point, int modifiers)
{
    std::unique_ptr<KT_Menu::Menu> menu = buildContextMenu();
    if (!mView)
        return false;
    // The menu may outlive this call inside the view manager: the flag is shared with it.
    auto chosen = std::make_shared<bool>(false);
    // Set before the menu is moved away below. The flag is accumulated, so a later false cannot
    // undo an earlier true.
    menu->setCallback([chosen](bool handled) { *chosen = *chosen || handled; });
    const int result = mView->showMenuAt(point, modifiers, std::move(*menu));
    // Reports what is known when showMenuAt() returns; a choice made later no longer affects the
    // result.
    return *chosen || result != 0;
}

// Formants ----------------------------------------------------------------------------------------------

void KT_View_GenericEQ_View::fillFormantPresets()
{
    // Each row gives hertz, gain and Q for bands 0 to 3 in order. Values are sent without
    // clamping, so keep gains within -24 to 24 and Q within 0 to 100, as the drags do.
    mFormantPresets = {
        { "Child A", { { { 825.41f, 0, 62 }, { 1444.51f, -8, 58 }, { 3172.64f, -16, 54 }, { 4450.25f, -24, 52 } } } },
        { "Child E", { { { 589.33f, 0, 62 }, { 2391.57f, -8, 58 }, { 3425.88f, -14, 54 }, { 4394.13f, -24, 52 } } } },
        { "Child I", { { { 359.25f, 0, 62 }, { 2290.25f, -10, 58 }, { 3561.06f, -12, 56 }, { 4439.99f, -24, 38 } } } },
        { "Child O", { { { 529.05f, 0, 60 }, { 948.22f, -6, 58 }, { 3105.53f, -14, 54 }, { 4351.25f, -24, 44 } } } },
        { "Child U", { { { 466.5f, 0, 62 }, { 1075.96f, -12, 58 }, { 2978.93f, -20, 48 }, { 4200.81f, -24, 25 } } } },
        { "Female A", { { { 800.53f, 0, 70 }, { 1154.42f, 0, 64 }, { 2803.46f, -12.5f, 54 }, { 3499.77f, -24, 44 } } } },
        { "Female E", { { { 450.32f, 0, 70 }, { 1782.59f, -12, 64 }, { 2847.56f, -16, 54 }, { 4109.73f, -24, 44 } } } },
        { "Female I", { { { 350.23f, 0, 65 }, { 2077.51f, -15, 64 }, { 3922.06f, -20, 54 }, { 4954.64f, -24, 45 } } } },
        { "Female O", { { { 450.58f, 0, 70 }, { 710.66f, -5, 64 }, { 2829.51f, -14, 54 }, { 3499.77f, -24, 44 } } } },
        { "Female U", { { { 325.44f, 0, 70 }, { 630.52f, -10, 64 }, { 2532.3f, -24, 54 }, { 3499.77f, -24, 44 } } } },
        { "Male A", { { { 600.32f, 0, 70 }, { 1003.41f, -7, 64 }, { 2453.11f, -9, 52 }, { 2755.25f, -20, 47 } } } },
        { "Male E", { { { 400, 0, 70 }, { 1620, -12, 64 }, { 2400, -9, 52 }, { 2800, -12, 47 } } } },
        { "Male I", { { { 250, 0, 70 }, { 1750, -24, 64 }, { 2600, -16, 52 }, { 3050, -22, 47 } } } },
        { "Male O", { { { 400, 0, 70 }, { 750, -11, 64 }, { 2400, -21, 52 }, { 2600, -20, 47 } } } },
        { "Male U", { { { 350, 0, 70 }, { 600, -20, 64 }, { 2400, -24, 52 }, { 2675, -24, 47 } } } },
    };
}

void KT_View_GenericEQ_View::applyFormantPreset(const char* name)
{
    // A null or unknown name, or a table not yet filled, ends in the log message and sends
    // nothing.
    const auto it = name ? mFormantPresets.find(name) : mFormantPresets.end();
    if (it == mFormantPresets.end()) {
        debugPrint("not in it?!?");
        return;
    }
    for (int j = 0; j < 4; ++j) {
        const Formant& f = it->second[size_t(j)];
        // The frequency ports take graph positions, not hertz. For "Child A", band 0 gets the
        // position of 825.41 Hz, a gain of 0 and a Q of 62.
        send(kFreq + j, hertzToPosition(f.hertz));
        send(kGain + j, f.gain);
        send(kQ + j, f.q);
    }
    invalidate();
}
