/*
 * Carries out the UI editor's operations on a control tree: edit marks, undo records, selection,
 * cloning, lookups and the inspector panel that mirrors the selected control. Tree walks go to the
 * first child and then to the next sibling, in some methods only on request, so a call on one
 * control can also reach the siblings after it. setSelection links the outermost selected controls
 * into a chain through mNextSelected, and addEditUndo and clone follow that chain from the control
 * they are called on. Selecting a control refreshes the inspector, which finds its rows by name
 * and uses clone to make the ones it lacks.
 */
#include "KT_ViewControl.h"
#include "KT_Console.h"

#include "KT_InspectorRow.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Clones nest (children, siblings, the rest of the selection); the outermost one rebuilds the selection
// chain once the marks have passed to the copies.
int sCloneDepth = 0;

constexpr float kRowHeight = 20;
// Layer masks with one bit per layer: 1 is the first layer and 4 the third. showRow moves a row
// between these layers and leaves its visible flag alone.
constexpr int kShownLayers = 1;
constexpr int kHiddenLayers = 4;
constexpr int kMaxColourRows = 32;
constexpr int kMaxGraphicRows = 32;
constexpr int kMaxParameterRows = 64;
constexpr int kMaxPropertyRows = 100;

// The buffer takes 31 characters and the terminator, and snprintf cuts a longer name. The property
// row with index 99 needs 17.
std::string rowName(const char* format, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, format, index);
    return name;
}

// Copies one property value between two tables of the same layout; a text is cut to the target's room.
void copyProperty(const KT_View_Property& from, const KT_View_Property& to)
{
    // The tables are paired by position, so a pair whose kinds differ is skipped rather than
    // written through the wrong type.
    if (from.kind != to.kind || !from.value || !to.value)
        return;
    switch (from.kind) {
    case KT_View_Property::kFloat:
        *static_cast<float*>(to.value) = *static_cast<const float*>(from.value);
        break;
    case KT_View_Property::kInt:
        *static_cast<int32_t*>(to.value) = *static_cast<const int32_t*>(from.value);
        break;
    case KT_View_Property::kBool:
        *static_cast<bool*>(to.value) = *static_cast<const bool*>(from.value);
        break;
    case KT_View_Property::kText: {
        if (to.capacity <= 0 || from.capacity <= 0)
            break;
        const auto* text = static_cast<const char*>(from.value);
        // Capacity includes the terminator: a target of 8 takes at most 7 characters. strnlen
        // stops at the source's capacity, so a source that fills its buffer without a terminator
        // isn't read past its end.
        const size_t length = std::min(strnlen(text, size_t(from.capacity)), size_t(to.capacity - 1));
        std::memmove(to.value, text, length);
        static_cast<char*>(to.value)[length] = 0;
        break;
    }
    default:
        break;
    }
}

} // namespace

// Reaches the subtree and also the siblings after this control with their subtrees, since the
// sibling step is unconditional; setDisposeFlag makes that step optional.
void KT_ViewControl::setEditMode(bool on)
{
    mEditState = on ? (mEditState | kEditMode) : (mEditState & ~kEditMode);
    if (KT_ViewControl* child = firstChildControl())
        child->setEditMode(on);
    if (KT_ViewControl* sibling = nextControl())
        sibling->setEditMode(on);
    invalidate();
}

// Children are called with withSiblings true, because the first child leads to the rest of its
// list. The caller's value decides only about this control's own siblings.
void KT_ViewControl::setDisposeFlag(bool on, bool withSiblings)
{
    mEditState = on ? (mEditState | kEditDisposed) : (mEditState & ~kEditDisposed);
    if (KT_ViewControl* child = firstChildControl())
        child->setDisposeFlag(on, true);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->setDisposeFlag(on, true);
}

// Asks for neither children nor siblings, so a subtree is covered by one record for its top
// control. A selection chain that starts here still gets a record for each control in it.
void KT_ViewControl::deleteWithUndo()
{
    addEditUndo("delete control", 4, false, false);
}

// Types 0 and 1 make a bounds record, which is told whether the type was 0, and type 4 makes a
// delete record. Another type records nothing, but the walk still goes on.
void KT_ViewControl::addEditUndo(const char* name, int type, bool withChildren, bool withSiblings)
{
    KT_UndoObject* record = nullptr;
    if (type == 0 || type == 1)
        record = new KT_ViewControl_BoundsUndo(name, this, type == 0);
    else if (type == 4)
        record = new KT_ViewControl_DeleteUndo(name, this);
    // Without a view nothing takes the record over, so it is deleted here.
    if (record) {
        if (mView)
            mView->addUndo(record);
        else
            delete record;
    }
    if (withChildren)
        if (KT_ViewControl* child = firstChildControl())
            child->addEditUndo(name, type, true, true);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->addEditUndo(name, type, withChildren, true);
    // Each chained control adds its own record and hands the call to the next one, without
    // children or siblings even when this call included them.
    if (mNextSelected)
        mNextSelected->addEditUndo(name, type, false, false);
}

