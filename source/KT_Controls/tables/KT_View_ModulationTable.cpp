/*
 * Lists the parameters whose modulation source currently equals mWatchedModSource, one row each,
 * with cells to change the depth, delete the row or assign another. The parameter values are the
 * real state and mRows only mirrors them: edits write parameters under an undo record, and
 * refreshRows(), called after assigning or deleting and from the timer, brings the rows in line.
 * parseParameterList() has to run before that, because it fills mCandidates, which linked tables
 * read from their root table. The column interactions reach the table through modTable().
 */
#include "KT_View_ModulationTable.h"

#include "KT_BuiltinControls.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_ValueToString.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The cast is unchecked. It holds because these interactions and columns are created only in
// KT_View_ModulationTable::create(), so a different table type must not be given them.
KT_View_ModulationTable* modTable(KT_View_AbstractTableControl* table)
{
    return static_cast<KT_View_ModulationTable*>(table);
}

// Reads at most size bytes, so a fixed-size name field that is filled to the last byte and has no
// terminator still gives a proper string.
std::string text(const char* cell, size_t size)
{
    return std::string(cell, strnlen(cell, size));
}

class ParameterColumn : public AbstractTableColumn {
public:
    using AbstractTableColumn::AbstractTableColumn;
    void drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* textColour, KT_Colour* background,
        float y, float) override
    {
        drawTextCell(mTable, context, modTable(mTable)->parameterText(row).c_str(), border, textColour, background, mX,
            y, mWidth, mAlignment);
    }
};

// The column shows text and has no value to edit, hence the constant getValue() and empty
// setValue(). Only a press on the visible new-row placeholder does something: it opens the assign
// menu.
class ParameterInteraction : public ValueChooserMenuInteraction {
public:
    bool onMouseDown(vec2 point, int, int row) override
    {
        debugPrint("ModulationTableTableColumn_ParameterInteraction::onMouseDown");
        if (mTable->isNewRowIndex(row) && mTable->isNewRowVisible()) {
            debugPrint("ModulationTableTableColumn_ParameterInteraction::onMouseDown hier");
            modTable(mTable)->openAssignMenu(point);
        }
        return false;
    }
    int getValue(int) override { return 1; }
    void setValue(int, int) override {}
};

class DepthInteraction : public DragFloatValueInteraction {
public:
    using DragFloatValueInteraction::DragFloatValueInteraction;

    // True only for a real row whose source has no depth parameter. The placeholder and indices
    // outside the list give false.
    bool isValueMissing(int row) override
    {
        const auto& rows = modTable(mTable)->getRows();
        return row >= 0 && row < int(rows.size()) && !rows[size_t(row)].depth;
    }
    bool onMouseDown(vec2, int modifiers, int row) override
    {
        KT_parameter* depth = depthOf(row);
        const bool newRow = mTable->isNewRowIndex(row);
        if (depth && !newRow) {
            // The record is opened before the drag starts, so that it precedes the first
            // setValue() and the whole drag becomes one undo step, committed in onMouseUp().
            KT_ViewMan* vm = mTable->getViewManager();
            vm->addUndo(new KT_ViewControl_ParameterUndo(vm, "Change Parameter", depth, nullptr));
            mUndoOpen = true;
        }
        beginDrag(row, modifiers);
        // Comes after beginDrag(), to switch off a drag that has no parameter to change.
        if (!depth || newRow)
            setActive(false);
        return depth && !newRow;
    }
    void onMouseUp(int) override
    {
        fine = false;
        // Every column hears every release: only the press that opened a record closes it.
        if (mUndoOpen && !mTable->isNewRowIndex(mRow))
            mTable->getViewManager()->commitUndo();
        mUndoOpen = false;
    }
    // A real row without a depth parameter reads as 1, the top of the 0 to 1 range that getMin()
    // and getMax() give in that case. The placeholder reads as 0.
    float getValue(int row) override
    {
        if (mTable->isNewRowIndex(row))
            return 0;
        KT_parameter* depth = depthOf(row);
        return depth ? modTable(mTable)->currentValue(depth) : 1;
    }
    float getMin(int row) override
    {
        KT_parameter* depth = mTable->isNewRowIndex(row) ? nullptr : depthOf(row);
        return depth ? depth->min : 0;
    }
    float getMax(int row) override
    {
        KT_parameter* depth = mTable->isNewRowIndex(row) ? nullptr : depthOf(row);
        return depth ? depth->max : 1;
    }
    float getDefault(int row) override
    {
        KT_parameter* depth = mTable->isNewRowIndex(row) ? nullptr : depthOf(row);
        return depth ? depth->defaultValue : 0;
    }
    void setValue(int row, float value) override
    {
        KT_parameter* depth = mTable->isNewRowIndex(row) ? nullptr : depthOf(row);
        if (KT_View_Interface* vi = depth ? modTable(mTable)->viewInterface() : nullptr)
            vi->view_setParameter(depth->ParamID, &value);
    }

private:
    KT_parameter* depthOf(int row)
    {
        const auto& rows = modTable(mTable)->getRows();
        return row >= 0 && row < int(rows.size()) ? rows[size_t(row)].depth : nullptr;
    }
    bool mUndoOpen = false;
};

