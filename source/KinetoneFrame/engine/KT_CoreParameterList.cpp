/*
 * Turns a flat parameter index into a full parameter description. The index range is a row of
 * blocks: X coordinates, three parts per coordinate and target, the usage meters, five parts per
 * matrix slot, then the fixed table. describe subtracts one block size after another until the
 * remainder falls inside a block, so its order and sizes must agree with ownParameterCount. The
 * generated names are built from the position within the block, while the fixed entries come from
 * a table that is built once.
 */
#include "KT_CoreParameterList.h"

#include "KT_ConstantTables.h"

#include <array>
#include <cstdio>
#include <iterator>

#ifndef KT_COMMIT_HASH
// Stands in when the build does not define the short hash. The full hash has no such fallback
// here, so KT_COMMIT_HASH_FULL must be defined by the build or an included header.
#define KT_COMMIT_HASH "0000000000"
#endif

namespace KT_CoreParams {

namespace {

// The constructor takes no flags, so they are set afterwards; its fourth argument is 0 for every
// parameter made here.
KT_parameter make(const char* shortName, const char* longName, int type, float min, float max, float def,
                  uint32_t flags)
{
    KT_parameter p(shortName, longName, type, 0, min, max, def);
    p.flags = flags;
    return p;
}

// Rows are found by position, so they must stay in the order of the enum Fixed; the compiler does
// not check this. A new parameter needs its row, its enumerator and a higher kNumFixed together.
// The local static is built on first use, and C++ makes that initialization thread-safe.
const std::array<KT_parameter, kNumFixed>& fixedTable()
{
    static const std::array<KT_parameter, kNumFixed> table = {
        make("SBase", "SwingBase", 0, 0, 23, 4, 0),
        make("Swing", "Swing", 1, 0, 100, 0, 0x3),
        make("SLite", "Swing Light", 3, 0, 1, 0, 0),
        make("STrig", "SwingTrigger", 0, 0, 1, 1, 0x1000000),
        make("SelMod", "SelectModule", 0, 0, 1000, 0, 0x1000100),
        make("PForm", "PatchFormat", 0, 0, 3, 1, 0x21000100),
        make("PComp", "PatchCompression", 0, 0, 1, 0, 0x21000100),
        make("PName", "PatchNamed", 0, 0, 1, 1, 0x1000100),
        make("PFold", "PatchFolder", 0x604, 0, 256, 0, 0x8000000),
        make("PFile", "PatchFileName", 0x604, 0, 64, 0, 0x8000080),
        make("GFile", "GUI FileName", 0x604, 0, 64, 0, 0x28008000),
        make("GScale", "GUI Scale", 0, -5, 10, 0, 0x21008000),
        make("MetaA", "MetaA", 0x604, 0, 128, 0, 0x100),
        make("MetaD", "MetaD", 0x604, 0, 512, 0, 0x100),
        make("MetaH", "MetaH", 0x604, 0, 512, 0, 0x100),
        make("ChLay", "Channel Layout", 0, 0, 8, 0, 0x1008000),
        make("SurrO", "Surround Options", 0, 0, 2, 1, 0x1008000),
        make("Levels", "Levels", 0x104, 0, 16, 1, 0x400),
        make("MidiLed", "Midi Activity", 3, 0, 1, 0, 0),
        make("ChanMet", "ChanMet", 3, 0, 10, 0, 0),
        make("Rev", "Revision", 0, kRevision, kRevision, kRevision, 0),
        make("LED", "LED Colour", 1, 0, 1, 0, 0x1000001),
        make("PAGE", "PAGE", 0, 0, 128, 0, 0x1008080),
        make("MidiL", "MIDI Learn", 0, 0, 7, 1, 0x1000100),
        make("MidiT", "MIDI Type", 0, 0, 3, 2, 0x1000100),
        make("MidiC", "MIDI Learn Cmd", 4, 0, 8, 1, 0x1001180),
        make("PagesOn", "Display PAGES", 0, 0, 1, 0, 0x1008000),
        make("UI_op", "GUI opens", 0, 0, 100, 0, 0x1009000),
        make("inVU", "input VU", 3, -100, 6, 0, 0),
        make("inPeak", "input Peak", 3, -100, 6, 0, 0),
        make("outVU", "output VU", 3, -100, 6, 0, 0),
        make("outPeak", "output Peak", 3, -100, 6, 0, 0),
        make("MidiA", "Midi A param", 0x604, 0, 256, 0, 0),
        make("MidiP", "Midi P param", 0x604, 0, 128, 0, 0),
        make("updCplx", "update complex", 4, 0, 4, 0, 0x100),
        make("CPU", "CPU Load", 3, 0, 100, 0, 0),
        make("MetaCat", "MetaCatebories", 0x604, 0, 512, 0, 0x100),
        make("MetaF", "MetaFeatures", 0x604, 0, 512, 0, 0x100),
        make("MetaCha", "MetaCharacter", 0x604, 0, 512, 0, 0x100),
        make("0Instnc", "Do Not Save Instance", 0, 0, 1, 0, 0x1000100),
        make("outDtd", "outDated", 3, 0, 1, 0, 0),
        make("DFold", "Display Folder", 0x604, 0, 256, 0, 0x8008000),
        make("API", "Plugin API", 0, 0, 0, 0, 0x100),
        make("Arch", "Architecture", 0, 0, 0, 0, 0x100),
        make("CtrlA", "Control A", 0, 0, 128, 2, 0x1008080),
        make("CtrlB", "Control B", 0, 0, 128, 11, 0x1008080),
        make("MetaB", "MetaBank", 0x604, 0, 128, 0, 0x100),
        make("BranchN", "Commit Branch Name", 0, 0, 0, 0, 0x100),
        make("HashSh", "Commit SHA1 Short", 0, 0, 0, 0, 0x100),
        make("GScSet", "GUI Scale Set", 0, 0, 1, 0, 0x21008000),
        make("ModGrps", "Module Display Groups", 0x604, 0, 512, 0, 0x100),
        make("EditorW", "Editor Width", 0, 0, 99999, 2048, 0x100),
        make("EditorH", "Editor Height", 0, 0, 99999, 1024, 0x100),
        make("ChOC", "Channel Out Count", 0, 0, 8, 2, 0x1008000),
        make("LFE", "LFE Channel Available", 0, 0, 1, 0, 0x1008000),
        make("Cen", "Center Channel Available", 0, 0, 1, 0, 0x1008000),
        make("MonoIn", "Mono Input Possibly With Fake Stereo Pointers", 0, 0, 1, 0, 0x1008000),
    };
    return table;
}

// Both tables have kMaxCoordinates entries and describe indexes them directly, so X must not
// exceed 8.
constexpr const char* kCoordinateShort[kMaxCoordinates] = { "X_1", "Y_1", "X_2", "Y_2", "X_3", "Y_3", "X_4", "Y_4" };
constexpr const char* kCoordinateLong[kMaxCoordinates] = { "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4" };

} // namespace

const char* commitHash()
{
    return KT_COMMIT_HASH;
}

const char* commitHashFull()
{
    return KT_COMMIT_HASH_FULL;
}

// The position is not checked and must lie from 0 to kNumFixed - 1.
const KT_parameter& fixedParameter(int position)
{
    return fixedTable()[static_cast<size_t>(position)];
}

// With X = 4, T = 2 and C = 3 there are 102 parameters: coordinates at 0 to 3, target parts at 4
// to 27, meters at 28 and 29, matrix parts at 30 to 44 and the fixed table from 45. An index
// outside the range returns false and leaves out unchanged.
bool describe(int i, int x, int t, int c, KT_parameter& out)
{
    if (i < 0 || i >= ownParameterCount(x, t, c))
        return false;
    char shortName[32];
    char longName[64];
    if (i < x) {
        out = make(kCoordinateShort[i], kCoordinateLong[i], 2, -100, 100, 0, 0x7);
        return true;
    }
    int r = i - x;
    // With no targets this block is empty and the test fails, so the divisions by t never see
    // zero.
    if (r < kPartsPerTarget * x * t) {
        // The part changes fastest, then the target, then the coordinate. With X = 4 and T = 2,
        // index 17 gives r = 13, so coordinate 2, target 1 and part 1: short name "ML31", long
        // name "XY2 Right1".
        const int coordinate = r / (kPartsPerTarget * t);
        const int target = (r % (kPartsPerTarget * t)) / kPartsPerTarget + 1;
        const int part = r % kPartsPerTarget;
        // Even coordinates are the X axes and odd ones the Y axes, two to a pad, so coordinates 2
        // and 3 belong to pad 2.
        const bool xAxis = coordinate % 2 == 0;
        const int pad = coordinate / 2 + 1;
        const char* prefix = part == 0 ? "MT%d%d" : part == 1 ? "ML%d%d" : "MR%d%d";
        // The numbers stand side by side without a separator. This stays unambiguous because the
        // coordinate is a single digit: "MT112" is coordinate 1, target 12.
        std::snprintf(shortName, sizeof shortName, prefix, coordinate + 1, target);
        if (part == 0) {
            std::snprintf(longName, sizeof longName, xAxis ? "XY%d TargetX%d" : "XY%d TargetY%d", pad, target);
            out = make(shortName, longName, 5, -1, 0, -1, 0x10080);
        } else if (part == 1) {
            std::snprintf(longName, sizeof longName, xAxis ? "XY%d Right%d" : "XY%d Up%d", pad, target);
            out = make(shortName, longName, 1, -100, 100, 50, 0x1000081);
        } else {
            std::snprintf(longName, sizeof longName, xAxis ? "XY%d Left%d" : "XY%d Down%d", pad, target);
            out = make(shortName, longName, 1, -100, 100, -50, 0x1000081);
        }
        return true;
    }
    r -= kPartsPerTarget * x * t;
    if (r < kNumUsageMeters) {
        out = r == 0 ? make("ModU1", "Mod usage1", 3, 1, 2, 1, 0) : make("ModU2", "Mod usage2", 3, 1, 2, 1, 0);
        return true;
    }
    r -= kNumUsageMeters;
    if (r < kPartsPerMatrixSlot * c) {
        // With C = 3, a remainder of 14 gives slot 14 / 5 + 1 = 3 and part 4, which is "MMVD3".
        const int slot = r / kPartsPerMatrixSlot + 1;
        // The order of these names defines the part numbers that the switch below relies on.
        static constexpr const char* kShort[] = { "MMT%d", "MMS%d", "MMD%d", "MMVS%d", "MMVD%d" };
        static constexpr const char* kLong[] = { "Matrix%d Target", "Matrix%d Source", "Matrix%d Depth",
                                                 "Matrix%d ViaSrc", "Matrix%d Via" };
        const int part = r % kPartsPerMatrixSlot;
        std::snprintf(shortName, sizeof shortName, kShort[part], slot);
        std::snprintf(longName, sizeof longName, kLong[part], slot);
        switch (part) {
        case 0:
            out = make(shortName, longName, 5, -1, 0, -1, 0x10080);
            break;
        case 2:
        case 4:
            out = make(shortName, longName, 1, -100, 100, 0, 0x7);
            break;
        default:
            // The two source parts are created with the empty range 0 to 0, so the range cannot be
            // taken from this description.
            out = make(shortName, longName, 0, 0, 0, 0, 0x14);
            // Links each source to its amount: "MMS2" names "MMD2" and "MMVS2" names "MMVD2". It
            // has to follow make, because the assignment replaces the whole of out.
            std::snprintf(out.companionName, sizeof out.companionName, part == 1 ? "MMD%d" : "MMVD%d", slot);
            break;
        }
        return true;
    }
    r -= kPartsPerMatrixSlot * c;
    // The range check at the top leaves only remainders from 0 to kNumFixed - 1 here, as
    // fixedParameter requires.
    out = fixedParameter(r);
    return true;
}

// The names are indexed by parameter value, so a list must cover its parameter's range in the
// fixed table: PatchFormat runs from 0 to 3 and has four names. For other positions names is set
// to null.
int fixedValueNames(int position, const KT_NameCell** names)
{
    switch (position) {
    case SBase:
        *names = kTempoSyncNames;
        return static_cast<int>(std::size(kTempoSyncNames));
    case PForm:
        *names = kPatchFormatNames;
        return static_cast<int>(std::size(kPatchFormatNames));
    case PComp:
        *names = kPatchCompressionNames;
        return static_cast<int>(std::size(kPatchCompressionNames));
    case ChLay:
        *names = kChannelLayoutNames;
        return static_cast<int>(std::size(kChannelLayoutNames));
    case SurrO:
        *names = kSurroundOptionNames;
        return static_cast<int>(std::size(kSurroundOptionNames));
    case MidiL:
        *names = kMidiAssignModeNames;
        return kNumMidiAssignValueModes;
    default:
        *names = nullptr;
        return 0;
    }
}

} // namespace KT_CoreParams
