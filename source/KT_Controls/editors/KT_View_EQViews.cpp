/*
 * Supplies the tables, defaults and mode choices that turn the common band view KT_EQBandView into
 * a six-band and a four-band control. Each constructor hands its band count and a static copy
 * buffer to the base, sets up its slots from the port, colour and graphic tables, then writes
 * starting frequencies into mValues. shapeFor picks a band's curve by mode, and the menu entries
 * change that mode by sending a number to the last port of the table. Port numbers recur as plain
 * literals in the constructors and menus, so a table cannot be renumbered on its own.
 */
#include "KT_View_EQViews.h"

#include "KT_BuiltinControls.h"
#include "KT_EditorControlSetup.h"
#include "KT_Menu.h"
#include "KT_ViewControlPort.h"
#include "KT_parameter.h"

#include <iterator>

namespace {

// The port tables store pointers to these arrays, so they need static storage; the 1 in each row
// matches their single element.
constexpr int32_t kSetKinds[] = { KT_parameter::kKindContinuous };
constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
constexpr int32_t kModeKinds[] = { KT_parameter::kKindInteger };

#define KT_EQ_SET(i, name) { i, name, 1, kSetKinds }
#define KT_EQ_METER(i, name) { i, name, 1, kMeterKinds }

// Settings take ports 0 to 18 and the meter of setting i sits at 19 + i: "Gain Mid3" is 9, its
// meter 28. Settings run by quantity, then by band, so band k has its gain at 6 + k and its S/Q at
// 12 + k.
constexpr KT_PortDescriptor kEQ6Ports[] = {
    KT_EQ_SET(0, "Freq LowShelf"), KT_EQ_SET(1, "Freq Mid1"), KT_EQ_SET(2, "Freq Mid2"), KT_EQ_SET(3, "Freq Mid3"),
    KT_EQ_SET(4, "Freq Mid4"), KT_EQ_SET(5, "Freq HiShelf"), KT_EQ_SET(6, "Gain LowShelf"), KT_EQ_SET(7, "Gain Mid1"),
    KT_EQ_SET(8, "Gain Mid2"), KT_EQ_SET(9, "Gain Mid3"), KT_EQ_SET(10, "Gain Mid4"), KT_EQ_SET(11, "Gain HiShelf"),
    KT_EQ_SET(12, "S/Q Low"), KT_EQ_SET(13, "Q Mid1"), KT_EQ_SET(14, "Q Mid2"), KT_EQ_SET(15, "Q Mid3"),
    KT_EQ_SET(16, "Q Mid4"), KT_EQ_SET(17, "S/Q High"), KT_EQ_SET(18, "Output Gain"),
    KT_EQ_METER(19, "Freq LowShelf M"), KT_EQ_METER(20, "Freq Mid1 M"), KT_EQ_METER(21, "Freq Mid2 M"),
    KT_EQ_METER(22, "Freq Mid3 M"), KT_EQ_METER(23, "Freq Mid4 M"), KT_EQ_METER(24, "Freq HiShelf M"),
    KT_EQ_METER(25, "Gain LowShelf M"), KT_EQ_METER(26, "Gain Mid1 M"), KT_EQ_METER(27, "Gain Mid2 M"),
    KT_EQ_METER(28, "Gain Mid3 M"), KT_EQ_METER(29, "Gain Mid4 M"), KT_EQ_METER(30, "Gain HiShelf M"),
    KT_EQ_METER(31, "S/Q Low M"), KT_EQ_METER(32, "Q Mid1 M"), KT_EQ_METER(33, "Q Mid2 M"),
    KT_EQ_METER(34, "Q Mid3 M"), KT_EQ_METER(35, "Q Mid4 M"), KT_EQ_METER(36, "S/Q High M"),
    KT_EQ_METER(37, "Output Gain M"), { 38, "EQ Mode", 1, kModeKinds },
};
// The same scheme for four bands, with meters at 13 + i: "Q Mid2" is 10, its meter 23.
constexpr KT_PortDescriptor kEQPorts[] = {
    KT_EQ_SET(0, "Freq LowShelf"), KT_EQ_SET(1, "Freq Mid1"), KT_EQ_SET(2, "Freq Mid2"), KT_EQ_SET(3, "Freq HiShelf"),
    KT_EQ_SET(4, "Gain LowShelf"), KT_EQ_SET(5, "Gain Mid1"), KT_EQ_SET(6, "Gain Mid2"), KT_EQ_SET(7, "Gain HiShelf"),
    KT_EQ_SET(8, "S/Q Low"), KT_EQ_SET(9, "Q Mid1"), KT_EQ_SET(10, "Q Mid2"), KT_EQ_SET(11, "S/Q High"),
    KT_EQ_SET(12, "Output Gain"), KT_EQ_METER(13, "Freq LowShelf M"), KT_EQ_METER(14, "Freq Mid1 M"),
    KT_EQ_METER(15, "Freq Mid2 M"), KT_EQ_METER(16, "Freq HiShelf M"), KT_EQ_METER(17, "Gain LowShelf M"),
    KT_EQ_METER(18, "Gain Mid1 M"), KT_EQ_METER(19, "Gain Mid2 M"), KT_EQ_METER(20, "Gain HiShelf M"),
    KT_EQ_METER(21, "S/Q Low M"), KT_EQ_METER(22, "Q Mid1 M"), KT_EQ_METER(23, "Q Mid2 M"),
    KT_EQ_METER(24, "S/Q High M"), KT_EQ_METER(25, "Output Gain M"), { 26, "EQ Mode", 1, kModeKinds },
};
#undef KT_EQ_SET
#undef KT_EQ_METER

// Each row holds 32 bytes including the terminating null, so a name of more than 31 characters
// does not compile.
constexpr char kColourNames[][32] = { "Background", "Border", "Value", "Meter" };
constexpr char kEQ6Graphics[][32] = { "EQ6_ViewBackground", "EQ6_ViewHandle1", "EQ6_ViewHandle2", "EQ6_ViewHandle3",
    "EQ6_ViewHandle4", "EQ6_ViewHandle5", "EQ6_ViewHandle6", "EQ6_ViewGainHandle" };
constexpr char kEQGraphics[][32] = { "EQViewBackground", "EQViewHandle1", "EQViewHandle2", "EQViewHandle3",
    "EQViewHandle4", "EQViewGainHandle" };

using S = KT_EQBandView::Shape;

} // namespace

