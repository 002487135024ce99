// Parameters as 0..1 values with names, display texts and labels cut to the
// host's buffer; the one program's name; the audio pins.
#include "VST2TestHost.h"

#include "KT_EditorNoticeQueue.h"
#include "KT_ModuleInfo.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstring>

using namespace vst2_test;

namespace {

// Adds lookups by parameter kind and a guarded text buffer to the hosted effect. The lookups hand
// out the engine's own records, which the tests change to get known ranges and names.
class Parameters : public HostedVST2 {
protected:
    // The published index of the first parameter whose kind passes the test.
    template <class Test>
    int findPublished(Test test)
    {
        for (int i = 0; i < engine->getNumParameters(true); ++i) {
            // A missing record is skipped, so the test function is not handed a null.
            if (const KT_parameter* p = engine->getParamInfo(i, true); p && test(*p))
                return i;
        }
        // Callers check for -1 before they use the index.
        return -1;
    }
    // Not const on purpose: tests write ranges and names straight into the engine's record.
    KT_parameter* published(int index) { return engine->getParamInfo(index, true); }
    std::string moduleOf(const KT_parameter& p) { return engine->getModuleInfo(p.moduleIndex)->shortNames; }
    // A host buffer with a guard after the bytes the host gave.
    std::string bounded(VstInt32 opcode, VstInt32 index)
    {
        // The buffer is larger than what a host is promised to give, so an overrun lands in the
        // guard bytes and is reported instead of damaging the stack.
        char buffer[80];
        std::memset(buffer, '#', sizeof buffer);
        dispatch(opcode, index, 0, buffer);
        for (size_t i = KT_VST_base::kHostTextSize; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], '#') << "opcode " << opcode << " wrote past the host's text at " << i;
        // The length is bounded in case the terminator is missing. The text would then come out
        // one character longer than a host buffer allows, and the size comparisons would show it.
        return std::string(buffer, strnlen(buffer, KT_VST_base::kHostTextSize));
    }
};

} // namespace

TEST_F(Parameters, HostValuesMapOntoEachParametersRange)
{
    const int integer = findPublished([](const KT_parameter& p) { return p.kind() == KT_parameter::kKindInteger; });
    const int continuous = findPublished([](const KT_parameter& p) { return p.kind() == KT_parameter::kKindContinuous; });
    ASSERT_GE(integer, 0);
    ASSERT_GE(continuous, 0);
    KT_parameter* stepped = published(integer);
    KT_parameter* smooth = published(continuous);
    // Fixed ranges replace the parameters' own, so the expected values below can be worked out by
    // hand.
    stepped->min = 0.0f;
    stepped->max = 3.0f;
    smooth->min = -12.0f;
    smooth->max = 12.0f;

    aeffect->setParameter(aeffect, integer, 0.5f);
    EXPECT_FLOAT_EQ(engine->getParameterValue(stepped->ParamID, false), 2.0f); // 1.5 rounds up
    // The host reads back the rounded step, not the 0.5 it sent: value 2 in a range of 0 to 3 is
    // two thirds.
    EXPECT_FLOAT_EQ(aeffect->getParameter(aeffect, integer), 2.0f / 3.0f);
    aeffect->setParameter(aeffect, continuous, 0.5f);
    EXPECT_FLOAT_EQ(engine->getParameterValue(smooth->ParamID, false), 0.0f);
    // 0.3 of the 24 units above -12 is -4.8, and (-4.8 + 12) / 24 gives 0.3 again. The tolerance
    // allows for float rounding on the way there and back.
    aeffect->setParameter(aeffect, continuous, 0.3f);
    EXPECT_NEAR(aeffect->getParameter(aeffect, continuous), 0.3f, 1e-6f);

    // Host indices from 10000 address the full list.
    aeffect->setParameter(aeffect, KT_VST_base::kAllParametersBase + smooth->ParamID, 0.75f);
    // -12 + 0.75 * 24 = 6. The offset is added to the engine's ID here, not to the published
    // index.
    EXPECT_FLOAT_EQ(engine->getParameterValue(smooth->ParamID, false), 6.0f);
    EXPECT_FLOAT_EQ(aeffect->getParameter(aeffect, KT_VST_base::kAllParametersBase + smooth->ParamID), 0.75f);

    // Unknown indices change nothing and read 0.
    aeffect->setParameter(aeffect, 9999, 1.0f);
    // 9999 is the last index below the full list and far past the published ones, so it belongs to
    // neither range.
    EXPECT_FLOAT_EQ(aeffect->getParameter(aeffect, 9999), 0.0f);
    EXPECT_FLOAT_EQ(aeffect->getParameter(aeffect, -1), 0.0f);
}

