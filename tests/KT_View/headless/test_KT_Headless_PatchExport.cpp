/*
 * Exports the state of a small tremolo engine as a rack-device patch and compares the text
 * exactly. TremoloProduct adds one TremoloModule, whose parameter table and values the export
 * reads through the headless view interface. Each test engages the engine, sets a few parameters
 * by name, exports, and disengages after the interface and view manager are gone. The first test
 * checks layout, scaling and the number of rows; the second checks that the numeric locale has no
 * effect on the text.
 */
#include "KT_AudioMan.h"
#include "KT_AudioObject.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_parameter.h"

#include "LogCapture.h"
#include "NumericLocale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An engine with the tremolo module the rack-device patch describes: integer time base and units, the other
// twelve named parameters continuous, the 176 gate steps integers 0..3.
class TremoloModule : public KT_AudioObject {
public:
    // Tests look the module up as "Trem1", the part of this name before the colon.
    explicit TremoloModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Trem1: Tremolo")
    {
        const char* names[] = { "TBase", "TUnits", "Phase", "Stereo", "Sym", "Scale", "Wave", "Vmod", "Vol", "Del",
            "Filt", "Gen", "Stp" };
        // The first two parameters run from 1 to 16, the rest of the names from -1 to 1. The
        // export test relies on these ranges for its expected numbers.
        for (int i = 0; i < 13; ++i)
            mParams.emplace_back(names[i], names[i], i < 2 ? 0 : 1, 0, i < 2 ? 1.0f : -1.0f, i < 2 ? 16.0f : 1.0f,
                0.0f);
        // Names run from G1S1 to G11S16: 11 gates of 16 steps give 176 parameters, 189 together
        // with the 13 above.
        for (int g = 1; g <= 11; ++g)
            for (int s = 1; s <= 16; ++s) {
                const std::string name = "G" + std::to_string(g) + "S" + std::to_string(s);
                mParams.emplace_back(name.c_str(), name.c_str(), 0, 0, 0.0f, 3.0f, 0.0f);
            }
        // Sized once, after the last parameter is added: getParameterPointer hands out addresses
        // into this vector, and growing it later would leave them dangling. The parameter count
        // passed to configure has to be final as well.
        mValues.assign(mParams.size(), 0.0f);
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    int getParamStructSize() override { return 0; }
    int getParamValuesSize() override { return 0; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    // Gives null for an index outside the table; otherwise the address of the live value, not a
    // copy.
    void* getParameterPointer(int i) override { return i >= 0 && i < int(mValues.size()) ? &mValues[size_t(i)] : nullptr; }

private:
    std::vector<KT_parameter> mParams;
    std::vector<float> mValues;
};

class TremoloProduct : public KT_AudioMan {
public:
    TremoloProduct()
        : KT_AudioMan(nullptr, 2, 0)
    {
    }
    void createModules() override { addModule(new TremoloModule(this)); }
};

} // namespace

TEST(PatchExport, WritesEveryTableRowInTheRackDeviceLayout)
{
    TempHome home;
    TremoloProduct engine;
    engine.engage();
    {
        // The inner scope destroys the view manager first, then the interface, both before the
        // engine is disengaged, since each was built on a pointer to the next.
        KT_Headless_View_Interface vi(&engine);
        KT_Headless_ViewMan viewMan(&vi);
        // The name must be in the module's table, as the result of findParameter is dereferenced
        // directly.
        auto set = [&](const char* name, float value) {
            vi.view_setParameter(vi.findParameter("Trem1", name)->ParamID, &value);
        };
        set("TBase", 4);
        set("Phase", 0.5f);
        set("G11S16", 2);
        const std::vector<uint8_t> bytes = vi.exportJukeboxPatch();
        const std::string text(bytes.begin(), bytes.end());
        // The time base is written counted from 0, so 4 in the range 1 to 16 becomes 3. Phase is
        // mapped from -1..1 to 0..1: (0.5 + 1) / 2 = 0.75, written with six decimals.
        const std::string head = "<?xml version=\"1.0\"?>\n"
                                 "<JukeboxPatch version=\"1.0\" >\n"
                                 "\t<DeviceNameInEnglish>\n"
                                 "\t\tFenwort T\n"
                                 "\t</DeviceNameInEnglish>\n"
                                 "\t<Properties deviceProductID=\"com.yzo.fenwort-t\"  deviceVersion=\"0.0\" >\n"
                                 "\t\t<Object name=\"custom_properties\" >\n"
                                 "\t\t\t<Value property=\"TimeBase\"  type=\"number\" >\n"
                                 "\t\t\t\t3\n"
                                 "\t\t\t</Value>\n"
                                 "\t\t\t<Value property=\"TimeUnits\"  type=\"number\" >\n"
                                 "\t\t\t\t0\n"
                                 "\t\t\t</Value>\n"
                                 "\t\t\t<Value property=\"Phase\"  type=\"number\" >\n"
                                 "\t\t\t\t0.750000\n"
                                 "\t\t\t</Value>\n";
        EXPECT_EQ(text.substr(0, head.size()), head);
        // Gate steps start at 0, so the 2 set above is written unchanged. This is the last
        // parameter of the table and must also be the last row.
        const std::string tail = "\t\t\t<Value property=\"Gate11Step16\"  type=\"number\" >\n"
                                 "\t\t\t\t2\n"
                                 "\t\t\t</Value>\n"
                                 "\t\t</Object>\n"
                                 "\t</Properties>\n"
                                 "</JukeboxPatch>";
        // Must stop the test here: with a shorter text the unsigned subtraction below would wrap
        // and substr would throw.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        size_t values = 0;
        // The space after "<Value" limits the match to opening tags, one for each exported
        // parameter.
        for (size_t at = text.find("<Value "); at != std::string::npos; at = text.find("<Value ", at + 1))
            ++values;
        EXPECT_EQ(values, 189u);
    }
    engine.disengage();
}

// A host that takes LC_NUMERIC from the user's desktop gets the same export: "0.750000", not "0,750000".
TEST(PatchExport, IsTheSameUnderACommaLocale)
{
    if (!kt_test::NumericLocale(kt_test::kCommaLocale).set())
        GTEST_SKIP() << kt_test::kCommaLocale << " is not installed";
    TempHome home;
    TremoloProduct engine;
    engine.engage();
    {
        KT_Headless_View_Interface vi(&engine);
        KT_Headless_ViewMan viewMan(&vi);
        const float phase = 0.5f;
        vi.view_setParameter(vi.findParameter("Trem1", "Phase")->ParamID, &phase);
        std::string texts[2];
        const char* locales[2] = { "C", kt_test::kCommaLocale };
        for (int i = 0; i < 2; ++i) {
            // Lives for one round of the loop, so each export runs under its own locale.
            const kt_test::NumericLocale numbers(locales[i]);
            const std::vector<uint8_t> bytes = vi.exportJukeboxPatch();
            texts[i].assign(bytes.begin(), bytes.end());
        }
        EXPECT_NE(texts[0].find("\t\t\t\t0.750000\n"), std::string::npos);
        // The first text was just shown to use a point, so equality proves it for the second too.
        EXPECT_EQ(texts[1], texts[0]);
    }
    engine.disengage();
}
