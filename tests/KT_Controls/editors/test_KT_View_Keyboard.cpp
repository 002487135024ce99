#include "KT_View_Keyboard.h"
#include "KT_View_KeyboardV2.h"

#include "EditorGolden.h"
#include "KT_CG_Context.h"
#include "KT_Menu.h"
#include "KT_RecordingContext.h"
#include "KtKeyboardSample.h"

#include "KT_AudioObject.h"
#include "ViewFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Sent = std::vector<std::pair<int, float>>;

// Records what the control hands to ParameterValueSet, before the parameter's range clamps it.
template <class Base>
class Recording : public Base {
public:
    Recording(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : Base(viewMan, &bounds)
    {
    }
    void ParameterValueSet(int port, const void* value) override
    {
        sent.push_back({ port, *static_cast<const float*>(value) });
        Base::ParameterValueSet(port, value);
    }
    Sent notes() const
    {
        Sent out;
        for (const auto& s : sent)
            if (s.first == 2 || s.first == 3)
                out.push_back(s);
        return out;
    }
    Sent sent;
};

class KeysFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        engine = std::make_unique<KT_HeadlessTestProduct>(0, 1, true);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    KT_parameter* keys(const char* name) { return viewInterface->findParameter("Keys", name); }
    void bindAll(KT_ViewControl* c, bool withState = true)
    {
        c->connectParameterPort(0, keys("KeyMeter"));
        c->connectParameterPort(1, keys("VelMeter"));
        c->connectParameterPort(2, keys("Key"));
        c->connectParameterPort(3, keys("Vel"));
        if (withState)
            c->connectParameterPort(4, keys("KeyState"));
    }
    void hold(std::initializer_list<int> notes)
    {
        uint8_t block[16] = {};
        for (int n : notes)
            block[n / 8] |= uint8_t(1 << (n % 8));
        viewInterface->view_setParameter(keys("KeyState")->ParamID, block);
    }
    float keysValue(const char* name) { return engine->getParameterValue(keys(name)->ParamID, false); }
    // The engine writes its meters itself; the editor cannot set them.
    void setEngine(const char* name, float v)
    {
        const KT_parameter* p = keys(name);
        *static_cast<float*>(engine->getModule(p->moduleIndex)->getParameterPointer(p->indexInModule)) = v;
    }
};

// 720 x 108: white keys 20 wide, octaves 140, black keys 70 long.
class KeyboardTest : public KeysFixture {
protected:
    void SetUp() override
    {
        KT_View_Keyboard::registerType();
        KeysFixture::SetUp();
        kb = make<Recording<KT_View_Keyboard>>({ 0, 0, 720, 108 });
        bindAll(kb);
    }
    Recording<KT_View_Keyboard>* kb = nullptr;
};

} // namespace

TEST_F(KeyboardTest, RegistryRowAndGeometry)
{
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("Keyboard", nullptr));
    ASSERT_NE(dynamic_cast<KT_View_Keyboard*>(made.get()), nullptr);
    EXPECT_EQ(made->getPosition()->w, 720);
    EXPECT_EQ(made->getPosition()->h, 108);
    EXPECT_EQ(std::string(made->getName()).rfind("Keyboard ", 0), 0u);
    EXPECT_EQ(made->getNumPorts(), 5);
    EXPECT_STREQ(made->getGraphicSlotName(5), "key_csp");
    EXPECT_TRUE(made->isTimerClient());

    EXPECT_EQ(kb->getWhiteKeys(), 36);
    EXPECT_EQ(kb->getBlackKeys(), 25);
    EXPECT_FLOAT_EQ(kb->getWhiteKeyWidth(), 20);
    EXPECT_FLOAT_EQ(kb->getOctaveWidth(), 140);
    EXPECT_EQ(kb->getBlackKeyLength(), 70);
}

