/*
 * Draws and edits a table with one row per map entry, plus a template row whose index equals the
 * entry count. Column interactions reach their record through rowRecord: a drag writes the record
 * at once and is reported on mouse-up, while a press opens a menu whose choice comes back through
 * handleMenuItem. Choosing a parameter or a "Last Clicked" item on the template sends
 * ADD_MIDI_ASSIGN; changes to existing rows go out through sendRowChanged. Reloads start in
 * receiveCom or timer, which share mLastFileVersion so that neither repeats a version already
 * loaded. The constructor builds the parameter and module lists that the parameter menu uses.
 */
#include "KT_View_MidiAssignMenu.h"

#include "KT_BuiltinControls.h"
#include "KT_ConstantTables.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_PreferencesView.h"
#include "KT_Printf.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {


using Assign = MidiAssignMap::Assign;
// These two values are positions in kMidiAssignModeNames as well as stored modes: handleMenuItem
// finds a mode by its label and stores the index it found. Reordering that table means changing
// them too.
constexpr int kModeSelected = 6;
constexpr int kModeFineSelected = 7;
constexpr int kNumModes = int(std::size(kMidiAssignModeNames));
constexpr int kNumTypes = int(std::size(kControllerKindNames));

// In these two modes the row shows a fixed text, and its stored parameter is neither displayed nor
// marked in the menu.
bool isLastClicked(int mode)
{
    return mode == kModeSelected || mode == kModeFineSelected;
}

// The cast is unchecked, so the columns and interactions in this file may be attached to a
// KT_View_MidiAssignMenu and to no other table.
KT_View_MidiAssignMenu* pane(KT_View_AbstractTableControl* table)
{
    return static_cast<KT_View_MidiAssignMenu*>(table);
}

std::string moduleFullName(const KT_ModuleInfo* module)
{
    // strnlen stops at the array size, so a name that fills displayName without a terminating zero
    // is still read within bounds. A null module gives an empty string, which buildParameterLists
    // tests for.
    return module ? std::string(module->displayName, strnlen(module->displayName, sizeof module->displayName)) : "";
}

// Columns name their width properties themselves ("widthChannel" rather than "width" + header).
class NamedParameterColumn : public AbstractTableColumn {
public:
    NamedParameterColumn(AbstractTableColumnInteraction* interaction)
        : AbstractTableColumn("Parameter", 0, KT_View_MidiAssignMenu::kColParameter, interaction)
    {
    }
    std::string getWidthPropertyName() const override { return "widthParamName"; }
    void drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* text, KT_Colour* background, float y,
        float) override
    {
        KT_View_MidiAssignMenu* p = pane(mTable);
        // The template row has the index just past the last map entry. It alone takes the pane's
        // font alignment; the other rows pass 0.
        const bool newRow = row == p->getNumRows();
        drawTextCell(mTable, context, p->parameterText(row).c_str(), border, text, background, mX, y, mWidth,
            newRow ? p->getFontAlignment() : 0);
    }
};

class EnumColumn : public GenericTableColumn_Enum {
public:
    EnumColumn(const char* header, const char* widthName, int id, IntValueInteraction* interaction,
        const KT_NameCell* names, int count)
        : GenericTableColumn_Enum(header, 1, id, interaction, names, count)
        , mWidthProperty(widthName)
    {
    }
    std::string getWidthPropertyName() const override { return mWidthProperty; }

private:
    std::string mWidthProperty;
};

class DeleteColumn : public GenericTableColumn_NoHeaderTrigger {
public:
    using GenericTableColumn_NoHeaderTrigger::GenericTableColumn_NoHeaderTrigger;
};

// Interactions ----------------------------------------------------------------------------------------------

/** The field of a row record that a column edits. */
using Field = int (*)(Assign&, const int* set);

