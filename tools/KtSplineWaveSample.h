#pragma once
// The spline wave editor for the snapshot tool and the golden image test: a new editor's four equal
// humps over the full width, on a light background with a border, the joint in the middle selected.

#include "KT_Colour.h"
#include "KT_SplineWaveEditor.h"
#include "KT_ViewMan.h"

namespace KtSplineWaveSample {

inline constexpr int kWidth = 280;
inline constexpr int kHeight = 100;

inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

inline KT_SplineWaveEditor* build(KT_ViewMan& viewMan)
{
    KT_SplineWaveEditor::registerType();
    const KT_Rect bounds { 0, 0, float(kWidth), float(kHeight) };
    auto* editor = new KT_SplineWaveEditor(&viewMan, &bounds);
    viewMan.addControl(editor, nullptr);
    editor->setVisible(true, -1, false);
    editor->setEditState(0);
    editor->setColour(colour(viewMan, "wave back", 0xF4F1EAFF), KT_SplineWaveEditor::kBackground);
    editor->setColour(colour(viewMan, "wave border", 0x555555FF), KT_SplineWaveEditor::kBorder);
    editor->setColour(colour(viewMan, "wave line", 0x2060C0FF), KT_SplineWaveEditor::kLine);
    editor->setColour(colour(viewMan, "wave dot", 0x20A040FF), KT_SplineWaveEditor::kDot);
    editor->setColour(colour(viewMan, "wave selected", 0xE07010FF), KT_SplineWaveEditor::kDotSelect);
    // A press on the middle joint (curve x 2 of 4, y 0) selects it.
    editor->mouseDown(editor->toScreen({ 2, 0 }), 0);
    return editor;
}

} // namespace KtSplineWaveSample
