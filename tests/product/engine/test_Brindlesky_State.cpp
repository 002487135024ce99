// The host's view of the product's state: what one instance hands out, another instance takes back and
// hands out again unchanged, and the values it holds follow.
#include "EngagedEngine.h"

#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<Brindlesky_AudioMan> engaged() { return engagedEngine(); }

std::string stateOf(Brindlesky_AudioMan& engine) { return stateText(engine, true, "#hdr"); }

TEST(ProductHostState, StateOfOneInstanceRestoresAnother)
{
    TempHome home;
    Brindlesky_registerDefinitions();
    auto first = engaged();
    auto second = engaged();
    const int regen = first->getParameterID("Delay", "Regen");
    const int mix = first->getParameterID("Delay", "Mix");
    ASSERT_GE(regen, 0);
    ASSERT_GE(mix, 0);
    const KT_parameter* t = first->getParamInfo(regen);
    const KT_parameter* m = first->getParamInfo(mix);
    first->setParameterValue(regen, false, t->min + 0.25f * (t->max - t->min));
    first->setParameterValue(mix, false, m->min + 0.75f * (m->max - m->min));
    first->setPresetName("Echoes.z2i");

    const std::string saved = stateOf(*first);
    second->setStateInfo(saved.data(), int(saved.size()), true);
    EXPECT_NEAR(second->getParameterValue(regen, false), first->getParameterValue(regen, false), 0.01f * (t->max - t->min));
    EXPECT_NEAR(second->getParameterValue(mix, false), first->getParameterValue(mix, false), 0.01f * (m->max - m->min));
    EXPECT_EQ(second->getPresetFileName(), "Echoes");
    EXPECT_EQ(stateOf(*second), saved);
    second->disengage();
    first->disengage();
}

} // namespace