// EQ6 -------------------------------------------------------------------------------------------------

void KT_View_EQ6_View::registerType()
{
    // The constructor stores this same creator in mCreator, so both places, and the size, must
    // name the same class.
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_EQ6_View>,
        int(sizeof(KT_View_EQ6_View)), 221, 117, 0x1700, 5);
}

// sharedCopyBuffer runs here before the base is constructed, which works because it is static and
// uses no member.
KT_View_EQ6_View::KT_View_EQ6_View(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_EQBandView(viewMan, bounds, 6, sharedCopyBuffer(), false)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_EQ6_View>;
    setDefaultName(kTypeName);
    initSlots(KT_EditorControlSetup::timerClient(kEQ6Ports, kColourNames, kEQ6Graphics));
    const float frequencies[6] = { 0, 20, 40, 60, 80, 100 };
    const float meterFrequencies[6] = { 20, 40, 60, 80, 20, 40 };
    // Fills ports 0 to 5 and their meters 19 to 24; band 2, for example, starts at 40 with its
    // meter at 60.
    for (int k = 0; k < 6; ++k) {
        mValues[size_t(k)] = frequencies[k];
        mValues[size_t(19 + k)] = meterFrequencies[k];
    }
}

float* KT_View_EQ6_View::sharedCopyBuffer()
{
    // One float for each setting port, 0 to 18. Being static, the contents outlast any single
    // view.
    static float buffer[19] = { 20, 0, 50, 40, 0, 25, 60, 0, 25, 80, 0, 50 };
    return buffer;
}

