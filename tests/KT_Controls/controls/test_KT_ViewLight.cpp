// Lights and lit primitives: the ray tests of each shape, hard and soft
// shadows, shading, and ray tracing into a pane's off-screen bitmap.

#include "KT_Colour.h"
#include "KT_SoftwareContext.h"
#include "KT_ViewLight.h"
#include "KT_ViewPrimitive.h"
#include "KT_View_Pane.h"

#include "LogCapture.h"
#include "ViewFixture.h"

#include <cmath>
#include <cstring>

namespace {

// Makes lights and primitives directly under the view manager and lists them in a small context of
// its own, so that illuminate, castRay and shade can be called one at a time without painting. No
// pane takes part here, so a test calls preparePrimitive itself before it casts rays at a shape.
class LitScene : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        viewMan->registerBuiltinControls(); // the built-in colours, "white" among them
    }
    KT_ViewLight* light(const KT_Rect& bounds) { return place<KT_ViewLight>(bounds); }
    KT_ViewPrimitive* primitive(const KT_Rect& bounds, int shape)
    {
        auto* p = place<KT_ViewPrimitive>(bounds);
        p->baseShape = shape;
        return p;
    }
    template <class C>
    C* place(const KT_Rect& bounds)
    {
        // The new control is handed to the view manager with no parent; the tests do not delete it
        // themselves.
        auto* c = new C(viewMan.get(), &bounds);
        viewMan->addControl(c, nullptr);
        c->setVisible(true, -1, false);
        c->setEditState(0);
        return c;
    }
    /** A context holding the light and the primitives as a pane would hand them over. */
    void scene(KT_ViewLight* l, std::initializer_list<KT_ViewPrimitive*> primitives)
    {
        // A null light leaves the context unlit. Attaching also prepares the light, while the
        // primitives are just listed, so a test still has to prepare them.
        if (l)
            context.attach(l);
        for (KT_ViewPrimitive* p : primitives)
            context.addItem(p);
    }
    // Points and rays are given in the controls' coordinates, so a 4 by 4 bitmap is enough even
    // for a box 100 pixels wide.
    KT_SoftwareContext context { 4, 4 };
};

// The rectangle is x, y, width, height, so the centre is (10 + 40 / 2, 20 + 20 / 2) = (30, 30).
// Each offset is squared but keeps its sign: -3 moves the light by -9, 2 by +4 and -4 by -16.
TEST_F(LitScene, TheLightStandsAtItsCentreOffsetBySignedSquares)
{
    KT_ViewLight* l = light({ 10, 20, 40, 20 });
    l->x = -3;
    l->y = 2;
    l->z = -4;
    const vec3 at = l->position();
    EXPECT_FLOAT_EQ(at.x, 30 - 9);
    EXPECT_FLOAT_EQ(at.y, 30 + 4);
    EXPECT_FLOAT_EQ(at.z, -16);
}

TEST_F(LitScene, HardLightIsBlockedByAnOccluderBeforeThePointOnly)
{
    KT_ViewLight* l = light({ 40, 40, 20, 20 }); // centre (50, 50)
    l->z = 10;                                    // height 100
    l->brightness = 0.7f;
    KT_ViewPrimitive* lit = primitive({ 0, 0, 100, 100 }, KT_ViewPrimitive::kShapeBox);
    // A sphere of radius 5 at height 50 straight under the light.
    KT_ViewPrimitive* ball = primitive({ 45, 45, 10, 10 }, 0);
    // The radius is a fraction of the control's width: 0.5 x 10 = 5. The shape fields are set
    // first and prepared afterwards.
    ball->radius = 0.5f;
    ball->extrusion = 50;
    scene(l, { lit, ball });
    lit->preparePrimitive();
    ball->preparePrimitive();

    vec3 dir { 9, 9, 9 };
    // -1 is no possible result here, so finding it unchanged after a blocked ray shows that
    // nothing was written.
    float intensity = -1;
    EXPECT_FALSE(l->illuminate(&context, lit, dir, intensity, 50, 50, 0));
    EXPECT_EQ(intensity, -1) << "a shadowed point leaves the outputs alone";
    // The same occluder behind the point (the point lies between light and ball) casts nothing.
    EXPECT_TRUE(l->illuminate(&context, lit, dir, intensity, 50, 50, 80));
    EXPECT_FLOAT_EQ(intensity, 0.7f);
    // The direction runs from the light to the point, so it is -1 in z for a point straight below.
    EXPECT_NEAR(dir.z, -1, 1e-5);
    // Off to the side the ray misses the ball.
    EXPECT_TRUE(l->illuminate(&context, lit, dir, intensity, 90, 50, 0));
}

