// Drawn editor trees compared with golden PNGs (see GoldenImage.h for the tolerance).

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_FontControl.h"
#include "KT_View_Label.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Without KT_TEST_DATA the root is the working directory; either way the file is looked for in a
// "data" folder below that root.
std::string dataPath(const std::string& name)
{
    const char* root = std::getenv("KT_TEST_DATA");
    return (fs::path(root ? root : ".") / "data" / name).string();
}

} // namespace

class Golden : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The fonts go into a Fonts folder inside the fixture's own home. copy_file without
        // options throws if the target already exists, so this relies on the folder starting
        // empty.
        const fs::path fonts = fs::path(home.path()) / "Fonts";
        fs::create_directories(fonts);
        fs::copy_file(fs::path(dataPath("DejaVuSansMono.ttf")), fonts / "DejaVuSansMono.ttf");
        const char* root = std::getenv("KT_TEST_DATA");
        fs::copy_file(fs::path(root ? root : ".") / ".." / "draw_platform" / "data" / "DejaVuSans.ttf",
            fonts / "DejaVuSans.ttf");
        // Set after both copies, so the folder is complete before a label asks for a font by its
        // file name without the extension.
        viewMan->setPath(KT_FontControl::kPathFonts, fonts.string());
    }
    KT_View_Label* label(KT_ViewControl* parent, const KT_Rect& bounds, const char* text, const char* font)
    {
        auto* l = static_cast<KT_View_Label*>(viewMan->createControl("Label", &bounds));
        parent->addControl(l, -1, false);
        l->setProperty("font", 0, font);
        l->setFontSize(13);
        l->setText(text);
        l->setVisible(true, -1, false);
        return l;
    }
    /** A selected panel in edit mode holding two labels in two fonts, on white. */
    void drawPanel(KT_Context& context)
    {
        TestControl* panel = make({ 10, 10, 180, 70 });
        label(panel, { 20, 20, 160, 20 }, "Feedback 42 %", "DejaVuSans");
        label(panel, { 20, 48, 160, 20 }, "Time 1/8 dotted", "DejaVuSansMono");
        panel->setEditMode(true);
        panel->setEditState(panel->getEditState() | KT_ViewControl::kEditSelected);
        // White is laid over the whole 200 x 90 area first, so the margin around the panel, which
        // starts at 10,10, has a defined colour in the comparison.
        context.setColourRGBA(1, 1, 1, 1);
        context.fillRect({ 0, 0, 200, 90 });
        panel->paintTree(&context, { 0, 0, 200, 90 }, true, true, false);
    }
};

TEST_F(Golden, EditModeTreeWithLabelsInTwoFonts)
{
    KT_CG_Context context(200, 90);
    drawPanel(context);
    EXPECT_TRUE(matchesGolden(context, dataPath("golden/edit_mode_labels.png")));

    // A changed area of 0.5 % of the pixels is beyond the tolerance.
    if (const char* update = std::getenv("KT_UPDATE_GOLDENS"); update && std::string(update) == "1")
        return;
    // An update run has returned by now, so the spoiled picture is never compared while goldens
    // are being updated. The black rectangle is 9 x 10 = 90 of 18000 pixels, exactly 0.5 %, and
    // lies left of the panel on white.
    context.setColourRGBA(0, 0, 0, 1);
    context.fillRect({ 0, 0, 9, 10 });
    EXPECT_FALSE(matchesGolden(context, dataPath("golden/edit_mode_labels.png")));
}
