// Parameter objects and the controller helper built on them.
#include "EditController.h"
#include "VST3Strings.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A parameter from -24 to 24 dB, as a subclass with its own conversions.
class GainParameter : public Parameter {
public:
    // The default of 0.5 is 0 dB in plain terms: -24 + 48 * 0.5.
    GainParameter() : Parameter(u"Gain", 7, u"dB", 0.5, 0, ParameterInfo::kCanAutomate, 3, u"Gn") {}
    // The two conversions must stay exact inverses: 0.75 becomes 12 dB here, and (12 + 24) / 48
    // gives 0.75 back.
    ParamValue toPlain(ParamValue v) const override { return -24.0 + 48.0 * v; }
    ParamValue toNormalized(ParamValue p) const override { return (p + 24.0) / 48.0; }
};

class TestController : public EditController {
public:
    ParameterContainer& parameters() { return mParameters; }
};

// Turns every handler call into text such as "begin 1;", so a single string comparison checks the
// calls, their ids and their order.
class RecordingHandler : public FObject, public IComponentHandler {
public:
    tresult beginEdit(ParamID id) override { return log("begin", id); }
    tresult performEdit(ParamID id, ParamValue) override { return log("perform", id); }
    tresult endEdit(ParamID id) override { return log("end", id); }
    // The flags take the place of the id in the log, which is why kLatencyChanged shows up as
    // "restart 8".
    tresult restartComponent(int32 flags) override { return log("restart", static_cast<ParamID>(flags)); }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // The handler interface is tried first; other ids fall through to what FObject answers.
        return queryAs<IComponentHandler>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    // References taken through the IComponentHandler face must land in FObject's count, because
    // the handler test reads that count with getRefCount.
    VST3_REFCOUNT_METHODS(FObject)
    std::string calls;

private:
    tresult log(const char* what, ParamID id)
    {
        calls += std::string(what) + " " + std::to_string(id) + ";";
        return kResultOk;
    }
};

} // namespace

TEST(VST3Parameter, DescriptionTextsAreCutToTheirFields)
{
    // The title field holds 128 units with its terminator, so 127 of the 300 survive.
    std::u16string longTitle(300, u'x');
    // A null unit text and a short title left out both end up as empty strings.
    Parameter p(longTitle.c_str(), 3, nullptr, 0.25, 4, ParameterInfo::kCanAutomate | ParameterInfo::kIsList, 2);
    const ParameterInfo& info = p.getInfo();
    EXPECT_EQ(std::u16string(info.title).size(), 127u);
    EXPECT_EQ(info.units[0], 0);
    EXPECT_EQ(info.shortTitle[0], 0);
    EXPECT_EQ(info.stepCount, 4);
    EXPECT_EQ(info.unitId, 2);
    EXPECT_EQ(p.getNormalized(), 0.25);
    EXPECT_STREQ(p.isA(), "Parameter");
    EXPECT_TRUE(p.isTypeOf("FObject"));
}

TEST(VST3Parameter, NormalizedValueIsClampedAndChangesAreReported)
{
    Parameter p(u"Mix", 1);
    EXPECT_TRUE(p.setNormalized(0.5));
    // The result tells whether the stored value changed, so setting 0.5 again gives false.
    EXPECT_FALSE(p.setNormalized(0.5));
    // Clamping comes before storing: 3.0 becomes 1.0, which differs from 0.5 and counts as a
    // change.
    EXPECT_TRUE(p.setNormalized(3.0));
    EXPECT_EQ(p.getNormalized(), 1.0);
    EXPECT_TRUE(p.setNormalized(-1.0));
    EXPECT_EQ(p.getNormalized(), 0.0);
}

TEST(VST3Parameter, TextsGoThroughTheSubclassConversions)
{
    GainParameter gain;
    // One decimal place is what makes the text "12.0" and not "12".
    gain.setPrecision(1);
    String128 text;
    gain.toString(0.75, text);
    EXPECT_EQ(std::u16string(text), u"12.0");
    ParamValue v = -1;
    // (-12 + 24) / 48 = 0.25.
    EXPECT_TRUE(gain.fromString(u"-12", v));
    EXPECT_DOUBLE_EQ(v, 0.25);
    // A value outside 0 to 1 is put back, so an output written by either failing call would show.
    v = -1;
    EXPECT_FALSE(gain.fromString(u"loud", v));
    EXPECT_FALSE(gain.fromString(nullptr, v));
    EXPECT_EQ(v, -1);
}

