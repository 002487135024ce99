#include "KT_View_Scale4.h"

#include "KT_DisplayRecord.h"

#include "PadsFixture.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using Words = std::array<uint32_t, 4>;

// A 100 x 137 control: plot 90 x 127 at (5, 5), so one value step is one pixel upwards.
class Scale4Test : public PadsFixture {
protected:
    void SetUp() override
    {
        PadsFixture::SetUp();
        scale = add<KT_View_Scale4>({ 0, 0, 100, 137 });
    }
    void bind()
    {
        const uint8_t fresh[16] = { 0x60, 0x50, 0x40, 0x30, 0x7F, 0x7F, 0x7F, 0x7F, 0x60, 0x50, 0x40, 0x30, 0x7F,
            0x7F, 0x7F, 0x7F };
        viewInterface->view_setParameter(pads("Scale")->ParamID, fresh);
        scale->connectParameterPort(0, pads("Scale"));
    }
    std::vector<uint8_t> engineBlock()
    {
        const auto* b = static_cast<const uint8_t*>(viewInterface->getParameterValue(pads("Scale")->ParamID));
        return { b, b + 16 };
    }
    vec2 point(int i) { return scale->positionOfPoint(i); }
    void drag(vec2 from, vec2 to)
    {
        ASSERT_TRUE(scale->mouseDown(from, 0));
        scale->mouseDrag(to, 0);
        scale->mouseUp(to, 0);
    }
    KT_View_Scale4* scale = nullptr;
};

} // namespace

TEST_F(Scale4Test, DefaultBlockAndKeyPositions)
{
    uint8_t bytes[16];
    std::memcpy(bytes, scale->getWords().data(), 16);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), (std::vector<uint8_t> { 0x60, 0x50, 0x40, 0x30, 0x7F, 0x7F,
        0x7F, 0x7F, 0x60, 0x50, 0x40, 0x30, 0x7F, 0x7F, 0x7F, 0x7F }));
    const float eighths[4] = { 28, 44, 60, 76 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(point(i).x, 5 + eighths[i] / 90 * 90, 1e-4) << i;
        EXPECT_FLOAT_EQ(point(i).y, 5) << i;
    }
    scale->setMode(1);
    EXPECT_NEAR(point(0).x, 5 + 48.0f / 127 * 90, 1e-4);
}

TEST(Scale4Text, NoteNames)
{
    EXPECT_EQ(KT_View_Scale4::noteName(60), "C2");
    EXPECT_EQ(KT_View_Scale4::noteName(21), "A-2");
    EXPECT_EQ(KT_View_Scale4::noteName(109), "C#6");
}

TEST_F(Scale4Test, HintsNameTheScaleAndItsValues)
{
    bind();
    scale->showScaleHint(0, 60, 100);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->name, "Key Scale");
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "C2 -> 100");
    scale->setMode(1);
    scale->showScaleHint(0, 64, 127);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->name, "Velocity Scale");
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "Vel64 -> 127");
}

TEST_F(Scale4Test, PressAndReleaseInPlaceChangeNothing)
{
    bind();
    for (int mode : { 0, 1 }) {
        scale->setMode(mode);
        for (int i = 0; i < 4; ++i) {
            const Words before = scale->getWords();
            drag(point(i), point(i));
            EXPECT_EQ(scale->getWords(), before) << mode << " " << i;
        }
        // A move there and back lands where it started too.
        const Words before = scale->getWords();
        const vec2 start = point(2);
        scale->mouseDown(start, 0);
        scale->mouseDrag({ start.x + 3, start.y + 4 }, 0);
        scale->mouseUp(start, 0);
        EXPECT_EQ(scale->getWords(), before) << mode;
    }
    uint8_t bytes[16];
    std::memcpy(bytes, scale->getWords().data(), 16);
    EXPECT_EQ(engineBlock(), std::vector<uint8_t>(bytes, bytes + 16));
}