TEST_F(Parameters, NamesUseTheShortNameWhenTheLongOneMakesTwentyFourCharacters)
{
    const int index = findPublished([](const KT_parameter&) { return true; });
    ASSERT_GE(index, 0);
    KT_parameter* p = published(index);
    const std::string module = moduleOf(*p);
    const std::string prefix = module + ": ";
    // Keeps the subtractions below from wrapping, as sizes are unsigned, and leaves room for a few
    // letters of the name.
    ASSERT_LT(prefix.size(), 20u);

    // Prefix and name together make 23 characters, the longest text that fits with its terminator.
    // With a prefix of 7 that is 16 letters here and 17 in the next case, where the short name
    // takes over.
    const std::string long23(23 - prefix.size(), 'n');
    std::strcpy(p->longName, long23.c_str());
    EXPECT_EQ(bounded(effGetParamName, index), prefix + long23);
    const std::string long24(24 - prefix.size(), 'n');
    std::strcpy(p->longName, long24.c_str());
    EXPECT_EQ(bounded(effGetParamName, index), prefix + p->shortName);

    // A short name that still runs long is cut at the host's buffer.
    std::strcpy(p->shortName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The 26 letters exceed the buffer even without the prefix, so the short name has no further
    // fallback and is cut.
    EXPECT_EQ(bounded(effGetParamName, index).size(), size_t(KT_VST_base::kHostTextSize - 1));
}

TEST_F(Parameters, DisplayAndLabelComeFromTheEnginesDisplayText)
{
    const int index = findPublished([](const KT_parameter& p) { return p.kind() == KT_parameter::kKindContinuous; });
    ASSERT_GE(index, 0);
    const KT_parameter* p = published(index);
    const KT_ValueToString::Result display = engine->getDisplayString(p->ParamID, 2);
    // The expected text is cut to 23 characters as well, so the test holds however long the
    // engine's text is.
    EXPECT_EQ(bounded(effGetParamDisplay, index), display.getValue().substr(0, 23));
    EXPECT_EQ(bounded(effGetParamLabel, index), display.getUnit().substr(0, 23));
}

TEST_F(Parameters, DataParametersShowTheirRawValueLabelledUnit)
{
    const int file = engine->getParameterID("PCore", "PFile");
    ASSERT_GE(file, 0);
    // The parameter is addressed through the full list by its engine ID, so the test does not
    // depend on whether it is published.
    EXPECT_EQ(bounded(effGetParamDisplay, KT_VST_base::kAllParametersBase + file), "0.00");
    EXPECT_EQ(bounded(effGetParamLabel, KT_VST_base::kAllParametersBase + file), "unit");
    // The capture has to exist before the call that logs. An unknown index still gets a label, and
    // the warning is the only sign that no parameter was found.
    LogCapture log;
    EXPECT_EQ(bounded(effGetParamLabel, 9999), "unit");
    EXPECT_NE(log.take().find("Warning: KT_VST_base::getParameterLabel paramInfo is null."), std::string::npos);
}

TEST_F(Parameters, LongProgramNamesAreShortenedForTheHost)
{
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    dispatch(effSetProgramName, 0, 0, const_cast<char*>(thirty.c_str()));
    // The first 20 letters and three dots make 23 characters. A name of exactly 23, tested further
    // down, is shown whole.
    EXPECT_EQ(bounded(effGetProgramName, 0), "ABCDEFGHIJKLMNOPQRST...");
    EXPECT_EQ(text(effGetProgramNameIndexed, 0), "ABCDEFGHIJKLMNOPQRST...");
    // Index 3 lies beyond the single program, yet the call is answered with 1. The 32-byte
    // temporary lives until the call returns.
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 3, -1, std::string(32, 0).data()), 1);
    const std::string exact23(23, 'x');
    dispatch(effSetProgramName, 0, 0, const_cast<char*>(exact23.c_str()));
    EXPECT_EQ(text(effGetProgramName), exact23);
    // The stored name keeps 63 characters.
    const std::string hundred(100, 'y');
    dispatch(effSetProgramName, 0, 0, const_cast<char*>(hundred.c_str()));
    EXPECT_EQ(std::string(effect->getCurrentProgramName()), hundred.substr(0, 63));
    EXPECT_EQ(dispatch(effGetProgram), 0);
}