TEST_F(KeyboardTest, HitTestFindsNoteAndVelocity)
{
    struct Case {
        vec2 point;
        int note, velocity;
    } cases[] = {
        { { 10, 100 }, 36, 128 - 117 },     // lower zone: trunc(100 * 127 / 108) = 117
        { { 15, 0 }, 37, 128 },             // C sharp at its top edge
        { { 15, 69 }, 37, 128 - 125 },      // C sharp near its foot: span is the black length
        { { 140, 100 }, 36, 128 - 117 },    // the octave boundary stays in the lower octave; index 7 adds 0
        { { 30, 10 }, 38, 128 - 11 },       // between two black keys: D, over the full height
        { { 141, 100 }, 48, 128 - 117 },    // just into the next octave
        { { 719, 108 }, 96, 1 },            // the top C at the bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        const KT_View_Keyboard::Hit hit = kb->hitTest(c.point);
        EXPECT_EQ(hit.note, c.note);
        EXPECT_EQ(hit.velocity, c.velocity);
    }
    EXPECT_EQ(kb->hitTest({ -1, 10 }).note, -1);
    EXPECT_EQ(kb->hitTest({ std::numeric_limits<float>::quiet_NaN(), 10 }).note, -1);
}

TEST_F(KeyboardTest, ClicksSendNoteBeforeVelocityAndReleaseEarlierNotes)
{
    // Top edge of a white key: 128 is handed on and the parameter's range makes it 127.
    EXPECT_FALSE(kb->mouseDown({ 10, 0 }, 0));
    EXPECT_EQ(kb->notes(), (Sent { { 2, 36 }, { 3, 128 } }));
    EXPECT_EQ(keysValue("Vel"), 127);
    EXPECT_EQ(kb->getHeldVelocity(), 127);

    // Again before any engine report: the earlier note is released, then sounds afresh.
    kb->sent.clear();
    kb->mouseDown({ 10, 0 }, 0);
    EXPECT_EQ(kb->notes(), (Sent { { 2, 36 }, { 3, 0 }, { 2, 36 }, { 3, 128 } }));

    // Another key: the held one goes off first.
    kb->sent.clear();
    kb->mouseDown({ 30, 100 }, 0);
    EXPECT_EQ(kb->notes(), (Sent { { 2, 36 }, { 3, 0 }, { 2, 38 }, { 3, 11 } }));

    // The engine reports 38 held: a click on it releases it, nothing else is sent.
    hold({ 38 });
    kb->timer();
    kb->sent.clear();
    kb->mouseDown({ 30, 100 }, 0);
    EXPECT_EQ(kb->notes(), (Sent { { 2, 38 }, { 3, 0 } }));
    EXPECT_EQ(keysValue("Key"), 38);
    EXPECT_EQ(keysValue("Vel"), 0);

    // Drags and releases of the button do nothing; a double click is a second press.
    kb->sent.clear();
    kb->mouseDrag({ 200, 100 }, 0);
    kb->mouseUp({ 200, 100 }, 0);
    EXPECT_TRUE(kb->sent.empty());
    kb->doubleClick({ 10, 100 }, 0);
    EXPECT_EQ(kb->notes(), (Sent { { 2, 36 }, { 3, 11 } }));
}

TEST_F(KeyboardTest, TimerMirrorsMetersAndKeyStateAndSkipsUnboundPorts)
{
    setEngine("KeyMeter", 64);
    setEngine("VelMeter", 100);
    hold({ 40, 96 });
    kb->timer();
    EXPECT_EQ(kb->getMeterKey(), 64);
    EXPECT_EQ(kb->getMeterVelocity(), 100);
    EXPECT_TRUE(kb->isHeld(40));
    EXPECT_TRUE(kb->isHeld(96));
    EXPECT_FALSE(kb->isHeld(41));
    EXPECT_FALSE(kb->isHeld(128));
    EXPECT_FALSE(kb->isHeld(-1));

    // Without the key-state port no key is ever held: each click after the first releases first.
    auto* loose = make<Recording<KT_View_Keyboard>>({ 0, 0, 720, 108 });
    bindAll(loose, false);
    loose->timer();
    EXPECT_FALSE(loose->isHeld(40));
    loose->mouseDown({ 50, 100 }, 0);
    loose->mouseDown({ 50, 100 }, 0);
    EXPECT_EQ(loose->notes().size(), 6u);

    // Unbound meters keep their start values.
    auto* bare = make<Recording<KT_View_Keyboard>>({ 0, 0, 720, 108 });
    bare->timer();
    EXPECT_EQ(bare->getMeterKey(), 60);
    EXPECT_EQ(bare->getMeterVelocity(), 64);
}