// A soft light grades by how closely the ray passes an occluder instead of just cutting it off.
// The ray to x = 59.7 passes the ball's centre at 50 x 9.7 / 100.47 = 4.83, which is 0.17 inside
// the radius of 5. The ray to x = 61 passes at 5.47, so 0.47 outside. The expected intensities lie
// on either side of one half accordingly.
TEST_F(LitScene, SoftLightDimsAGrazingRayAndDarkensOneWellInsideTheOccluder)
{
    KT_ViewLight* l = light({ 40, 40, 20, 20 });
    l->z = 10;
    // A size of 1 gives hard light and 2 already takes the soft path.
    l->size = 2;
    KT_ViewPrimitive* lit = primitive({ 0, 0, 100, 100 }, KT_ViewPrimitive::kShapeBox);
    KT_ViewPrimitive* ball = primitive({ 45, 45, 10, 10 }, 0);
    ball->radius = 0.5f;
    ball->extrusion = 50;
    scene(l, { lit, ball });
    ball->preparePrimitive();

    vec3 dir;
    float intensity = 0;
    // Through the ball's middle: distance -5, k limited to -1, no light.
    EXPECT_FALSE(l->illuminate(&context, lit, dir, intensity, 50, 50, 0));
    EXPECT_EQ(intensity, 0);
    // A ray grazing the ball's rim (0.17 inside it) keeps some light, one passing just outside more.
    ASSERT_TRUE(l->illuminate(&context, lit, dir, intensity, 59.7f, 50, 0));
    EXPECT_GT(intensity, 0.3f);
    EXPECT_LT(intensity, 0.5f);
    ASSERT_TRUE(l->illuminate(&context, lit, dir, intensity, 61, 50, 0));
    EXPECT_GT(intensity, 0.5f);
    EXPECT_LT(intensity, 1);
}

// The primitive being lit is the one item in the context and casts no shadow on itself, so the
// table shows how size and brightness alone act. For size 50 the factor is 1000 / 2500 = 0.4,
// averaged with 1 to 0.7.
TEST_F(LitScene, WithoutOtherPrimitivesTheLightGivesItsBrightness)
{
    KT_ViewLight* l = light({ 0, 0, 20, 20 });
    l->z = 5;
    KT_ViewPrimitive* lit = primitive({ 0, 0, 100, 100 }, KT_ViewPrimitive::kShapeBox);
    scene(l, { lit });
    struct Case {
        float size;
        float brightness;
        // The return value is checked apart from the intensity: at zero brightness a hard light
        // still answers true, a soft one false.
        bool answer;
        float intensity;
    };
    const Case cases[] = {
        { 1, 0.8f, true, 0.8f },
        { 20, 0.8f, true, 0.8f },                       // size^2 below 1000: full brightness
        { 50, 1, true, (1000.0f / 2500 + 1) / 2 },     // larger areas dim every point
        { 1, 0, true, 0 },                              // hard: true with nothing
        { 2, 0, false, 0 },                             // soft: no light at all
    };
    for (const Case& c : cases) {
        l->size = c.size;
        l->brightness = c.brightness;
        vec3 dir;
        // Reset for every row, so that the zeros in the last two rows must have been written by
        // the call. An unlit soft point does set the intensity, unlike a point in hard shadow.
        float intensity = -1;
        EXPECT_EQ(l->illuminate(&context, lit, dir, intensity, 60, 70, 0), c.answer) << c.size;
        EXPECT_NEAR(intensity, c.intensity, 1e-5) << c.size;
    }
}

