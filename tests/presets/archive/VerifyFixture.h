#pragma once
// Test helpers for verifying sound sets: a bundle with the instrument "Pads"
// and the effect "FX", presets with and without meta data, and results
// compared as sets where the order of lines is not defined.
#include "KT_FileArchive_Verify.h"
#include "KT_PluginDefinition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace archive_test {

/** Registers the fixture products "Pads" (instrument) and "FX" (effect) in the plug-in definition table. */
inline void registerFixtureProducts()
{
    KT_PluginDefinition pads;
    pads.type = KT_PluginDefinition::kInstrument;
    pads.pluginCode = 0x50616473;
    pads.name = "Pads";
    ASSERT_TRUE(setPluginDefinition(0, pads));
    KT_PluginDefinition fx;
    fx.type = KT_PluginDefinition::kDelay;
    fx.pluginCode = 0x46582020;
    fx.name = "FX";
    ASSERT_TRUE(setPluginDefinition(1, fx));
}

/** A preset text of the product's main module whose meta data names an author and a bank (either left out
    when empty). */
inline std::string presetText(const std::string& author = "Jane", const std::string& bank = "Factory",
    const std::string& product = "Pads")
{
    std::string meta = "/*@Meta\n\n";
    if (!author.empty())
        meta += "Author:\n'" + author + "'\n\n";
    if (!bank.empty())
        meta += "Bank:\n'" + bank + "'\n\n";
    return meta + "*/\n#KT=" + product + "\n#cm=main\nbody";
}

inline std::set<std::string> asSet(const std::vector<std::string>& lines)
{
    return {lines.begin(), lines.end()};
}

} // namespace archive_test
