#pragma once
// Groups of standard controls that code builds (the way the preset views build
// theirs), for the snapshot tool and the golden image tests: both draw the same
// tree, so the golden guards what the tool shows.

#include "KT_Colour.h"
#include "KT_Layout.h"
#include "KT_StateButton.h"
#include "KT_ViewDelegates.h"
#include "KT_ViewMan.h"
#include "KT_View_Header.h"
#include "KT_View_Label.h"
#include "KT_View_TextInput.h"
#include "KT_FastRandom.h"
#include "KT_ShapeRect.h"
#include "KT_ShapeTest.h"
#include "KT_View_SVG.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace KtSnapshotGroups {

/** A progress that stays where it was set. */
class FixedProgress : public KT_View_ProgressDelegate {
public:
    float getProgress(KT_ViewControl*) override { return value; }
    float value = 0.4f;
};

inline FixedProgress& progress()
{
    static FixedProgress fixed;
    return fixed;
}

inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

/** Adds the control under the parent (or as a root control), visible and out of edit mode, as code that
    builds groups leaves it. */
template <class C>
C* add(KT_ViewMan& viewMan, KT_ViewControl* parent, const KT_Rect& bounds)
{
    auto* c = new C(&viewMan, &bounds);
    if (parent)
        parent->addControl(c, -1, false);
    else
        viewMan.addControl(c, nullptr);
    c->setVisible(true, -1, false);
    c->setEditState(0);
    return c;
}

inline KT_StateButton::Control* button(KT_ViewMan& viewMan, KT_ViewControl* parent, const char* text, int state)
{
    auto* b = add<KT_StateButton::Control>(viewMan, parent, { 0, 0, 60, 18 });
    b->setProperty("font", 0, "DejaVuSans");
    b->setFontSize(11);
    b->setFontAlignment(1);
    b->text = text;
    b->marginX = 6;
    b->setNumStates(2);
    b->setStateColour(0, KT_StateButton::State::kBackground, colour(viewMan, "snapButtonOff", 0xd8dde3ff));
    b->setStateColour(0, KT_StateButton::State::kFrame, colour(viewMan, "snapButtonFrame", 0x8a949eff));
    b->setStateColour(0, KT_StateButton::State::kText, colour(viewMan, "snapButtonText", 0x26303aff));
    b->setStateColour(1, KT_StateButton::State::kBackground, colour(viewMan, "snapButtonOn", 0x2f7dd1ff));
    b->setStateColour(1, KT_StateButton::State::kFrame, colour(viewMan, "snapButtonOnFrame", 0x1d5a9cff));
    b->setStateColour(1, KT_StateButton::State::kText, colour(viewMan, "snapButtonOnText", 0xffffffff));
    b->setState(state);
    return b;
}

/** A vertical stack fitting its content at (10, 10), 220 wide: a header with an underline, two labels, a
    separator, a row of two state buttons (the first on), a progress button at 40 % and an empty text input
    showing its hint, both stretched across.
    The fonts "DejaVuSans" and "DejaVuSansMono" come from the editor's Fonts folder. */