// Like the other accessors below, it reads when set is null and writes first when it is not, then
// returns the stored value. One function therefore serves both getValue and setValue. The byte
// fields narrow the input, so 256 would be stored as 0.
int channelField(Assign& a, const int* set)
{
    if (set)
        a.channel = uint8_t(*set);
    return a.channel;
}
int controllerField(Assign& a, const int* set)
{
    if (set)
        a.controller = uint8_t(*set);
    return a.controller;
}
int modeField(Assign& a, const int* set)
{
    if (set)
        a.mode = uint8_t(*set);
    return a.mode;
}
int typeField(Assign& a, const int* set)
{
    if (set)
        a.controllerType = uint8_t(*set);
    return a.controllerType;
}
int parameterField(Assign& a, const int* set)
{
    // The parameter is stored as a full int, without the narrowing of the byte fields, because
    // parameter numbers can exceed 255.
    if (set)
        a.parameter = *set;
    return a.parameter;
}

// Connects a column to one field of the row's record. Base supplies the gesture, such as a drag or
// a menu, and the Field accessor supplies the storage.
template <class Base>
class FieldInteraction : public Base {
public:
    explicit FieldInteraction(Field field)
        : mField(field)
    {
    }
    int getValue(int row) override
    {
        Assign* a = pane(this->mTable)->rowRecord(row);
        // A row that has neither a map entry nor the template reads as 0, and setValue ignores it.
        return a ? mField(*a, nullptr) : 0;
    }
    // Changes the record in memory and sends nothing. For a drag on an existing row, mouseUp sends
    // the message afterwards.
    void setValue(int row, int value) override
    {
        if (Assign* a = pane(this->mTable)->rowRecord(row))
            mField(*a, &value);
    }

protected:
    Field mField;
};

class ChannelInteraction : public FieldInteraction<DragIntValueInteraction> {
public:
    ChannelInteraction()
        : FieldInteraction(channelField)
    {
        sensitivity = 2.0f / 17.0f;
        valueMin = 1;
        valueMax = 16;
    }
    // Channels are stored from 1 and labels are indexed from 0, so channel 1 gives label 0 and
    // channel 16 gives label 15.
    int getDisplayIndex(int row) override { return getValue(row) - 1; }
};

class ControllerInteraction : public FieldInteraction<DragIntValueInteraction> {
public:
    ControllerInteraction()
        : FieldInteraction(controllerField)
    {
        sensitivity = 2.0f / 17.0f;
        valueMin = 1;
        valueMax = 127;
    }
    // Maps a controller number to an index in kControllerNumberLabels, where the 127 single labels
    // come first and the pair labels follow. Controller 7 gives 6 in the ordinary case. With type
    // 3 and a value below 32 it gives 7 + 127 = 134, while controller 40 of type 3 still gives 39.
    int getDisplayIndex(int row) override
    {
        Assign* a = pane(mTable)->rowRecord(row);
        const int value = getValue(row);
        if (a && a->controllerType == 3 && value < 32)
            return value + 127;
        // Controllers above 127 come only from damaged files: they must not reach the pair labels.
        return value >= 1 && value <= 127 ? value - 1 : -1;
    }
};

/** Mode, type and parameter: a press opens the column's menu. */
class MenuInteraction : public FieldInteraction<ValueChooserMenuInteraction> {
public:
    MenuInteraction(Field field, int column)
        : FieldInteraction(field)
        , mColumn(column)
    {
    }
    bool onMouseDown(vec2 point, int, int row) override
    {
        // The parameter menu is built from modules and parameters, while mode and type are short
        // value lists, hence the two different openers.
        if (mColumn == KT_View_MidiAssignMenu::kColParameter)
            pane(mTable)->openParameterMenu(point, row);
        else
            pane(mTable)->openEnumMenu(point, mColumn, row);
        return false;
    }

private:
    int mColumn;
};

class DeleteInteraction : public AbstractTriggerColumnInteraction {
public:
    bool onMouseDown(vec2, int, int row) override
    {
        pane(mTable)->deleteRow(row);
        return false;
    }
};

class DeleteAllInteraction : public AbstractTriggerColumnInteraction {
public:
    bool onMouseDown(vec2, int, int) override
    {
        pane(mTable)->deleteAllMidiAssigns();
        return false;
    }
};

