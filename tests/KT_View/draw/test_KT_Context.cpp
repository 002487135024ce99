/*
 * Tests the state that KT_Context keeps for its back ends: colour, clip stack, bitmap, attachments
 * and the reduction of shapes to vector paths. A recording back end notes the calls that reach it
 * as text, so a test can compare both the resulting state and the exact order of calls. Scale
 * links the two coordinate systems: sizes are given in device pixels, while clips and most widths
 * are in units, device pixels divided by scale.
 */
#include "KT_IViewServices.h"
#include "KT_RecordingContext.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A context whose text measures 10 device pixels per character.
class MeasuringContext : public KT_RecordingContext {
public:
    // Overriding this overload hides the base's other ones; the using line below brings back the
    // std::string form, which TextWidthAndTextWithoutBitmap calls.
    float getTextWidth(const char* text) override { return 10.0f * static_cast<float>(std::strlen(text)); }
    using KT_Context::getTextWidth;
};

void expectColour(const KT_Colour* c, float r, float g, float b, float a)
{
    // A failed ASSERT leaves only this helper, which keeps the lines below from reading through
    // null; the calling test goes on.
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->red, r);
    EXPECT_FLOAT_EQ(c->green, g);
    EXPECT_FLOAT_EQ(c->blue, b);
    EXPECT_FLOAT_EQ(c->alpha, a);
}

} // namespace

TEST(KT_Context, StartsWithTheDefaults)
{
    KT_RecordingContext c;
    EXPECT_EQ(c.getScale(), 1.0f);
    EXPECT_EQ(c.getBlendMode(), 1);
    EXPECT_EQ(c.getFontSize(), 9.0f);
    EXPECT_EQ(c.getSimplifyTolerance(), 0.125f);
    EXPECT_EQ(*c.getClipRect(), (KT_Rect { 0, 0, 0, 0 }));
    EXPECT_EQ(c.getCurrentColour(), nullptr);
    EXPECT_EQ(c.getBitmap(), nullptr);
    EXPECT_GE(c.getPathBuffer().capacity(), 4000u);
    EXPECT_STREQ(c.getContextName(), "Context");

    // Mode 0 is ignored and the current mode stays, while 9 is accepted.
    c.setBlendMode(0);
    EXPECT_EQ(c.getBlendMode(), 1);
    c.setBlendMode(9);
    EXPECT_EQ(c.getBlendMode(), 9);
    c.setFontSize(9.5f);
    c.setScale(2, 0, 0);
    EXPECT_EQ(c.getScaledFontSize(), 19.0f);
}

// Null selects opaque black, and with setColourAt its alpha is the given one. Since a named colour
// is kept by pointer, it must outlive its selection, and later changes to it show.
TEST(KT_Context, ColourSelection)
{
    KT_RecordingContext c;
    c.setColourRGBA8(0xFF000080);
    expectColour(c.getCurrentColour(), 1, 0, 0, 128 / 255.f);

    c.setColour(nullptr);
    expectColour(c.getCurrentColour(), 0, 0, 0, 1);
    c.setColourAt(nullptr, 0.3f, 0.5f);
    expectColour(c.getCurrentColour(), 0, 0, 0, 0.5f);

    // a named colour is kept by pointer, a temporary one is copied
    struct NoServices : KT_IViewServices {
        KT_Colour* findColour(const char*) override { return nullptr; }
    } services;
    KT_Colour named(&services, "named", 0x00FF00FF);
    c.setColour(&named);
    EXPECT_EQ(c.getCurrentColour(), &named);
    KT_Colour temp;
    temp.setRGBAf(0, 0, 1, 1);
    c.setColour(&temp);
    EXPECT_NE(c.getCurrentColour(), &temp);
    expectColour(c.getCurrentColour(), 0, 0, 1, 1);

    // a temporary gradient loses its gradient
    temp.add(new KT_Colour());
    TempHome home;
    LogCapture log;
    c.setColour(&temp);
    EXPECT_FALSE(c.getCurrentColour()->isGradient());
    EXPECT_NE(log.take().find("temporary colour is gradient, can't paint gradient..."), std::string::npos);

    // every selection reaches the back end as numbers
    EXPECT_EQ(c.calls().back(), "setColourRGBA 0 0 1 1");
}

