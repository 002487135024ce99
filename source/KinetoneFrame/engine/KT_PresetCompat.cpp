/*
 * Turns a source name stored in a preset into an index into the engine's records by trying looser
 * matches step by step and stopping at the first hit. Both entry points work on their own copy of
 * the name, compare it through find() and rewrite it with applyPairs() between attempts. A miss
 * yields 0, which the caller cannot tell from a match at index 0.
 */
#include "KT_PresetCompat.h"

#include "KT_AudioObject.h"
#include "KT_Log.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

struct Alias {
    const char* a;
    const char* b;
};

constexpr Alias kSourceAliases[] = {
    { "ArpModulator", "ArpMod" }, { "Pressure", "ATouch" },      { "KeyFollow", "KeyFol" },
    { "Voice", "StackVoice" },    { "ADSR1", "Env1" },           { "ADSR2", "Env2" },
    { "ADSR3", "Env3" },          { "ADSR4", "Env4" },           { "BreathCtrl", "Control A" },
    { "Expression", "Control B" }, { "Breath", "CtrlA" },        { "Xpress", "CtrlB" },
};
constexpr Alias kFinalReplacements[] = {
    { "KeyFollow2", "KeyFollow" }, { "StackVoice", "Constant" }, { "VoiceStack", "Constant" }, { "Voice", "Constant" },
};
constexpr Alias kVCAAliases[] = {
    { "ADSR1", "Env1" }, { "ADSR2", "Env2" }, { "ADSR3", "Env3" }, { "ADSR4", "Env4" },
};

// The length is bounded by the array, so a name that fills it without a terminator is read
// correctly.
std::string nameOf(const KT_ModSourceInfo& record)
{
    return std::string(record.name, strnlen(record.name, sizeof record.name));
}

std::string folded(const std::string& s, bool dropBlanks)
{
    std::string out;
    for (char c : s) {
        if (dropBlanks && c == ' ')
            continue;
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The first of several equal names wins. dropBlanks has an effect only together with fold; without
// fold the comparison is exact.
int find(const std::string& v, const KT_ModSourceInfo* sources, int count, bool dropBlanks, bool fold)
{
    const std::string wanted = fold ? folded(v, dropBlanks) : v;
    for (int i = 0; i < count; ++i) {
        const std::string name = nameOf(sources[i]);
        if ((fold ? folded(name, dropBlanks) : name) == wanted)
            return i;
    }
    return -1;
}

// The comparison is case-sensitive. The else keeps a pair from undoing its own replacement when
// both directions are allowed.
template <size_t N>
void applyPairs(std::string& v, const Alias (&pairs)[N], bool bothWays)
{
    for (const Alias& pair : pairs) {
        if (v == pair.a)
            v = pair.b;
        else if (bothWays && v == pair.b)
            v = pair.a;
    }
}

} // namespace

int KT_PresetCompat::mapModSource(const char* name, const KT_ModSourceInfo* sources, int count)
{
    std::string v = name ? name : "";
    // Case is already ignored here but blanks still count, so a record spelled with the same
    // blanks wins over one that differs in them.
    int found = find(v, sources, count, false, true);
    if (found >= 0)
        return found;
    std::string compact;
    for (char c : v)
        if (c != ' ')
            compact += c;
    v = compact;
    // The name as it stands first: the aliases would turn a name the engine has (KeyFollow) into another.
    found = find(v, sources, count, true, true);
    if (found >= 0)
        return found;
    applyPairs(v, kSourceAliases, true);
    found = find(v, sources, count, true, true);
    if (found >= 0)
        return found;
    // One way only, as a last resort. "Voice" became "StackVoice" above; if the engine has
    // neither, it becomes "Constant" here. "KeyFollow2" likewise falls back to "KeyFollow".
    applyPairs(v, kFinalReplacements, false);
    found = find(v, sources, count, true, true);
    if (found >= 0)
        return found;
    debugPrint(KT_LogLevel::warning, "ALERT! Can't find Modulation Source '%s'", v.c_str());
    return 0;
}

int KT_PresetCompat::mapVCASource(const char* name, const KT_ModSourceInfo* sources, int count)
{
    std::string v = name ? name : "";
    int found = count > 0 ? find(v, sources, count, true, true) : -1;
    if (found >= 0)
        return found;
    applyPairs(v, kVCAAliases, true);
    // After the aliases only the exact spelling matches, unlike the first attempt, which ignores
    // blanks and case.
    found = find(v, sources, count, false, false);
    if (found >= 0)
        return found;
    debugPrint(KT_LogLevel::warning, "ALERT! '%s' is not a known VCA Source", v.c_str());
    return 0;
}
