/*
 * Runs a headless editor on the real product engine, with the engine, the view interface and the
 * view manager built on each other in that order. The tests check the meta display of a label and
 * the patch export of a product that has no tremolo module.
 */
#include "Brindlesky_AudioMan.h"
#include "KT_FourCC.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_View_Label.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A headless editor on the product engine.
class ProductEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->engage();
        vi = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(vi.get());
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp, because the view manager points to the
        // interface and the interface to the engine.
        viewMan.reset();
        vi.reset();
        engine->disengage();
    }

    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
    std::unique_ptr<KT_Headless_View_Interface> vi;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
};

} // namespace

TEST_F(ProductEditor, TheMetaDisplayOfAFreshInstanceHasNoInformation)
{
    const KT_Rect bounds { 0, 0, 200, 100 };
    auto* label = new KT_View_Label(viewMan.get(), &bounds);
    viewMan->addControl(label, nullptr);
    label->setProperty("metaDisplay", 0, "yes");
    EXPECT_STREQ(label->getLongText(), "- no information available -");
    vi->setStringParameterByName("PCore", "MetaD", "Tape echoes");
    vi->setStringParameterByName("PCore", "MetaA", "y-zo");
    // The label is refreshed explicitly after the parameters change; the two texts are joined by a
    // blank line.
    label->updateMetaDisplay();
    EXPECT_STREQ(label->getLongText(), "Tape echoes\n\ny-zo");
}

TEST_F(ProductEditor, TheProductHasNoTremoloAndExportsNothing)
{
    LogCapture log;
    // A missing parameter gives an empty result and a log entry, not a partial patch.
    EXPECT_TRUE(vi->exportJukeboxPatch().empty());
    EXPECT_NE(log.take().find("can't find Trem1:TBase"), std::string::npos);
}
