/*
 * Turns one constant table of pages, sections and slots into controller page objects, in table
 * order. For each slot the caller's lookup supplies the parameter, and slots, sections and pages
 * are nested from the inside out before a finished page is appended to the caller's vector.
 */
#include "Brindlesky_ControllerLayout.h"

#include "KT_ControllerLayoutPage.h"

#include <initializer_list>

namespace {

struct Slot {
    const char* label;
    const char* module; // null: an empty slot
    const char* parameter;
};

struct Section {
    const char* name;
    // The list refers to its elements without owning them. They live as long as kPages because the
    // table is initialised in place at namespace scope.
    std::initializer_list<Slot> slots;
};

struct Page {
    const char* name;
    std::initializer_list<Section> sections;
};

const Page kPages[] = {
    { "Main",
      { { "Main",
          { { "In Gain", "Delay", "InG" }, { "Rate", "Delay", "DlyRate" }, { "Time Base", "Delay", "TimeB" },
            { "Regen", "Delay", "Regen" }, { "Width", "Delay", "Width" }, { "Mix", "Delay", "Mix" },
            { "Out Gain", "Delay", "OutG" }, { "Bypass", "Delay", "Bypass" } } } } },
    { "Routing",
      { { "Routing",
          { { "Tap L", "Delay", "TapL" }, { "Tap R", "Delay", "TapR" }, { "IN Rout", "Delay", "RoutIN" },
            { "FB Rout", "Delay", "RoutFB" }, { "Inv FB", "Delay", "Invert" }, { "", nullptr, nullptr },
            { "Freeze", "Delay", "Freeze" }, { "Key Ctrl", "Delay", "NoteCtr" } } } } },
    { "Colour",
      { { "Ducking",
          { { "Mode", "Delay", "Duck" }, { "Target", "Delay", "DuckTrg" }, { "Thres", "Delay", "DuckThr" },
            { "", nullptr, nullptr } } },
        { "Colour",
          { { "Colour", "Delay", "Colour" }, { "Floor", "Delay", "Floor" }, { "Bright", "Delay", "Bright" },
            { "Satur", "Delay", "Sat" } } } } },
    { "Modulation",
      { { "Modulation",
          { { "Target", "Delay", "LFOTrg" }, { "Waveform", "LFO", "Wave" }, { "Frequency", "LFO", "Rate" },
            { "FreqDyn", "LFO", "FMod" }, { "Depth", "Delay", "LFODpt" }, { "DepthDyn", "Delay", "LFODyn" },
            { "Phase", "LFO", "Stereo" } } } } },
};

} // namespace

void Brindlesky_createControllerLayout(const Brindlesky_ParameterLookup& find, int maxPerPage,
                                       std::vector<KT_ControllerLayoutPage>& pages)
{
    for (const Page& p : kPages) {
        KT_ControllerLayoutPage page(p.name, maxPerPage);
        for (const Section& s : p.sections) {
            KT_ControllerLayoutPageSection section(s.name);
            for (const Slot& slot : s.slots) {
                // Groups as (slot.module && find) ? ... : nullptr. Calling an empty std::function
                // would throw, hence the test of find. The slot is added even without a parameter,
                // so on the "Colour" page the blank fourth entry keeps the second section starting
                // at the fifth.
                KT_parameter* info = slot.module && find ? find(slot.module, slot.parameter) : nullptr;
                section.addParameter(KT_ControllerLayoutParameter(slot.label, info));
            }
            page.addSection(section);
        }
        pages.push_back(page);
    }
}