TEST_F(Scale4Test, DraggingPastANeighbourSwapsLanesAndLimitsApply)
{
    bind();
    // Point 1 (note 64) dragged right past point 2 (80) to note 85, 27 steps down.
    drag(point(1), { point(1).x + 21, point(1).y + 27 });
    const Words w = scale->getWords();
    EXPECT_EQ(KT_View_Scale4::lane(w[0], 1), 80);
    EXPECT_EQ(KT_View_Scale4::lane(w[1], 1), 127);
    EXPECT_EQ(KT_View_Scale4::lane(w[0], 2), 85);
    EXPECT_EQ(KT_View_Scale4::lane(w[1], 2), 100);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "C#4 -> 100"); // the dragged point, now point 2
    EXPECT_EQ(engineBlock()[1], 85);   // point 2 is the word's second byte

    struct Case {
        int mode;
        vec2 to;
        int x, y;
    } cases[] = { { 0, { -500, -500 }, 21, 127 }, { 0, { 500, 500 }, 109, 0 }, { 1, { -500, 500 }, 0, 0 },
        { 1, { 500, -500 }, 127, 127 } };
    for (const Case& c : cases) {
        scale->setMode(c.mode);
        const int xw = c.mode == 1 ? 2 : 0;
        const vec2 from = c.to.x < 0 ? point(0) : point(3);
        const int index = c.to.x < 0 ? 0 : 3;
        drag(from, c.to);
        EXPECT_EQ(KT_View_Scale4::lane(scale->getWords()[size_t(xw)], index), c.x) << c.mode << " " << c.to.x;
        EXPECT_EQ(KT_View_Scale4::lane(scale->getWords()[size_t(xw + 1)], index), c.y) << c.mode << " " << c.to.x;
    }
}

TEST_F(Scale4Test, PressGrabsWithinSevenPixelsAndTakesTheLowerIndexOnTies)
{
    // Key notes 40 and 50 put points 0 and 1 at x 25 and 35, on the top edge (y 5).
    scale->setWords({ 0x28325060u, 0x7F7F7F7Fu, 0x30405060u, 0x7F7F7F7Fu });
    struct Case {
        vec2 point;
        int nearest;
    } cases[] = { { { 25, 12 }, 0 }, { { 25, 13 }, -1 }, { { 30, 5 }, 0 }, { { 31, 5 }, 1 }, { { 60, 60 }, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(scale->nearestPoint(c.point), c.nearest) << c.point.x << "," << c.point.y;
    EXPECT_FALSE(scale->mouseDown({ 60, 60 }, 0));
    EXPECT_EQ(scale->getDragIndex(), -1);
}

TEST_F(Scale4Test, SecondaryModeFromMenuAndSetup)
{
    bind();
    const std::vector<uint8_t> before = engineBlock();
    scale->setEditState(KT_ViewControl::kEditMode);
    const auto entries = menuOf([&] { scale->performEditMenu({ 1, 1 }, true); }, "secondary");
    EXPECT_EQ(scale->getMode(), 1);
    EXPECT_EQ(engineBlock(), before); // switching sends nothing
    EXPECT_NE(written([&](std::FILE* f) { scale->outputSetup(f); }).find("name='scaleVal' id='0' value='YES'"),
        std::string::npos);
    auto* other = add<KT_View_Scale4>({ 0, 0, 100, 137 });
    other->setProperty("scaleVal", 0, "YES");
    EXPECT_EQ(other->getMode(), 1);
    other->setProperty("dot shape", 0, "1");
    EXPECT_EQ(written([&](std::FILE* f) { other->outputProperties(f); }).find("scaleVal"), std::string::npos);
}

TEST_F(Scale4Test, ShortOrDamagedBlocksNeverReadPastTheirEnd)
{
    bind();
    const Words kept = scale->getWords();
    // A parameter that declares fewer bytes than a scale holds is refused whole.
    KT_parameter shortBlock("Short", "Short", 772, 0, 0, 12, 0);
    shortBlock.ParamID = pads("Scale")->ParamID;
    scale->connectParameterPort(0, &shortBlock);
    const std::vector<uint8_t> twelve(12, 0x11);
    scale->setParameterValue(0, twelve.data());
    EXPECT_EQ(scale->getWords(), kept);
    // Oversized and bit-flipped: exactly 16 bytes taken, every lane read as 7 bits, edits clear bit 7.
    scale->connectParameterPort(0, pads("Scale"));
    std::vector<uint8_t> flipped(64, 0xFF);
    scale->setParameterValue(0, flipped.data());
    EXPECT_EQ(scale->getWords()[0], 0xFFFFFFFFu);
    EXPECT_EQ(KT_View_Scale4::lane(scale->getWords()[0], 2), 127);
    scale->mouseDown(point(3), 0);
    for (uint8_t b : engineBlock())
        EXPECT_EQ(b & 0x80, 0);
}
