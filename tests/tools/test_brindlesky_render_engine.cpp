// The render tool's engine road: --set values are in force from the first block on (smoothed parameters do not
// glide from their defaults), and the latency printed is the one the wrappers tell a host.
#include "brindlesky_render_engine.h"

#include "Brindlesky_AudioMan.h"
#include "Brindlesky_Delay.h"
#include "KT_FourCC.h"
#include "KT_ProcessInfo.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class RenderEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->setHostName("brindlesky_render");
        engine->setPluginAPI("Offline");
        engine->engage();
        ASSERT_NE(engine->getProcessInfo(), nullptr);
    }
    void TearDown() override
    {
        if (engine)
            engine->disengage();
    }
    /** One host block of 512 frames of a quiet tone. */
    void renderBlock()
    {
        KT_ProcessInfo* info = engine->getProcessInfo();
        for (int c = 0; c < 2; ++c) {
            in[c].assign(512, 0.1f);
            out[c].assign(512, 0.0f);
            info->inputs[c] = in[c].data();
            info->outputs[c] = out[c].data();
        }
        info->numSamples = 512;
        engine->render();
    }
    float value(const char* parameter)
    {
        return engine->getParameterValue(engine->getParameterID("Delay", parameter), false);
    }
    Brindlesky_Delay::Voice& voice() { return *engine->getDelay()->voice0(); }

    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
    std::vector<float> in[2], out[2];
};

} // namespace

TEST_F(RenderEngine, SmoothedSettingsAreInForceFromTheFirstBlock)
{
    // Defaults are Sat 50 and Colour 3: far from what is set here.
    ASSERT_TRUE(prepareRenderEngine(*engine, 48000, { "Delay.Sat=4", "Delay.Colour=5", "Delay.Mix=100" }));
    renderBlock();
    EXPECT_FLOAT_EQ(value("Sat"), 4.0f);
    EXPECT_FLOAT_EQ(value("Colour"), 5.0f);
    EXPECT_FLOAT_EQ(value("Mix"), 100.0f);
    // What the delay works with in that first block: the set saturation and the last colour, not a glide.
    EXPECT_FLOAT_EQ(voice().saturation, 0.04f);
    EXPECT_FLOAT_EQ(voice().colourPosition, 1.0f);
    EXPECT_FLOAT_EQ(voice().core.colour.a, 0.2f);
}

TEST_F(RenderEngine, RejectsMalformedSettingsAndUnknownParameters)
{
    for (const char* setting : { "Delay.Sat", "DelaySat=3", "Delay.Nothing=1", "Nowhere.Sat=1" }) {
        LogCapture log;
        EXPECT_FALSE(prepareRenderEngine(*engine, 48000, { setting })) << setting;
        log.take();
    }
}

TEST_F(RenderEngine, ReportsTheLatencyHostsAreTold)
{
    // The delay adds 3 samples with HQ; the engine's 16-sample block buffer comes on top.
    ASSERT_TRUE(prepareRenderEngine(*engine, 48000, {}));
    EXPECT_EQ(hostLatency(*engine), 16);
    ASSERT_TRUE(prepareRenderEngine(*engine, 48000, { "Delay.HQ=1" }));
    EXPECT_EQ(hostLatency(*engine), 19);
}