// The gradient runs from its black root at 0 to white at 1, so the middle is 0.5 in each
// component; the alpha is the last argument.
TEST(KT_Context, GradientPositionSelectsTheInterpolatedColour)
{
    KT_RecordingContext c;
    KT_Colour g;
    auto* white = new KT_Colour(nullptr, "w", 0xFFFFFFFF);
    white->setLocation(1);
    g.add(white);
    c.setColourAt(&g, 0.5f, 0.5f);
    expectColour(c.getCurrentColour(), 0.5f, 0.5f, 0.5f, 0.5f);
}

// The reference is held by pointer: it is changed after setTintReference, and the next tintColour
// already follows it. The alpha of the tinted colour stays 0.7 throughout.
TEST(KT_Context, Tinting)
{
    KT_RecordingContext c;
    KT_Colour own;
    own.setRGBAf(0.2f, 0.4f, 0.6f, 0.7f);
    expectColour(c.tintColour(&own), 0.2f, 0.4f, 0.6f, 0.7f);

    KT_Colour reference;
    reference.setRGBAf(1, 1, 1, 0);
    c.setTintReference(&reference);
    expectColour(c.tintColour(&own), 0.2f, 0.4f, 0.6f, 0.7f);
    reference.setRGBAf(0, 0, 0, 1);
    expectColour(c.tintColour(&own), 0, 0, 0, 0.7f);
    EXPECT_EQ(c.getCurrentColour(), nullptr); // tinting selects nothing
}

// The raw setter replaces the clip and so gives a known start, while setClipRect can only narrow
// it. In the first case the right edges are 110 and 150 and the lower ones 60 and 120, which
// leaves 110 - 50 = 60 by 60 - 20 = 40. Touching edges still count as an overlap, with width 0 but
// a moved x. NaN fails every ordered comparison and ends up as disjoint.
TEST(KT_Context, ClipIntersection)
{
    struct Case {
        KT_Rect with;
        KT_Rect result; // the clip starts as (10, 10, 100, 50)
    };
    const Case cases[] = {
        { { 50, 20, 100, 100 }, { 50, 20, 60, 40 } },
        { { 110, 20, 30, 10 }, { 110, 20, 0, 10 } }, // touches the right edge only
        { { 200, 200, 5, 5 }, { 10, 10, 0, 0 } },    // disjoint: width and height 0, x and y kept
        { { NAN, 0, 5, 5 }, { 10, 10, 0, 0 } },
        { { 0, 0, 1000, 1000 }, { 10, 10, 100, 50 } },
    };
    for (const Case& k : cases) {
        KT_RecordingContext c;
        c.setClipRectRaw({ 10, 10, 100, 50 });
        c.setClipRect(k.with);
        EXPECT_EQ(*c.getClipRect(), k.result) << k.with.x << " " << k.with.y;
    }
}

// Saves beyond the seventh are still counted, so their restores pair up and do not take a clip
// that belongs to an outer level. Otherwise the restore after the eighth save would bring back x =
// 7 instead of leaving 50.
TEST(KT_Context, SavedClipsNestSevenDeep)
{
    KT_RecordingContext c;
    c.setSize(800, 600);
    EXPECT_EQ(*c.getClipRect(), (KT_Rect { 0, 0, 800, 600 }));
    for (int i = 0; i < 7; ++i) {
        c.saveState();
        c.setClipRect({ static_cast<float>(i + 1), 0, 800, 600 });
    }
    TempHome home;
    LogCapture log;
    c.saveState(); // an eighth save finds no room: its restore keeps the clip
    c.setClipRect({ 50, 0, 10, 10 });
    c.restoreState();
    EXPECT_EQ(*c.getClipRect(), (KT_Rect { 50, 0, 10, 10 }));
    for (int i = 6; i >= 0; --i) {
        c.restoreState();
        EXPECT_EQ(c.getClipRect()->x, static_cast<float>(i)) << i;
    }
    EXPECT_EQ(*c.getClipRect(), (KT_Rect { 0, 0, 800, 600 }));
    c.restoreState(); // unmatched: empties the clip
    EXPECT_EQ(*c.getClipRect(), (KT_Rect { 0, 0, 0, 0 }));
}

