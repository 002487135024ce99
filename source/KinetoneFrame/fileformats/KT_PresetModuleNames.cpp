/*
 * Reduces module names to a shared form: cut and strip first, then merge the envelope variants.
 */
#include "KT_PresetModuleNames.h"

namespace KT_Parser {

namespace {

// Only ASCII white space and digits go; bytes of other characters never match.
bool strippable(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || (c >= '0' && c <= '9');
}

std::string cutAndStrip(const std::string& moduleName)
{
    // Without a "/" find gives npos and the whole name is kept; a name of digits alone ends up
    // empty.
    std::string name = moduleName.substr(0, moduleName.find('/'));
    while (!name.empty() && strippable(name.back()))
        name.pop_back();
    return name;
}

} // namespace

std::string presetModuleName(const std::string& moduleName)
{
    std::string name = cutAndStrip(moduleName);
    // Compared after stripping, so "Mod Envelope 2" first becomes "Mod Envelope" and then
    // "Envelope".
    if (name == "Amp Envelope" || name == "Mod Envelope")
        name = "Envelope";
    return name;
}

std::string presetModuleShortName(const std::string& moduleName)
{
    std::string name = cutAndStrip(moduleName);
    if (name == "AmpEnv" || name == "ModEnv")
        name = "Env";
    return name;
}

} // namespace KT_Parser
