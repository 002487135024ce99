/*
 * Creates one envelope editor, colours it, connects its ports 0 and 1 to two engine parameters and
 * fills both with envelopes. The second envelope is derived from the first, so a change to the
 * points moves both curves. The port numbers also serve as the envelope indices when values are
 * set, and the closing messages go out once both values are in place.
 */
#pragma once
// The multi-stage envelope editor for the snapshot tool and the golden image test, over the test engine's
// "Env" module: a six-segment envelope with a loop from point 2 to point 4, its area filled, the
// second envelope active behind it as a shade, and three drag-mode icons (the chained mode active).

#include "KT_View_Interface.h"
#include "KT_View_MultiStage.h"
#include "KtKeyboardSample.h"

#include <cstring>

namespace KtMultiStageSample {

inline constexpr int kWidth = 300;
inline constexpr int kHeight = 140;

inline void build(KT_ViewMan& viewMan)
{
    using KtKeyboardSample::box;
    using KtKeyboardSample::colour;
    KT_View_MultiStage::registerType();
    const KT_Rect bounds { 5, 5, 290, 130 };
    auto* editor = new KT_View_MultiStage(&viewMan, &bounds);
    viewMan.addControl(editor, nullptr);
    editor->setVisible(true, -1, false);
    editor->setEditState(0);
    const struct {
        int slot;
        uint32_t rgba;
    } colours[] = {
        { KT_View_MultiStage::kBackground, 0x24282EFF }, { KT_View_MultiStage::kBorder, 0x707880FF },
        { KT_View_MultiStage::kDot, 0xE8E8E8FF }, { KT_View_MultiStage::kLine, 0x40C0F0FF },
        { KT_View_MultiStage::kGrid, 0x485058FF }, { KT_View_MultiStage::kLoopRegion, 0x3A6A40FF },
        { KT_View_MultiStage::kShadeEnv, 0x606870FF }, { KT_View_MultiStage::kLoopPoint, 0x60E070FF },
        { KT_View_MultiStage::kPhaseLine, 0xF0A030FF }, { KT_View_MultiStage::kFill, 0x40C0F040 },
    };
    for (const auto& c : colours)
        editor->setColour(colour(viewMan, "envelope colour", c.rgba), c.slot);
    editor->setGraphic(box(viewMan, "drag free", 14, 10, 0x9098A0FF, 0x202020FF), KT_View_MultiStage::kEnvDrag0);
    editor->setGraphic(box(viewMan, "drag chain", 14, 10, 0x40C0F0FF, 0x202020FF), KT_View_MultiStage::kEnvDrag1);
    editor->setGraphic(box(viewMan, "drag level", 14, 10, 0xF0A030FF, 0x202020FF), KT_View_MultiStage::kEnvDrag2);

    KT_View_Interface* vi = viewMan.getViewInterface();
    KT_parameter* first = vi->findParameter("Env", "MSEG1");
    KT_parameter* second = vi->findParameter("Env", "MSEG2");
    // Without both parameters the editor stays in the view, coloured and with its icons, but with
    // no port connected and no envelope set.
    if (!first || !second)
        return;
    editor->connectParameterPort(0, first);
    editor->connectParameterPort(1, second);
    // Works on a copy of the editor's envelope, so fields not assigned below keep the values they
    // have there.
    KT_MultiStageEnvelope e = editor->envelope(0);
    e.numSegments = 6;
    e.loopStart = 2;
    e.loopEnd = 4;
    // Six segments need seven points, one more than numSegments; the two must be changed together.
    const KT_MultiStagePoint points[] = { { 0, 0, 0, 0 }, { 1, 1, 0, -0.5f }, { 3, 0.6f, 0, 0.4f },
        { 6, 0.6f, 0.6f, 0 }, { 8, 0.3f, -0.6f, 0 }, { 10, 0.8f, 0, -0.3f }, { 12, 0, 0, 0 } };
    std::memcpy(e.points, points, sizeof points);
    editor->setParameterValue(0, &e);
    KT_MultiStageEnvelope shade = e;
    // The inclusive bound covers all seven points. Levels are flipped and halved: 0 becomes 1, 0.6
    // becomes 0.7 and 1 becomes 0.5, which keeps the shade in the upper half. Everything else
    // stays as in the first envelope.
    for (int i = 0; i <= 6; ++i)
        shade.points[i].level = 1 - e.points[i].level * 0.5f;
    editor->setParameterValue(1, &shade);
    // The names must be those looked up above; the cast only fits the literal to the message's
    // non-const data pointer.
    for (const char* name : { "MSEG1", "MSEG2" })
        editor->receiveMessage(nullptr, 36, 1, const_cast<char*>(name));
}

} // namespace KtMultiStageSample
