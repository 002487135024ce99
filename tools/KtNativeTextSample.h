#pragma once
// The editor's own text controls as this desktop draws them (kt_snapshot
// --group nativetext, and the golden test beside the editor window's tests):
// two in-place fields in a control's colours, one centred with a selection,
// one with its insertion point, and the one-line and several-line text-input
// panels with the key focus in their text.

#include "KT_CG_Context.h"
#include "PlatformDrawnText.h"

#include <vector>

namespace KtNativeTextSample {

inline constexpr int kWidth = 666;
inline constexpr int kHeight = 290;

/** Draws the sample into an off-screen context of kWidth x kHeight. [main] */
inline void draw(KT_CG_Context& context)
{
    cg::Port* port = context.getPort();
    if (port == nullptr)
        return;
    port->setFillRGBA(0.20, 0.25, 0.30, 1);
    port->fillRect({ 0, 0, double(kWidth), double(kHeight) });

    platform::TextField selected;
    selected.setText("Tape Echo");
    selected.setSelectedRange({ 5, 4 });
    platform::FieldStyle dark;
    dark.fontSize = 14;
    dark.alignment = 1;
    const double text[4] = { 0.92, 0.92, 0.92, 1 }, background[4] = { 0.08, 0.08, 0.12, 1 }, cursor[4] = { 1, 0.6, 0, 1 };
    for (int i = 0; i < 4; ++i) {
        dark.text[i] = text[i];
        dark.background[i] = background[i];
        dark.cursor[i] = cursor[i];
    }
    double scroll = 0;
    platform::drawField(*port, { 10, 252, 200, 26 }, selected, dark, true, scroll);
    platform::TextField typing;
    typing.setText("Delay");
    platform::FieldStyle plain;
    plain.cursor[0] = plain.cursor[1] = plain.cursor[2] = 0;
    scroll = 0;
    platform::drawField(*port, { 230, 256, 120, 20 }, typing, plain, true, scroll);

    const std::vector<platform::PanelItem> single {
        { 1, 0, 0, 300, 104, "text input", 0 },
        { 4, 12, 36, 276, 24, "text input", platform::kNativeActionCommit },
        { 2, 192, 72, 96, 24, "Apply", platform::kNativeActionCommit },
        { 3, 96, 72, 96, 24, "Cancel", platform::kNativeActionCancel },
    };
    const std::vector<platform::PanelItem> multi {
        { 1, 0, 0, 300, 200, "text input", 0 },
        { 5, 12, 36, 276, 112, "text input", 0 },
        { 2, 192, 168, 96, 24, "Apply", platform::kNativeActionCommit },
        { 3, 96, 168, 96, 24, "Cancel", platform::kNativeActionCancel },
    };
    platform::TextField name;
    name.setText("Warm Tape");
    name.setFirstResponder(true);
    platform::TextView notes;
    notes.setText("Two lines of notes\nwith a selection");
    notes.setSelectedRange({ 24, 5 });
    notes.setFirstResponder(true);
    struct Shown {
        const std::vector<platform::PanelItem>* items;
        const platform::TextEditing* text;
        double x;
    } shown[] = { { &single, &name, 10 }, { &multi, &notes, 338 } };
    for (const Shown& s : shown) {
        const std::optional<platform::PanelLayout> layout = platform::layoutPanel(*s.items, 300, 200);
        if (!layout)
            continue;
        platform::PanelState state;
        state.focus = layout->firstKeyView;
        port->saveGState();
        port->translateCTM(s.x, 10);
        platform::drawPanel(*port, *layout, s.text, state);
        port->restoreGState();
    }
}

} // namespace KtNativeTextSample
