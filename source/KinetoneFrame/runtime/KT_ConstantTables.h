#pragma once
// The framework's short vocabularies (mode names, option texts, controller
// labels, tempo-sync names, manifest keys) and the vector constants of its fast
// 2^x. The name lists are compile-time constants: nothing has to run, and
// nothing can be dropped by the linker, before a plug-in instance reads them.

#include "KT_NameCell.h"

#include <array>
#include <vector>

// Tempo-sync names, the 24-entry value list of tempo-synchronised times.
inline constexpr KT_NameCell kTempoSyncNames[] = {
    { "1/64" }, { "1/32" }, { "1/16" }, { "1/8" }, { "1/4" }, { "1/2" }, { "1/1" }, { "1/32 dot" },
    { "1/16 dot" }, { "1/8 dot" }, { "1/4 dot" }, { "1/2 dot" }, { "1/16 trip" }, { "1/8 trip" },
    { "1/4 trip" }, { "1/2 trip" }, { "1/1 trip" }, { "2/1" }, { "3/1" }, { "4/1" }, { "5/1" }, { "6/1" },
    { "7/1" }, { "8/1" },
};

// Blend modes 0 to 12 of the editor's colour-blend properties, then an empty end cell.
inline constexpr int kNumBlendModes = 13;
inline constexpr KT_NameCell kBlendModeNames[] = {
    { "selected" }, { "normal" }, { "multiply" }, { "screen" }, { "overlay" }, { "darken" }, { "lighten" },
    { "colourdodge" }, { "colourburn" }, { "difference" }, { "colour" }, { "alpha" }, { "erase" }, { "" },
};

// MIDI assignment modes by mode number, as the assignment file writes them. The first eight are the
// modes a parameter may choose from.
inline constexpr int kNumMidiAssignValueModes = 8;
inline constexpr KT_NameCell kMidiAssignModeNames[] = {
    { "none" }, { "normal" }, { "integer" }, { "fine" }, { "octaves" }, { "semitone" }, { "selected" },
    { "fineSelected" }, { "page" }, { "pageUpDown" }, { "pageLeftRight" }, { "pageLeft" }, { "pageRight" },
    { "pageUp" }, { "pageDown" },
};

// Controller kinds by kind number, as the assignment file writes them.
inline constexpr KT_NameCell kControllerKindNames[] = {
    { "Encoder127" }, { "Encoder64" }, { "Continuous7bit" }, { "Continuous14bit" },
};

// MIDI channel labels "1" to "16".
inline constexpr KT_NameCell kMidiChannelLabels[] = {
    { "1" }, { "2" }, { "3" }, { "4" }, { "5" }, { "6" }, { "7" }, { "8" },
    { "9" }, { "10" }, { "11" }, { "12" }, { "13" }, { "14" }, { "15" }, { "16" },
};

namespace KT_ConstantTablesDetail {
constexpr void writeNumber(char* out, int number, int minDigits)
{
    char digits[8] {};
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 || count < minDigits);
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
}

constexpr std::array<KT_NameCell, 159> makeControllerNumberLabels()
{
    std::array<KT_NameCell, 159> cells {};
    for (int controller = 1; controller <= 127; ++controller)
        writeNumber(cells[controller - 1].text, controller, 1);
    for (int m = 0; m < 32; ++m) {
        char* text = cells[127 + m].text;
        writeNumber(text, m, 2);
        text[2] = '+';
        writeNumber(text + 3, m + 32, 2);
    }
    return cells;
}
} // namespace KT_ConstantTablesDetail

// Controller number labels: "1" to "127" (cell n - 1 for controller n), then the fourteen-bit pairs
// "00+32" to "31+63" (cell 127 + m for controllers m and m + 32).
inline constexpr std::array<KT_NameCell, 159> kControllerNumberLabels
    = KT_ConstantTablesDetail::makeControllerNumberLabels();

// "Convert Units" option texts by mode.
inline constexpr KT_NameCell kConvertUnitsNames[] = { { "off" }, { "display both" }, { "converted only" } };

