#pragma once
// The normalised module names under which presets are filed: modules that
// differ only by a number ("LFO 1", "LFO 2") share one preset folder and one
// module type. [any]

#include <string>

namespace KT_Parser {

/** The name cut at its first "/", trailing ASCII white space and digits stripped, then "Amp Envelope" and
    "Mod Envelope" become "Envelope". [any] */
std::string presetModuleName(const std::string& moduleName);
/** The same cut and strip, then "AmpEnv" and "ModEnv" become "Env". [any] */
std::string presetModuleShortName(const std::string& moduleName);

} // namespace KT_Parser
