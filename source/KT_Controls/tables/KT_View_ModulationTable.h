#pragma once
// The modulation table ("ModulationTable"): every modulation-source parameter
// whose value currently selects the watched source, one row each, with its
// module and name, its depth as a bar and as a number, and a delete icon. "Add"
// opens a new row whose first cell offers the free source parameters; delete
// sets a parameter's source back to 0. Every change goes through a "Change
// Parameter" undo record; engine-side changes show up through a poll every
// 16th tick while visible. Main thread only.

#include "KT_NameCell.h"
#include "KT_View_AbstractTableControl.h"

#include <vector>

class KT_View_Interface;
struct KT_ModuleInfo;
struct KT_parameter;

class KT_View_ModulationTable : public KT_View_AbstractTableControl {
public:
    static constexpr const char* kTypeName = "ModulationTable";
    static constexpr int kPollTicks = 16;
    static constexpr int kItemWatch = (1 << 16) | 5;
    static constexpr int kItemAssign = (2 << 16) | 5;

    struct Assignment {
        KT_parameter* source = nullptr;
        KT_parameter* depth = nullptr;
        const KT_ModuleInfo* module = nullptr;
        float depthValue = 0;
    };

    KT_View_ModulationTable(KT_ViewMan* viewMan, const KT_Rect* bounds, std::vector<AbstractTableColumn*> columns,
        std::vector<TableToolbarButton*> buttons);
    ~KT_View_ModulationTable() override;
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void outputProperties(std::FILE* file) override;
    /** "watchedModSource" (root tables only) picks the source by name; then the table's handling. */
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** The next table watches this table's source too. */
    void setNextTable(KT_View_AbstractTableControl* table) override;
    int getNumRows() override { return int(mRows.size()); }
    void updateRows() override { refreshRows(); }

    /** Drops rows whose source moved away, adds candidates that now select the watched source; redraws on
        any change. */
    void refreshRows();
    /** Every modulation-source parameter that can select the watched source (all of them without one). */
    void parseParameterList(std::vector<Assignment>* target = nullptr);
    /** The "-click to assign-" menu: flagged modules' candidates, taken ones disabled. */
    void openAssignMenu(vec2 point);
    /** Sets the row's source to 0 under an undo record. */
    void deleteRow(int row);

    int getWatchedModSource() const { return mWatchedModSource; }
    const std::vector<Assignment>& getRows() const { return mRows; }
    const std::vector<KT_NameCell>& getSourceNames() const { return mSourceNames; }
    int getSourceMin() const { return mSourceMin; }
    int getSourceMax() const { return mSourceMax; }
    /** The name of a source value (value − sourceMin into the names); empty outside them. */
    std::string sourceName(int value) const;
    /** The parameter cell's text of the row. */
    std::string parameterText(int row);
    KT_View_Interface* viewInterface() const;
    float currentValue(const KT_parameter* p) const;
    void setValueWithUndo(KT_parameter* p, float value);

private:
    int mWatchedModSource = -1;
    int mTimerCount = 0;
    std::vector<KT_NameCell> mSourceNames;
    std::vector<Assignment> mCandidates;
    std::vector<Assignment> mRows;
    int mSourceMin = 0, mSourceMax = 0;
    static inline int sInstances = 0;
};
