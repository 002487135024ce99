/*
 * Drives a test product through the headless view interface, which passes values on to the engine
 * and records what a host would be told: automation, gestures, resizes and preset changes. The
 * test reads those records back after each kind of call.
 */
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ModuleInfo.h"
#include "KT_ProcessDescription.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KT_Headless_View_Interface, SendsNumbersAndBlocksToTheEngineAndRecordsTheHost)
{
    TempHome home;
    KT_HeadlessTestProduct engine;
    engine.engage();
    {
        KT_Headless_View_Interface vi(&engine);
        KT_Headless_ViewMan viewMan(&vi);
        const KT_parameter* level = vi.findParameter("Test", "Level");
        const KT_parameter* text = vi.findParameter("Test", "Text");
        const KT_parameter* integer = vi.findParameter("Test", "Int");
        ASSERT_TRUE(level && text && integer);

        // Values are passed by address. The normalized value equals the plain one here, as it does
        // for a range of 0 to 1.
        const float half = 0.25f;
        vi.view_setParameter(level->ParamID, &half);
        EXPECT_FLOAT_EQ(engine.getParameterValue(level->ParamID, false), 0.25f);
        ASSERT_EQ(vi.automation.size(), 1u);
        EXPECT_FLOAT_EQ(vi.automation[0].normalized, 0.25f);

        vi.setStringParameterById(text->ParamID, "hello");
        EXPECT_STREQ(static_cast<const char*>(vi.getParameterValue(text->ParamID)), "hello");
        // Setting a string adds no automation entry; the one counted is still that of Level.
        EXPECT_EQ(vi.automation.size(), 1u);

        // Gestures reach the host for automatable parameters only.
        vi.setParameterGesture(text->ParamID, true);
        vi.setParameterGesture(integer->ParamID, true);
        ASSERT_EQ(vi.gestures.size(), 1u);
        EXPECT_EQ(vi.gestures[0].id, integer->ParamID);

        // An integer parameter shows the nearest whole number: 2.6 reads "3", where cutting off
        // the fraction would give "2".
        const float twoSix = 2.6f;
        vi.view_setParameter(integer->ParamID, &twoSix);
        EXPECT_EQ(vi.getParameterValueString(integer->ParamID, 0).getValue(), "3");

        KT_ProcessDescription description {};
        vi.getProcessDescription(description);
        EXPECT_STREQ(description.manufacturer, "y-zo");

        vi.resizeHostView(300, 200);
        vi.nativePresetChanged(4);
        EXPECT_EQ(vi.resizes.size(), 1u);
        EXPECT_EQ(vi.presetChanges, std::vector<int> { 4 });
        EXPECT_TRUE(viewMan.isReconnectRequested());
    }
    engine.disengage();
}
