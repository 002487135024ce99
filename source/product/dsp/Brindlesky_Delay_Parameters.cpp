// The delay's parameter table, value lists, time bases and where each
// parameter's value lives.

#include "Brindlesky_Delay.h"

#include "KT_parameter.h"

#include <cstddef>

namespace {

using D = Brindlesky_Delay;
// One-letter kinds keep each row of the table below on a single line; `B` marks data blocks and
// `M` meters, and neither kind has a value in the record.
constexpr int I = KT_parameter::kKindInteger;
constexpr int F = KT_parameter::kKindContinuous;
constexpr int M = KT_parameter::kKindMeter;
constexpr int B = KT_parameter::kKindData;

// Fills the constructor's fourth argument with 0 for each row and adds the flags afterwards, so a
// row lists just what differs.
KT_parameter make(const char* s, const char* l, int type, float min, float max, float def, uint32_t flags)
{
    return KT_parameter(s, l, type, 0, min, max, def).withFlags(flags);
}

// The table is built on the first call and then shared by every instance of the delay, so a change
// made through the returned pointer shows in all of them.
KT_parameter* parameterTable()
{
    // Row order is the parameter index: `getOwnParameterInfo` subscripts this array directly, and
    // `kRecordOffset` follows the same order. Ranges are tied to the arithmetic in `prepareBlock`.
    // Colour 1 to 5 becomes (Colour - 1) * 0.25, so the default 3 lands at 0.5, and Delay Rate
    // times 0.02 gives -2 to 2 octaves.
    static KT_parameter table[D::kNumParameters] = {
        make("SDisp", "Sync Display", B, 0, 336, 0, 0x400),
        make("ScopeDL", "Scope Data Left", B, 0, 4208, 1, 0x400),
        make("ScopeDR", "Scope Data Right", B, 0, 4208, 1, 0x400),
        make("ScopeC", "Scope Config", B, 0, 24, 1, 0x400),
        make("TapSnap", "Tap Snap Pos", B, 0, 392, 1, 0x20000400),
        make("TimeB", "Time Base", I, 0, 20, 8, 0x4),
        make("DlyRate", "Delay Rate", F, -100, 100, 0, 0xF),
        make("NoteCtr", "Note Control", I, 0, 1, 0, 0x84),
        make("TapL", "Tap Left", F, 0, 100, 100, 0xF),
        make("TapR", "Tap Right", F, 0, 100, 100, 0xF),
        make("LFOTrg", "LFO Target", I, 0, 3, 0, 0x4),
        make("LFODpt", "LFO Depth", F, 0, 100, 0, 0xF),
        make("LFODyn", "LFO Depth Dyn.", F, -100, 100, 0, 0xF),
        make("Regen", "Regeneration", F, 0, 100, 50, 0xF),
        make("Invert", "Invert FB", I, 0, 1, 0, 0x4),
        make("Bright", "Brightness", F, -100, 100, 0, 0xF),
        make("Sat", "Saturation", F, 0, 100, 50, 0xF),
        make("Colour", "Colour", F, 1, 5, 3, 0xF),
        make("Floor", "Floor", I, 0, 1, 1, 0x4),
        make("Duck", "Ducking Mode", I, 0, 3, 0, 0x4),
        make("DuckTrg", "Ducking Target", I, 0, 1, 0, 0x4).withIntField(7575),
        make("DuckThr", "Ducking Thres.", F, -48, 24, 0, 0xF),
        make("RoutIN", "Routing IN", I, 0, 4, 0, 0x4),
        make("RoutFB", "Routing FB", I, 0, 2, 0, 0x4),
        make("Width", "Stereo Width ", F, 0, 100, 100, 0xF),
        make("Mix", "Mix", F, 0, 100, 50, 0xF),
        make("InG", "Input Gain", F, -24, 24, 0, 0xF),
        make("OutG", "Output Gain", F, -24, 24, 0, 0xF),
        make("Panic", "Panic", I, 0, 1, 0, 0x20008084),
        make("Freeze", "Freeze", I, 0, 1, 0, 0x8004),
        make("Bypass", "Bypass", I, 0, 1, 0, 0x8084),
        make("LFOMet1", "LFO Meter 1", M, 0, 1, 0, 0),
        make("LFOMet2", "LFO Meter 2", M, 0, 1, 0, 0),
        make("SRMet", "Sample Rate Meter", M, 0, 1000000, 0, 0),
        make("InMet", "Input Meter", M, 0, 1, 0, 0),
        make("OutMet", "Output Meter", M, 0, 1, 0, 0),
        make("InCMet", "Input Clipping Meter", M, 0, 1, 0, 0),
        make("OutCMet", "Output Clipping Meter", M, 0, 1, 0, 0),
        make("CompMet", "Compressor Meter", M, 0, 1, 0, 0),
        make("TimeMet", "Time Meter", M, 0, 1000, 0, 0),
        make("TapMetL", "Tap Meter L", M, 0, 1000, 0, 0),
        make("TapMetR", "Tap Meter R", M, 0, 1000, 0, 0),
        make("HQ", "Quality", I, 0, 1, 0, 0x8080),
    };
    return table;
}

// Byte offset of each parameter's value in the record; −1 for data blocks and meters.
#define AT(field) static_cast<int>(offsetof(D::Values, field))
// Five data blocks, 26 stored values, eleven meters and then HQ, in table order. A missing entry
// at the end would compile as 0, which passes the negative test in `getParameterPointer` and
// points at the start of the record.
constexpr int kRecordOffset[D::kNumParameters] = {
    -1, -1, -1, -1, -1,
    AT(TimeB), AT(DlyRate), AT(NoteCtr), AT(TapL), AT(TapR), AT(LFOTrg), AT(LFODpt), AT(LFODyn), AT(Regen),
    AT(Invert), AT(Bright), AT(Sat), AT(Colour), AT(Floor), AT(Duck), AT(DuckTrg), AT(DuckThr), AT(RoutIN),
    AT(RoutFB), AT(Width), AT(Mix), AT(InG), AT(OutG), AT(Panic), AT(Freeze), AT(Bypass),
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    AT(HQ),
};
#undef AT

const Brindlesky_Delay::TimeBase kTimeBaseTable[D::kTimeBases] = {
    { "1/32", 2048, 0.03125f, true },
    { "1/16 trip", 2048, 1.0f / 24.0f, true },
    { "1/32 dot", 4096, 0.046875f, true },
    { "1/16", 4096, 0.0625f, true },
    { "1/8 trip", 4096, 1.0f / 12.0f, true },
    { "1/16 dot", 8192, 0.09375f, true },
    { "1/8", 8192, 0.125f, true },
    { "1/4 trip", 8192, 1.0f / 6.0f, true },
    { "1/8 dot", 16384, 0.1875f, true },
    { "1/4", 16384, 0.25f, true },
    { "1/2 trip", 16384, 1.0f / 3.0f, true },
    { "1/4 dot", 32768, 0.375f, true },
    { "1/2", 32768, 0.5f, true },
    { "1/1 trip", 32768, 2.0f / 3.0f, true },
    { "1/2 dot", 65536, 0.75f, true },
    { "1/1", 65536, 1.0f, true },
    { "2/1", 65536, 2.0f, true },
    { "1s", 32768, 1.0f, false },
    { ".1s", 4096, 0.1f, false },
    { ".01s", 512, 0.01f, false },
    { ".001s", 64, 0.001f, false },
};

// In this and the following lists the position is the parameter's value. `prepareBlock` tests LFO
// Target for 1, "Rate +", to set the modulation scale to 2.
const KT_NameCell kLfoTargets[] = { { "Rate" }, { "Rate +" }, { "Tap Pos" }, { "Amp" } };
const KT_NameCell kInputRoutings[] = { { "Stereo" }, { "Cross" }, { "Mono" }, { "Mono-L" }, { "Mono-R" } };
// `prepareBlock` builds the feedback matrix from these positions: 1 swaps the channels, 2 blends
// them 0.7 to 0.3, and other values keep them apart.
const KT_NameCell kFeedbackRoutings[] = { { "Stereo" }, { "Cross" }, { "Mix" } };
const KT_NameCell kOffOn[] = { { "Off" }, { "On" } };
const KT_NameCell kDuckTargets[] = { { "Feedback" }, { "Out Amp" } };
// Position 0 is the one `prepareColour` tests to lower noise and hiss by 36 dB.
const KT_NameCell kFloors[] = { { "Low" }, { "Vintage" } };
const KT_NameCell kQualities[] = { { "Normal" }, { "High" }, { "2x High" } };
// `prepareDetectors` picks the ducking release from this position: 30 ms for 1, 75 ms for 2 and
// 500 ms for 3.
const KT_NameCell kDuckModes[] = { { "Off" }, { "Fast" }, { "Medium" }, { "Slow" } };

} // namespace