inline KT_Layout::Stack* buildStackedGroup(KT_ViewMan& viewMan)
{
    auto* stack = add<KT_Layout::Stack>(viewMan, nullptr, { 10, 10, 220, 10 });
    stack->setFitToContent(true);
    stack->spacing.marginH = 6;
    stack->spacing.marginV = 6;
    stack->spacing.spacing = 4;
    stack->spacing.crossAlign = 0;
    stack->setColour(colour(viewMan, "snapPanel", 0xf2f4f7ff), 0);
    stack->setColour(colour(viewMan, "snapPanelBorder", 0x9aa4afff), 1);

    auto* header = add<KT_View_Header>(viewMan, stack, { 0, 0, 208, 16 });
    header->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    header->setProperty("font", 0, "DejaVuSans");
    header->setFontSize(12);
    header->truncation = 0;
    header->setLabelText("Colour stages");
    header->setColour(colour(viewMan, "snapHeaderLine", 0x2f7dd1ff), 5);

    const char* lines[][2] = { { "Feedback 42 %", "DejaVuSans" }, { "Time 1/8 dotted", "DejaVuSansMono" } };
    for (const auto& [text, font] : lines) {
        auto* label = add<KT_View_Label>(viewMan, stack, { 0, 0, 160, 16 });
        label->setProperty("font", 0, font);
        label->setFontSize(12);
        label->setFontAlignment(0);
        label->setText(text);
    }
    auto* spacer = add<KT_Layout::Spacer>(viewMan, stack, { 0, 0, 208, 6 });
    spacer->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    spacer->setColour(colour(viewMan, "snapSeparator", 0x9aa4afff), 1);

    auto* row = add<KT_Layout::Stack>(viewMan, stack, { 0, 0, 208, 18 });
    row->orientation = KT_Layout::Stack::kHorizontal;
    row->spacing.spacing = 6;
    row->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    button(viewMan, row, "Tape", 1)->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    button(viewMan, row, "Spring", 0)->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);

    auto* loading = button(viewMan, stack, "Loading stages", 0);
    loading->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    loading->setStateColour(0, KT_StateButton::State::kProgress, colour(viewMan, "snapProgress", 0x7fc27bff));
    loading->progressDelegate = &progress();

    auto* search = add<KT_View_TextInput>(viewMan, stack, { 0, 0, 208, 18 });
    search->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    search->setProperty("font", 0, "DejaVuSans");
    search->setFontSize(11);
    search->setFontAlignment(0);
    search->setProperty("empty string replace", 0, "Search presets");
    search->setColour(colour(viewMan, "snapFieldBack", 0xffffffff), 0);
    search->setColour(colour(viewMan, "snapFieldHint", 0x8a949eff), 4);
    return stack;
}

/** The vector graphics of a fixture folder, as a skin holds them: every ".svg" file of the folder as a file
    graphic (as the image loader makes them), a hexagonal rectangle "HexaRect" and a cell shape "Cells" (no
    GRAPHIC type names them), then the folder's "graphics.txt" read by the setup reader (colours, shapes,
    filters, stacks). Every graphic but the filters is shown by a label in a 72 x 72 cell, five to a row, in
    the order of the view's graphic list; answers the number of cells. */
inline int buildVectorGroup(KT_ViewMan& viewMan, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".svg")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        viewMan.addGraphic(new KT_View_SVG(&viewMan, 0, file.string().c_str()));
    auto* hexa = new KT_ShapeHexaRect(&viewMan, 0);
    hexa->setName("HexaRect");
    viewMan.addGraphic(hexa);
    // The cell pattern grows from the process-wide random sequence and draw counter: both start afresh here,
    // so the picture repeats.
    KT_FastRandom::store(KT_FastRandomState {});
    KT_CellShape::resetGenerationCounter();
    auto* cells = new KT_CellShape(&viewMan, 0);
    cells->setName("Cells");
    viewMan.addGraphic(cells);

    std::ifstream in(fs::path(folder) / "graphics.txt", std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    viewMan.parseGuiScript(script.c_str(), int(script.size()), true);

    int count = 0;
    for (KT_Tree* node = viewMan.getGraphics(); node; node = node->next) {
        auto* graphic = dynamic_cast<KT_Graphic*>(node);
        if (!graphic || std::strcmp(graphic->getTypeName(), "blur") == 0 || std::strcmp(graphic->getTypeName(), "hsv") == 0)
            continue;
        const KT_Rect cell { 80.0f * float(count % 5) + 4, 80.0f * float(count / 5) + 4, 72, 72 };
        auto* label = add<KT_View_Label>(viewMan, nullptr, cell);
        label->setText("");
        label->setGraphic(graphic, 0);
        ++count;
    }
    return count;
}

} // namespace KtSnapshotGroups
