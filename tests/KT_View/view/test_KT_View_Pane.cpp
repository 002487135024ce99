// The pane's painting through its own off-screen bitmap: the children draw into it, effect children
// (image filters, lights) rewrite it, and it reaches the editor's context after the last of them.

#include "KT_SoftwareContext.h"
#include "KT_View_Pane.h"

#include "../draw/RasterTestSupport.h"
#include "ViewFixture.h"

#include <array>
#include <cstring>

namespace {

/** Fills its bounds with one colour and notes the context it painted into; with the effect flag it
    instead inverts the red of the bitmap it is given, as an image filter would. */
class Painter : public KT_ViewControl {
public:
    Painter(KT_ViewMan* viewMan, const KT_Rect& bounds, uint32_t rgba, bool effect)
        : KT_ViewControl(viewMan, &bounds)
        , mRgba(rgba)
    {
        KT_ControlClassDescriptor d;
        d.extraFlags = effect ? 0x8000 : 0;
        initSlots(d);
    }
    const char* getTypeName() const override { return "Painter"; }
    void draw(KT_Context* context) override
    {
        paintedInto = context;
        if (!(flags & 0x8000)) {
            context->setColourRGBA8(mRgba);
            context->fillRect(mBounds);
        } else if (uint8_t* p = reinterpret_cast<uint8_t*>(context->getBitmap())) {
            for (int i = 0; i < context->getRowLength() * context->getHeight(); ++i)
                p[i * 4] = uint8_t(p[i * 4 + 3] - p[i * 4]);
        }
    }
    KT_Context* paintedInto = nullptr;

private:
    uint32_t mRgba;
};

class PaneOffscreen : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        const KT_Rect bounds { 10, 20, 40, 30 };
        pane = new KT_View_Pane(viewMan.get(), &bounds);
        viewMan->addControl(pane, nullptr);
        pane->setVisible(true, -1, false);
        pane->setEditState(0);
    }
    Painter* add(const KT_Rect& bounds, uint32_t rgba, bool effect = false)
    {
        auto* p = new Painter(viewMan.get(), bounds, rgba, effect);
        pane->addControl(p, -1, false);
        p->setVisible(true, -1, false);
        p->setEditState(0);
        return p;
    }
    void paint() { pane->paintTree(&window, { 0, 0, 100, 100 }, true, true, false); }

    KT_View_Pane* pane = nullptr;
    KT_SoftwareContext window { 100, 100 };
};

} // namespace

TEST_F(PaneOffscreen, ContextFollowsThePanesSizeAndPositionOnlyWhileSwitchedOn)
{
    EXPECT_EQ(pane->getOffScreenContext(), nullptr);
    pane->setProperty("useOffscreen", 0, "YES");
    KT_Context* own = pane->getOffScreenContext();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getWidth(), 40);
    EXPECT_EQ(own->getHeight(), 30);
    EXPECT_EQ(own->getOrigin().x, -10);
    EXPECT_EQ(own->getOrigin().y, -20);
    pane->moveBy(false, false, 5, 5);
    pane->setSize(60, 10);
    EXPECT_EQ(pane->getOffScreenContext(), own);
    EXPECT_EQ(own->getWidth(), 60);
    EXPECT_EQ(own->getHeight(), 10);
    EXPECT_EQ(own->getOrigin().x, -15);
    EXPECT_NE(written([&](std::FILE* f) { pane->outputSetup(f); }).find("name='useOffscreen' id='0' value='YES'"),
        std::string::npos);
    pane->setProperty("useOffscreen", 0, "NO");
    EXPECT_EQ(pane->getOffScreenContext(), nullptr);
    EXPECT_EQ(written([&](std::FILE* f) { pane->outputSetup(f); }).find("useOffscreen"), std::string::npos);
}

TEST_F(PaneOffscreen, ChildrenUpToTheLastEffectPaintOffScreenTheRestOntoTheContext)
{
    pane->setUseOffscreen(true);
    Painter* below = add({ 10, 20, 20, 30 }, 0x204060ff);
    Painter* effect = add({ 10, 20, 40, 30 }, 0, true);
    Painter* above = add({ 40, 20, 10, 10 }, 0x00ff00ff);
    paint();
    EXPECT_EQ(below->paintedInto, pane->getOffScreenContext());
    EXPECT_EQ(effect->paintedInto, pane->getOffScreenContext());
    EXPECT_EQ(above->paintedInto, &window);
    EXPECT_EQ(pixelAt(window, 15, 25), (Pixel { 0xff - 0x20, 0x40, 0x60, 0xff })); // drawn, then rewritten
    EXPECT_EQ(pixelAt(window, 35, 25), (Pixel { 0, 0, 0, 0 }));                    // the pane's empty part
    EXPECT_EQ(pixelAt(window, 45, 25), (Pixel { 0, 0xff, 0, 0xff }));              // painted live, not rewritten
    EXPECT_EQ(pixelAt(window, 5, 25), (Pixel { 0, 0, 0, 0 }));                     // outside the pane
    // A second paint starts from a cleared bitmap.
    paint();
    EXPECT_EQ(pixelAt(window, 15, 25), (Pixel { 0xff - 0x20, 0x40, 0x60, 0xff }));
}

TEST_F(PaneOffscreen, WithoutEffectChildrenThePictureIsCompositedAfterAllChildren)
{
    pane->setUseOffscreen(true);
    Painter* child = add({ 10, 20, 20, 30 }, 0x204060ff);
    paint();
    EXPECT_EQ(child->paintedInto, pane->getOffScreenContext());
    EXPECT_EQ(pixelAt(window, 15, 25), (Pixel { 0x20, 0x40, 0x60, 0xff }));
}

TEST_F(PaneOffscreen, EditModeOrSwitchedOffPaintsStraightOntoTheContext)
{
    Painter* child = add({ 10, 20, 20, 30 }, 0x204060ff);
    paint();
    EXPECT_EQ(child->paintedInto, &window);
    pane->setUseOffscreen(true);
    pane->setEditState(KT_ViewControl::kEditMode);
    child->paintedInto = nullptr;
    paint();
    EXPECT_EQ(child->paintedInto, &window);
}

TEST_F(PaneOffscreen, AnAreaAwayFromThePanePaintsNothing)
{
    pane->setUseOffscreen(true);
    Painter* child = add({ 10, 20, 20, 30 }, 0x204060ff);
    pane->paintTree(&window, { 60, 60, 10, 10 }, true, true, false);
    EXPECT_EQ(child->paintedInto, nullptr);
}