// Gives a toolbar button its own property names for width and x offset, so that "Add" and "Delete
// All" can be laid out separately.
template <class Base>
class NamedButton : public Base {
public:
    NamedButton(const char* label, AbstractTriggerColumnInteraction* interaction, int flag, const char* widthName,
        const char* offsetName)
        : Base(label, interaction, flag)
        , mWidthProperty(widthName)
        , mOffsetProperty(offsetName)
    {
    }
    std::string getWidthPropertyName() const override { return mWidthProperty; }
    std::string getOffsetXPropertyName() const override { return mOffsetProperty; }

private:
    std::string mWidthProperty, mOffsetProperty;
};

class MakeDefaultAction : public View_ButtonAction {
public:
    explicit MakeDefaultAction(KT_View_MidiAssignMenu* owner)
        : View_ButtonAction(owner, "Control A/B make default", true)
        , mOwner(owner)
    {
    }
    void perform() override
    {
        debugPrint("KT_View_MidiAssignMenu_Control_AB_MakeDefaultAction:executeAction");
        mOwner->saveCurrentControlAB_asDefault();
    }

private:
    KT_View_MidiAssignMenu* mOwner;
};

} // namespace

KT_GuiObject* KT_View_MidiAssignMenu::create(void* viewMan, const float* bounds)
{
    // The caller must pass at least four floats in bounds, and viewMan must really point to a
    // KT_ViewMan, as it is cast without a check below.
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    // The order must follow enum Column: cellText uses a column number as an index into mColumns
    // and casts the entries from Channel to Type to GenericTableColumn_Enum.
    std::vector<AbstractTableColumn*> columns {
        new NamedParameterColumn(new MenuInteraction(parameterField, kColParameter)),
        new EnumColumn("Channel", "widthChannel", kColChannel, new ChannelInteraction, kMidiChannelLabels,
            int(std::size(kMidiChannelLabels))),
        new EnumColumn("Controller", "widthControllerNr", kColController, new ControllerInteraction,
            kControllerNumberLabels.data(), int(kControllerNumberLabels.size())),
        new EnumColumn("Mode", "widthMode", kColMode, new MenuInteraction(modeField, kColMode), kMidiAssignModeNames,
            kNumModes),
        new EnumColumn("Type", "widthResolution", kColType, new MenuInteraction(typeField, kColType),
            kControllerKindNames, kNumTypes),
        new DeleteColumn("Delete", 1, kColDelete, new DeleteInteraction, "Delete"),
    };
    std::vector<TableToolbarButton*> buttons {
        new NamedButton<TableToolbarAddRowButton>("Add", new AddRowInteraction, 0, "widthAddButton",
            "offsetXAddButton"),
        new NamedButton<TableToolbarDeleteAllButton>("Delete All", new DeleteAllInteraction, 1, "widthDeleteAll",
            "offsetXDeleteAll"),
    };
    auto* made = new KT_View_MidiAssignMenu(static_cast<KT_ViewMan*>(viewMan), &rect, columns, buttons);
    // The action keeps a plain pointer to the pane, so it can be created only once the pane
    // exists.
    made->addAction(std::make_unique<MakeDefaultAction>(made));
    return made;
}

void KT_View_MidiAssignMenu::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_MidiAssignMenu)), 430, 12, 0x1100, 1);
}

KT_View_MidiAssignMenu::KT_View_MidiAssignMenu(KT_ViewMan* viewMan, const KT_Rect* bounds,
    std::vector<AbstractTableColumn*> columns, std::vector<TableToolbarButton*> buttons)
    : KT_View_AbstractTableControl(viewMan, bounds, std::move(columns), std::move(buttons))
{
    setDefaultName(kTypeName);
    debugPrint("KT_View_MidiAssignMenu::KT_View_MidiAssignMenu number of graphics: %d", int(mNumGraphics));
    mCreator = &KT_View_MidiAssignMenu::create;
    // The starting values of the pending row. Mode 1 is also the value that setNewRowVisible and
    // handleMenuItem put back after a "Last Clicked" mode.
    mNewRowTemplate.channel = 1;
    mNewRowTemplate.controller = 1;
    mNewRowTemplate.parameter = 0;
    mNewRowTemplate.mode = 1;
    mNewRowTemplate.controllerType = 2;
    const bool synth = viewMan && viewMan->getPluginInfo().isSynth;
    // The last mode offered in the mode menu: 3 + 2 * 1 = 5 for a synth and 3 otherwise. Modes 6
    // and 7 stay outside this range because they are chosen in the parameter menu.
    mModeLast = 3 + 2 * int(synth);
    mGapXColumn = 10;
    mGapYRow = 5;
    buildParameterLists();
    updateLayout();
    setTimerClient(true);
}