TEST_F(KeyboardTest, EditMenuOffersVerticalWithoutEffect)
{
    std::vector<std::string> texts;
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        for (const KT_MenuItem& item : items)
            texts.push_back(item.text ? item.text : "");
        return -1;
    });
    kb->setEditState(KT_ViewControl::kEditMode);
    kb->performEditMenu({ 10, 10 }, true);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), kb->getName());
    EXPECT_EQ(texts.back(), "vertical");
    KT_MenuItem vertical;
    vertical.id = 0x10005;
    EXPECT_TRUE(kb->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 3, &vertical));
    EXPECT_TRUE(kb->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 0, nullptr));
}

TEST_F(KeyboardTest, DrawsOutlinesMeterEdgeAndPressedImages)
{
    auto* border = new KT_Colour(viewMan.get(), "b", 0x000000FF);
    viewMan->addColour(border);
    kb->setColour(border, KT_View_Keyboard::kBorder);
    KT_Graphic* white = KtKeyboardSample::box(*viewMan, "w", 19, 100, 0xFF0000FF, 0x000000FF);
    KT_Graphic* black = KtKeyboardSample::box(*viewMan, "b", 11, 70, 0x00FF00FF, 0x000000FF);
    kb->setGraphic(white, KT_View_Keyboard::kKeyFirstPitch + 4);
    kb->setGraphic(black, KT_View_Keyboard::kKeyFirstPitch + 1);
    hold({ 52, 37, 35, 97 });
    setEngine("KeyMeter", 60);
    kb->timer();
    KT_RecordingContext rec;
    kb->draw(&rec);
    auto has = [&](const std::string& call) {
        return std::find(rec.calls().begin(), rec.calls().end(), call) != rec.calls().end();
    };
    int lines = 0, thick = 0;
    for (const std::string& c : rec.calls()) {
        lines += c.rfind("drawLine", 0) == 0;
        thick += c.rfind("drawLine", 0) == 0 && c.size() > 2 && c.substr(c.size() - 2) == " 4";
    }
    EXPECT_EQ(lines, 2 * (36 + 25));
    EXPECT_EQ(thick, 1); // middle C, the meter's start value
    // E of the second octave at white index 2; C sharp at its left boundary less one.
    EXPECT_TRUE(has("fillRect 180 0 19 100")) << rec.calls().size();
    EXPECT_TRUE(has("fillRect 12 0 11 70"));
}

namespace {

// 720 x 108 from images: 36 white keys of 20 x 108 (octaves 140), black keys 12 x 70; the lowest octave's
// scale cells are 20 x 20 squares at the white keys' feet and 12 x 12 ones at the black keys'.
class KeyboardV2Test : public KeysFixture {
protected:
    void SetUp() override
    {
        KT_View_KeyboardV2::registerType();
        KeysFixture::SetUp();
        kb = build(720);
    }
    Recording<KT_View_KeyboardV2>* build(float width)
    {
        auto* k = make<Recording<KT_View_KeyboardV2>>({ 0, 0, width, 108 });
        using KtKeyboardSample::box;
        k->setGraphic(box(*viewMan, "bg", width, 108, 0xFFFFFFFF, 0), KT_View_KeyboardV2::kKeyboardBackground);
        KT_Graphic* white = box(*viewMan, "white", 20, 108, 0xFF0000FF, 0);
        KT_Graphic* black = box(*viewMan, "black", 12, 70, 0x00FF00FF, 0);
        k->setGraphic(white, KT_View_KeyboardV2::kKeyWhite);
        for (int p = 0; p < 12; ++p)
            k->setGraphic((0xAB5 >> p & 1) ? white : black, KT_View_KeyboardV2::kKeyFirstPitch + p);
        k->updateKeyGeometry();
        bindAll(k);
        k->connectParameterPort(KT_View_KeyboardV2::kQuantizeBits, keys("Quantize"));
        KT_RecordingContext rec;
        k->draw(&rec); // measures the scale cells
        return k;
    }
    int chooseOnScaleMenu(const std::string& text, vec2 cell)
    {
        viewMan->setMenuChooser([text](std::span<const KT_MenuItem> items) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].text && text == items[i].text)
                    return int(i);
            return -1;
        });
        kb->mouseDown(cell, 2);
        return kb->getQuantizeMask();
    }
    Recording<KT_View_KeyboardV2>* kb = nullptr;
};

} // namespace

