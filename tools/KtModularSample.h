/*
 * Packs ten module records into a raw byte block, hands it to a grid control as the value of its
 * port 0, then sets up a groups control and ties the two together. The sizes and colours are set
 * before the block goes in. Module names act as the shared key: the selection and the first
 * group's members refer to names written into the block. The grid's parameter and the measuring
 * context are function statics, so repeated builds share them.
 */
#pragma once
// The modular views for the snapshot tool and the golden image test, over the headless test engine: a
// 4-lane module grid of an effect with active, inactive, empty, selected and hidden modules, a straight
// wire, curved wires from a two-input mixer and a four-output splitter, a side-chain wire, a numbered
// label and the first group framed; beside it the groups view with one full and three empty groups.

#include "KT_CG_Context.h"
#include "KT_View_Grid.h"
#include "KT_View_Groups.h"
#include "KtRackGroup.h"

#include <cstring>
#include <vector>

namespace KtModularSample {

inline constexpr int kWidth = 440;
inline constexpr int kHeight = 230;

// The block is a 12-byte header (tag, lane count, slot count) followed by 12-byte cells of eight
// name bytes and four flag bytes. Positions without a record keep their zeros, which makes them
// the empty modules.
inline std::vector<uint8_t> gridBlock()
{
    using namespace KT_GridFlags;
    struct Record {
        int slot, lane;
        const char* name;
        uint32_t flags;
    };
    const Record records[] = {
        { 0, 0, "Osc1", kActive },
        { 0, 1, "Osc2", kActive },
        { 0, 2, "Noise", 0 },
        { 1, 0, "Filt1", kActive | 0x100 },
        { 1, 1, "Mix", kActive | kTwoInputs | 0x100 | 0x8000 },
        { 1, 2, "Gone", kHidden },
        { 1, 3, "Comp", kActive | 0x800 | kSideChain | 0x8000 },
        { 2, 0, "Split", kActive | 0x100 | (3u << kNumOutputsBit) },
        { 3, 2, "Verb", kActive | 0x400 },
        { 3, 3, "Drive2", kActive | 0x800 | kNumberedName },
    };
    std::vector<uint8_t> block(GridStructure::kBytes, 0);
    const uint32_t tag = GridStructure::kTag;
    const int32_t lanes = 4, slots = 4;
    std::memcpy(block.data(), &tag, 4);
    std::memcpy(block.data() + 4, &lanes, 4);
    std::memcpy(block.data() + 8, &slots, 4);
    for (const Record& r : records) {
        // Lanes lie next to each other within a slot, so the slot stride of 48 is 4 lanes of 12
        // bytes and must change with the lane count. Split (slot 2, lane 0) starts at 12 + 96 =
        // 108, Drive2 (slot 3, lane 3) at 12 + 144 + 36 = 192.
        uint8_t* p = block.data() + 12 + 48 * r.slot + 12 * r.lane;
        // No terminator is copied: the block's zeros end a shorter name, while one of eight or
        // more characters fills the field.
        std::memcpy(p, r.name, std::min<size_t>(8, std::strlen(r.name)));
        std::memcpy(p + 8, &r.flags, 4);
    }
    return block;
}

inline void build(KT_ViewMan& viewMan)
{
    using KtRackGroup::colour;
    using KtRackGroup::place;
    auto* root = place<KT_View_Pane>(viewMan, { 0, 0, float(kWidth), float(kHeight) });

    auto* grid = place<KT_View_Grid>(viewMan, { 10, 10, 310, 210 }, root);
    const struct {
        const char* slot;
        uint32_t rgba;
    } colours[] = {
        { "Background", 0xF4F4F8FF }, { "Border", 0x404860FF }, { "Line", 0x808890FF }, { "Text", 0x202020FF },
        { "Moduleback", 0xC8DCF0FF }, { "Moduleborder", 0x406080FF }, { "Moduleshade", 0xE08020FF },
        { "ModuleSelect", 0xF0C860FF }, { "TextSelect", 0x000000FF }, { "TextOff", 0x808080FF },
        { "ModulebackOff", 0xE0E0E0FF }, { "Number", 0x303030FF }, { "Line Ch 1", 0xD04040FF },
        { "Line Ch 2", 0x40A040FF }, { "Line Ch 3", 0x4060D0FF }, { "Line Ch 4", 0xC0A020FF },
    };
    for (const auto& c : colours)
        grid->setColourForSlotName(colour(viewMan, (std::string("grid ") + c.slot).c_str(), c.rgba), c.slot);
    // Four modules of 64 with three gaps of 10 and two margins of 8 take 302 of the grid's 310
    // width.
    grid->moduleWidth = 64;
    grid->moduleHeight = 24;
    grid->distanceH = 10;
    grid->distanceV = 16;
    grid->pinWidth = 4;
    grid->pinHeight = 8;
    grid->pinDistance = 12;
    grid->marginH = 8;
    grid->marginV = 8;
    grid->numberWidth = 12;
    grid->numberFontSize = 8;
    grid->textFontSize = 9;
    grid->targetFrameSize = 2;
    grid->isEffect = true;
    // Static because the port keeps this address after the function has returned.
    static KT_parameter parameter("Grid", "Grid Structure", KT_View_Grid::kParameterType, 0, 0, 780, 1);
    grid->getPort(0)->parameter = &parameter;
    const auto block = gridBlock();
    grid->setParameterValue(0, block.data());
    grid->selectModule("Mix", false);

    auto* groups = place<KT_View_Groups::Control>(viewMan, { 330, 10, 100, 110 }, root);
    const struct {
        const char* slot;
        uint32_t rgba;
    } groupColours[] = {
        { "Background", 0xECECECFF }, { "Frame", 0x606060FF }, { "Text", 0x202020FF },
        { "Group 1 Background", 0xF8E0E0FF }, { "Group 1 Frame", 0xD04040FF }, { "Group 2 Background", 0xE0F0E0FF },
        { "Group 2 Frame", 0x40A040FF }, { "Group 3 Background", 0xE0E4F8FF }, { "Group 4 Background", 0xF4ECD0FF },
    };
    for (const auto& c : groupColours)
        groups->setColourForSlotName(colour(viewMan, (std::string("groups ") + c.slot).c_str(), c.rgba), c.slot);
    groups->setFontSize(9);
    // The member names must match the records in the grid block. The second group gets a name but
    // no members.
    groups->editGroups()[0] = { 0, "Chain", { "Filt1", "Split" } };
    groups->editGroups()[1].name = "Voices";
    static KT_CG_Context measuring(8, 8);
    // The message and the button update run with the small context in place; the previous one is
    // put back so that later drawing does not land in it.
    KT_Context* before = viewMan.getContext();
    viewMan.setContext(&measuring);
    groups->receiveMessage(nullptr, KT_View_Groups::Control::kMessageViewInitialized, 0, nullptr);
    groups->updateButtons();
    viewMan.setContext(before);
    // The link is made in both directions, and highlight index 0 picks the "Chain" group filled
    // above.
    grid->clientGroups.reset(groups);
    groups->delegate = grid;
    grid->groupHighlight = 0;
}

} // namespace KtModularSample