const Brindlesky_Delay::TimeBase* Brindlesky_Delay::timeBases()
{
    return kTimeBaseTable;
}

// Gives null for an index outside the table; otherwise the pointer leads into the shared static
// table, so the caller must not free it.
KT_parameter* Brindlesky_Delay::getOwnParameterInfo(int index)
{
    return index >= 0 && index < kNumParameters ? &parameterTable()[index] : nullptr;
}

// Returns the number of names and points `out` at them. For a parameter without a list it returns
// 0 and leaves `*out` untouched, so callers must check the count first.
int Brindlesky_Delay::getValueStrings(int index, const KT_NameCell** out)
{
    const KT_NameCell* list = nullptr;
    int count = 0;
    switch (index) {
    case kTimeB: list = timeBaseNames; count = kTimeBases; break;
    case kLFOTrg: list = kLfoTargets; count = 4; break;
    case kRoutIN: list = kInputRoutings; count = 5; break;
    case kRoutFB: list = kFeedbackRoutings; count = 3; break;
    case kNoteCtr: case kInvert: case kPanic: case kFreeze: case kBypass: list = kOffOn; count = 2; break;
    case kDuckTrg: list = kDuckTargets; count = 2; break;
    case kFloor: list = kFloors; count = 2; break;
    case kHQ: list = kQualities; count = 3; break;
    case kDuck: list = kDuckModes; count = 4; break;
    default: return 0;
    }
    *out = list;
    return count;
}

// Finds where a value lives: meters are members of this object, the other values sit in the
// record. Data blocks give null, as does a stored parameter while `paramValues` is unset.
void* Brindlesky_Delay::getParameterPointer(int index)
{
    if (index < 0 || index >= kNumParameters)
        return nullptr;
    // The order must match the parameter indices from `kLFOMet1` to `kTapMetR`, because the index
    // difference is the subscript; `kTapMetR` gives 10, the last entry.
    float* meters[] = { &LFOMet1, &LFOMet2, &SRMet, &InMet, &OutMet, &InCMet, &OutCMet, &CompMet, &TimeMet,
                        &TapMetL, &TapMetR };
    // Meters are handled before the record lookup, since their offset of -1 would turn them into
    // null there, and they stay reachable without a record.
    if (index >= kLFOMet1 && index <= kTapMetR)
        return meters[index - kLFOMet1];
    if (kRecordOffset[index] < 0 || !paramValues)
        return nullptr;
    // The offset counts bytes, so this sum depends on `paramValues` being a byte pointer. The
    // caller has to know whether an int or a float lies there.
    return paramValues + kRecordOffset[index];
}