// Selection ------------------------------------------------------------------------------------------

void KT_ViewControl::setSelection(KT_ViewControl**& tail, KT_ViewControl* target, bool insideSelected, bool clearFirst)
{
    // tail points at the link to fill next: at first the caller's list head, later the
    // mNextSelected of the control linked last. With A and B selected as siblings and C selected
    // inside A, the chain is A, B; C is left out and marked as inside, because work on A's subtree
    // includes it.
    constexpr int kMarks = kEditSelected | kEditInsideSelected;
    // With clearFirst the old marks go, so target replaces the selection; without it target joins
    // the controls already selected. A null target selects nothing new but still relinks the
    // chain.
    if (clearFirst) {
        if (mEditState & kMarks)
            invalidate();
        mEditState &= ~kMarks;
    }
    if (target == this) {
        mEditState |= kEditSelected;
        invalidate();
        updateInspector();
    }
    const bool wasInside = (mEditState & kEditInsideSelected) != 0;
    // The toggle acts as a set or a clear, since it runs only when the mark differs from
    // insideSelected. A mark that is already right causes no redraw.
    if (insideSelected != wasInside) {
        mEditState ^= kEditInsideSelected;
        invalidate();
    }
    // Cleared before linking, so that a control dropped from the selection leads nowhere and the
    // last one linked ends the chain.
    mNextSelected = nullptr;
    if (isSelected() && !insideSelected) {
        *tail = this;
        tail = &mNextSelected;
    }
    // Children count as inside once this control or one above it is selected, while siblings get
    // the same value this control was given.
    if (KT_ViewControl* child = firstChildControl())
        child->setSelection(tail, target, insideSelected || isSelected(), clearFirst);
    if (KT_ViewControl* sibling = nextControl())
        sibling->setSelection(tail, target, insideSelected, clearFirst);
}

// Cloning ---------------------------------------------------------------------------------------------

KT_ViewControl* KT_ViewControl::clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy)
{
    // Copies the control with its subtree into parent, or beside the original when parent is null.
    // Only the copy of this control is returned, and null when there is no creator or it yields no
    // control; the siblings and the rest of the selection are cloned even then.
    ++sCloneDepth;
    KT_ViewControl* into = parent ? parent : parentControl();
    KT_ViewControl* made = nullptr;
    if (mCreator) {
        const float box[4] = { getRelativeX() + dx, getRelativeY() + dy, mBounds.w, mBounds.h };
        KT_GuiObject* object = mCreator(static_cast<void*>(mView), box);
        made = dynamic_cast<KT_ViewControl*>(object);
        if (object && !made)
            delete object;
    }
    if (made) {
        for (int i = 0; i < mNumColours && i < made->getNumColourSlots(); ++i)
            made->setColour(mColours[i], i);
        for (int i = 0; i < mNumGraphics && i < made->getNumGraphicSlots(); ++i)
            made->setGraphic(mGraphics[i], i);
        if (into) {
            into->addControl(made, mLayerMask, true);
        } else {
            made->setLayerMask(mLayerMask);
            if (mView)
                mView->addControl(made, nullptr);
        }
        made->setVisible(mVisible, -1, false);
        // The copied edit state takes the selection mark along and the original loses it just
        // below, so the copies end up selected instead of the originals.
        made->setEditState(mEditState);
        made->setPrototype(this);
        made->setEditFlags(isEditable(), !isMutable(), false);
        mEditState &= ~kEditSelected;

        KT_View_Property from[KT_View_Property::kTableSize];
        KT_View_Property to[KT_View_Property::kTableSize];
        const int count = std::min(getProperties(from, KT_View_Property::kTableSize),
            made->getProperties(to, KT_View_Property::kTableSize));
        for (int j = 0; j < count; ++j)
            copyProperty(from[j], to[j]);

        KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
        const int offset = mView ? mView->getCloneParameterOffset() : 0;
        for (int i = 0; i < mNumPorts && i < made->getNumPorts(); ++i) {
            KT_parameter* bound = mPorts[i].parameter;
            if (!bound || !mView)
                continue;
            // Stays null, and the port isn't connected here, when parameters aren't kept and the
            // offset is 0 or when the lookup finds nothing. An offset below 17 is added to the
            // parameter's ID, so ID 40 with offset 8 gives 48. From 17 up its size no longer
            // matters: the parameter with the same short name in the next module is taken.
            KT_parameter* target = nullptr;
            if (mView->getCloneKeepsParameters()) {
                target = bound;
            } else if (offset != 0 && vi && offset < 17) {
                target = const_cast<KT_parameter*>(vi->getParamInfo(bound->ParamID + offset, false));
            } else if (offset != 0 && vi) {
                if (const KT_ModuleInfo* module = vi->getModuleInfo(bound->moduleIndex + 1))
                    target = vi->findParameter(module->shortNames, bound->shortName);
            }
            if (target)
                made->connectParameterPort(i, target);
        }

        // One call copies the whole list of children, as withSiblings is true. The shift is 0
        // because a child's position is relative and it already moves with its parent's copy.
        if (KT_ViewControl* child = firstChildControl())
            if (!child->clone(true, made, 0, 0))
                KT_STD::consolePrintf("ERROR: couldn't clone child of %s\n", getName());
        copySettingsTo(made);
    }
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->clone(true, parent, 0, 0);
    // The null parent puts the copy of each selected control beside its own original, and the
    // common shift keeps the group's arrangement.
    if (mNextSelected)
        mNextSelected->clone(false, nullptr, dx, dy);
    // Nested calls only count down. A rebuild inside one of them could change mNextSelected before
    // an outer call has read it to go on to the next selected control.
    if (--sCloneDepth == 0 && mView && made)
        mView->rebuildEditSelection();
    return made;
}

