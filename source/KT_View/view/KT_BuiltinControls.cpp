/*
 * Fills a control registrar with one record per row of a fixed table and decides which creator
 * each record gets. A process-wide list of bindings links type names to creators: a row whose name
 * is in the list takes the bound creator, any other row takes a placeholder generated for its
 * index. bind() only edits that list, so it must run before registerAll() to have an effect on a
 * registry. registerAll() makes two passes, first over the rows, then over the bindings, and the
 * second pass also reaches records the registrar held beforehand.
 */
#include "KT_BuiltinControls.h"

#include "KT_Layout.h"
#include "KT_Rect.h"
#include "KT_ViewMan.h"
#include "KT_ViewControl.h"
#include "KT_View_Label.h"
#include "KT_View_Pane.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace KT_BuiltinControls {

// A row's index is its identity: it selects the placeholder creator, and Placeholder keeps it to
// find its name. Keep kNumRows equal to the number of entries. Surplus entries fail to compile,
// but missing ones leave rows with a null name, which the string comparisons in isRow() and
// findBinding() cannot take. Row 0 also serves as the probe of ensureRegistered().
const Row kRows[kNumRows] = {
    { "BumpFilter", 128, 32, 0, 6 },
    { "Button On-Off", 26, 12, 0x1700, 0 },
    { "CollPane", 200, 200, 0, 5 },
    { "ColourView", 100, 100, 0x1700, 6 },
    { "CompositeView", 128, 128, 0, 6 },
    { "ControlLink", 28, 28, 0x1700, 1 },
    { "DataGraph", 128, 128, 0x1700, 3 },
    { "Display", 64, 12, 0x1100, 0 },
    { "EditMenus", 64, 12, 0x1100, 1 },
    { "EncoderRGB", 64, 64, 0x1700, 5 },
    { "EQ6_View", 221, 117, 0x1700, 3 },
    { "EQView", 221, 117, 0x1700, 3 },
    { "FaderBox16", 161, 103, 0x1700, 5 },
    { "GenericEQ_View", 221, 117, 0x1700, 3 },
    { "GenericStep", 132, 68, 0x1700, 3 },
    { "GraphicControl", 128, 128, 0x1700, 6 },
    { "Grid", 200, 100, 0x1700, 1 },
    { "GSwitch", 16, 16, 0x1100, 5 },
    { "Header", 64, 12, 0, 4 },
    { "Hotspot", 24, 24, 0x1700, 6 },
    { "InfoDisplay", 200, 24, 0, 1 },
    { "Keyboard", 720, 108, 0x1700, 5 },
    { "KeyboardV2", 720, 108, 0x1700, 1 },
    { "Knob", 48, 48, 0x1700, 0 },
    { "KeyFocusViz", 64, 64, 0x1700, 0 },
    { "Label", 64, 12, 0, 0 },
    { "LayerSelector", 200, 16, 0, 0 },
    { "Layout-LineFlow", 100, 100, 0, 4 },
    { "Layout-Spacer", 10, 10, 0, 4 },
    { "Layout-Stack", 100, 100, 0, 4 },
    { "MetaRange", 167, 167, 0x1700, 6 },
    { "MetaXY", 28, 28, 0x1700, 5 },
    { "Meter", 103, 16, 0x1700, 0 },
    { "MidiAssignMenu", 430, 12, 0x1100, 1 },
    { "MidiLearnPane", 200, 200, 0, 1 },
    { "ModAssigner", 64, 12, 0, 1 },
    { "ModulationTable", 430, 12, 0x1100, 5 },
    { "MultiDataGraph", 128, 128, 0x1700, 3 },
    { "MultiOrder", 200, 16, 0x1700, 3 },
    { "MultiPoint", 200, 100, 0x1700, 3 },
    { "MultiStage", 200, 100, 0x1700, 3 },
    { "MultiXY", 128, 128, 0x1100, 5 },
    { "NodeView", 240, 240, 0x1700, 6 },
    { "Palette", 24, 103, 0x1700, 1 },
    { "Pane", 200, 200, 0, 0 },
    { "PNoise", 128, 32, 0, 6 },
    { "PreferencesMenu", 430, 12, 0x1100, 1 },
    { "PresetBrowser", 200, 100, 0, 2 },
    { "PresetInspector", 200, 100, 0, 2 },
    { "PresetManager", 400, 400, 0, 2 },
    { "PresetSaver", 26, 12, 0x1700, 2 },
    { "PresetSelector", 400, 400, 0, 2 },
    { "PresetTagger", 64, 12, 0x1100, 2 },
    { "Rack", 200, 400, 0, 1 },
    { "Radio/Buttongroup", 30, 100, 0x1700, 1 },
    { "RadiusDial", 64, 64, 0x1700, 1 },
    { "RangeSlider", 24, 103, 0x1700, 1 },
    { "Rec_Knob", 28, 28, 0x1700, 5 },
    { "Rotary Switch", 28, 28, 0x1700, 0 },
    { "RoundedPane", 200, 200, 0, 5 },
    { "Scale4", 132, 68, 0x1700, 3 },
    { "SegmentEnvelope", 256, 64, 0x1700, 3 },
    { "SegmentSelector", 256, 64, 0x1700, 3 },
    { "Shadow", 128, 32, 0, 6 },
    { "ShapeEditView", 300, 100, 0x1700, 6 },
    { "Slider", 24, 103, 0x1700, 0 },
    { "SnapshotDial", 129, 129, 0x1700, 1 },
    { "SplineEQ_View", 221, 117, 0x1700, 3 },
    { "SplineWave", 256, 64, 0x1100, 5 },
    { "StandardFilter", 128, 32, 0, 6 },
    { "Surface", 32, 32, 0, 6 },
    { "TagFilter", 200, 100, 0, 2 },
    { "TextInput", 64, 12, 0, 1 },
    { "TreeGraph", 24, 24, 0x1700, 6 },
    { "UnoSplineWave", 256, 64, 0x1100, 3 },
    { "UnoSplineSelect", 200, 16, 0x1700, 3 },
    { "ValueDisplay", 64, 12, 0x1100, 1 },
    { "ViewLight", 128, 32, 0, 6 },
    { "ViewPrimitive", 128, 32, 0x1700, 6 },
    { "WavetableSelector On-Off", 26, 12, 0x1700, 2 },
    { "Wire In", 24, 24, 0x1700, 1 },
    { "Wire Out", 24, 24, 0x1700, 1 },
    { "XY", 167, 167, 0x1700, 1 },
    { "ScrollView", 100, 100, 0, 1 },
    { "CursorsListView", 24, 24, 0x1700, 6 },
    { "CursorsDetailView", 24, 24, 0x1700, 6 },
    { "FilePad", 64, 64, 0x1700, 1 },
};