// The light's z stays at its default, which puts it at (10, 10, 0). The point (40, 10, 30) is 30
// to the right and 30 up, so the direction rises at 45 degrees and its z is about 0.71.
TEST_F(LitScene, ALightInThePlaneLightsRaisedPointsFromBelow)
{
    KT_ViewLight* l = light({ 0, 0, 20, 20 });
    KT_ViewPrimitive* lit = primitive({ 0, 0, 100, 100 }, KT_ViewPrimitive::kShapeBox);
    scene(l, { lit });
    vec3 dir;
    float intensity = 0;
    ASSERT_TRUE(l->illuminate(&context, lit, dir, intensity, 40, 10, 30));
    EXPECT_GT(dir.z, 0);
}

TEST_F(LitScene, PreparingResolvesColoursAndTheHighlightScale)
{
    KT_ViewLight* l = light({ 0, 0, 20, 20 });
    l->softness = 2;
    l->prepareLight();
    // Checked first because two null pointers would also pass the comparison that follows.
    ASSERT_NE(l->getLightColour(), nullptr);
    EXPECT_EQ(l->getLightColour(), viewMan->findColour("white"));
    EXPECT_FLOAT_EQ(l->getSpecularScale(), 0.25f);
    auto* red = new KT_Colour(viewMan.get(), "LitRed", 0xff0000ff);
    viewMan->addColour(red);
    // The colour is set on a light that has already resolved white, so the preparation done by
    // attaching must replace that earlier result.
    l->setColour(red, 0);
    context.attach(l); // attaching prepares again
    EXPECT_EQ(l->getLightColour(), red);
}

// The outline is tested against the shape, not the control's rectangle: at y = 74 the ray is 49
// from the centre and hits, although the control ends at y = 50. Shape 3 behaves as a sphere in
// that row. The cylinder is hit 39 away and missed 41 away. The box spans y 5 to 45, so y = 4
// misses, and its right edge x = 100 counts as outside.
TEST_F(LitScene, ShapesAnswerDrawingRaysByTheirOutline)
{
    struct Case {
        int shape;
        float x, y;
        bool hit;
    };
    // Control (0, 0, 100, 50): centre (50, 25). Sphere radius 0.5 widths = 50; cylinder radius 0.4 widths
    // = 40; box half-width 50, half-height 20.
    const Case cases[] = {
        { 0, 50, 25, true }, { 0, 99, 25, true }, { 0, 50, 80, false }, { 3, 50, 74, true },
        { 1, 50, 25, true }, { 1, 89, 25, true }, { 1, 91, 25, false }, { 1, 50, 64, true },
        { 2, 1, 6, true }, { 2, 99, 44, true }, { 2, 50, 4, false }, { 2, 100, 25, false },
    };
    for (const Case& c : cases) {
        KT_ViewPrimitive* p = primitive({ 0, 0, 100, 50 }, c.shape);
        p->preparePrimitive();
        vec3 normal, hit;
        float distance = 0;
        // The ray starts far above the shape and runs straight down, so x and y alone decide the
        // result.
        EXPECT_EQ(p->castRay(&normal, hit, distance, 0, { c.x, c.y, 1000 }, { 0, 0, -1 }), c.hit)
            << c.shape << " at " << c.x << "," << c.y;
    }
}

// The distance is the ray's distance from the centre less the radius: 0 - 10 = -10 through the
// middle, 15 - 10 = 5 for the ray at x = 25. The soft shadow relies on this signed value, which is
// why a miss must fill it in too.
TEST_F(LitScene, TheSphereHitsItsEntryPointAndReportsHowFarAMissPasses)
{
    KT_ViewPrimitive* p = primitive({ 0, 0, 20, 20 }, 0); // centre (10, 10, 10), radius 10
    p->preparePrimitive();
    vec3 normal, hit;
    float distance = 0;
    ASSERT_TRUE(p->castRay(&normal, hit, distance, 0, { 10, 10, 1000 }, { 0, 0, -1 }));
    EXPECT_NEAR(hit.z, 20, 1e-3);
    EXPECT_NEAR(normal.z, 1, 1e-5);
    EXPECT_NEAR(distance, -10, 1e-3);
    // The normal may be null when the caller has no use for it. On a miss the hit point still lies
    // on the ray, at x = 25.
    EXPECT_FALSE(p->castRay(nullptr, hit, distance, 0, { 25, 10, 1000 }, { 0, 0, -1 }));
    EXPECT_NEAR(distance, 5, 1e-3);
    EXPECT_NEAR(hit.x, 25, 1e-3);
}