// Tree queries ----------------------------------------------------------------------------------------

void KT_ViewControl::collectControlsOfType(const char* typeName, std::vector<KT_ViewControl*>& list)
{
    // Appends to the list without clearing it first. The match is exact and includes this control;
    // a null typeName or a control without a type name matches nothing.
    const char* own = getTypeName();
    if (typeName && own && std::strcmp(own, typeName) == 0)
        list.push_back(this);
    if (KT_ViewControl* child = firstChildControl())
        child->collectControlsOfType(typeName, list);
    if (KT_ViewControl* sibling = nextControl())
        sibling->collectControlsOfType(typeName, list);
}

// The search starts at the parent, so a rack doesn't find itself. An ancestor without a type name
// ends it with null, even if there is a rack further up.
KT_ViewControl* KT_ViewControl::findParentRack() const
{
    for (KT_ViewControl* p = parentControl(); p; p = p->parentControl()) {
        const char* type = p->getTypeName();
        if (!type || !type[0])
            return nullptr;
        if (std::strcmp(type, "Rack") == 0)
            return p;
    }
    return nullptr;
}

// The inspector ---------------------------------------------------------------------------------------

namespace {

// Null when there is no view manager or root, when nothing has the name, or when the match isn't a
// control; the callers then skip the row or make it.
KT_ViewControl* findRow(KT_ViewMan* viewMan, const std::string& name)
{
    KT_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    return root ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, name.c_str())) : nullptr;
}

void showRow(KT_ViewControl* row, bool shown)
{
    if (row)
        row->setLayerMask(shown ? kShownLayers : kHiddenLayers);
}

// A missing row below the slot count is copied from the one before it, one row lower.
KT_ViewControl* rowOrCopy(KT_ViewMan* viewMan, const char* format, int index, KT_ViewControl* previous)
{
    const std::string name = rowName(format, index);
    KT_ViewControl* row = findRow(viewMan, name);
    // Naming the copy lets later calls find it instead of making another. The first row has no
    // predecessor, so it has to exist already for the others to be made from it.
    if (!row && previous)
        if ((row = previous->clone(false, nullptr, 0, kRowHeight)))
            row->setName(name);
    return row;
}

// Sizes the panel's list to its rows and its rider (a collapsible title) to the list, then puts the list
// under the rider's title row.
void layoutRider(KT_ViewMan* viewMan, const char* riderName, const char* listName, int rows)
{
    KT_ViewControl* list = findRow(viewMan, listName);
    if (!list)
        return;
    // changeBounds is given differences, not sizes: three rows need 60, so a list 100 high is
    // changed by -40.
    const KT_Rect* box = list->getPosition();
    list->changeBounds(false, 0, 0, 0, kRowHeight * float(rows) - box->h);
    KT_ViewControl* rider = findRow(viewMan, riderName);
    if (!rider) {
        debugPrint("Rider NULL");
        return;
    }
    float height = kRowHeight;
    // On layer 1, or when the list's current layer is named "-", the rider keeps just its title
    // row of 20. Otherwise three rows make it 60 + 20 = 80 high.
    if (rider->getCurrentLayer() != 1) {
        const char* layer = list->getLayerName(list->getCurrentLayer());
        if (!(layer && std::strcmp(layer, "-") == 0))
            height = kRowHeight * float(rows) + kRowHeight;
        if (rider->isVisible(false))
            list->setVisible(true, -1, false);
    }
    rider->changeBounds(false, 0, 0, 0, height - rider->getPosition()->h);
    // Another difference: with the rider at y 100 and the list at 90, the list moves by 30 to 120.
    list->moveBy(false, false, 0, rider->getPosition()->y + kRowHeight - list->getPosition()->y);
}

} // namespace