// Collects the parameters that may be assigned and the distinct names of their modules. The
// constructor is its one caller, and the pane keeps the raw pointers afterwards, so the parameters
// must stay in place for as long as the pane lives.
void KT_View_MidiAssignMenu::buildParameterLists()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const int count = vi ? vi->getNumParameters() : 0;
    for (int i = 0; i < count; ++i) {
        auto* p = const_cast<KT_parameter*>(vi->getParamInfo(i, false));
        if (!p)
            continue;
        const int kind = p->kind();
        if (kind == KT_parameter::kKindMeter || kind == KT_parameter::kKindData || kind == KT_parameter::kKindReference)
            continue;
        // Besides the flagged parameters, one whose minimum equals its maximum is left out, since
        // a controller could not change it.
        if ((p->flags & (KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu | KT_parameter::kNoMidiLearn))
            || p->min == p->max)
            continue;
        // The parameter is added before its module is looked up, so one without module info is
        // still returned by getAssignableParameters although it contributes no module name.
        mAssignable.push_back(p);
        const KT_ModuleInfo* module = vi->getModuleInfo(p->moduleIndex);
        if (!module) {
            debugPrint("no module info???");
            continue;
        }
        const std::string name = moduleFullName(module);
        if (name.empty())
            debugPrint("what?? no module name?");
        else if (std::find(mModuleNames.begin(), mModuleNames.end(), name) == mModuleNames.end())
            mModuleNames.push_back(name);
    }
    // openParameterMenu keeps this order inside each submenu. The sort is stable, so parameters
    // with equal names stay in index order, and the comparison looks at no more than 60
    // characters.
    std::stable_sort(mAssignable.begin(), mAssignable.end(),
        [](const KT_parameter* a, const KT_parameter* b) { return std::strncmp(a->longName, b->longName, 60) < 0; });
    std::sort(mModuleNames.begin(), mModuleNames.end());
    // With a single module its name would tell the user nothing, so parameterText leaves out the
    // "module:" prefix and openParameterMenu puts the items directly in the root menu. With two or
    // more modules mFlatModuleNames stays empty.
    if (mModuleNames.size() == 1)
        mFlatModuleNames = mModuleNames;
}

MidiAssignMap* KT_View_MidiAssignMenu::getMap()
{
    KT_PreferencesView* store = mView ? mView->getPreferencesView() : nullptr;
    return store ? store->getMidiAssignMap() : nullptr;
}

// Counts map entries only and leaves out the template row. Without a map the count is 0, which
// makes row 0 the template.
int KT_View_MidiAssignMenu::getNumRows()
{
    MidiAssignMap* map = getMap();
    return map ? map->getNumberOfMIDIassigns() : 0;
}

// With 3 entries, rows 0 to 2 point into the map's own array, row 3 is the template, and row 4 or
// -1 gives null. The pointer leads into live data, so fetch it again after anything that may
// reload the map.
MidiAssignMap::Assign* KT_View_MidiAssignMenu::rowRecord(int row)
{
    MidiAssignMap* map = getMap();
    const int n = map ? map->getNumberOfMIDIassigns() : 0;
    if (row >= 0 && row < n)
        return map->getAssigns() + row;
    return row == n ? &mNewRowTemplate : nullptr;
}