// The bevel takes 20 pixels at the edge. A ray at x = 10 lands half-way across it and gets a
// tilted normal, while x = 25 is past it and flat.
TEST_F(LitScene, TheBoxBevelTiltsTheNormalOnlyWithinTheBevelWidth)
{
    KT_ViewPrimitive* p = primitive({ 0, 0, 100, 100 }, KT_ViewPrimitive::kShapeBox);
    p->extent2 = 0.5f;
    p->bevel = 1; // 20 pixels
    p->preparePrimitive();
    vec3 normal, hit;
    float distance = 0;
    ASSERT_TRUE(p->castRay(&normal, hit, distance, 0, { 10, 50, 1000 }, { 0, 0, -1 }));
    EXPECT_LT(normal.x, 0) << "the left bevel faces left";
    EXPECT_NEAR(normal.x, -normal.z, 1e-5) << "half-way down the bevel: 45 degrees";
    ASSERT_TRUE(p->castRay(&normal, hit, distance, 0, { 25, 50, 1000 }, { 0, 0, -1 }));
    EXPECT_FLOAT_EQ(normal.z, 1);
    p->bevel = 0;
    // Prepared again after the bevel has changed, before the next ray is cast.
    p->preparePrimitive();
    ASSERT_TRUE(p->castRay(&normal, hit, distance, 0, { 0.5f, 50, 1000 }, { 0, 0, -1 }));
    EXPECT_FLOAT_EQ(normal.z, 1);
}

// Coming from the left and sinking at 45 degrees, the first ray is still at z = 40 when it reaches
// x = 0, above the box, and comes down to the top face at x = 20. The level ray at z = 10 enters
// through the left side instead, and at z = 30 it passes over the top. The box reports -100 for
// the hit and 100 for the miss, not a measured distance as the sphere does.
TEST_F(LitScene, SlantedRaysMeetTheBoxFaceTheyEnterAndMissBeside)
{
    KT_ViewPrimitive* p = primitive({ 0, 0, 100, 100 }, KT_ViewPrimitive::kShapeBox);
    p->extrusion = 20;
    p->preparePrimitive(); // x and y 0..100 (half-height 0.4: y 10..90), z 0..20
    vec3 normal, hit;
    float distance = 0;
    const float s = std::sqrt(0.5f);
    ASSERT_TRUE(p->castRay(&normal, hit, distance, 0, { -20, 50, 60 }, { s, 0, -s }));
    EXPECT_EQ(distance, -100);
    EXPECT_NEAR(hit.z, 20, 1e-2);
    EXPECT_FLOAT_EQ(normal.z, 1);
    ASSERT_TRUE(p->castRay(&normal, hit, distance, 0, { -50, 50, 10 }, { 1, 0, 0 }));
    EXPECT_FLOAT_EQ(normal.x, -1);
    EXPECT_FALSE(p->castRay(&normal, hit, distance, 0, { -50, 50, 30 }, { 1, 0, 0 }));
    EXPECT_EQ(distance, 100);
}