void KT_ViewControl::updateInspector()
{
    // Colour rows with their swatches, then graphic and parameter rows: a row per slot, the first row shown
    // even for a control without slots.
    struct SlotPanel {
        const char* rider;
        const char* list;
        const char* row;
        int maxRows;
        int slots;
        void (KT_InspectorRow::*bind)(KT_ViewControl*, int, int);
    };
    const SlotPanel panels[] = {
        { "*i*ColoursRider", "*i*CtrlColours", "*i*CtrlColour%d", kMaxColourRows, getNumColourSlots(),
            &KT_InspectorRow::bindColourSlot },
        { "*i*GraphicsRider", "*i*CtrlGraphics", "*i*CtrlGraphic%d", kMaxGraphicRows, getNumGraphicSlots(),
            &KT_InspectorRow::bindGraphicSlot },
        { "*i*ParamsRider", "*i*CtrlParams", "*i*CtrlParam%d", kMaxParameterRows, getNumPorts(),
            &KT_InspectorRow::bindPort },
    };
    for (const SlotPanel& panel : panels) {
        // The swatches belong to the colour panel alone, which is recognised by its bind method.
        const bool colours = panel.bind == &KT_InspectorRow::bindColourSlot;
        int shown = 0;
        KT_ViewControl* previous = nullptr;
        KT_ViewControl* previousSwatch = nullptr;
        // Runs to maxRows and not just to the slot count, so that rows left over from a control
        // with more slots are unbound and hidden. Missing rows are made only for used slots, and
        // slots from maxRows up get no row.
        for (int i = 0; i < panel.maxRows; ++i) {
            const bool used = i < panel.slots;
            KT_ViewControl* row = used ? rowOrCopy(mView, panel.row, i, previous) : findRow(mView, rowName(panel.row, i));
            if (row) {
                if (auto* bindable = dynamic_cast<KT_InspectorRow*>(row))
                    (bindable->*panel.bind)(used ? this : nullptr, i, panel.slots);
                showRow(row, used || i == 0);
                // Counts only rows that exist, so the list isn't sized for one that couldn't be
                // made. A control without slots gives 1.
                shown += used || i == 0;
                previous = row;
            }
            if (!colours)
                continue;
            // Swatch names count from 1 and row names from 0, so slot 0 uses "*i*CtrlColour0" and
            // "*i*Ctrl_Co1".
            KT_ViewControl* swatch = used ? rowOrCopy(mView, "*i*Ctrl_Co%d", i + 1, previousSwatch)
                                          : findRow(mView, rowName("*i*Ctrl_Co%d", i + 1));
            if (swatch) {
                swatch->receiveMessage(this, KT_InspectorRow::kMessageSwatch, i, used ? getColour(i) : nullptr);
                showRow(swatch, used || i == 0);
                previousSwatch = swatch;
            }
        }
        layoutRider(mView, panel.rider, panel.list, shown);
    }

    // Properties: the name row, then a row per property record.
    KT_ViewControl* nameRow = findRow(mView, "*i*CtrlName");
    // The name row is also the pattern for new property rows. Without it the properties are left
    // out and the list gets height 0.
    if (!nameRow) {
        layoutRider(mView, "*i*CtrlRider", "*i*CtrlProps", 0);
        return;
    }
    if (auto* bindable = dynamic_cast<KT_InspectorRow*>(nameRow))
        bindable->bindName(this, mName, "Control");
    showRow(nameRow, true);
    KT_View_Property records[KT_View_Property::kTableSize];
    const int count = std::min(getProperties(records, KT_View_Property::kTableSize), kMaxPropertyRows);
    for (int j = 0; j < count; ++j) {
        const std::string name = rowName("*i*CtrlProperty%d", j);
        KT_ViewControl* row = findRow(mView, name);
        // Copied from the name row and not from the property before it, hence the growing shift:
        // property 2 goes 60 below the name row.
        if (!row) {
            debugPrint("creating clone for props!");
            if ((row = nameRow->clone(false, nullptr, 0, kRowHeight * float(j + 1))))
                row->setName(name);
        }
        if (!row)
            continue;
        if (auto* bindable = dynamic_cast<KT_InspectorRow*>(row))
            bindable->bindProperty(this, records[j]);
        showRow(row, true);
    }
    // Hides rows left by a control with more properties. Rows are made in index order, so the
    // first missing one ends the search.
    for (int j = count; j < kMaxPropertyRows; ++j) {
        KT_ViewControl* row = findRow(mView, rowName("*i*CtrlProperty%d", j));
        if (!row)
            break;
        showRow(row, false);
    }
    // The extra row is the name row: four properties give a list 100 high and, when open, a rider
    // 120 high.
    layoutRider(mView, "*i*CtrlRider", "*i*CtrlProps", count + 1);
}