TEST(VST3EditController, AnswersFromItsParametersAndKnownIdsOnly)
{
    // owned takes over the reference that new creates, without adding another.
    IPtr<TestController> controller = owned(new TestController);
    auto& params = controller->parameters();
    ASSERT_NE(params.addParameter(new GainParameter), nullptr);
    EXPECT_EQ(params.addParameter(new GainParameter), nullptr); // same id
    EXPECT_EQ(controller->getParameterCount(), 1);

    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(info.id, 7u);
    EXPECT_EQ(std::u16string(info.title), u"Gain");
    EXPECT_EQ(controller->getParameterInfo(1, info), kResultFalse);

    // These two go through GainParameter's overrides: 1.0 gives -24 + 48, and 0 dB gives 24 / 48.
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(7, 1.0), 24.0);
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(7, 0.0), 0.5);
    EXPECT_EQ(controller->setParamNormalized(7, 0.1), kResultTrue);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(7), 0.1);
    EXPECT_EQ(controller->setParamNormalized(8, 0.1), kResultFalse);
    // This getter has no result code, so an unknown id reads as 0.0.
    EXPECT_EQ(controller->getParamNormalized(8), 0.0);
    String128 text;
    EXPECT_EQ(controller->getParamStringByValue(8, 0.5, text), kResultFalse);
    ParamValue v = 0;
    // The text parameter of this call is not const, so a writable array is passed and not a
    // literal.
    TChar twelve[] = u"12";
    EXPECT_EQ(controller->getParamValueByString(7, twelve, v), kResultTrue);
    EXPECT_DOUBLE_EQ(v, 0.75);
    EXPECT_EQ(controller->createView(kEditor), nullptr);
}

TEST(VST3EditController, EditsGoToTheHeldHandlerUntilItIsCleared)
{
    IPtr<EditController> controller = owned(new EditController);
    IPtr<RecordingHandler> handler = owned(new RecordingHandler);
    // With no handler set, an edit is refused and nothing is called.
    EXPECT_EQ(controller->beginEdit(1), kResultFalse);
    ASSERT_EQ(controller->setComponentHandler(handler.get()), kResultTrue);
    // Setting the same handler twice must not leave a second reference behind: one belongs to the
    // test's pointer and one to the controller, hence 2.
    ASSERT_EQ(controller->setComponentHandler(handler.get()), kResultTrue);
    EXPECT_EQ(handler->getRefCount(), 2u);
    controller->beginEdit(1);
    controller->performEdit(1, 0.5);
    controller->endEdit(1);
    controller->restartComponent(kLatencyChanged);
    EXPECT_EQ(handler->calls, "begin 1;perform 1;end 1;restart 8;");
    // Null clears the handler and gives the controller's reference back.
    ASSERT_EQ(controller->setComponentHandler(nullptr), kResultTrue);
    EXPECT_EQ(handler->getRefCount(), 1u);
}

TEST(VST3Strings, FieldCopiesWidenNarrowAndCut)
{
    char16 wide[6];
    // Each byte widens to one unit, so 0xE9 becomes U+00E9 with no UTF-8 decoding. The size counts
    // units including the terminator: six leave room for five characters.
    str8ToStr16(wide, "\xE9t\xE9-long", 6);
    EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9-l");
    char narrow[4];
    str16ToStr8(narrow, u"\u0141ab", 4);
    EXPECT_EQ(std::string(narrow), "Aab"); // low byte of U+0141 is 0x41
    str16ToStr8(narrow, nullptr, 4);
    EXPECT_EQ(narrow[0], 0);
    strncpy8(narrow, "abcdef", 4);
    EXPECT_STREQ(narrow, "abc");
}