namespace {

// Stands in for a control class that is not part of this build yet: it keeps the bounds, the children and
// the setup lines of its row's type, so a skin that names the type still loads and saves whole.
class Placeholder : public KT_ViewControl {
public:
    Placeholder(KT_ViewMan* viewMan, const KT_Rect& bounds, int row, KT_ControlCreator creator)
        : KT_ViewControl(viewMan, &bounds)
        , mRow(row)
    {
        // The control carries the creator of its own row, so it can be traced back to the same
        // row's type.
        mCreator = creator;
        setDefaultName(kRows[row].name);
        const std::string type = kRows[row].name;
        // rfind with start position 0 is a prefix test: "Layout-Stack" gives 0, while a name
        // without that beginning gives npos. These types hold other controls, and the flag makes
        // the placeholder a naming scope.
        mIsContainer = type == "Rack" || type == "ScrollView" || type.rfind("Layout-", 0) == 0;
    }
    const char* getTypeName() const override { return kRows[mRow].name; }
    bool isNamingScope() const override { return mIsContainer; }

private:
    int mRow;
};

// A creator receives just the view manager and the bounds, with no room for a row index, so the
// index is compiled in as a template argument. bounds must point to four floats.
template <int Row>
KT_GuiObject* createPlaceholder(void* viewMan, const float* bounds)
{
    return new Placeholder(static_cast<KT_ViewMan*>(viewMan), KT_Rect { bounds[0], bounds[1], bounds[2], bounds[3] }, Row,
        &createPlaceholder<Row>);
}

// Expands the sequence 0 to kNumRows - 1 into one function address each, so element i creates the
// placeholder of kRows[i].
template <int... Rows>
constexpr std::array<KT_ControlTypeCreator, kNumRows> placeholderCreators(std::integer_sequence<int, Rows...>)
{
    return { &createPlaceholder<Rows>... };
}

// One creator per row, so the registry tells the rows' instance sizes and clones apart.
constexpr std::array<KT_ControlTypeCreator, kNumRows> kPlaceholders =
    placeholderCreators(std::make_integer_sequence<int, kNumRows>());

// The name is an owned copy, so the caller's string may go away after bind(). Width, height, label
// flags and menu group are read only when the type is appended as a new record; for a built-in row
// the table's values are used.
struct Binding {
    std::string name;
    KT_ControlTypeCreator creator;
    int instanceSize;
    float width, height;
    uint32_t labelFlags;
    int32_t menuGroup;
};

// Being a function-local static, the list is built on first use, so a bind() made during static
// initialisation already finds the entries below.
std::vector<Binding>& bindings()
{
    // The classes of this layer are bound from the start; layers above add theirs.
    static std::vector<Binding> list = {
        { "Label", &KT_View_Label::create, int(sizeof(KT_View_Label)), 64, 12, 0, 0 },
        { "Pane", &KT_View_Pane::create, int(sizeof(KT_View_Pane)), 200, 200, 0, 0 },
        { "CollPane", &KT_View_Pane::createCollapsible, int(sizeof(KT_View_Pane)), 200, 200, 0, 5 },
        { "Surface", &KT_View_Surface::create, int(sizeof(KT_View_Surface)), 32, 32, 0, 6 },
        { "RoundedPane", &KT_View_Pane::createRounded, int(sizeof(KT_View_Pane)), 200, 200, 0, 5 },
        { "Layout-LineFlow", &KT_Layout::create<KT_Layout::LineFlow>, int(sizeof(KT_Layout::LineFlow)), 100, 100, 0, 4 },
        { "Layout-Spacer", &KT_Layout::create<KT_Layout::Spacer>, int(sizeof(KT_Layout::Spacer)), 10, 10, 0, 4 },
        { "Layout-Stack", &KT_Layout::create<KT_Layout::Stack>, int(sizeof(KT_Layout::Stack)), 100, 100, 0, 4 },
    };
    return list;
}

// The result points into the vector, so it is valid only until the next bind() adds or removes an
// entry.
const Binding* findBinding(const char* name)
{
    for (const Binding& b : bindings())
        if (b.name == name)
            return &b;
    return nullptr;
}

bool isRow(const std::string& name)
{
    for (const Row& row : kRows)
        if (name == row.name)
            return true;
    return false;
}

// Walks the registrar's linked records for an exact, case-sensitive match; null means that the
// type is not registered.
KT_ControlTypeRecord* findSilently(KT_View_ControlsRegistrar* registrar, const char* name)
{
    for (KT_ControlTypeRecord* r = registrar->getFirstControlType(); r; r = r->next)
        if (std::strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}

// Creator and instance size change together because they describe the same class. The record's
// default size, label flags and menu group stay as registered.
void applyBinding(KT_ControlTypeRecord* record, const Binding& b)
{
    record->creator = b.creator;
    record->instanceSize = b.instanceSize;
}

} // namespace

// Binding "Knob" without giving a size stores 64 by 12, yet a registry filled afterwards still
// lists it at 48 by 48, since the row's values win.
void bind(const char* typeName, KT_ControlTypeCreator creator, int instanceSize, float width, float height,
    uint32_t labelFlags, int32_t menuGroup)
{
    if (!typeName || !*typeName)
        return;
    auto& list = bindings();
    // A null creator removes the binding. At the next filling a built-in row falls back to its
    // placeholder, and a name outside the table is no longer appended.
    if (!creator) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Binding& b) { return b.name == typeName; }),
            list.end());
        return;
    }
    Binding binding { typeName, creator, instanceSize, width, height, labelFlags, menuGroup };
    bool replaced = false;
    // Replacing in place keeps the entry's position, and with it the order in which types outside
    // the table are appended.
    for (Binding& b : list) {
        if (b.name == typeName) {
            b = binding;
            replaced = true;
        }
    }
    if (!replaced)
        list.push_back(binding);
}

