#pragma once
// The core parameter module's own parameters: the engine-dependent XY-pad and
// matrix entries, the two modulation-usage meters and the 57 fixed parameters
// every engine has, with their value-name lists and the build identifiers.

#include "KT_NameCell.h"
#include "KT_parameter.h"

#include <cstdint>

namespace KT_CoreParams {

inline constexpr int kRevision = 16742;
inline constexpr int kInitialRevision = 6001;
inline constexpr int kOutdatedRevision = 16843;
inline constexpr char kArchitecture[] = "Mac x64";
inline constexpr char kBranch[] = "HEAD";
inline constexpr char kInitialPatchFile[] = "initialize.z2i";

inline constexpr int kMaxCoordinates = 8;   // four pads of two axes
inline constexpr int kMaxXYTargets = 65;    // X * T
inline constexpr int kNumFixed = 57;
inline constexpr int kNumUsageMeters = 2;
inline constexpr int kPartsPerTarget = 3;   // target, up amount, down amount
inline constexpr int kPartsPerMatrixSlot = 5;

/** The build's short commit hash (ten hexadecimal digits). [any] */
const char* commitHash();
/** The build's full commit hash (40 hexadecimal digits; zeros outside a checkout). [any] */
const char* commitHashFull();

/** Positions in the fixed table (0 is "SBase"). */
enum Fixed : int {
    SBase, Swing, SLite, STrig, SelMod, PForm, PComp, PName, PFold, PFile, GFile, GScale, MetaA, MetaD,
    MetaH, ChLay, SurrO, Levels, MidiLed, ChanMet, Rev, LED, PAGE, MidiL, MidiT, MidiC, PagesOn, UI_op,
    inVU, inPeak, outVU, outPeak, MidiA, MidiP, updCplx, CPU, MetaCat, MetaF, MetaCha, Instnc0, outDtd,
    DFold, API, Arch, CtrlA, CtrlB, MetaB, BranchN, HashSh, GScSet, ModGrps, EditorW, EditorH, ChOC, LFE,
    Cen, MonoIn,
};

/** The fixed parameter at a position of the fixed table, unadjusted. [any] */
const KT_parameter& fixedParameter(int position);

/** Own parameter count for X coordinates, T targets per coordinate and C matrix slots. [any] */
constexpr int ownParameterCount(int x, int t, int c)
{
    return x + kPartsPerTarget * x * t + kNumUsageMeters + kPartsPerMatrixSlot * c + kNumFixed;
}

/** Fills a description of own index i of an engine with X, T and C (no host adjustments); false for an
    index outside the own range. [any] */
bool describe(int i, int x, int t, int c, KT_parameter& out);

/** Value names of the list parameters of the fixed table; count 0 for the others. [any] */
int fixedValueNames(int position, const KT_NameCell** names);

inline constexpr KT_NameCell kPatchFormatNames[] = { { "native" }, { "z2i" }, { "z2i extended" }, { "nksfx" } };
inline constexpr KT_NameCell kPatchCompressionNames[] = { { "all modules" }, { "active only" } };
inline constexpr KT_NameCell kChannelLayoutNames[] = {
    { "auto/surround" }, { "multichannel" }, { "stereo 1+2" }, { "stereo 3+4" }, { "stereo 5+6" },
    { "stereo 7+8" }, { "mono" }, { "stereo-surround" }, { "mono-surround" },
};
inline constexpr KT_NameCell kSurroundOptionNames[] = { { "all channels" }, { "no lfe" }, { "dry c + lfe" } };

} // namespace KT_CoreParams
