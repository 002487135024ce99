#pragma once
// The least form of the module preset lists and of the process-wide preset
// manager that makes them, as the view interface uses them: a list of a
// module's presets with its type, its current preset and a pending preset
// change applied on the list's next timer tick. The preset browser builds the
// whole lists on this shape. Main thread only.

#include <string>

class KT_ViewMan;
namespace KT_Tags {
class Description;
}
namespace KT_Presets {
class Database;
}

class ModulePresetList {
public:
    static constexpr int kTypeModule = 2;
    static constexpr int kTypeTuning = 4;

    ModulePresetList(KT_ViewMan* viewMan, const char* moduleName, const char* shortName, int type, int flags);
    virtual ~ModulePresetList() = default;

    /** Stores the name and extension of a preset to apply and sets the pending flag. [main] */
    virtual void presentPresetChanged(const char* name, const char* extension);
    /** Makes the pending preset the current one; false when none is pending. [main] */
    bool applyPendingPreset();
    /** Rebuilds the list's folders from the preset database; counted here. [main] */
    virtual void updateFromDatabase() { ++updateCount; }
    /** Loads the next or the previous preset of the list; counted here. [main] */
    virtual void loadNextPreset() { ++nextCount; }
    virtual void loadPreviousPreset() { ++previousCount; }
    /** Invert the list's "ShowJunk", "ShowEmptyFolders" and "ShowTagInspector" preferences. [main] */
    virtual void toggleShowJunk() { showJunk = !showJunk; }
    virtual void toggleShowEmptyFolders() { showEmptyFolders = !showEmptyFolders; }
    virtual void toggleShowTagInspector() { showTagInspector = !showTagInspector; }
    /** The tag vocabulary of the list's preset database; null while there is none. [main] */
    virtual const KT_Tags::Description* getTagsDescription() { return nullptr; }
    /** The preset database for the access level (1: reading and writing presets); none while it is not
        ready. None in this form. [main] */
    virtual KT_Presets::Database* getDatabase(int access)
    {
        (void)access;
        return nullptr;
    }

    std::string moduleName;
    std::string presetModuleShortName;
    int type = 0;
    int flags = 0;
    std::string currentPresetName;
    std::string currentPresetExtension;
    int boundParameter = 0; // parameter id + 1 of a tuning list, 0 when unbound
    bool bound = false;
    bool pending = false;
    std::string pendingName;
    std::string pendingExtension;
    int updateCount = 0;
    int nextCount = 0;
    int previousCount = 0;
    bool showJunk = false;
    bool showEmptyFolders = false;
    bool showTagInspector = false;
    KT_ViewMan* viewMan = nullptr;
};

class KT_PresetManager {
public:
    /** The process's preset manager. [main] */
    static KT_PresetManager& getInstance();
    /** A new list (owned by the caller); null when no list can be made for that module. [main] */
    ModulePresetList* createModulePresetList(KT_ViewMan* viewMan, const char* moduleName, const char* shortName,
        int type, int flags);
    /** The module name cut at its first "/", trailing white space removed. [any] */
    static std::string presetModuleShortName(const char* moduleName);
};