TEST_F(KeyboardV2Test, GeometryComesFromTheImages)
{
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("KeyboardV2", nullptr));
    ASSERT_NE(dynamic_cast<KT_View_KeyboardV2*>(made.get()), nullptr);
    EXPECT_EQ(made->getNumPorts(), 7);
    EXPECT_STREQ(made->getColourSlotName(3), "Quantize");
    // Without images no key is found.
    EXPECT_EQ(static_cast<KT_View_KeyboardV2*>(made.get())->keyAt({ 10, 100 }), -1);

    EXPECT_EQ(kb->getKeyCount(), 61);
    EXPECT_FLOAT_EQ(kb->getWhiteKeyWidth(), 20);
    EXPECT_FLOAT_EQ(kb->getBlackKeyWidth(), 12);
    EXPECT_FLOAT_EQ(kb->getOctaveWidth(), 140);
    EXPECT_EQ(kb->getBlackKeyLength(), 70);
    struct Case {
        vec2 point;
        int note;
    } cases[] = {
        { { 10, 100 }, 36 }, { { 5, 10 }, 36 }, { { 15, 10 }, 37 }, { { 30, 10 }, 38 }, { { 40, 10 }, 39 },
        { { 139, 10 }, 47 }, { { 140, 10 }, 48 }, { { 719, 50 }, 96 }, { { -1, 50 }, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kb->keyAt(c.point), c.note) << c.point.x << "," << c.point.y;
    // Velocity grows downwards: 0 at the top edge, 127 at the foot.
    EXPECT_EQ(kb->velocityAt({ 10, 0 }, 36), 0);
    EXPECT_EQ(kb->velocityAt({ 10, 107 }, 36), 125);
    EXPECT_EQ(kb->velocityAt({ 10, 108 }, 36), 127);
    EXPECT_EQ(kb->velocityAt({ 15, 70 }, 37), 127);

    kb->setProperty("RelHeightSeparation", 0, "0.5");
    EXPECT_EQ(kb->getBlackKeyLength(), 54);
    kb->setProperty("RelHeightSeparation", 0, "1.5");
    EXPECT_EQ(kb->getBlackKeyLength(), 70);
}

TEST_F(KeyboardV2Test, ScaleMenuAndCellClicksSetTheMask)
{
    const vec2 dCell { 30, 98 };
    EXPECT_EQ(chooseOnScaleMenu("Major", dCell), 2774);
    EXPECT_EQ(kb->getRoot(), 2);
    EXPECT_EQ(keysValue("Quantize"), 2774);
    EXPECT_EQ(chooseOnScaleMenu("Chromatic", dCell), 4095);
    EXPECT_EQ(chooseOnScaleMenu("Clear", dCell), 0);
    EXPECT_EQ(chooseOnScaleMenu("Blues", { 10, 98 }), 0b010011101001); // 0 3 5 6 7 10 on C
    // Every scale ends on the octave.
    for (int s = 0; s < KT_View_KeyboardV2::kNumScales; ++s) {
        LogCapture log;
        kb->applyScale(s);
        EXPECT_EQ(log.take().find("ALERT"), std::string::npos) << s;
    }

    // A plain click on a cell toggles its pitch class; it plays nothing.
    kb->sent.clear();
    const int before = kb->getQuantizeMask();
    EXPECT_FALSE(kb->mouseDown({ 18, 64 }, 0)); // C sharp cell
    EXPECT_EQ(kb->getQuantizeMask(), before ^ 2);
    EXPECT_TRUE(kb->notes().empty());
    // The engine's mask arrives through the port.
    const float fromEngine = 5.4f;
    kb->setParameterValue(KT_View_KeyboardV2::kQuantizeBits, &fromEngine);
    EXPECT_EQ(kb->getQuantizeMask(), 5);
}