TEST_F(LitScene, CapStylesShapeTheTopNormal)
{
    KT_ViewPrimitive* p = primitive({ 0, 0, 100, 100 }, KT_ViewPrimitive::kShapeCylinder);
    p->capStyle = KT_ViewPrimitive::kCapDish;
    p->radius = 0.2f; // dish radius 20 on a cap of radius 40
    p->preparePrimitive();
    const vec3 k { 50, 50, 10 };
    vec3 n = p->capNormal(k, { 60, 50, 10 });
    EXPECT_LT(n.x, 0) << "right of the centre a dish leans back towards it";
    // This point is 30 from the centre: outside the dish of radius 20, still on the cap of radius
    // 40.
    n = p->capNormal(k, { 80, 50, 10 });
    EXPECT_FLOAT_EQ(n.z, 1) << "the rim outside the dish stays flat";
    // capStyle is switched without preparing again, so capNormal has to follow the current value.
    p->capStyle = KT_ViewPrimitive::kCapRipples;
    // At the centre the offset has no length and so no direction of its own; the result must still
    // be a proper normal, not NaN.
    n = p->capNormal(k, k);
    EXPECT_FLOAT_EQ(n.z, 1) << "the centre of the waves is level";
    EXPECT_FALSE(std::isnan(n.x));
    p->capStyle = KT_ViewPrimitive::kCapFlat;
    n = p->capNormal(k, { 60, 50, 10 });
    EXPECT_FLOAT_EQ(n.z, 1);
}

// With weights of 0.1 ambient, 0.6 x 0.6 = 0.36 diffuse and 1 for the highlight, the sum is 1.46.
// shade returns it unclamped, so values above 1 are expected here.
TEST_F(LitScene, ShadingAddsAmbientDiffuseAndHighlight)
{
    KT_ViewLight* l = light({ 40, 40, 20, 20 }); // straight above (50, 50)
    l->z = 10;
    KT_ViewPrimitive* p = primitive({ 0, 0, 100, 100 }, KT_ViewPrimitive::kShapeBox);
    scene(l, { p });
    p->preparePrimitive();
    const vec3 down { 0, 0, -1 };
    const vec3 up { 0, 0, 1 };
    // Light and view straight down on an upward face: d = 1, s = 1.
    const vec3 c = p->shade(&context, down, { 50, 50, 10 }, up);
    const float diffuseTerm = 1 * (0.6f * 1 * 1) * 0.6f; // the diffuse weight enters twice
    const float highlight = 1 * 1 * 1;                    // specularity x s^E x intensity x alpha
    EXPECT_NEAR(c.x, 0.1f + diffuseTerm + highlight, 1e-4);
    // Without diffuse weight the highlight is still added.
    p->diffuse = 0;
    const vec3 d = p->shade(&context, down, { 50, 50, 10 }, up);
    EXPECT_NEAR(d.x, 0.1f + highlight, 1e-4);
    // With no light in the context only the ambient term is left.
    KT_SoftwareContext dark { 4, 4 };
    EXPECT_NEAR(p->shade(&dark, down, { 50, 50, 10 }, up).x, 0.1f, 1e-6);
}

// Puts the primitives into a pane with an off-screen bitmap, so that one paint call runs the
// preparing, ray casting and shading that LitScene's tests call by hand. The tests then read
// pixels back. Children are placed in the same coordinates as the pane, so pixel (i, j) of the
// pane's bitmap stands for the point (i + 20, j + 10).
class LitPane : public LitScene {
protected:
    void SetUp() override
    {
        LitScene::SetUp();
        const KT_Rect bounds { 20, 10, 120, 100 };
        pane = new KT_View_Pane(viewMan.get(), &bounds);
        viewMan->addControl(pane, nullptr);
        pane->setVisible(true, -1, false);
        pane->setEditState(0);
        pane->setProperty("useOffscreen", 0, "YES");
    }
    template <class C>
    C* child(const KT_Rect& bounds)
    {
        auto* c = new C(viewMan.get(), &bounds);
        pane->addControl(c, -1, false);
        c->setVisible(true, -1, false);
        c->setEditState(0);
        return c;
    }
    void paint() { pane->paintTree(&window, { 0, 0, 200, 200 }, true, true, false); }

    KT_View_Pane* pane = nullptr;
    KT_SoftwareContext window { 200, 200 };
};

