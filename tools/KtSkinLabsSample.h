#pragma once
// The skin editor's labs for the snapshot tool and the golden image test: the
// graphic control over a two-layer stack with one layer selected, the graphics
// lab zoomed in (exponent 4) with a colour sample text, and the cursor editor's
// list (one row selected) beside its detail view.

#include "KT_Colour.h"
#include "KT_CompositeView.h"
#include "KT_Context.h"
#include "KT_Cursor.h"
#include "KT_Edit_Cursors.h"
#include "KT_SkinEditor.h"
#include "KT_ViewGraphicControl.h"
#include "KT_ViewMan.h"
#include "KT_View_StackGraphic.h"

#include <cstring>
#include <string>
#include <vector>

namespace KtSkinLabsSample {

constexpr int kWidth = 900;
constexpr int kHeight = 290;

/** A graphic that fills its rectangle with one colour and a darker inner square. */
class Swatch : public KT_Graphic {
public:
    Swatch(KT_ViewMan* viewMan, const char* name, uint32_t rgba, float w, float h)
        : KT_Graphic(viewMan, 0)
        , mRgba(rgba)
    {
        setName(name);
        setWidth(w);
        setHeight(h);
        setPathIndex(1);
    }
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float, float, float alpha) override
    {
        const uint32_t a = uint32_t(float(mRgba & 0xFF) * alpha);
        context->setColourRGBA8((mRgba & 0xFFFFFF00u) | a);
        context->fillRect(rect);
        context->setColourRGBA8(0x00000000u | (a / 2));
        context->fillRect({ rect.x + rect.w / 4, rect.y + rect.h / 4, rect.w / 2, rect.h / 2 });
    }

private:
    uint32_t mRgba;
};

/** The plain background of the sample, using two cursor names as a skin control would. */
class Sheet : public KT_ViewControl, public KT_CursorProtocol {
public:
    Sheet(KT_ViewMan* viewMan, const KT_Rect* bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setName("sheet");
    }
    const char* getTypeName() const override { return "Sheet"; }
    void draw(KT_Context* context) override
    {
        context->setColourRGBA8(0xF4F4F4FF);
        context->fillRect(mBounds);
    }
    std::vector<std::string> getCursorNames() override { return { "grab", "pen", "resize", "zoom" }; }
};

inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

template <class C> C* add(KT_ViewMan& viewMan, KT_ViewControl* parent, const KT_Rect& bounds)
{
    auto* control = new C(&viewMan, &bounds);
    parent->addControl(control, -1, false);
    control->setVisible(true, -1, false);
    control->setEditState(0);
    return control;
}

inline Swatch* swatch(KT_ViewMan& viewMan, const char* name, uint32_t rgba, float w, float h)
{
    auto* g = new Swatch(&viewMan, name, rgba, w, h);
    viewMan.addGraphic(g);
    return g;
}

inline void build(KT_ViewMan& viewMan)
{
    KT_SkinEditor::registerTypes();
    const KT_Rect all { 0, 0, float(kWidth), float(kHeight) };
    auto* sheet = new Sheet(&viewMan, &all);
    viewMan.addControl(sheet, nullptr);
    sheet->setVisible(true, -1, false);

    // The graphic control over a stack of two image layers, the upper one selected.
    auto* control = add<KT_ViewGraphicControl>(viewMan, sheet, { 10, 10, 480, 270 });
    control->setColour(colour(viewMan, "stage", 0xC8C8C8FF), 0);
    auto* stack = new KT_View_StackGraphic(&viewMan, viewMan.findPath("Stacks"));
    stack->insertElement(new KT_View_StackFolder());
    viewMan.addGraphic(stack);
    auto* lower = new KT_View_StackImage();
    lower->setGraphic(swatch(viewMan, "red", 0xD03030FF, 90, 70), nullptr);
    lower->setBounds({ 20, 60, 90, 70 });
    stack->insertElement(lower);
    auto* upper = new KT_View_StackImage();
    upper->setGraphic(swatch(viewMan, "blue", 0x3050D0FF, 100, 80), nullptr);
    upper->setBounds({ 70, 110, 100, 80 });
    upper->setOpacity(70);
    stack->insertElement(upper);
    control->editStack(stack);
    upper->setSelected(true);

    // The graphics lab at zoom exponent 4 (twice the size) on a dark background, with a sample text.
    auto* lab = add<KT_CompositeView>(viewMan, sheet, { 500, 10, 180, 180 });
    const float level = 0.25f;
    lab->listenerValueChanged(2, &level);
    lab->selectGraphic(swatch(viewMan, "green", 0x30B050FF, 50, 30));
    lab->zoomExponent = 4;
    lab->mouseDown({ 580, 100 }, 0);
    lab->mouseDrag({ 590, 90 }, 0);
    std::strcpy(lab->sampleText, "30B050FF");

    // The cursor pair: four names in use, two defined, "pen" selected.
    viewMan.addCursor(KT_Cursor("grab", swatch(viewMan, "hand", 0xE0A040FF, 16, 16), { 8, 8 }, {}, false));
    viewMan.addCursor(KT_Cursor("pen", swatch(viewMan, "pencil", 0x8040C0FF, 16, 32), { 2, 30 }, {}, false));
    auto* list = add<KT_Edit_Cursors::ListView>(viewMan, sheet, { 690, 10, 200, 100 });
    list->setName("editCursorListView");
    auto* detail = add<KT_Edit_Cursors::DetailView>(viewMan, sheet, { 690, 120, 200, 110 });
    detail->setName("editCursorDetailView");
    KT_Colour* white = colour(viewMan, "white", 0xFFFFFFFF);
    KT_Colour* ink = colour(viewMan, "ink", 0x202020FF);
    KT_Colour* grey = colour(viewMan, "grey", 0x909090FF);
    list->setColour(white, 0);
    list->setColour(colour(viewMan, "row selected", 0x9BB7E0FF), 1);
    list->setColour(grey, 2);
    list->setColour(ink, 4);
    list->setColour(ink, 5);
    list->setColour(colour(viewMan, "unset", 0xE0C0C0FF), 6);
    list->setColour(colour(viewMan, "icon back", 0xE8E8E8FF), 8);
    list->setColour(colour(viewMan, "bar", 0xDDDDDDFF), 10);
    list->setColour(grey, 11);
    detail->setColour(white, 0);
    detail->setColour(grey, 1);
    detail->setColour(colour(viewMan, "red cross", 0xC04040FF), 3);
    detail->setColour(colour(viewMan, "preview", 0xEEEEEEFF), 4);
    detail->setColour(colour(viewMan, "spot", 0xFFFFFFFF), 5);
    list->rebuildList();
    list->selectRow("pen");
}

} // namespace KtSkinLabsSample
