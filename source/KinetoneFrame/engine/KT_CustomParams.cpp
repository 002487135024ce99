/*
 * Maps the published parameter indices to internal parameters, using an optional text file to
 * override the default order. init creates one item per published parameter; createCrossReference
 * then finds the file and passes its text to applyText, which assigns the listed parameters and
 * lets fillGaps give the remaining indices to the remaining parameters in their default order. The
 * items are indexed by default position, while two parallel vectors lead from a published index to
 * its item and its parameter ID. init has to run first, and again before the mapping is rebuilt.
 */
#include "KT_CustomParams.h"

#include "KT_DataFolders.h"
#include "KT_FileView.h"
#include "KT_IParameterProvider.h"
#include "KT_LineReader.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_Printf.h"
#include "KT_ProcessDescription.h"
#include "KT_parameter.h"

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxModuleName = 7;

// Clears the whole cell and copies at most one byte less than its size, so the result is always
// terminated and longer text is cut.
void copyField(char (&out)[ParamTableItem::kNameSize], const char* text)
{
    std::memset(out, 0, sizeof out);
    std::strncpy(out, text ? text : "", sizeof out - 1);
}

std::string cellText(const char* cell, size_t size)
{
    // A cell may be filled to its last byte without a terminator, so the length search is bounded
    // by the cell size.
    return std::string(cell, strnlen(cell, size));
}

// "<module>:<short name>" of the parameter, the module's first short name taken from the provider.
std::string keyOf(KT_IParameterProvider* provider, const KT_parameter& p)
{
    const KT_ModuleInfo* module = provider->getModuleInfo(p.moduleIndex);
    const std::string moduleName = module ? cellText(module->shortNames, sizeof module->shortNames) : std::string();
    return moduleName + ":" + cellText(p.shortName, sizeof p.shortName);
}

struct Line {
    int published = 0;
    std::string module;
    std::string parameter;
    std::string name;
};

// "<index>:<module>:<parameter> "<name>"": false unless all three fields are there and the module name (at most
// seven characters) ends in ':'.
bool parseLine(const char* text, Line& line)
{
    // Both buffers are as large as the longest line applyText reads, so neither field can outgrow
    // its buffer.
    char field[CustomParamTable::kMaxLineLength + 1] {};
    char name[CustomParamTable::kMaxLineLength + 1] {};
    if (SScanf(text, "%d:%s\"%s\" ", &line.published, field, name) != 3)
        return false;
    const char* colon = std::strchr(field, ':');
    // A module name of exactly seven characters still passes. A field "Osc1:Tune" yields module
    // "Osc1" and parameter "Tune".
    if (!colon || colon - field > kMaxModuleName)
        return false;
    line.module.assign(field, size_t(colon - field));
    // The short name ends at a blank or a colon; short names hold neither.
    const char* parameter = colon + 1;
    line.parameter.assign(parameter, std::strcspn(parameter, " :"));
    line.name = name;
    return true;
}

} // namespace

CustomParamTable::CustomParamTable() = default;

CustomParamTable::~CustomParamTable() = default;

const char* CustomParamTable::getName() const
{
    return "CustomParamTable";
}

// Item i stands for the parameter whose default published index is i, and this never changes. In
// both vectors -1 means not yet assigned. A null provider or a negative count gives an empty
// table.
void CustomParamTable::init(KT_IParameterProvider* provider)
{
    const int count = provider ? provider->getNumPublishedParameters(true) : 0;
    mCount = count > 0 ? count : 0;
    mItems.assign(size_t(mCount), ParamTableItem());
    mItemOfPublished.assign(size_t(mCount), -1);
    mParameterOfPublished.assign(size_t(mCount), -1);
    mMoved = 0;
    for (int i = 0; i < mCount; ++i) {
        ParamTableItem& item = mItems[size_t(i)];
        item.defaultPosition = i;
        const KT_parameter* p = provider ? provider->getParamInfo(i, true) : nullptr;
        // The long name is the default; a line in the file may replace it, and parameters placed
        // by fillGaps keep it.
        copyField(item.name, p ? cellText(p->longName, sizeof p->longName).c_str() : "");
    }
}

std::string CustomParamTable::fileName(const KT_ProcessDescription* description)
{
    if (!description)
        return "com...publicparams.txt";
    return "com." + KT_DataFolders::nameCell(description->manufacturer) + "."
        + KT_DataFolders::nameCell(description->sub) + ".publicparams.txt";
}

// Every way out goes through applyText, with empty text if need be, so that fillGaps still gives
// the published indices their default parameters.
void CustomParamTable::createCrossReference(KT_IParameterProvider* provider, const KT_ProcessDescription* description)
{
    namespace fs = boost::filesystem;
    // The machine-wide maker folder is only looked at, never created.
    const auto folder = SFindProductDirectory(8, 1, description, kFolderMustExist);
    if (!folder) {
        // No machine-wide maker folder is the normal case: nobody installed a published-parameter table.
        debugPrint("CustomParamTable::createCrossReference: no machine-wide App Support folder, no published parameters");
        applyText(provider, "");
        return;
    }
    const std::string file = fileName(description);
    const fs::path path = *folder / file;
    debugPrint("publicparams path: %s file: %s", folder->string().c_str(), file.c_str());
    // Passing an error code keeps a failed lookup from throwing; it counts as having no file.
    boost::system::error_code error;
    if (!fs::is_regular_file(path, error)) {
        applyText(provider, "");
        return;
    }
    const KT_FileView::FileMap view(path, 0, 0);
    if (!view.data() || view.size() == 0) {
        debugPrint(KT_LogLevel::error, "Error(CustomParamTable::createCrossReference): Can't load Published");
        applyText(provider, "");
        return;
    }
    debugPrint("LOADING CUSTOM PARAMS");
    // The mapped bytes carry no terminator, but applyText expects a C string, hence the copy.
    const std::string text(view.data(), size_t(view.size()));
    applyText(provider, text.c_str());
}