void registerAll(KT_View_ControlsRegistrar* registrar)
{
    if (!registrar)
        return;
    // First pass: the rows go in by table order. The instance size has to follow the same choice
    // as the creator, the bound class's or Placeholder's.
    for (int i = 0; i < kNumRows; ++i) {
        const Row& row = kRows[i];
        const Binding* b = findBinding(row.name);
        registrar->registerControlType(
            KT_ControlTypeRecord::make(row.name, row.width, row.height, row.labelFlags, b ? b->creator : kPlaceholders[size_t(i)]),
            b ? b->instanceSize : int(sizeof(Placeholder)), row.menuGroup);
    }
    // Second pass: a record that existed before this call, such as a product's own type, receives
    // its bound creator here.
    for (const Binding& b : bindings()) {
        // A name without a record is appended only if it is not a row. Rows were offered in the
        // first pass with the table's values, and must not come in again with the binding's.
        KT_ControlTypeRecord* record = findSilently(registrar, b.name.c_str());
        if (record)
            applyBinding(record, b);
        else if (!isRow(b.name))
            registrar->registerControlType(
                KT_ControlTypeRecord::make(b.name.c_str(), b.width, b.height, b.labelFlags, b.creator),
                b.instanceSize, b.menuGroup);
    }
}

// Only the first row, "BumpFilter", is looked up, so a registry holding it counts as filled.
// Bindings made since that filling are then not applied by this call.
void ensureRegistered(KT_View_ControlsRegistrar* registrar)
{
    if (registrar && !findSilently(registrar, kRows[0].name))
        registerAll(registrar);
}

} // namespace KT_BuiltinControls