std::string KT_View_MidiAssignMenu::parameterText(int row)
{
    if (row == getNumRows())
        return " -not assigned- ";
    Assign* a = rowRecord(row);
    if (!a)
        return "?";
    if (a->mode == kModeSelected)
        return "Last Clicked Control";
    if (a->mode == kModeFineSelected)
        return "Last Clicked Control Fine";
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // The stored number is a ParamID, as handleMenuItem writes it, and is used here as the index
    // for getParamInfo. It comes from the map and may not fit this plug-in, so it is checked
    // against the parameter count first and shown as "?" when out of range.
    const KT_parameter* p = vi && a->parameter >= 0 && a->parameter < vi->getNumParameters()
        ? vi->getParamInfo(a->parameter, false)
        : nullptr;
    if (!p)
        return "?";
    const std::string module = moduleFullName(vi->getModuleInfo(p->moduleIndex));
    const std::string name(p->longName, strnlen(p->longName, sizeof p->longName));
    if (std::find(mFlatModuleNames.begin(), mFlatModuleNames.end(), module) != mFlatModuleNames.end())
        return name;
    return module + ":" + name;
}

std::string KT_View_MidiAssignMenu::cellText(int column, int row)
{
    // Columns outside Channel to Type have no enumerated label and fall back to the parameter
    // text. This also keeps the cast below away from the parameter and delete columns.
    if (column <= kColParameter || column >= kColDelete || column >= int(mColumns.size()))
        return parameterText(row);
    return static_cast<GenericTableColumn_Enum*>(mColumns[size_t(column)].get())->cellText(row);
}

// Menus ------------------------------------------------------------------------------------------------------

void KT_View_MidiAssignMenu::openParameterMenu(vec2 point, int row)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    Assign* a = rowRecord(row);
    if (!vi || !a)
        return;
    const bool newRow = row == getNumRows();
    mView->beginMenu(this, point, 0);
    for (const std::string& name : mModuleNames) {
        const KT_ModuleInfo* module = vi->findModule(name.c_str());
        if (!module)
            continue;
        std::vector<KT_parameter*> params;
        // Filtering first lets a module without assignable parameters be skipped before an empty
        // submenu is created for it.
        for (KT_parameter* p : mAssignable)
            if (p->moduleIndex == module->moduleIndex)
                params.push_back(p);
        if (params.empty())
            continue;
        const bool flat = std::find(mFlatModuleNames.begin(), mFlatModuleNames.end(), name) != mFlatModuleNames.end();
        const int menu = flat ? 0 : mView->addSubMenu(0, name.c_str(), nullptr, true);
        for (KT_parameter* p : params) {
            // A "Last Clicked" row can still hold a parameter number, for example 0, so the mode
            // is tested as well. Otherwise parameter 0 would appear marked next to the "Last
            // Clicked" item.
            const bool marked = !newRow && !isLastClicked(a->mode) && p->ParamID == a->parameter;
            // The id carries the ParamID in its upper 16 bits and the kind 6 in its lower 16.
            // ParamID 300 is taken apart again in handleMenuItem as argument 300 and kind 6.
            mView->addMenuItem(menu, (p->ParamID << 16) | 6, p->longName, nullptr, marked ? 0x60000 : 0x20000, p);
        }
    }
    // 0x50005 and 0x60005 split into kind 5 with arguments 5 and 6. The argument only selects the
    // branch in handleMenuItem; the label passed as data decides which mode is stored.
    mView->addMenuItem(0, 0x50005, "Last Clicked Control", nullptr, a->mode == kModeSelected ? 0x60000 : 0x20000,
        const_cast<char*>(kMidiAssignModeNames[kModeSelected].text));
    mView->addMenuItem(0, 0x60005, "Last Clicked Control Fine", nullptr,
        a->mode == kModeFineSelected ? 0x60000 : 0x20000,
        const_cast<char*>(kMidiAssignModeNames[kModeFineSelected].text));
    mView->popUpMenu(0, 0);
}

