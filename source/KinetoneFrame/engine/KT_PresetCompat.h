#pragma once
// How a preset's modulation sources, listed by name in its "#ms" and "#mv"
// headers, map onto the sources of the reading engine: exact names first, then
// names without blanks and letter case, through the renamings between versions
// and sibling products.

struct KT_ModSourceInfo;

namespace KT_PresetCompat {

/** The index of the engine's modulation source (records of count entries) for a preset's source name; 0 and
    a log line when nothing matches. [any] */
int mapModSource(const char* name, const KT_ModSourceInfo* sources, int count);

/** The index into the engine's VCA sources (records of count entries) for a preset's VCA source name; 0
    and a log line when nothing matches. [any] */
int mapVCASource(const char* name, const KT_ModSourceInfo* sources, int count);

} // namespace KT_PresetCompat