// Editor scale texts.
inline constexpr KT_NameCell kEditorScaleNames[] = {
    { "50%" }, { "60%" }, { "70%" }, { "80%" }, { "90%" }, { "100%" }, { "110%" }, { "120%" },
    { "130%" }, { "140%" }, { "150%" }, { "160%" }, { "170%" }, { "180%" }, { "190%" }, { "200%" },
};

// Graphics gamma texts, then an empty end cell.
inline constexpr int kNumGammaNames = 5;
inline constexpr KT_NameCell kGammaNames[] = {
    { "brighter" }, { "bright" }, { "neutral" }, { "dark" }, { "darker" }, { "" },
};

// Choice lists of the editor's yes/no, scrolling, MIDI smoothing, output clipper, automatic set-up and
// worker-thread preferences.
inline constexpr KT_NameCell kYesNoNames[] = { { "NO" }, { "YES" } };
inline constexpr KT_NameCell kScrollDirectionNames[] = { { "standard" }, { "inverted" } };
inline constexpr KT_NameCell kMidiSmoothingNames[] = { { "OFF" }, { "LIGHT" }, { "SMOOTH" } };
inline constexpr KT_NameCell kClipperAlgorithmNames[] = { { "Bypass" }, { "Hard" }, { "Medium" }, { "Soft" } };
inline constexpr KT_NameCell kClipperThresholdNames[] = { { "-6 dB" }, { "0 dB" }, { "6 dB" }, { "12 dB" } };
inline constexpr KT_NameCell kAutoModeNames[] = { { "never" }, { "on load" }, { "if empty" } };
inline constexpr KT_NameCell kThreadCountNames[] = { { "2" }, { "3" }, { "4" }, { "5" }, { "6" }, { "7" }, { "8" } };

// Sound-set manifest keys, "type" values, the manifest's file name and the package extensions.
inline constexpr char kManifestKeyType[] = "type";
inline constexpr char kManifestTypeLocale[] = "yzo-locale";
inline constexpr char kManifestTypeSoundSet[] = "yzo-soundset";
inline constexpr char kManifestKeyTitle[] = "title";
inline constexpr char kManifestKeyAuthor[] = "author";
inline constexpr char kManifestKeyRevision[] = "revision";
inline constexpr char kManifestKeyManufacturer[] = "manufacturer";
inline constexpr char kManifestKeyMainProduct[] = "main_product";
inline constexpr char kManifestKeySubProduct[] = "sub_product";
inline constexpr char kManifestKeyMinProductVersion[] = "min_product_version";
inline constexpr char kManifestKeyCopyright[] = "copyright";
inline constexpr char kManifestKeyDescription[] = "description";
inline constexpr char kManifestKeyInstallNksContent[] = "install_nks_content";
inline constexpr char kManifestKeyLanguage[] = "language";
inline constexpr char kManifestFileName[] = "config.json";
inline constexpr char kSoundSetExtension[] = ".yzo-soundset";
inline constexpr char kManifestKeyFactoryContent[] = "factory_content";
inline constexpr char kLocaleExtension[] = ".yzo-locale";

// Fast 2^x: adding and subtracting the rounding constant (1.5 * 2^23) rounds a float to a whole number n;
// 2^f for the fraction f is 1 + c1 f + c2 f^2 + c3 f^3 with the coefficients in lanes 1 to 3, and n goes
// into the exponent bits of the result.
alignas(16) inline constexpr float kFastRound[4] = { 12582912.0f, 12582912.0f, 12582912.0f, 12582912.0f };
alignas(16) inline constexpr float kFastExp2Poly[4] = { 12582912.0f, 0.696065664f, 0.224494338f, 0.0794402361f };

struct MidiControllerName;

/** Fills the array with "None" and then every MIDI controller name, in list order, as name cells
    (names cut to 31 characters); returns the array. [any] */
std::vector<KT_NameCell>& buildMidiControllerOptionList(std::vector<KT_NameCell>& cells);

/** The same from the given controller list. [any] */
std::vector<KT_NameCell>& buildMidiControllerOptionList(std::vector<KT_NameCell>& cells,
                                                        const std::vector<MidiControllerName>& controllers);

/** The process-wide controller option list ("None" and the controller names), built on first use and
    read-only after. [any] */
const std::vector<KT_NameCell>& getMidiControllerOptionList();
