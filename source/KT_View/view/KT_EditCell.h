#pragma once
// What the root view and the view manager ask of the skin editor's value
// cells: bind a cell to an integer of some owner, with a range and optional
// names for the values. The binders find cells by name in the control tree and
// talk to them through this interface only. Main thread only.

#include <cstdint>

class KT_ViewControl;

class iEditIntCell {
public:
    /** Shows and edits the integer (not owned; it must outlive the binding) in minimum..maximum; names,
        when given, holds maximum - minimum + 1 cells naming the values from minimum on; a label, when
        given, becomes the cell's label. The owner hears of every change (message 110). [main] */
    virtual void bindInt(KT_ViewControl* owner, const char* label, int32_t* value, const char (*names)[32],
        int minimum, int maximum) = 0;

protected:
    ~iEditIntCell() = default;
};
