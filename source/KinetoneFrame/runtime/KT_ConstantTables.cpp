/*
 * Builds the controller option list, with "None" in cell 0 and controller i in cell i + 1, and
 * keeps one shared copy.
 */
#include "KT_ConstantTables.h"

#include "KT_MidiControllerNames.h"

std::vector<KT_NameCell>& buildMidiControllerOptionList(std::vector<KT_NameCell>& cells)
{
    return buildMidiControllerOptionList(cells, getMidiControllerList());
}

std::vector<KT_NameCell>& buildMidiControllerOptionList(std::vector<KT_NameCell>& cells,
                                                        const std::vector<MidiControllerName>& controllers)
{
    // Replaces whatever the caller's array held; two controllers give three cells.
    cells.assign(controllers.size() + 1, KT_NameCell {});
    copyName(cells[0].text, "None");
    for (size_t i = 0; i < controllers.size(); ++i)
        copyName(cells[i + 1].text, controllers[i].name.c_str());
    return cells;
}

const std::vector<KT_NameCell>& getMidiControllerOptionList()
{
    // The initialiser runs once, even if several threads make the first call together.
    static const std::vector<KT_NameCell> list = [] {
        std::vector<KT_NameCell> cells;
        return buildMidiControllerOptionList(cells);
    }();
    return list;
}