KT_EQBandView::Shape KT_View_EQ6_View::shapeFor(int mode, int band) const
{
    // Rows are modes and columns bands. Only row 0 uses six bands; the others give bands 4 and 5
    // no shape.
    static constexpr S kTable[6][6] = {
        { S::kLowShelf, S::kPeak, S::kPeak, S::kPeak, S::kPeak, S::kHighShelf },
        { S::kPeak, S::kPeak, S::kPeak, S::kPeak, S::kNoShape, S::kNoShape },
        { S::kLowPass, S::kBandPass, S::kBandPass, S::kHighPass, S::kNoShape, S::kNoShape },
        { S::kBandPass, S::kBandPass, S::kBandPass, S::kBandPass, S::kNoShape, S::kNoShape },
        { S::kBandPass, S::kBandPass, S::kBandPass, S::kBandPass, S::kNoShape, S::kNoShape },
        { S::kLowShelf, S::kPeak, S::kPeak, S::kHighShelf, S::kNoShape, S::kNoShape },
    };
    // A mode outside 0 to 4 takes row 5, not row 0: mode 7 gives band 3 a high shelf and band 5
    // nothing. The band is not checked and must be 0 to 5.
    return kTable[mode >= 0 && mode <= 4 ? mode : 5][band];
}

void KT_View_EQ6_View::addModeEntries(KT_Menu::Menu& menu)
{
    // The action captures this, so it must not be triggered after the view is destroyed.
    menu.addAction("EQ", [this] {
        const float eq = 0;
        ParameterValueSet(38, &eq);
    });
}

// EQ view ---------------------------------------------------------------------------------------------

void KT_View_EQView::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_EQView>, int(sizeof(KT_View_EQView)),
        221, 117, 0x1700, 5);
}

KT_View_EQView::KT_View_EQView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_EQBandView(viewMan, bounds, 4, sharedCopyBuffer(), true)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_EQView>;
    setDefaultName(kTypeName);
    initSlots(KT_EditorControlSetup::timerClient(kEQPorts, kColourNames, kEQGraphics));
    // Setting and meter start equal here: 20, 40, 60 and 80 on ports 0 to 3 and again on 13 to 16.
    for (int k = 0; k < 4; ++k) {
        mValues[size_t(k)] = float(20 * (k + 1));
        mValues[size_t(13 + k)] = float(20 * (k + 1));
    }
}

float* KT_View_EQView::sharedCopyBuffer()
{
    // Separate from the six-band buffer, whose length differs: 13 floats for ports 0 to 12.
    static float buffer[13] = { 20, 0, 50, 40, 0, 25, 60, 0, 25, 80, 0, 50, 0 };
    return buffer;
}

KT_EQBandView::Shape KT_View_EQView::shapeFor(int mode, int band) const
{
    static constexpr S kTable[5][4] = {
        { S::kLowShelf, S::kPeak, S::kPeak, S::kHighShelf },
        { S::kPeak, S::kPeak, S::kPeak, S::kPeak },
        { S::kLowPass, S::kBandPass, S::kBandPass, S::kHighPass },
        { S::kBandPass, S::kBandPass, S::kBandPass, S::kBandPass },
        { S::kBandPass, S::kBandPass, S::kBandPass, S::kBandPass },
    };
    // Any mode outside 1 to 4 falls back to row 0, so mode 7 gives band 3 a high shelf. The band
    // must be 0 to 3.
    return kTable[mode >= 1 && mode <= 4 ? mode : 0][band];
}

void KT_View_EQView::addModeEntries(KT_Menu::Menu& menu)
{
    // The index of a name is the mode number sent, so the order must match the rows in shapeFor.
    const char* names[5] = { "EQ", "Peaks", "Filter LP-BP-BP-HP", "Bandpasses", "Panned BPs" };
    const KT_parameter* modeParameter = mPorts[26].parameter;
    // The fifth entry appears only when a bound mode parameter reaches 4. With a maximum of 3, or
    // no parameter bound, the menu stops at "Bandpasses".
    const int count = modeParameter && modeParameter->max >= 4 ? 5 : 4;
    for (int m = 0; m < count; ++m) {
        // m is captured by value because the action can run after the loop has ended.
        KT_Menu::Action* action = menu.addAction(names[m], [this, m] {
            const float mode = float(m);
            ParameterValueSet(26, &mode);
        });
        action->setChecked(mMode == m);
    }
}
