#include "KT_MidiControllerNames.h"

#include <iterator>

namespace {

struct FixedName {
    int number;
    const char* name;
};

// "CC 9 " keeps its trailing blank: lookups by name must give exactly this text.
constexpr FixedName kControllerNames[] = {
    { 1, "CC 1 Mod Wheel" },
    { 2, "CC 2 Breath" },
    { 3, "CC 3" },
    { 4, "CC 4 Foot Ctrl" },
    { 5, "CC 5 Portamento" },
    { 6, "CC 6" },
    { 7, "CC 7 Volume" },
    { 8, "CC 8 Balance" },
    { 9, "CC 9 " },
    { 10, "CC 10 Pan" },
    { 11, "CC 11 Expression" },
    { 12, "CC 12 Effects 1" },
    { 13, "CC 13 Effects 2" },
    { 14, "CC 14" },
    { 15, "CC 15" },
    { 16, "CC 16 General 1" },
    { 17, "CC 17 General 2" },
    { 18, "CC 18 General 3" },
    { 19, "CC 19 General 4" },
    { 20, "CC 20" },
    { 21, "CC 21" },
    { 22, "CC 22" },
    { 23, "CC 23" },
    { 24, "CC 24" },
    { 25, "CC 25" },
    { 26, "CC 26" },
    { 27, "CC 27" },
    { 28, "CC 28" },
    { 29, "CC 29" },
    { 30, "CC 30" },
    { 31, "CC 31" },
    { 32, "CC 32" },
    { 33, "CC 33" },
    { 34, "CC 34" },
    { 35, "CC 35" },
    { 36, "CC 36" },
    { 37, "CC 37" },
    { 38, "CC 38" },
    { 39, "CC 39" },
    { 40, "CC 40" },
    { 41, "CC 41" },
    { 42, "CC 42" },
    { 43, "CC 43" },
    { 44, "CC 44" },
    { 45, "CC 45" },
    { 46, "CC 46" },
    { 47, "CC 47" },
    { 48, "CC 48" },
    { 49, "CC 49" },
    { 50, "CC 50" },
    { 51, "CC 51" },
    { 52, "CC 52" },
    { 53, "CC 53" },
    { 54, "CC 54" },
    { 55, "CC 55" },
    { 56, "CC 56" },
    { 57, "CC 57" },
    { 58, "CC 58" },
    { 59, "CC 59" },
    { 60, "CC 60" },
    { 61, "CC 61" },
    { 62, "CC 62" },
    { 63, "CC 63" },
    { 64, "CC 64 Sustain" },
    { 65, "CC 65 Portamento" },
    { 66, "CC 66 Sostenuto" },
    { 67, "CC 67 Soft Pedal" },
    { 68, "CC 68 Legato" },
    { 69, "CC 69 Hold 2" },
    { 70, "CC 70 Sound 1" },
    { 71, "CC 71 Sound 2" },
    { 72, "CC 72 Sound 3" },
    { 73, "CC 73 Sound 4" },
    { 74, "CC 74 Sound 5" },
    { 75, "CC 75 Sound 6" },
    { 76, "CC 76 Sound 7" },
    { 77, "CC 77 Sound 8" },
    { 78, "CC 78 Sound 9" },
    { 79, "CC 79 Sound 10" },
    { 80, "CC 80 General 5" },
    { 81, "CC 81 General 6" },
    { 82, "CC 82 General 7" },
    { 83, "CC 83 General 8" },
    { 84, "CC 84 Portamento" },
    { 85, "CC 85" },
    { 86, "CC 86" },
    { 87, "CC 87" },
    { 88, "CC 88" },
    { 89, "CC 89" },
    { 90, "CC 90" },
    { 91, "CC 91 FX1 Depth" },
    { 92, "CC 92 FX2 Depth" },
    { 93, "CC 93 FX3 Depth" },
    { 94, "CC 94 FX4 Depth" },
    { 95, "CC 95 FX5 Depth" },
    { 96, "CC 96" },
    { 97, "CC 97" },
    { 98, "CC 98" },
    { 99, "CC 99" },
    { 100, "CC 100" },
    { 101, "CC 101" },
    { 102, "CC 102" },
    { 103, "CC 103" },
    { 104, "CC 104" },
    { 105, "CC 105" },
    { 106, "CC 106" },
    { 107, "CC 107" },
    { 108, "CC 108" },
    { 109, "CC 109" },
    { 110, "CC 110" },
    { 111, "CC 111" },
    { 112, "CC 112" },
    { 113, "CC 113" },
    { 114, "CC 114" },
    { 115, "CC 115" },
    { 116, "CC 116" },
    { 117, "CC 117" },
    { 118, "CC 118" },
    { 119, "CC 119" },
};

} // namespace

const std::vector<MidiControllerName>& getMidiControllerList()
{
    static const std::vector<MidiControllerName> list = [] {
        std::vector<MidiControllerName> names;
        names.reserve(std::size(kControllerNames));
        for (const FixedName& entry : kControllerNames)
            names.push_back({ entry.number, entry.name });
        return names;
    }();
    return list;
}

std::vector<KT_NameCell> getMidiControllerNames()
{
    const std::vector<MidiControllerName>& list = getMidiControllerList();
    std::vector<KT_NameCell> cells(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        copyName(cells[i].text, list[i].name.c_str());
    return cells;
}