TEST_F(LitPane, AnUnlitCylinderFillsItsDiscWithTheAmbientColour)
{
    auto* cylinder = child<KT_ViewPrimitive>({ 40, 30, 50, 40 }); // centre (65, 50), cap radius 20
    ASSERT_EQ(cylinder->baseShape, KT_ViewPrimitive::kShapeCylinder);
    paint();
    KT_Context* own = pane->getOffScreenContext();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->getBitmap(), nullptr);
    int inside = 0;
    for (int j = 0; j < own->getHeight(); ++j)
        for (int i = 0; i < own->getWidth(); ++i) {
            // Rows are getRowLength pixels apart, which need not be the bitmap's width.
            const auto* px = reinterpret_cast<const uint8_t*>(own->getBitmap() + j * own->getRowLength() + i);
            const float dx = float(i) + 20 - 65, dy = float(j) + 10 - 50;
            const float r2 = dx * dx + dy * dy;
            // Rounding may put a pixel exactly on the circle on either side, so such pixels are
            // not judged.
            if (std::fabs(std::sqrt(r2) - 20) < 0.01f)
                continue; // on the rim itself
            if (r2 < 400) {
                ++inside;
                // The ambient 0.1 x 255 = 25.5 is rounded to 26.
                EXPECT_EQ(px[0], 26);
                EXPECT_EQ(px[1], 26);
                EXPECT_EQ(px[2], 26);
                EXPECT_EQ(px[3], 255);
            } else {
                EXPECT_EQ(px[3], 0) << i << "," << j;
            }
        }
    // A disc of radius 20 covers about 1257 pixels, less the dozen skipped on the rim. The count
    // guards against an empty loop passing unnoticed.
    EXPECT_GT(inside, 1200);
    // The editor's context shows the disc where the pane lies.
    const auto* shown = reinterpret_cast<const uint8_t*>(window.getBitmap() + 50 * window.getRowLength() + 65);
    EXPECT_EQ(shown[0], 26);
}

// The light is at height 100, and the ball of radius 10 has its centre at height 30. Its shadow on
// the box at height 0 has a radius of about 14.4, so (92, 60), 12 from the centre, is clear of the
// ball but inside its shadow.
TEST_F(LitPane, AShadowFallsOnTheLitBoxAndHighlightsNeedALight)
{
    auto* box = child<KT_ViewPrimitive>({ 20, 10, 120, 100 });
    box->baseShape = KT_ViewPrimitive::kShapeBox;
    box->extrusion = 0;
    auto* ball = child<KT_ViewPrimitive>({ 70, 50, 20, 20 });
    ball->baseShape = 0;
    ball->extrusion = 30;
    auto* l = child<KT_ViewLight>({ 70, 50, 20, 20 }); // above the ball's centre (80, 60)
    l->z = 10;
    paint();
    KT_Context* own = pane->getOffScreenContext();
    // Takes a point in the controls' coordinates and subtracts the pane's origin (20, 10).
    auto at = [&](int gx, int gy) {
        return reinterpret_cast<const uint8_t*>(own->getBitmap() + (gy - 10) * own->getRowLength() + (gx - 20));
    };
    // Away from the ball the box is lit; just beside the ball, in its shadow, it is only ambient.
    EXPECT_GT(at(30, 90)[0], 200);
    EXPECT_EQ(at(92, 60)[0], 26);
    EXPECT_EQ(at(92, 60)[3], 255);
    const uint8_t* onBall = at(80, 60);
    EXPECT_GT(onBall[0], 200) << "the ball's top takes the highlight";
}

TEST_F(LitScene, APrimitiveWithoutABitmapLogsOnceAndDrawsNothing)
{
    class NoBitmap : public KT_SoftwareContext {
    public:
        NoBitmap() : KT_SoftwareContext(4, 4) {}
        uint32_t* getBitmap() override { return nullptr; }
    } bare;
    KT_ViewPrimitive* p = primitive({ 0, 0, 10, 10 }, 0);
    p->preparePrimitive();
    // The throttle is the process's: whatever draws came before, any 101 in a row log exactly once.
    LogCapture log;
    for (int i = 0; i < 101; ++i)
        p->draw(&bare);
    const std::string text = log.take();
    EXPECT_NE(text.find("but not offscreen..."), std::string::npos);
    // First and last match being the same means exactly one message. The check above is needed as
    // well, because with no message both searches would return npos and be equal.
    EXPECT_EQ(text.find("but not offscreen..."), text.rfind("but not offscreen...")) << "throttled";
}

} // namespace