TEST_F(KeyboardV2Test, PressesDragsAndReleases)
{
    // The second octave (from x 140, note 48), clear of the scale cells at the foot of the lowest one.
    // controlMode 1: the button going up releases the note.
    kb->mouseDown({ 150, 108 }, 0);
    kb->mouseUp({ 150, 108 }, 0);
    EXPECT_EQ(kb->notes(), (Sent { { 2, 48 }, { 3, 127 }, { 2, 48 }, { 3, 0 } }));

    // controlMode 0: the note stays; a glissando in mode 0 releases each note before the next.
    kb->setProperty("controlMode", 0, "0");
    kb->sent.clear();
    kb->mouseDown({ 150, 100 }, 0);
    kb->mouseDrag({ 170, 100 }, 0);
    kb->mouseDrag({ 175, 100 }, 0); // the same key: nothing
    kb->mouseUp({ 190, 100 }, 0);
    EXPECT_EQ(kb->notes(), (Sent { { 2, 48 }, { 3, 117 }, { 2, 48 }, { 3, 0 }, { 2, 50 }, { 3, 117 }, { 2, 50 },
                               { 3, 0 }, { 2, 52 }, { 3, 117 } }));
    kb->sent.clear();
    kb->mouseDrag({ 0, 100 }, 0); // on the left edge: outside
    EXPECT_TRUE(kb->sent.empty());

    // A key the engine holds for someone else is left alone; the held key is released.
    hold({ 55, 52 });
    kb->timer();
    kb->mouseDown({ 230, 100 }, 0);
    EXPECT_TRUE(kb->sent.empty());
    kb->mouseDown({ 190, 100 }, 0);
    EXPECT_EQ(kb->notes(), (Sent { { 2, 52 }, { 3, 0 } }));
}

TEST_F(KeyboardV2Test, ParameterModeOneNudgesARepeatedVelocity)
{
    kb->connectParameterPort(KT_View_KeyboardV2::kParameterMode, keys("Mode"));
    engine->setParameterValue(keys("Mode")->ParamID, false, 1);
    struct Case {
        float y;
        float first, second, third;
    } cases[] = { { 107.2f, 126, 127, 126 }, { 108, 127, 126, 127 } };
    for (const Case& c : cases) {
        kb->sent.clear();
        for (int i = 0; i < 3; ++i)
            kb->mouseDown({ 150, c.y }, 0);
        // No release in mode 1: three notes, each velocity moved off the one before.
        EXPECT_EQ(kb->notes(), (Sent { { 2, 48 }, { 3, c.first }, { 2, 48 }, { 3, c.second }, { 2, 48 }, { 3, c.third } }));
    }
}

TEST_F(KeyboardV2Test, KeysBeyondNote127AreNeverSentOrDrawn)
{
    // 77 white keys give 133 keys: the top ones would be notes 128 ... 168.
    auto* wide = build(1540);
    EXPECT_EQ(wide->getKeyCount(), 133);
    wide->sent.clear();
    for (float x : { 1200.0f, 1539.0f }) {
        wide->mouseDown({ x, 100 }, 0);
        wide->mouseDrag({ x, 100 }, 0);
    }
    EXPECT_TRUE(wide->sent.empty());
    wide->mouseDown({ 1070, 100 }, 0); // dx 1070: octave 10, G: note 127
    EXPECT_EQ(wide->notes(), (Sent { { 2, 127 }, { 3, 117 } }));
    // Edit mode draws every key pressed, up to note 127 only.
    wide->setEditState(KT_ViewControl::kEditMode);
    KT_RecordingContext rec;
    wide->draw(&rec);
    const auto strokes = std::count_if(rec.calls().begin(), rec.calls().end(),
        [](const std::string& c) { return c.rfind("strokeRect", 0) == 0; });
    EXPECT_EQ(strokes, 1 + (127 - 36 + 1)); // the background and notes 36 ... 127
}

