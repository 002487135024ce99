/*
 * Builds parameter descriptions and translates between unit codes, names and texts through one
 * shared table. The constructor starts from a fully zeroed record, so whatever it does not set
 * stays zero or empty. The modifiers change the record in place and return a copy, which sends
 * each call through the checking copy constructor; copyRecords bypasses that check.
 */
#include "KT_parameter.h"

#include "KT_Log.h"

#include <cstring>

namespace {

struct UnitEntry {
    int code;
    const char* name;
    const char* text;
};

// Ordered by code. The names are stored in editor setup scripts and read back, so they stay exactly as
// written ("Balace" included).
constexpr UnitEntry kUnits[] = {
    { 0, "Generic", "" },
    { 1, "Ratio", ":1" },
    { 2, "Mix", "" },
    { 3, "Percent", "%" },
    { 4, "Hertz", "Hz" },
    { 5, "Milliseconds", "ms" },
    { 6, "Decibel", "dB" },
    { 7, "InchPerSecond", "" },
    { 9, "Balace", "" },
    { 10, "Custom", "" },
};

// Searches by code, not by index, because code 8 has no entry: code 9 sits at index 8. Null means
// the code is not in the table.
const UnitEntry* findUnit(int code)
{
    for (const UnitEntry& entry : kUnits) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

// Copies at most maxLength characters and a NUL into a field that is already zero.
void copyCut(char* field, const char* text, size_t maxLength)
{
    // The field needs maxLength + 1 bytes, since a cut text puts its NUL at index maxLength.
    const size_t length = strnlen(text, maxLength);
    std::memcpy(field, text, length);
    field[length] = 0;
}

} // namespace

KT_parameter::KT_parameter(const char* shortName_, const char* longName_, int type_, int unit_, float min_,
                           float max_, float defaultValue_)
    : KT_parameterFields {}
{
    const char* shortText = shortName_ ? shortName_ : "";
    const char* longText = longName_ ? longName_ : "";
    if (std::strlen(shortText) >= 8)
        debugPrint(KT_LogLevel::error, "Error! short name is too long!");
    if (std::strlen(longText) >= 60)
        debugPrint(KT_LogLevel::error, "Error! long name is too long!");
    // An 8-character short name still fits with its NUL; longer ones keep their first 8 characters.
    copyCut(shortName, shortText, 8);
    copyCut(longName, longText, 59);

    unit = unit_;
    // A code without an entry leaves unitText empty, as zeroed above.
    if (const UnitEntry* entry = findUnit(unit_))
        copyCut(unitText, entry->text, sizeof(unitText) - 1);
    ParamID = 0;
    moduleIndex = -1;
    indexInModule = 0;
    publishedIndex = 0;
    flags = 0;
    type = type_;
    min = min_;
    max = max_;
    defaultValue = defaultValue_;
    automationID = 0;
    flags2 = 0;
    curve = 0.5f;
    for (uint32_t& word : allowedSources)
        word = 0xffffffffu;
    sourcesRestricted = 0;
    hasAliases = 0;
}

KT_parameter::KT_parameter(const KT_parameter& other)
    : KT_parameterFields(other)
{
    // The whole type word is compared, not just the kind, so a modulation source passes only with
    // type 0.
    KT_ASSERT(!((other.flags & kModSource) && other.type != 0) && "ModSources must be integers!");
}

KT_parameter KT_parameter::withFlags(uint32_t bits)
{
    // In a chain the next call works on the returned copy, so only the first change reaches the
    // original record.
    flags |= bits;
    return *this;
}

KT_parameter KT_parameter::withFlags2(uint32_t bits)
{
    flags2 |= bits;
    return *this;
}

KT_parameter KT_parameter::withIntField(int value)
{
    automationID = value;
    return *this;
}

std::string KT_parameter::getUnitName(int unit)
{
    const UnitEntry* entry = findUnit(unit);
    return entry ? entry->name : std::string();
}

std::optional<int> KT_parameter::getUnitFromName(const std::string& name)
{
    for (const UnitEntry& entry : kUnits) {
        if (name == entry.name)
            return entry.code;
    }
    return std::nullopt;
}

const char* KT_parameter::getUnitText(int unit)
{
    const UnitEntry* entry = findUnit(unit);
    return entry ? entry->text : "";
}

void KT_parameter::copyRecords(KT_parameter* destination, const KT_parameter* source, size_t count)
{
    if (count == 0)
        return;
    // Goes through the base because the user-written copy constructor makes KT_parameter itself
    // not trivially copyable. The two ranges must not overlap.
    std::memcpy(static_cast<KT_parameterFields*>(destination), static_cast<const KT_parameterFields*>(source),
                count * sizeof(KT_parameter));
}