class DeleteInteraction : public AbstractTriggerColumnInteraction {
public:
    bool onMouseDown(vec2, int, int row) override
    {
        modTable(mTable)->deleteRow(row);
        return false;
    }
};

} // namespace

KT_GuiObject* KT_View_ModulationTable::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    // Each depth column gets its own DepthInteraction, because the object holds drag state such as
    // mUndoOpen.
    std::vector<AbstractTableColumn*> columns {
        new ParameterColumn("Parameter", 0, 0, new ParameterInteraction),
        new GenericTableColumn_FloatValueSlider("Mod Depth", 1, 1,
            new DepthInteraction(DragFloatValueInteraction::kHorizontal)),
        new GenericTableColumn_FloatValueDisplay("Mod Depth 2", 1, 2,
            new DepthInteraction(DragFloatValueInteraction::kVertical)),
        new GenericTableColumn_NoHeaderTrigger("Delete", 1, 3, new DeleteInteraction, "deleteRow"),
    };
    std::vector<TableToolbarButton*> buttons { new TableToolbarButton("Add", new AddRowInteraction, 0) };
    auto* made = new KT_View_ModulationTable(static_cast<KT_ViewMan*>(viewMan), &rect, columns, buttons);
    made->createPageActions();
    return made;
}

void KT_View_ModulationTable::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_ModulationTable)), 430, 12, 0x1100, 5);
}

KT_View_ModulationTable::KT_View_ModulationTable(KT_ViewMan* viewMan, const KT_Rect* bounds,
    std::vector<AbstractTableColumn*> columns, std::vector<TableToolbarButton*> buttons)
    : KT_View_AbstractTableControl(viewMan, bounds, std::move(columns), std::move(buttons))
{
    setDefaultName(kTypeName);
    mCreator = &KT_View_ModulationTable::create;
    // Collected into a local list, so mCandidates stays untouched until a source to watch is
    // chosen. The parameter with the widest range supplies the source names for the table: of two
    // with ranges 0 to 10 and 0 to 24, the second wins, and on a tie the first found stays.
    // Without any range above zero there are no names to choose from.
    std::vector<Assignment> all;
    parseParameterList(&all);
    const Assignment* widest = nullptr;
    for (const Assignment& a : all)
        if (!widest || int(a.source->max) - int(a.source->min) > int(widest->source->max) - int(widest->source->min))
            widest = &a;
    if (widest && int(widest->source->max) - int(widest->source->min) > 0) {
        mSourceMin = int(widest->source->min);
        mSourceMax = int(widest->source->max);
        mSourceNames = KT_ValueToString::getValueStrings(viewInterface(), widest->source, 0);
    }
    updateLayout();
    ++sInstances;
}