void KT_View_MidiAssignMenu::openEnumMenu(vec2 point, int column, int row)
{
    Assign* a = rowRecord(row);
    if (!mView || !a)
        return;
    mView->beginMenu(this, point, 0);
    if (column == kColMode) {
        // A "Last Clicked" row is offered its current mode alone, because first and last are both
        // a->mode. An existing row leaves that mode when a parameter is chosen for it.
        if (isLastClicked(a->mode))
            addValueMenuItems(this, column, a->mode, a->mode, a->mode, kMidiAssignModeNames, kNumModes);
        else
            addValueMenuItems(this, column, mModeFirst, mModeLast, a->mode, kMidiAssignModeNames, kNumModes);
    } else {
        addValueMenuItems(this, column, mTypeFirst, mTypeLast, a->controllerType, kControllerKindNames, kNumTypes);
    }
    mView->popUpMenu(0, 0);
}

// Applies the user's choice to the selected row. The id's lower half gives the kind of item and
// its upper half the argument; items that match no branch here go to the base class.
bool KT_View_MidiAssignMenu::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    const int kind = item->id & 0xffff;
    // The unsigned cast keeps the argument between 0 and 65535 even when the id's top bit is set.
    // ParamID 40000, for example, would otherwise come back negative.
    const int argument = int(uint32_t(item->id) >> 16);
    // The choice goes to mSelectedRow, not to the row number given to the menu opener, so the
    // pressed row has to be the selected one when the choice arrives.
    const int row = mSelectedRow;
    const bool newRow = row == getNumRows();
    Assign* a = rowRecord(row);
    if (a && kind == 6 && (menuTag == 0 || menuTag == kEditMenuTag)) {
        const auto* p = static_cast<const KT_parameter*>(item->data);
        // The item's parameter pointer is preferred because it gives the complete ParamID; the
        // argument holds just its lower 16 bits.
        const int parameter = p ? p->ParamID : argument;
        if (newRow) {
            mNewRowTemplate.parameter = parameter;
            send("ADD_MIDI_ASSIGN", MidiAssignMap::printAssign(mNewRowTemplate, mView->getViewInterface()));
            mShowNewRow = false;
        } else {
            // Without this step the row would keep showing "Last Clicked Control" and hide the
            // parameter just chosen, since parameterText looks at the mode first.
            if (isLastClicked(a->mode))
                a->mode = 1;
            a->parameter = parameter;
            sendRowChanged(row);
        }
        invalidate();
        return true;
    }
    if (a && menuTag == 0 && kind == 5 && (argument == kColMode || argument == kColType) && item->data) {
        const KT_NameCell* names = argument == kColMode ? kMidiAssignModeNames : kControllerKindNames;
        const int first = argument == kColMode ? mModeFirst : mTypeFirst;
        // The mode menu of a "Last Clicked" row shows mode 6 or 7, which lies above mModeLast.
        // Raising the limit to the current mode lets the search find that label too.
        const int last = argument == kColMode ? std::max(mModeLast, int(a->mode)) : mTypeLast;
        for (int i = first; i <= last && i < (argument == kColMode ? kNumModes : kNumTypes); ++i) {
            // The value is found by comparing label texts, and the first match wins, so labels
            // within the searched range must differ from one another.
            if (std::strncmp(names[i].text, static_cast<const char*>(item->data), KT_NameCell::kSize) != 0)
                continue;
            if (argument == kColMode)
                a->mode = uint8_t(i);
            else
                a->controllerType = uint8_t(i);
            // On the template, a new mode or type is merely remembered. It goes out later, when
            // choosing a parameter sends the whole row.
            if (!newRow)
                sendRowChanged(row);
            break;
        }
        invalidate();
        return true;
    }
    if (a && menuTag == 0 && kind == 5 && (argument == 5 || argument == 6) && item->data) {
        for (int i = 0; i < 9; ++i) {
            if (std::strncmp(kMidiAssignModeNames[i].text, static_cast<const char*>(item->data), KT_NameCell::kSize))
                continue;
            if (newRow) {
                // For the new row, a is the template itself. It takes the chosen mode just long
                // enough to be printed into the message and then returns to mode 1, so the next
                // new row starts as an ordinary assignment.
                mNewRowTemplate.mode = uint8_t(i);
                mNewRowTemplate.parameter = 0;
                send("ADD_MIDI_ASSIGN", MidiAssignMap::printAssign(mNewRowTemplate, mView->getViewInterface()));
                mNewRowTemplate.mode = 1;
                mShowNewRow = false;
            } else {
                a->mode = uint8_t(i);
                sendRowChanged(row);
            }
            break;
        }
        invalidate();
        return true;
    }
    return KT_View_AbstractTableControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// Rows ---------------------------------------------------------------------------------------------------------

