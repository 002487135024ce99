#pragma once
// The published-parameter table of a plug-in code: the host order and names of
// the published (automatable) parameters. By default hosts see the engine's own
// order; an installation may reorder and rename it with the text file
// "com.<maker>.<product>.publicparams.txt" in the maker's folder of the local
// data folder, one line per parameter:
//
//   <published index>:<module>:<parameter> "<published name>"
//
// Parameters the file does not mention keep their relative order and fill the
// free published indices from the lowest up. The first engine of a code builds
// the table once and keeps it in the instance record; the core parameter module
// takes it over (KT_ParaMan::applyCustomParamTable). Read-only once built.

#include "KT_Object.h"

#include <string>
#include <vector>

class KT_IParameterProvider;
struct KT_ProcessDescription;

/** One published parameter, indexed by its default published position. */
class ParamTableItem : public KT_Object {
public:
    static constexpr int kNameSize = 24;

    int publishedIndex = -1; // -1 until assigned
    int defaultPosition = 0;
    char name[kNameSize] {}; // the published name
    char key[kNameSize] {};  // "<module>:<parameter short name>"
    int position = -1;       // the default position again, once assigned
    int paramID = -1;        // the parameter's global index, once assigned
};

class CustomParamTable : public KT_Object {
public:
    static constexpr int kMaxLineLength = 63;

    /** An empty table. [main] */
    CustomParamTable();
    ~CustomParamTable() override;
    /** "CustomParamTable". [any] */
    const char* getName() const override;

    /** Makes one item per published parameter of the provider, each named after the parameter's long name
        and not yet assigned. [main] */
    void init(KT_IParameterProvider* provider);
    /** Reads the product's published-parameter file and completes the cross reference; every problem is
        logged and leaves the default order for what it concerns. [main] */
    void createCrossReference(KT_IParameterProvider* provider, const KT_ProcessDescription* description);
    /** Applies the text of a published-parameter file, then fills the gaps. [main] Bad lines are logged or
        skipped. */
    void applyText(KT_IParameterProvider* provider, const char* text);

    /** The global index of the parameter at that published index; -1 while unassigned; 0 (logged) outside
        0..count-1. [any] */
    int getInternalIDFromPublished(int published) const;
    /** The name at that published index; none (logged) outside 0..count-1. [any] */
    const char* getNameFromPublished(int published) const;
    /** The number of published parameters. [any] */
    int getCount() const { return mCount; }
    /** The item of default position i, or none. [any] */
    const ParamTableItem* getItem(int i) const;
    /** "com.<manufacturer>.<sub>.publicparams.txt". [any] */
    static std::string fileName(const KT_ProcessDescription* description);

private:
    void assign(ParamTableItem& item, int published, int paramID, const std::string& key);
    void fillGaps(KT_IParameterProvider* provider);

    int mCount = 0;
    std::vector<ParamTableItem> mItems;
    std::vector<int> mItemOfPublished;
    std::vector<int> mParameterOfPublished;
    int mMoved = 0;
};