KT_View_ModulationTable::~KT_View_ModulationTable()
{
    --sInstances;
    debugPrint("instantCounter: %d", sInstances);
}

KT_View_Interface* KT_View_ModulationTable::viewInterface() const
{
    return mView ? mView->getViewInterface() : nullptr;
}

float KT_View_ModulationTable::currentValue(const KT_parameter* p) const
{
    KT_View_Interface* vi = viewInterface();
    return vi && p ? vi->getParameterValue(p->ParamID, false) : 0;
}

// The undo record has to be added before the value changes and committed after it. Without a view
// interface or parameter nothing happens and no record is left open.
void KT_View_ModulationTable::setValueWithUndo(KT_parameter* p, float value)
{
    KT_View_Interface* vi = viewInterface();
    if (!vi || !p)
        return;
    mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", p, nullptr));
    vi->view_setParameter(p->ParamID, &value);
    mView->commitUndo();
}

// Names are stored from mSourceMin upwards: with a minimum of 1, value 3 reads entry 2. A value
// outside the list gives an empty string.
std::string KT_View_ModulationTable::sourceName(int value) const
{
    const int index = value - mSourceMin;
    if (index < 0 || index >= int(mSourceNames.size()))
        return {};
    return text(mSourceNames[size_t(index)].text, KT_NameCell::kSize);
}

// Fills the given list, or mCandidates when target is null, with the parameters flagged
// kModSource. The list is cleared first, so without a view interface it ends up empty. Entries
// without module info are kept with a warning, and their depth stays unset.
void KT_View_ModulationTable::parseParameterList(std::vector<Assignment>* target)
{
    std::vector<Assignment>& list = target ? *target : mCandidates;
    list.clear();
    KT_View_Interface* vi = viewInterface();
    const int count = vi ? vi->getNumParameters() : 0;
    for (int i = 0; i < count; ++i) {
        auto* p = const_cast<KT_parameter*>(vi->getParamInfo(i, false));
        if (!p || !(p->flags & KT_parameter::kModSource))
            continue;
        // The maximum counts as exclusive: a parameter with max 24 is kept for watched source 23
        // and skipped for 24. The loops in setProperty() and performEditMenu() stop below
        // mSourceMax in the same way.
        if (mWatchedModSource >= 0 && int(p->max) <= mWatchedModSource)
            continue;
        Assignment a;
        a.source = p;
        a.module = vi->getModuleInfo(p->moduleIndex);
        // The depth parameter is looked up by module short name and companion name together.
        if (a.module && p->companionName[0]) {
            const std::string module = text(a.module->shortNames, sizeof a.module->shortNames);
            a.depth = vi->findParameter(module.c_str(), text(p->companionName, sizeof p->companionName).c_str());
        }
        list.push_back(a);
        if (!a.module)
            debugPrint(KT_LogLevel::warning, "WARNING! KT_View_ModulationTable::parseParameterList: no module info???");
    }
}

// Works in two passes: the first updates depth values and drops rows whose source has changed, the
// second appends candidates that now match. Rows that stay keep their order, and a repaint is
// requested only if something changed.
void KT_View_ModulationTable::refreshRows()
{
    bool changed = false;
    for (size_t i = 0; i < mRows.size();) {
        Assignment& row = mRows[i];
        const int source = int(currentValue(row.source));
        if (row.depth) {
            const float depth = currentValue(row.depth);
            if (depth != row.depthValue) {
                row.depthValue = depth;
                changed = true;
            }
        }
        if (source != mWatchedModSource) {
            debugPrint("removing %s %s", row.module ? row.module->displayName : "", row.source->longName);
            mRows.erase(mRows.begin() + std::ptrdiff_t(i));
            changed = true;
            // The index stays as it is, because the erase has moved the next row into this place.
            // The row reference is no longer valid here.
            continue;
        }
        ++i;
    }
    auto* root = static_cast<KT_View_ModulationTable*>(getRootTable());
    for (const Assignment& a : root->mCandidates) {
        if (int(currentValue(a.source)) != mWatchedModSource)
            continue;
        // Compared by ParamID, so a parameter that already has a row is not added again.
        const bool shown = std::any_of(mRows.begin(), mRows.end(),
            [&](const Assignment& r) { return r.source->ParamID == a.source->ParamID; });
        if (shown)
            continue;
        debugPrint("updating / adding %s %s", a.module ? a.module->displayName : "", a.source->longName);
        mRows.push_back(a);
        changed = true;
    }
    if (changed)
        invalidate();
}

