/*
 * Lets a test drive a real table while the values stay in a plain struct it can set and read
 * directly. The test keeps a TableData and hands it to TableFixture, which builds a ListTable
 * around its address; the row count and both value columns work on that one object, so it must
 * outlive the table. A press aimed with cellPoint ends in a column's interaction, which changes
 * the data or notes the row. Drawing and row updates leave a trace in the table, and the drawn
 * texts can be taken from a recording context.
 */
#pragma once
// A headless editor and a small table over a list of floats: a slider column and
// a number column over the same values (range settable, a missing value per
// row), a column that ignores presses (id -1) and one that acts as the scroll
// bar (id -2), and an "Add" button. It records the rows it draws.

#include "KT_RecordingContext.h"
#include "KT_View_AbstractTableControl.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// rows is set apart from the vectors and may exceed their size. With rows 3 and two values, row 2
// reads as 0, ignores writes and counts as present.
struct TableData {
    std::vector<float> values;
    std::vector<bool> missing;
    float min = 0, max = 1, def = 0;
    int rows = 0;
};

// Maps the drag's row straight to an index into the shared data. Each column has its own instance,
// but a value set through one is what the other reads next.
class ValueDrag : public DragFloatValueInteraction {
public:
    ValueDrag(TableData* data, int direction)
        : DragFloatValueInteraction(direction)
        , mData(data)
    {
    }
    // The position is ignored: a press anywhere in the cell starts the drag for its row.
    bool onMouseDown(vec2, int modifiers, int row) override
    {
        beginDrag(row, modifiers);
        return true;
    }
    bool isValueMissing(int row) override
    {
        return row >= 0 && row < int(mData->missing.size()) && mData->missing[size_t(row)];
    }
    float getValue(int row) override
    {
        return row >= 0 && row < int(mData->values.size()) ? mData->values[size_t(row)] : 0;
    }
    void setValue(int row, float value) override
    {
        if (row >= 0 && row < int(mData->values.size()))
            mData->values[size_t(row)] = value;
    }
    float getMin(int) override { return mData->min; }
    float getMax(int) override { return mData->max; }
    float getDefault(int) override { return mData->def; }

private:
    TableData* mData;
};

// Notes the row of each press it receives, in order, and opens no menu. An empty list therefore
// shows that the table kept the press from the column; the value functions are mere stubs.
class CountPresses : public ValueChooserMenuInteraction {
public:
    bool onMouseDown(vec2, int, int row) override
    {
        rows.push_back(row);
        return true;
    }
    int getValue(int) override { return 0; }
    void setValue(int, int) override {}
    std::vector<int> rows;
};

class AddRow : public AbstractTriggerColumnInteraction {
public:
    bool onMouseDown(vec2, int, int) override
    {
        mTable->setNewRowVisible(true);
        return false;
    }
};

// The enum columns get this array with a count of 1. It has static storage, so it outlives every
// table.
inline const KT_NameCell kOneName[] = { { "x" } };

class ListTable : public KT_View_AbstractTableControl {
public:
    ListTable(KT_ViewMan* viewMan, const KT_Rect& bounds, TableData* data, bool withButton)
        : KT_View_AbstractTableControl(viewMan, &bounds,
              { new GenericTableColumn_FloatValueSlider("Level", 1, 0, new ValueDrag(data, 1)),
                  new GenericTableColumn_FloatValueDisplay("Num", 1, 1, new ValueDrag(data, 0)),
                  new GenericTableColumn_Enum("Skip", 1, -1, new CountPresses, kOneName, 1),
                  new GenericTableColumn_Enum("Scroll", 1, -2, new CountPresses, kOneName, 1) },
              withButton ? std::vector<TableToolbarButton*> { new TableToolbarAddRowButton("Add", new AddRow, 0) }
                         : std::vector<TableToolbarButton*> {})
        , mData(data)
    {
        setDefaultName("ListTable");
        // The casts hold only while columns 2 and 3 are the ones built with CountPresses above;
        // reordering the column list means changing these indices too.
        skip = static_cast<CountPresses*>(getColumns()[2]->getInteraction());
        scroll = static_cast<CountPresses*>(getColumns()[3]->getInteraction());
        // Done before the constructor returns, as cellPoint reads each column's x and width.
        updateLayout();
    }
    const char* getTypeName() const override { return "ListTable"; }
    // Read from the data at each call, so a test can change the number of rows after building the
    // table.
    int getNumRows() override { return mData->rows; }
    void updateRows() override { ++updates; }
    void drawRow(KT_Context* context, int row, int kind, float y) override
    {
        // Noted before the base class draws. The list grows over successive paints until the test
        // clears it.
        drawn.emplace_back(row, kind);
        KT_View_AbstractTableControl::drawRow(context, row, kind, y);
    }
    /** The window point of the cell's middle: column index, visible row. */
    vec2 cellPoint(int column, int visibleRow)
    {
        // visibleRow counts from the first row on screen, not from the first row of data. Rows
        // step by the pitch but are centred by the height: with a header offset of 30, pitch 20
        // and height 18, row 2 has its middle at 30 + 40 + 9 = 79 below the table's top.
        const AbstractTableColumn& c = *getColumns()[size_t(column)];
        return { getPosition()->x + c.getX() + c.getWidth() / 2,
            getPosition()->y + getHeaderOffsetY() + float(visibleRow) * getRowPitch() + getRowHeight() / 2 };
    }

    std::vector<std::pair<int, int>> drawn;
    int updates = 0;
    CountPresses* skip = nullptr;
    CountPresses* scroll = nullptr;

private:
    TableData* mData;
};

class TableFixture : public ViewFixture {
protected:
    // Takes the data by reference but keeps its address, so declare it where it lives as long as
    // the table.
    ListTable* table(TableData& data, const KT_Rect& bounds = { 0, 0, 400, 300 }, bool withButton = false)
    {
        return make<ListTable>(bounds, nullptr, &data, withButton);
    }
    template <class C, class... A>
    C* make(const KT_Rect& bounds, KT_ViewControl* parent, A&&... args)
    {
        // C needs a constructor that starts with the view manager and the bounds; the other
        // arguments follow as given. The control is handed to the parent, or to the view manager
        // when there is none, and is not deleted here.
        auto* control = new C(viewMan.get(), bounds, std::forward<A>(args)...);
        if (parent)
            parent->addControl(control, -1, false);
        else
            viewMan->addControl(control, nullptr);
        // Visible and with no edit flags set, so that presses are handled as at run time.
        control->setVisible(true, -1, false);
        control->setEditState(0);
        return control;
    }
    static std::vector<std::string> texts(const KT_RecordingContext& context)
    {
        std::vector<std::string> out;
        for (const std::string& call : context.calls())
            if (call.rfind("drawText '", 0) == 0)
                out.push_back(call.substr(10, call.find('\'', 10) - 10));
        return out;
    }
};
