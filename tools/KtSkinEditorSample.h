#pragma once
// The skin editor for the snapshot tool and the golden image test: the root
// view in edit mode with its grid over a small skin, a tool window with value
// cells of each kind, a node view over a folder tree and a tree graph of the
// skin's top level.

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_RootView.h"
#include "KT_SkinEditor.h"
#include "KT_ViewMan.h"
#include "KT_ViewNode.h"
#include "KT_View_EditMenus.h"
#include "KT_View_NodeView.h"
#include "KT_View_Property.h"
#include "KT_View_TreeGraph.h"

#include <memory>
#include <string>

namespace KtSkinEditorSample {

constexpr int kWidth = 760;
constexpr int kHeight = 420;

/** A plain box of the skin or the tool window: a fill of its own colour. */
class Box : public KT_ViewControl {
public:
    Box(KT_ViewMan* viewMan, const KT_Rect* bounds, uint32_t rgba, const char* name)
        : KT_ViewControl(viewMan, bounds)
        , mRgba(rgba)
    {
        setName(name);
    }
    const char* getTypeName() const override { return "Box"; }
    void draw(KT_Context* context) override
    {
        context->setColourRGBA8(mRgba);
        context->fillRect(mBounds);
    }

private:
    uint32_t mRgba;
};

/** A node of the sample's folder tree. */
class Node : public KT_ViewNode {
public:
    Node(const char* name, bool folder)
        : mName(name)
        , mFolder(folder)
    {
    }
    const char* getName() const override { return mName.c_str(); }
    bool isSelected() const override { return mSelected; }
    void setSelected(bool on) override { mSelected = on; }
    bool isHidden() const override { return mHidden; }
    void setHidden(bool on) override { mHidden = on; }
    bool isExpandable() const override { return mFolder; }
    bool acceptsChildren() const override { return mFolder; }
    bool isCollapsed() const override { return mCollapsed; }
    void setCollapsed(bool on) override { mCollapsed = on; }
    Node* child(const char* name, bool folder = false)
    {
        auto* n = new Node(name, folder);
        add(n);
        return n;
    }
    std::string mName;
    bool mFolder;
    bool mSelected = false;
    bool mHidden = false;
    bool mCollapsed = false;
};

/** What the cells of the tool window edit; kept for the process, as the editor's settings are. */
struct Settings {
    int32_t number = 12;
    float amount = 0.375f;
    std::unique_ptr<Node> tree;
};

inline Settings& settings()
{
    static Settings s;
    return s;
}

template <class C, class... Args>
C* add(KT_ViewMan& viewMan, KT_ViewControl* parent, const KT_Rect& bounds, Args... args)
{
    auto* control = new C(&viewMan, &bounds, args...);
    parent->addControl(control, -1, false);
    control->setVisible(true, -1, false);
    return control;
}

inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

inline void build(KT_ViewMan& viewMan)
{
    KT_SkinEditor::registerTypes();
    Settings& s = settings();
    const KT_Rect all { 0, 0, float(kWidth), float(kHeight) };
    auto* top = new Box(&viewMan, &all, 0xFFFFFFFF, "editRootControl");
    viewMan.addControl(top, nullptr);
    top->setVisible(true, -1, false);
    viewMan.clearSetup();
    auto* root = dynamic_cast<KT_RootView*>(viewMan.getEditRoot());
    root->changeBounds(false, 0, 0, 400 - root->getPosition()->w, 0);
    root->showGrid = 1;
    // The skin: three boxes below the root, shown over its edit background and under its grid.
    auto* panel = add<Box>(viewMan, root, { 20, 20, 200, 120 }, 0x4070A0FFu, "panel");
    add<Box>(viewMan, panel, { 40, 40, 60, 40 }, 0xF0C040FFu, "knob");
    add<Box>(viewMan, root, { 240, 60, 120, 200 }, 0x60A060FFu, "meter");
    add<Box>(viewMan, root, { 60, 200, 140, 80 }, 0xA05050FFu, "button");

    // The tool window: one cell per kind, each on a light cell colour.
    KT_Colour* back = colour(viewMan, "cell back", 0xDDDDDDFF);
    KT_Colour* edited = colour(viewMan, "edited", 0xCC4422FF);
    colour(viewMan, "green", 0x00C000FF);
    edited->updateHSV();
    auto* tools = add<Box>(viewMan, top, { 410, 10, 340, 110 }, 0x303030FF, "*i*Inspector");
    auto cell = [&](float x, float y, const char* name) {
        auto* c = add<KT_View_EditMenus>(viewMan, tools, { x, y, 150, 20 });
        c->setName(name);
        c->setColour(back, 0);
        c->fontSize = 12;
        return c;
    };
    static const char onOff[2][32] = { "off", "on" };
    cell(420, 20, "*i*TF_x")->bindInt(root, nullptr, &s.number, nullptr, -100, 100);
    cell(590, 20, "*i*GridSwitch")->bindInt(root, nullptr, &root->showGrid, onOff, 0, 1);
    cell(420, 50, "*i*ColSlider_1_5")->bindColourComponent(root, edited, 5);
    cell(590, 50, "*i*ColSlider_1_3")->bindColourComponent(root, edited, 3);
    cell(420, 80, "*i*CtrlColour0")->bindColourSlot(tools, 0);
    KT_View_Property record = KT_View_Property::make("Amount", KT_View_Property::kFloat, &s.amount, 0, 1, 0.5f);
    record.step = 0.001f;
    cell(590, 80, "*i*CtrlProperty0")->bindProperty(root, record);

    // A node view over a folder tree with one folded folder, a hidden and a selected node.
    s.tree = std::make_unique<Node>("Stack 1", true);
    Node* folder = s.tree->child("Folder", true);
    folder->child("Image 1")->mSelected = true;
    folder->child("Image 2")->mHidden = true;
    Node* folded = s.tree->child("Folded", true);
    folded->child("inside");
    folded->mCollapsed = true;
    s.tree->child("Background");
    auto* nodes = add<KT_View_NodeView>(viewMan, top, { 410, 130, 160, 280 });
    nodes->setRoot(s.tree.get());
    nodes->setColour(back, 3);
    nodes->setColour(colour(viewMan, "node selected", 0x9BB7E0FF), 4);
    nodes->setColour(colour(viewMan, "node border", 0x808080FF), 1);

    // A tree graph of the skin's top level.
    auto* graph = add<KT_View_TreeGraph>(viewMan, top, { 580, 130, 170, 184 });
    graph->setColour(back, 3);
    graph->setColour(colour(viewMan, "graph border", 0x808080FF), 1);
    graph->setOpenLevel(root);
    viewMan.selectControl(panel, true);
    viewMan.setEditMode(true);
}

} // namespace KtSkinEditorSample