void KT_View_ModulationTable::timer()
{
    if (!isVisible(false))
        return;
    // The counter stands still while the table is hidden, since the method returns before reaching
    // it.
    if (++mTimerCount >= kPollTicks) {
        refreshRows();
        mTimerCount = 0;
    }
}

// The linked table takes over the watched source at the moment of linking. A table of another
// type, or null, is linked without it.
void KT_View_ModulationTable::setNextTable(KT_View_AbstractTableControl* table)
{
    KT_View_AbstractTableControl::setNextTable(table);
    if (auto* next = dynamic_cast<KT_View_ModulationTable*>(table))
        next->mWatchedModSource = mWatchedModSource;
}

// Module and parameter name are joined by a colon, as in "Filter 1:Source". Without module info
// the text begins with the colon, and an index outside the rows gives "?".
std::string KT_View_ModulationTable::parameterText(int row)
{
    if (isNewRowIndex(row))
        return "-click to assign-";
    if (row < 0 || row >= int(mRows.size()))
        return "?";
    const Assignment& a = mRows[size_t(row)];
    return (a.module ? text(a.module->displayName, sizeof a.module->displayName) : std::string()) + ":"
        + text(a.source->longName, sizeof a.source->longName);
}

void KT_View_ModulationTable::openAssignMenu(vec2 point)
{
    KT_View_Interface* vi = viewInterface();
    if (!vi)
        return;
    auto* root = static_cast<KT_View_ModulationTable*>(getRootTable());
    // Gathers each module once, in the order of its first candidate, so that it gets a single
    // submenu. Candidates without a module are not offered.
    std::vector<const KT_ModuleInfo*> modules;
    for (const Assignment& a : root->mCandidates)
        if (a.module && std::find(modules.begin(), modules.end(), a.module) == modules.end())
            modules.push_back(a.module);
    mView->beginMenu(this, { point.x + mBounds.x, point.y + mBounds.y }, 0);
    for (const KT_ModuleInfo* module : modules) {
        if (!vi->isModuleFlagSet(text(module->shortNames, sizeof module->shortNames).c_str()))
            continue;
        const int sub = mView->addSubMenu(0, module->displayName, nullptr, true);
        for (const Assignment& a : root->mCandidates) {
            if (a.module != module)
                continue;
            const int v = int(currentValue(a.source));
            // A source value other than 0 means the parameter is already taken. It is listed
            // disabled with the current source in brackets, so an assignment cannot be overwritten
            // from here. The label is a local string that dies with this block, hence the copy
            // flag.
            if (v != 0) {
                const std::string entry = text(a.source->longName, sizeof a.source->longName) + " (" + sourceName(v) + ")";
                mView->addMenuItem(sub, kItemAssign, entry.c_str(), nullptr,
                    KT_ViewMan::kFlagDisabled | KT_ViewMan::kFlagCopyText, a.source);
            } else {
                mView->addMenuItem(sub, kItemAssign, a.source->longName, nullptr, KT_ViewMan::kFlagCheckable, a.source);
            }
        }
    }
    mView->popUpMenu(0, 0);
}