TEST_F(KeyboardV2Test, EditModeDrawsEveryKeyAndCellsShowTheMask)
{
    KT_RecordingContext rec;
    kb->draw(&rec);
    auto count = [&](const char* prefix) {
        return std::count_if(rec.calls().begin(), rec.calls().end(),
            [prefix](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("strokeRect"), 1); // only the background
    EXPECT_EQ(count("strokeCircle"), 12);
    const float major = 0xAB5;
    kb->setParameterValue(KT_View_KeyboardV2::kQuantizeBits, &major);
    rec.clearCalls();
    kb->draw(&rec);
    EXPECT_EQ(count("fillCircle"), 7);
    EXPECT_EQ(count("strokeCircle"), 5);
    EXPECT_EQ(count("setColourRGBA 1 0 0 1"), 7); // opaque red without a "Quantize" colour

    kb->setEditState(KT_ViewControl::kEditMode);
    rec.clearCalls();
    kb->draw(&rec);
    EXPECT_EQ(count("strokeRect"), 1 + 60 + 1); // background, notes 36 ... 95, the top key
}

TEST_F(KeyboardV2Test, SetupLinesMenusAndControlMode)
{
    const std::string text = written([&](std::FILE* f) { kb->outputSetup(f); });
    EXPECT_NE(text.find("name='cs_pos_norm' id='0' value='0.130000'"), std::string::npos);
    EXPECT_NE(text.find("name='as_pos_norm' id='0' value='0.870000'"), std::string::npos);
    EXPECT_NE(text.find("name='controlMode' id='0' value='1'"), std::string::npos);
    EXPECT_EQ(text.find("RelHeightSeparation"), std::string::npos);
    kb->setProperty("RelHeightSeparation", 0, "0.6");
    kb->setProperty("fs_pos_norm", 0, "1.7"); // clamped by the property table
    const std::string moved = written([&](std::FILE* f) { kb->outputSetup(f); });
    EXPECT_NE(moved.find("name='RelHeightSeparation' id='0' value='0.600000'"), std::string::npos);
    EXPECT_NE(moved.find("name='fs_pos_norm' id='0' value='1.000000'"), std::string::npos);

    KT_MenuItem noteOff;
    noteOff.id = 0x20005;
    LogCapture log;
    EXPECT_TRUE(kb->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 4, &noteOff));
    EXPECT_EQ(kb->getControlMode(), 0);
    EXPECT_NE(log.take().find("controlMode = 0"), std::string::npos);
    KT_Menu::Menu menu;
    kb->addEditMenuItems(&menu, { 0, 0 }, 0);
    KT_Menu::Action* action = menu.findAction("NoteOffOnMouseUp");
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_EQ(kb->getControlMode(), 1);
}

TEST_F(KeyboardV2Test, DamagedEngineValuesAreHarmless)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[][2] = { { nan, 100 }, { 1e30f, 50 }, { -5, 40 }, { 127.9f, 20 }, { 128, 10 } };
    for (const auto& v : values) {
        kb->setParameterValue(KT_View_KeyboardV2::kKeyMeter, &v[0]);
        kb->setParameterValue(KT_View_KeyboardV2::kVelMeter, &v[1]);
        kb->setParameterValue(KT_View_KeyboardV2::kInternalKey, &v[0]);
        kb->setParameterValue(KT_View_KeyboardV2::kInternalVel, &v[1]);
        kb->setParameterValue(KT_View_KeyboardV2::kQuantizeBits, &v[0]);
    }
    EXPECT_FLOAT_EQ(kb->getNoteVelocity(127), 20.0f / 127);
    EXPECT_EQ(kb->getNoteVelocity(128), 0);
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        uint8_t block[16];
        for (uint8_t& b : block)
            b = uint8_t(random());
        viewInterface->view_setParameter(keys("KeyState")->ParamID, block);
        setEngine("KeyMeter", round % 2 ? nan : 1e9f);
        kb->timer();
        KT_RecordingContext rec;
        kb->draw(&rec);
        kb->mouseDown({ float(random() % 720), float(random() % 108) }, 0);
    }
}

TEST(KeyboardsGolden, MatchTheGolden)
{
    // Two keyboards, held keys, the meter edge and the scale dots.
    KT_HeadlessTestProduct engine(0, 1, true);
    engine.engage();
    {
        KT_Headless_View_Interface vi(&engine);
        KT_Headless_ViewMan viewMan(&vi);
        KtKeyboardSample::build(viewMan);
        EXPECT_TRUE(treeMatchesGolden(viewMan, KtKeyboardSample::kWidth, KtKeyboardSample::kHeight, "keyboards.png"));
    }
    engine.disengage();
}