TEST_F(Parameters, SettingTheCurrentNameAgainDoesNotRefreshTheHost)
{
    char name[] = "Tape Echo";
    dispatch(effSetProgramName, 0, 0, name);
    // The new name differs from the one the effect starts with, so the host is told once. The
    // second, equal name must leave the count at 1.
    EXPECT_EQ(gHost.calls[audioMasterUpdateDisplay], 1);
    dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(gHost.calls[audioMasterUpdateDisplay], 1);
}

TEST_F(Parameters, TracktionSeesUnderscoresForGuillemets)
{
    // The host's product string has to be in place before the effect is created, so the fixture's
    // instance is closed and the host reset first.
    close();
    gHost.reset();
    gHost.product = "Tracktion";
    create();
    // Each \xAB is one byte. The space or closing quote after it ends the escape; a hex digit in
    // that place would be read as part of it.
    char name[] = "Dub \xAB Wide \xAB";
    dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(text(effGetProgramName), "Dub _ Wide _");
}

TEST_F(Parameters, PinsAreLabelledFromTheProductName)
{
    VstPinProperties pin {};
    ASSERT_EQ(dispatch(effGetInputProperties, 0, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Brindlesky-In0");
    // Six letters of the product name and the pin number make seven characters, which with the
    // terminator fill the eight bytes VST 2 gives a short label.
    EXPECT_STREQ(pin.shortLabel, "Brindl0");
    // The first pin of the pair carries the stereo flag; the second is only active.
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    ASSERT_EQ(dispatch(effGetInputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Brindlesky-In1");
    EXPECT_EQ(pin.flags, kVstPinIsActive);
    EXPECT_EQ(dispatch(effGetInputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(dispatch(effGetInputProperties, -1, 0, &pin), 0);
    EXPECT_EQ(dispatch(effGetInputProperties, 0, 0, nullptr), 0);

    ASSERT_EQ(dispatch(effGetOutputProperties, 0, 0, &pin), 1);
    // Output labels count from 1 while input labels count from 0, so pin 0 is "In0" on one side
    // and "Out1" on the other.
    EXPECT_STREQ(pin.label, "Brindlesky-Out1");
    EXPECT_STREQ(pin.shortLabel, "Brindl1");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    ASSERT_EQ(dispatch(effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Brindlesky-Out2");
    EXPECT_EQ(dispatch(effGetOutputProperties, 2, 0, &pin), 0);
}

TEST_F(Parameters, EveryPublishedParameterHasBoundedTexts)
{
    for (int i = 0; i < aeffect->numParams; ++i) {
        EXPECT_FALSE(bounded(effGetParamName, i).empty()) << i;
        // The returned texts are not compared, since they may be empty. The call matters for the
        // guard check inside the helper.
        bounded(effGetParamDisplay, i);
        bounded(effGetParamLabel, i);
        EXPECT_EQ(dispatch(effCanBeAutomated, i), 1);
    }
}

TEST_F(Parameters, HostChangesWaitForTheOpenEditorsTick)
{
    KT_EditorNoticeQueue& notices = effect->getEditorNotices();
    const int index = findPublished([](const KT_parameter& p) { return p.kind() == KT_parameter::kKindContinuous; });
    ASSERT_GE(index, 0);
    const int engineIndex = published(index)->ParamID;
    std::vector<std::pair<int32_t, int32_t>> seen;
    // Empties the list before each take, so the checks see only what that take delivered, and
    // passes on the queue's own answer.
    const auto take = [&] {
        seen.clear();
        return notices.take([&](const KT_EditorNoticeQueue::Notice& n) { seen.emplace_back(n.code, n.value); });
    };
    // Sent before the queue is opened, so this change must be dropped and not kept for an editor
    // that opens later.
    effect->setParameter(index, 0.3f);
    EXPECT_FALSE(take());
    EXPECT_TRUE(seen.empty()) << "nothing waits while no editor is open";

    notices.open(true);
    effect->setParameter(index, 0.6f);
    char name[] = "Other Program";
    effect->setProgramName(name);
    effect->setProgramName(name);
    EXPECT_FALSE(take());
    // Asks for at least one notice, not an exact number, and looks for the engine's ID rather than
    // the index the host used.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::make_pair(int32_t(KT_EditorNoticeQueue::kParameter),
                  int32_t(engineIndex))) > 0, true) << "by engine index";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::make_pair(int32_t(KT_EditorNoticeQueue::kProgramName),
                  int32_t(0))), 1) << "a name the program already has is no news";
    // Closes the queue again, so the effect is not torn down as if an editor were still open.
    notices.open(false);
}