void KT_View_ModulationTable::deleteRow(int row)
{
    if (isNewRowIndex(row)) {
        setNewRowVisible(false);
        return;
    }
    if (row < 0 || row >= int(mRows.size()))
        return;
    // Both values must be read before the row goes. If the deleted row was the only one on last
    // page 2, the last page becomes 1 and the view moves there instead of showing an empty page.
    const int lastPage = getLastPage();
    const bool onLastPage = getPage() == lastPage;
    // Source 0 stands for unassigned. refreshRows() then removes the row, as its source no longer
    // equals the watched one.
    setValueWithUndo(mRows[size_t(row)].source, 0);
    refreshRows();
    if (onLastPage && getLastPage() != lastPage) {
        setPage(getLastPage());
        updateRows();
    }
}

bool KT_View_ModulationTable::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    if (item->id == kItemWatch && menuTag == kEditMenuTag) {
        setProperty("watchedModSource", 0, item->text);
        return true;
    }
    if (item->id == kItemAssign && (menuTag == 0 || menuTag == kEditMenuTag)) {
        auto* p = static_cast<KT_parameter*>(item->data);
        setValueWithUndo(p, float(mWatchedModSource));
        // Refreshing here shows the new row at once, without waiting for the next poll, and the
        // placeholder can then be hidden.
        refreshRows();
        setNewRowVisible(false);
        return true;
    }
    return KT_View_AbstractTableControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// The watched source is set by name and only on a table without a master. An unknown name leaves
// the current source in place, and the base class gets the property in either case.
void KT_View_ModulationTable::setProperty(const char* name, int id, const char* value)
{
    if (name && std::strcmp(name, "watchedModSource") == 0 && !getMasterTable()) {
        const char* v = value ? value : "";
        while (*v == ' ' || *v == '\t')
            ++v;
        // A bounded copy: a longer value than any source name simply matches none.
        char wanted[40];
        std::snprintf(wanted, sizeof wanted, "%s", v);
        bool found = false;
        for (int i = 0; i < mSourceMax - mSourceMin && i < int(mSourceNames.size()); ++i) {
            if (std::strncmp(mSourceNames[size_t(i)].text, wanted, sizeof wanted) != 0)
                continue;
            mWatchedModSource = mSourceMin + i;
            // The order matters: the candidate filter depends on mWatchedModSource, and
            // refreshRows() drops the rows of the previous source and adds those found among the
            // new candidates.
            parseParameterList();
            refreshRows();
            found = true;
            break;
        }
        if (!found)
            debugPrint(KT_LogLevel::error, "ERROR: mod source '%s' not found.. that's suboptimal..", wanted);
    }
    KT_View_AbstractTableControl::setProperty(name, id, value);
}

void KT_View_ModulationTable::outputProperties(std::FILE* file)
{
    KT_View_AbstractTableControl::outputProperties(file);
    if (!file) {
        debugPrint(KT_LogLevel::error, "ERROR! KT_View_ModulationTable::outputProperties file NULL?");
        return;
    }
    const std::string name = sourceName(mWatchedModSource);
    // Written only for a source above 0 that has a name, in the form setProperty() matches when it
    // is read back.
    if (mWatchedModSource > 0 && !name.empty())
        std::fprintf(file, "\nPROPERTY control='%s' name='%s' id='1' value='%s'", getName(), "watchedModSource",
            name.c_str());
}

bool KT_View_ModulationTable::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The base class is told that the menu is not its own, so its items go into the menu opened
    // above, which endEditMenu() finishes.
    KT_View_AbstractTableControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int sub = mView->addSubMenu(0, "Mod Source", nullptr, false);
    // The name is passed as label and as data, and handleMenuItem() hands the chosen label to
    // setProperty(). With minimum 0 and watched source 3, entry 3 gets the check mark.
    for (int i = 0; i < mSourceMax - mSourceMin && i < int(mSourceNames.size()); ++i)
        mView->addMenuItem(sub, kItemWatch, mSourceNames[size_t(i)].text, nullptr,
            KT_ViewMan::kFlagCheckable | (i == mWatchedModSource - mSourceMin ? KT_ViewMan::kFlagChecked : 0),
            mSourceNames[size_t(i)].text);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    return endEditMenu(ownMenu);
}