void KT_View_MidiAssignMenu::send(const char* subject, const std::string& text)
{
    // Without a view manager or view interface the message is dropped silently.
    if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr)
        vi->sendInterComMessage("Preferences", subject, text.c_str());
}

void KT_View_MidiAssignMenu::sendRowChanged(int row)
{
    Assign* a = rowRecord(row);
    // rowRecord also returns a record for the template, so the row number is tested separately: a
    // row that is not yet in the map must not be reported as changed.
    if (!a || row >= getNumRows())
        return;
    send("SINGLE_MIDI_ASSIGN_CHANGED", std::to_string(row) + "->" + MidiAssignMap::printAssign(*a, mView->getViewInterface()));
}

void KT_View_MidiAssignMenu::setNewRowVisible(bool show)
{
    if (show && isLastClicked(mNewRowTemplate.mode))
        mNewRowTemplate.mode = 1;
    KT_View_AbstractTableControl::setNewRowVisible(show);
}

void KT_View_MidiAssignMenu::deleteRow(int row)
{
    MidiAssignMap* map = getMap();
    const int n = getNumRows();
    if (map && row >= 0 && row < n) {
        {
            std::lock_guard lock(map->getMutex());
            map->setNumberOfMIDIassigns(n - 1);
        }
        send("SINGLE_MIDI_ASSIGN_DELETED", std::to_string(mSelectedRow));
        mSelectedVisibleRow = -1;
        // The pending row was never part of the map, so hiding it is enough and no message is
        // sent.
        mSelectedRow = -1;
    } else if (row == n && mShowNewRow) {
        mShowNewRow = false;
    }
    invalidate();
}

// Deletes nothing itself, but brings up the confirmation pane. The log line is also reached when
// the table is empty or the pane is already visible.
void KT_View_MidiAssignMenu::deleteAllMidiAssigns()
{
    KT_ViewControl* confirm = getDeleteAllPane();
    if (confirm && !confirm->isVisible(false) && getNumRows() > 0) {
        confirm->setVisible(true, -1, false);
        if (confirm->getZOrder() != 0 && mView) {
            // Taking the pane off the on-top list and adding it again moves it in front of other
            // on-top controls.
            mView->removeOnTop(confirm);
            mView->setOnTopControl(confirm, true);
        }
        confirm->invalidate();
    } else {
        debugPrint("KT_View_MidiAssignMenu::deleteAllMidiAssigns -> no pane attached!");
    }
    invalidate();
}

void KT_View_MidiAssignMenu::saveCurrentControlAB_asDefault()
{
    debugPrint("KT_View_MidiAssignMenu::saveCurrentControlAB_asDefault()");
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    KT_parameter* a = vi ? vi->findParameter("PCore", "CtrlA") : nullptr;
    // Both parameters are looked up before the first preference is written, so a missing CtrlB
    // leaves the Control A default untouched as well.
    if (!a) {
        debugPrint(KT_LogLevel::warning, "KT_View_MidiAssignMenu_Control_AB_MakeDefaultAction::executeAction, !controlA");
        return;
    }
    KT_parameter* b = vi->findParameter("PCore", "CtrlB");
    if (!b) {
        debugPrint(KT_LogLevel::warning, "KT_View_MidiAssignMenu_Control_AB_MakeDefaultAction::executeAction, !controlB");
        return;
    }
    std::vector<KT_NameCell> options;
    buildMidiControllerOptionList(options);
    const std::pair<KT_parameter*, const char*> which[] = { { a, "Control A Default" }, { b, "Control B Default" } };
    for (const auto& [p, key] : which) {
        // The parameter's value is cut to a whole number and used as an index into the option
        // list. A value of 5 stores the text of options[5], so the preference holds the label, not
        // the number. A value outside the list leaves that preference as it was.
        const int k = int(vi->getParameterValue(p->ParamID, false));
        if (k >= 0 && k < int(options.size()))
            mView->setPreference("AudioPrefs", key, options[size_t(k)].text, 0, 3, true);
    }
}

