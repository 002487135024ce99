/*
 * Keeps one table of clipboard types, each row naming its extensions and parent type, and answers
 * every kind question from it. The parent links form trees that isKindOf climbs and getSubTypes
 * descends, while typeForPath matches extensions and uses isKindOf to narrow the choice. A new
 * type needs both a row here and a name in the array that typeName indexes.
 */
#include "KT_ClipboardTypes.h"

namespace KT_Clipboard {

namespace {

// Indexed by enumerator value, so the order must follow the enumeration exactly.
const char* const kTypeNames[] = {
    "kNone", "kFile", "kFolder", "kFolderPacked", "kZIPArchive", "kPreset", "kPatch", "kNativePatch",
    "kModulePreset", "kZ2IPreset", "kVST2Preset", "kVST3Preset", "kAUPreset", "kNKSPreset", "kNKSSynthPreset",
    "kNKSEffectPreset", "kTune", "kMidiFile", "kFavourites", "kSoundset", "kQZM_Script", "kSVG_Image",
    "kWav_Audio", "kText", "kXML", "kJSON", "kPrivate", "kProduct", "kSubProduct", "kShortModuleType",
    "kFolderDBPath", "kShortModuleName",
};

// The extension of a path's last component, from its last dot; "." and ".." have none.
std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..")
        return {};
    // Only the last dot counts: "a.tar.zip" gives ".zip", and a name such as ".zip" is all
    // extension.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

const std::map<Type, TypeInfo>& typeTable()
{
    // Built on the first call and shared afterwards. kNone has no row, which is what ends each
    // parent chain; a cycle of parents would make isKindOf loop forever.
    static const std::map<Type, TypeInfo> table = {
        { kFile, { "File", {}, kNone, 0 } },
        { kFolder, { "Folder", {}, kNone, 0 } },
        { kFolderPacked, { "Packed Folder", { ".zip" }, kZIPArchive, 1 } },
        { kZIPArchive, { "ZIP Archive", { ".zip" }, kNone, 0 } },
        { kPreset, { "Preset", {}, kNone, 1 } },
        { kPatch, { "Patch", {}, kPreset, 1 } },
        { kNativePatch, { "Native Patch", {}, kPatch, 1 } },
        { kModulePreset, { "Module Preset", { ".z2i" }, kPreset, 1 } },
        { kZ2IPreset, { "Y-Zo Preset", { ".z2i" }, kPatch, 1 } },
        { kVST2Preset, { "VST2 Preset", { ".fxp" }, kNativePatch, 1 } },
        { kVST3Preset, { "VST3 Preset", { ".vstpreset" }, kNativePatch, 1 } },
        { kAUPreset, { "Audio Unit Preset", { ".aupreset" }, kNativePatch, 1 } },
        { kNKSPreset, { "NKS Preset", {}, kNativePatch, 1 } },
        { kNKSSynthPreset, { "NKS Synth Preset", { ".nksf" }, kNKSPreset, 1 } },
        { kNKSEffectPreset, { "NKS Effekt Preset", { ".nksfx" }, kNKSPreset, 1 } },
        { kTune, { "Tuning", { ".tun" }, kText, 0 } },
        { kMidiFile, { "MIDI File", { ".mid", ".midi" }, kNone, 0 } },
        { kFavourites, { "Favourites", { ".yzo-fav" }, kJSON, 1 } },
        { kSoundset, { "Soundset", { ".yzo-soundset" }, kNone, 1 } },
        { kQZM_Script, { "QZM Script", { ".qzm" }, kText, 0 } },
        { kSVG_Image, { "SVG Image", { ".svg" }, kXML, 0 } },
        { kWav_Audio, { "Wav Audio", { ".wav" }, kNone, 0 } },
        { kText, { "Text", { ".txt", ".text" }, kNone, 0 } },
        { kXML, { "XML", { ".xml" }, kText, 0 } },
        { kJSON, { "JSON", { ".json" }, kText, 0 } },
        { kPrivate, { "Private", {}, kText, 0 } },
        { kProduct, { "Product", {}, kPrivate, 0 } },
        { kSubProduct, { "Sub-Product", {}, kPrivate, 0 } },
        { kShortModuleType, { "Short-Module-Type", {}, kPrivate, 0 } },
        { kFolderDBPath, { "FolderDBPath", {}, kPrivate, 0 } },
        { kShortModuleName, { "Short-Module-Name", {}, kPrivate, 0 } },
    };
    return table;
}

bool isKindOf(Type type, Type base)
{
    if (type == base)
        return true;
    const auto& table = typeTable();
    // kVST2Preset climbs through kNativePatch and kPatch to kPreset. The count test keeps a base
    // without a row, such as kNone, from matching top-level types.
    for (auto row = table.find(type); row != table.end(); row = table.find(row->second.parent))
        if (row->second.parent == base && table.count(base))
            return true;
    return false;
}

std::optional<Type> typeForPath(const std::string& path, std::optional<Type> base)
{
    const std::string extension = extensionOf(path);
    if (extension.empty())
        return std::nullopt;
    // Rows come in enumerator order and the first match wins, with case mattering. The base
    // settles shared extensions: ".z2i" with base kPatch skips kModulePreset, whose parent is
    // kPreset, and gives kZ2IPreset.
    for (const auto& [type, info] : typeTable())
        for (const std::string& candidate : info.extensions)
            if (candidate == extension && (!base || isKindOf(type, *base)))
                return type;
    return std::nullopt;
}

std::vector<Type> getSubTypes(Type base, bool allDescendants)
{
    std::vector<Type> result;
    std::vector<Type> stack { base };
    while (!stack.empty()) {
        const Type current = stack.back();
        stack.pop_back();
        if (current == kNone)
            continue;
        for (const auto& [type, info] : typeTable()) {
            if (info.parent != current)
                continue;
            // Without allDescendants only types that have no sub-types are listed: for kPatch,
            // kNativePatch is left out but kZ2IPreset and kVST2Preset are in.
            if (allDescendants || getSubTypes(type, true).empty())
                result.push_back(type);
            // Pushed even when left out of the result, so that its own sub-types are still
            // reached.
            stack.push_back(type);
        }
    }
    return result;
}

Type typeForModuleName(const std::string& moduleShortName)
{
    if (moduleShortName.empty())
        return kNone;
    if (moduleShortName == "main")
        return kPatch;
    if (moduleShortName == "Tuning")
        return kTune;
    // Any other non-empty name counts as a module, with no check that such a module exists.
    return kModulePreset;
}

const char* typeName(int type)
{
    // The upper bound relies on kShortModuleName being the last entry of the name array; a type
    // added after it must move this bound.
    if (type < 0 || type > kShortModuleName)
        return "";
    return kTypeNames[type];
}

} // namespace KT_Clipboard
