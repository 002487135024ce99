#pragma once
// The one vocabulary of file and item kinds shared by the clipboard, drag and
// drop and the preset file layer: the type enumeration and the fixed table of
// the types (display name, extensions, parent, product-specific flag). The
// types form a forest through their parents. The table is constant and read
// without locks from any thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KT_Clipboard {

enum Type : int {
    kNone = 0,
    kFile = 1,
    kFolder = 2,
    kFolderPacked = 3,
    kZIPArchive = 4,
    kPreset = 5,
    kPatch = 6,
    kNativePatch = 7,
    kModulePreset = 8,
    kZ2IPreset = 9,
    kVST2Preset = 10,
    kVST3Preset = 11,
    kAUPreset = 12,
    kNKSPreset = 13,
    kNKSSynthPreset = 14,
    kNKSEffectPreset = 15,
    kTune = 16,
    kMidiFile = 17,
    kFavourites = 18,
    kSoundset = 19,
    kQZM_Script = 20,
    kSVG_Image = 21,
    kWav_Audio = 22,
    kText = 23,
    kXML = 24,
    kJSON = 25,
    kPrivate = 26,
    kProduct = 27,
    kSubProduct = 28,
    kShortModuleType = 29,
    kFolderDBPath = 30,
    kShortModuleName = 31,
};

/** What a clipboard item's check stores when its content does not fit a preset list. */
enum Error : int {
    kNoError = 0,
    kIncompatibleProduct = 1,
    kIncompatibleModule = 2,
    kIncompatibleFile = 3,
};

struct TypeInfo {
    std::string name;
    std::vector<std::string> extensions; // with the leading dot, compared case-sensitively
    Type parent = kNone;
    int productSpecific = 0; // items of the type belong to one product
};

/** The table of the 31 types, in ascending type value. [any] */
const std::map<Type, TypeInfo>& typeTable();

/** Whether the type is the base or reaches it through its parents. [any] */
bool isKindOf(Type type, Type base);
/** The first type (by value) listing the extension of the path's last component, restricted to kinds of the
    base when one is given; none without a fitting type. [any] */
std::optional<Type> typeForPath(const std::string& path, std::optional<Type> base = std::nullopt);
/** The descendants of the base (never the base), only those without children unless allDescendants. [any] */
std::vector<Type> getSubTypes(Type base, bool allDescendants);
/** The type of a preset list's presets: "" none, "main" patch, "Tuning" tuning, any other module preset. [any] */
Type typeForModuleName(const std::string& moduleShortName);
/** The enumerator's name ("kFolderPacked"); empty outside 0 to 31. [any] */
const char* typeName(int type);

} // namespace KT_Clipboard