// Lines that cannot be used are skipped one at a time, so a bad line does not spoil the rest.
// Earlier assignments are not cleared here; that is the job of init.
void CustomParamTable::applyText(KT_IParameterProvider* provider, const char* text)
{
    KT_LineReader reader(text, false);
    char buffer[kMaxLineLength + 1];
    int previous = -1;
    while (provider && reader.readLine(buffer, kMaxLineLength) > 0) {
        Line line;
        if (!parseLine(buffer, line))
            continue;
        const int index = line.published;
        // Compared one wider: the file's indices may sit at the end of the int range.
        if (int64_t(index) != int64_t(previous) + 1)
            debugPrint(KT_LogLevel::warning, "WARNING(CustomParamTable::createCrossReference): Out Of order: Param %d after %d", index,
                       previous);
        // Updated even if the line is refused below, so a gap is reported once: indices 0, 1, 5, 6
        // warn at 5 only. The warning does not reject the line.
        previous = index;
        if (index < 0 || index >= mCount)
            continue;
        // The first line for an index wins.
        if (mParameterOfPublished[size_t(index)] >= 0) {
            debugPrint(KT_LogLevel::warning, "WARNING(CustomParamTable::createCrossReference): double assignemnt to Param %d - ignored",
                       index);
            continue;
        }
        const KT_parameter* p = KT_findParameter(provider, line.module.c_str(), line.parameter.c_str());
        if (!p)
            continue;
        if (!(p->flags & KT_parameter::kAutomatable)) {
            debugPrint(KT_LogLevel::warning, "WARNING(CustomParamTable::createCrossReference): non-automatable parameter %s %s can not be "
                       "assigned automation slot",
                       line.module.c_str(), line.parameter.c_str());
            continue;
        }
        // Two numberings meet here: k is the parameter's default place and selects the item, while
        // index is the place the file asks for.
        const int k = p->publishedIndex;
        if (k < 0 || k >= mCount)
            continue;
        ParamTableItem& item = mItems[size_t(k)];
        if (item.publishedIndex >= 0) {
            // A second slot for the same parameter would leave another parameter without one.
            debugPrint(KT_LogLevel::warning, "WARNING(CustomParamTable::createCrossReference): %s %s already has Param %d - Param %d ignored",
                       line.module.c_str(), line.parameter.c_str(), item.publishedIndex, index);
            continue;
        }
        copyField(item.name, line.name.c_str());
        assign(item, index, p->ParamID, keyOf(provider, *p));
    }
    // Must come after the last line, since only then is it known which indices and parameters are
    // still free.
    fillGaps(provider);
    debugPrint("CustomParamTable::createCrossReference sorted %d automatable parameters", mMoved);
}

// Writes both directions of the mapping together, which keeps them inverse to each other. The
// caller must have checked that both the item and the published index are free.
void CustomParamTable::assign(ParamTableItem& item, int published, int paramID, const std::string& key)
{
    const int k = item.defaultPosition;
    item.publishedIndex = published;
    item.position = k;
    item.paramID = paramID;
    copyField(item.key, key.c_str());
    mItemOfPublished[size_t(published)] = k;
    mParameterOfPublished[size_t(published)] = paramID;
    // Counts parameters that left their default place, including those pushed along by others.
    if (k != published)
        ++mMoved;
}

// With four parameters and a file that puts default 2 at index 0, the free indices 1, 2 and 3
// receive defaults 0, 1 and 3. Three parameters have then moved.
void CustomParamTable::fillGaps(KT_IParameterProvider* provider)
{
    int next = 0;
    for (int published = 0; published < mCount; ++published) {
        if (mItemOfPublished[size_t(published)] >= 0)
            continue;
        // The next unassigned item after the last one taken, so the rest keep their relative order.
        while (next < mCount) {
            ParamTableItem& item = mItems[size_t(next++)];
            if (item.publishedIndex >= 0)
                continue;
            const KT_parameter* p = provider ? provider->getParamInfo(item.defaultPosition, true) : nullptr;
            if (!p) {
                debugPrint(KT_LogLevel::warning, "ALERT! CustomParamTable: published parameter %d not found", item.defaultPosition);
                // The item is passed over for good, so one published index at the end stays at -1.
                continue;
            }
            assign(item, published, p->ParamID, keyOf(provider, *p));
            break;
        }
    }
}

// Returns 0 for an index out of range, but -1 for a valid index that received no parameter.
int CustomParamTable::getInternalIDFromPublished(int published) const
{
    if (published < 0 || published >= mCount) {
        debugPrint("CustomParamTable::getInternalIDFromPublished out of bounds!");
        return 0;
    }
    return mParameterOfPublished[size_t(published)];
}

const char* CustomParamTable::getNameFromPublished(int published) const
{
    if (published < 0 || published >= mCount) {
        debugPrint("CustomParamTable::getInternalIDFromPublished out of bounds!");
        return nullptr;
    }
    const int item = mItemOfPublished[size_t(published)];
    // The pointer leads into mItems and becomes invalid when init rebuilds the table.
    return item >= 0 ? mItems[size_t(item)].name : nullptr;
}

// Here i is the default position, not the published index that the two lookups above take.
const ParamTableItem* CustomParamTable::getItem(int i) const
{
    return i >= 0 && i < mCount ? &mItems[size_t(i)] : nullptr;
}
