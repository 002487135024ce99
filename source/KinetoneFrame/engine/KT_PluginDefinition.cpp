/*
 * Holds the plug-in records in one fixed table that is written by index and searched from the
 * front. Both finders pass their comparison to scan, which decides where the table ends. Records
 * must therefore be filled from index 0 without gaps.
 */
#include "KT_PluginDefinition.h"

#include "KT_Log.h"

#include <array>
#include <cstring>

namespace {

// A function-local table: it exists before the first registration whatever the order of the static
// initialisers, and is destroyed when the binary unloads.
std::array<KT_PluginDefinition, kMaxPluginDefinitions>& table()
{
    static std::array<KT_PluginDefinition, kMaxPluginDefinitions> definitions {};
    return definitions;
}

template <typename Match> const KT_PluginDefinition* scan(Match match)
{
    // With records at 0 and 2 and none at 1, the scan stops at 1 and record 2 is not found.
    for (const KT_PluginDefinition& record : table()) {
        if (record.pluginCode == 0)
            return nullptr;
        if (match(record))
            return &record;
    }
    return nullptr;
}

} // namespace

const KT_PluginDefinition* getPluginDefinitions()
{
    return table().data();
}

bool setPluginDefinition(int index, const KT_PluginDefinition& record)
{
    if (index < 0 || index >= kMaxPluginDefinitions) {
        debugPrint(KT_LogLevel::error, "ERROR setPluginDefinition: index %d is outside the table of %d", index,
                   kMaxPluginDefinitions);
        return false;
    }
    // The texts and the feature list are copied as pointers, so what they point to has to outlive
    // the table's use.
    table()[index] = record;
    return true;
}

const KT_PluginDefinition* findPluginDefinition(int32_t pluginCode)
{
    return scan([pluginCode](const KT_PluginDefinition& record) { return record.pluginCode == pluginCode; });
}

const KT_PluginDefinition* findPluginDefinitionByName(const char* name)
{
    if (!name)
        return nullptr;
    return scan([name](const KT_PluginDefinition& record) {
        // A record may carry a null name, which strcmp must not be given.
        return record.name && std::strcmp(record.name, name) == 0;
    });
}
