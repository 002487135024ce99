/*
 * Checks the controller pages built by Brindlesky_createControllerLayout, which gets a lookup
 * callback, a slot maximum and the page vector. The first test answers the callback from a
 * standalone delay and LFO, without an engine, and compares every page as one line of text. The
 * second answers each lookup with null and lowers the maximum, so that only labels and logged
 * warnings are left to check.
 */
#include "Brindlesky_ControllerLayout.h"
#include "Brindlesky_Delay.h"
#include "Brindlesky_LFO.h"
#include "KT_ControllerLayoutPage.h"
#include "KT_parameter.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

/** Looks parameters up in a delay and an LFO module by their short names. */
struct Modules {
    Brindlesky_Delay delay { nullptr, "Delay: Delay" };
    Brindlesky_LFO lfo { nullptr, "LFO: LFO" };

    KT_parameter* find(const char* module, const char* parameter)
    {
        // The casts give both branches one pointer type, which the conditional operator needs. Any
        // other module name yields null, which the loop condition catches, so the result is null.
        KT_AudioObject* m = std::strcmp(module, "Delay") == 0 ? static_cast<KT_AudioObject*>(&delay)
            : std::strcmp(module, "LFO") == 0                  ? static_cast<KT_AudioObject*>(&lfo)
                                                               : nullptr;
        for (int i = 0; m && i < m->numParameters; ++i)
            if (std::strcmp(m->getOwnParameterInfo(i)->shortName, parameter) == 0)
                return m->getOwnParameterInfo(i);
        return nullptr;
    }
};

// A slot without a parameter prints "-" after its label, so an unlabelled empty slot shows as
// "=-", as in sixth place on the Routing page.
std::string describe(const KT_ControllerLayoutPage& page)
{
    std::string text = page.getName() + ":";
    for (const auto& section : page.getSections()) {
        text += " [" + section.getName() + "]";
        for (const auto& slot : section.getParameters())
            text += " " + slot.getLabel() + "=" + (slot.getParamInfo() ? slot.getParamInfo()->shortName : "-");
    }
    return text;
}

} // namespace

TEST(Brindlesky_ControllerLayout, FourPagesWithTheirLabelsAndParameters)
{
    Modules modules;
    std::vector<KT_ControllerLayoutPage> pages;
    // A page already in the vector must stay in front: the four new ones are appended and start at
    // index 1.
    pages.emplace_back("Existing", 8);
    TempHome home;
    LogCapture log;
    Brindlesky_createControllerLayout(
        [&](const char* m, const char* p) { return modules.find(m, p); }, 8, pages);
    EXPECT_EQ(log.take().find("Warning!!!"), std::string::npos);
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(describe(pages[1]),
              "Main: [Main] In Gain=InG Rate=DlyRate Time Base=TimeB Regen=Regen Width=Width Mix=Mix Out Gain=OutG "
              "Bypass=Bypass");
    EXPECT_EQ(describe(pages[2]),
              "Routing: [Routing] Tap L=TapL Tap R=TapR IN Rout=RoutIN FB Rout=RoutFB Inv FB=Invert =- "
              "Freeze=Freeze Key Ctrl=NoteCtr");
    EXPECT_EQ(describe(pages[3]),
              "Colour: [Ducking] Mode=Duck Target=DuckTrg Thres=DuckThr =- [Colour] Colour=Colour Floor=Floor "
              "Bright=Bright Satur=Sat");
    EXPECT_EQ(describe(pages[4]),
              "Modulation: [Modulation] Target=LFOTrg Waveform=Wave Frequency=Rate FreqDyn=FMod Depth=LFODpt "
              "DepthDyn=LFODyn Phase=Stereo");
    EXPECT_EQ(pages[4].getParameterCount(), 7);
    EXPECT_EQ(pages[3].getMaxParameterCount(), 8);
}

TEST(Brindlesky_ControllerLayout, UnknownParametersKeepLabelsAndSmallMaximumWarns)
{
    std::vector<KT_ControllerLayoutPage> pages;
    TempHome home;
    LogCapture log;
    // A maximum of 7 is one below the eight slots of the fullest pages.
    Brindlesky_createControllerLayout([](const char*, const char*) { return nullptr; }, 7, pages);
    const std::string text = log.take();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].getSections()[0].getParameters()[0].getLabel(), "In Gain");
    EXPECT_EQ(pages[0].getSections()[0].getParameters()[0].getParamInfo(), nullptr);
    // Main, Routing and Colour hold eight slots each; Modulation's seven fit.
    size_t warnings = 0;
    // Each search resumes one character past the last hit, so no warning is counted twice.
    for (size_t at = text.find("Warning!!!"); at != std::string::npos; at = text.find("Warning!!!", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 3u);
}