// A smaller size reuses the memory: address and contents stay, but the row length changes, so old
// pixels now belong to other positions until clearBitmap is called. Growing may move the bitmap,
// so the pointer is fetched anew after the last setSize. The clip is 200 / 2 = 100 units wide
// because the scale was set first.
TEST(KT_Context, BitmapOnlyGrows)
{
    KT_RecordingContext c;
    c.setScale(2, 0, 0);
    c.setSize(200, 200);
    EXPECT_EQ(*c.getClipRect(), (KT_Rect { 0, 0, 100, 100 }));
    uint32_t* bitmap = c.getBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap[200 * 200 - 1], 0u);
    bitmap[5] = 0x12345678;
    c.setSize(100, 100);
    EXPECT_EQ(c.getBitmap(), bitmap);
    EXPECT_EQ(bitmap[5], 0x12345678u);
    EXPECT_EQ(c.getRowLength(), 100);
    EXPECT_EQ(c.getBitmapHeight(), 100);
    c.clearBitmap();
    EXPECT_EQ(bitmap[5], 0u);
    c.setSize(300, 300);
    EXPECT_NE(c.getBitmap(), nullptr);
    EXPECT_EQ(c.getBitmap()[300 * 300 - 1], 0u);
}

// The char pointer form answers in device pixels, 4 * 10 = 40, and the std::string form in units,
// 40 / 2 = 20. drawTextWithoutBitmap passes text on only while there is no bitmap, so "no" is
// missing from the calls after setSize.
TEST(KT_Context, TextWidthAndTextWithoutBitmap)
{
    MeasuringContext c;
    c.setScale(2, 0, 0);
    EXPECT_EQ(c.getTextWidth("abcd"), 40.0f);
    EXPECT_EQ(c.getTextWidth(std::string("abcd")), 20.0f);

    const KT_Rect r { 1, 2, 3, 4 };
    c.drawTextWithoutBitmap("hi", &r, 1, 2);
    c.setSize(4, 4);
    c.drawTextWithoutBitmap("no", &r, 1, 2);
    EXPECT_EQ(c.calls(), (std::vector<std::string> { "setScale 2 0 0", "drawText 'hi' 1 2 3 4 1 2", "setSize 4 4" }));
}

// Entries beyond 32 attachments and 256 items are dropped, and the client is not notified of them.
// The same client may be entered repeatedly, and each entry counts. An index past the end gives
// null.
TEST(KT_Context, AttachmentListsAreBounded)
{
    struct Client : KT_IContextClient {
        int attached = 0, added = 0;
        void attachedToContext() override { ++attached; }
        void addedToContext() override { ++added; }
    } client;
    KT_RecordingContext c;
    for (int i = 0; i < 40; ++i)
        c.attach(&client);
    for (int i = 0; i < 300; ++i)
        c.addItem(&client);
    EXPECT_EQ(c.getAttachmentCount(), 32);
    EXPECT_EQ(client.attached, 32);
    EXPECT_EQ(c.getItemCount(), 256);
    EXPECT_EQ(client.added, 256);
    EXPECT_EQ(c.getItem(255), &client);
    EXPECT_EQ(c.getItem(256), nullptr);
    c.clearAttachments();
    c.clearItems();
    EXPECT_EQ(c.getAttachmentCount(), 0);
    EXPECT_EQ(c.getItemCount(), 0);
}

// The colour passed to strokeOutline serves that call alone: the earlier selection is current
// again afterwards, and no colour entry for red appears in the list. Each shape's entry is
// followed by the simpler forms it becomes, as drawLine turns into strokePath and then fillPath,
// so a back end that overrides one form changes the entries after it.
TEST(KT_Context, StrokeOutlineUsesItsColourOnceAndRecordsArguments)
{
    KT_RecordingContext c;
    c.setColourRGBA(1, 1, 1, 1);
    KT_Colour* before = c.getCurrentColour();
    KT_Colour red(nullptr, "red", 0xFF0000FF);
    const vec2 pts[3] = { { 1, 1 }, { 5, 1 }, { 5, 5 } };
    c.strokeOutline(pts, 3, true, &red, 1.5f);
    EXPECT_EQ(c.getCurrentColour(), before);
    c.fillRect({ 1, 2, 3, 4 });
    c.drawLine({ 0, 0 }, { 10, 5 }, 2);
    // The base reduces strokes and shapes to the vector forms through virtual calls.
    EXPECT_EQ(c.calls(), (std::vector<std::string> { "setColourRGBA 1 1 1 1", "strokePath 3 1 1.5",
                             "strokePath 3 1 1.5", "fillPath 11", "fillRect 1 2 3 4", "fillPath 5 plain",
                             "drawLine 0 0 10 5 2", "strokePath 2 0 2", "fillPath 4" }));
}