bool KT_View_MidiAssignMenu::readVersion(const char* text, int& version)
{
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Rejects text without digits and numbers that do not fit. ERANGE covers overflow of long, and
    // the INT limits matter where long is wider than int.
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    // "12" followed by a newline gives 12, while "12x" and "1 2" are refused. On failure version
    // keeps its former value.
    if (*end)
        return false;
    version = int(value);
    return true;
}

// Events -------------------------------------------------------------------------------------------------------

void KT_View_MidiAssignMenu::mouseDrag(vec2 point, int)
{
    // The template row is left out: dragging its channel or controller changes mNewRowTemplate,
    // which is sent only when the row is added.
    if (handleDrag(point) && mSelectedRow >= 0 && mSelectedRow < getNumRows())
        mDragChanged = true;
}

void KT_View_MidiAssignMenu::mouseUp(vec2 point, int modifiers)
{
    // The flag set by mouseDrag turns a drag of many steps into one message holding the final
    // values. It is cleared even when no row is selected, so it cannot carry over to a later
    // click.
    KT_View_AbstractTableControl::mouseUp(point, modifiers);
    if (mDragChanged && mSelectedVisibleRow >= 0)
        sendRowChanged(mSelectedRow);
    mDragChanged = false;
}

// Remembering the version here is what keeps the announcement and the poll from loading the same
// one twice. mLastFileVersion starts at -1.
void KT_View_MidiAssignMenu::reload(int version)
{
    if (mView)
        mView->loadMidiAssignments();
    invalidate();
    mLastFileVersion = version;
}

void KT_View_MidiAssignMenu::receiveCom(const char* subject, const char* text)
{
    debugPrint("KT_View_MidiAssignMenu::receiveCom: %s %s", subject ? subject : "", text ? text : "");
    if (!subject || std::strcmp(subject, "MIDI_ASSIGN_MAP_CHANGED") != 0)
        return;
    int version = 0;
    if (!readVersion(text, version)) {
        debugPrint(KT_LogLevel::warning, "format error.. will not do anything");
        return;
    }
    // Any different number triggers a reload, including a lower one, so versions need not
    // increase.
    if (version != mLastFileVersion)
        reload(version);
}

void KT_View_MidiAssignMenu::timer()
{
    // Looks at the file version on every 25th tick. The counter restarts even while the pane is
    // hidden, so a pane that becomes visible again picks up a missed change within 25 ticks.
    // Announcements in receiveCom do not depend on visibility.
    if (++mTimerCount >= kPollTicks) {
        mTimerCount = 0;
        if (isVisible(false))
            if (const int version = MidiAssignMap::getFileVersion(); version != mLastFileVersion)
                reload(version);
    }
    // Once the confirmation pane is missing or hidden, one redraw refreshes the toolbar. Clearing
    // the flag stops this from repeating on each tick.
    if (mDeleteAllPaneShown) {
        KT_ViewControl* confirm = getDeleteAllPane();
        if (!confirm || !confirm->isVisible(false)) {
            debugPrint("KT_View_MidiAssignMenu::timer resetting button state because client pane is null / not visible");
            invalidate();
            mDeleteAllPaneShown = false;
        }
    }
}

void KT_View_MidiAssignMenu::setVisible(bool visible, int layers, bool withSiblings)
{
    KT_View_AbstractTableControl::setVisible(visible, layers, withSiblings);
    // mOverlayMemory is a member, so each pane keeps its own three bytes from one visibility
    // change to the next.
    hideOverlayPanes(mOverlayMemory, visible, mView);
}
