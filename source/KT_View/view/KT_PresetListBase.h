#pragma once
// What the editor's view layer needs of a module's preset list: its names,
// its type, the current preset's name, the host's report of a changed preset,
// and refreshing and stepping. The preset list layer implements it; the view
// interface owns the lists. The process-wide preset manager makes them; the
// plain manager makes KT_LeastPresetList, which only records what it is asked.

#include "KT_View_IPreferenceListener.h"
#include <cstdint>
#include <string>
#include <vector>

class KT_ViewMan;
namespace KT_Tags {
class Description;
}
namespace KT_Presets {
class Database;
}
namespace KT_Clipboard {
class Item;
class PresetListInfo;
}

class KT_PresetListBase {
public:
    static constexpr int kTypeModule = 2;
    static constexpr int kTypeTuning = 4;

    virtual ~KT_PresetListBase() = default;
    virtual const std::string& getModuleName() const = 0;
    /** The module's short name ("main" for the plug-in's presets). */
    virtual const std::string& getShortName() const = 0;
    virtual int getListType() const = 0;
    virtual std::string getCurrentPresetName() const = 0;
    /** The current preset's extension (with its leading "."). [main] */
    virtual std::string getCurrentPresetExtension() const { return {}; }
    /** The tree path of the selected folder; empty when none is selected. [main] */
    virtual std::string getSelectedFolderTreePath() const { return {}; }
    /** Makes the named preset current after the engine's state changed under the list: the folders follow
        the engine's record of the current preset, a missing leading "." is added to the extension, and the
        browser selects the preset. [main] */
    virtual void applyPresetChange(const std::string&, const std::string&, int64_t, bool) {}
    /** The host restored a state or changed the program: applied on the list's next tick. [any] */
    virtual void presentPresetChanged(const char* name, const char* extension) = 0;
    /** Rebuilds the list's folders from the preset database. [main] */
    virtual void updateFromDatabase() = 0;
    /** Loads the next or the previous preset of the list: the new row index, or 0 or -1 when it went on in
        another folder or started over. [main] */
    virtual int loadNextPreset() = 0;
    virtual int loadPreviousPreset() = 0;
    /** The engine parameter a tuning list's files go to. [main] */
    virtual void bindTuneParameter(int parameterID) = 0;
    /** Invert the list's "ShowJunk", "ShowEmptyFolders" and "ShowTagInspector" preferences. [main] */
    virtual void toggleShowJunk() = 0;
    virtual void toggleShowEmptyFolders() = 0;
    virtual void toggleShowTagInspector() = 0;
    /** The tag vocabulary of the list's preset database; null while there is none. [main] */
    virtual const KT_Tags::Description* getTagsDescription() = 0;
    /** The preset database for the access level (1: reading and writing presets, 0: listing); none while
        it is not ready. [main] */
    virtual KT_Presets::Database* getDatabase(int access) = 0;

    // What the status display and its reset ask of the list; a list without rows or folders answers
    // with nothing and ignores the requests.
    struct PresetRow {
        std::string name;
        std::string path;
    };
    /** The rows in list order: preset name and file path. [main] */
    virtual std::vector<PresetRow> listPresetRows() const { return {}; }
    /** The current preset's file path; empty when no row is current. [main] */
    virtual std::string getCurrentPresetPath() const { return {}; }
    /** Loads the row whose file is the path and makes it current; false when no row has that file. [main] */
    virtual bool loadPresetByPath(const std::string&) { return false; }
    /** Loads a preset by its file path. [main] */
    virtual void loadPresetFile(const std::string&) {}
    /** Loads a preset file into the engine as the list's type reads it, without choosing a row; false when
        it could not be loaded (logged). [main] */
    virtual bool loadPath(const std::string&) { return false; }
    /** Empties the selection of presets; with notify the views hear of it. [main] */
    virtual void clearPresetSelection(bool) {}
    /** Folders by tree path: the one to select after a reset and the display root. */
    struct FolderMemo {
        bool hasSelected = false;
        std::string selected;
        std::string displayRoot;
    };
    /** The selected folder, else the "Local" file folder below the root (when there is one), and the display
        root. [main] */
    virtual FolderMemo rememberFolders() const { return {}; }
    /** Selects the remembered folder and display root (with notification) and writes both into the engine's
        record of the current preset. [main] */
    virtual void restoreFolders(const FolderMemo&) {}
    /** The list's descriptors for dropped items; null when the list takes no drops. [main] */
    virtual const KT_Clipboard::PresetListInfo* getDropInfo() const { return nullptr; }
    /** 0 when the dragged item (with its file path, empty for none) fits the list, else why not. [main] */
    virtual int checkDroppedItem(const KT_Clipboard::Item&, const std::string&) const { return 3; } // incompatible
    /** The selected folder's tree path when it is a file folder; empty otherwise. [main] */
    virtual std::string getSelectedFileFolderPath() const { return {}; }
    /** Whether the dropped files fit the list; a refusal shows its own message. [main] */
    virtual bool checkDroppedFiles(const std::vector<std::string>&) { return false; }
    /** Copies the files into the selected file folder; the copies' paths, empty when nothing was copied. */
    virtual std::vector<std::string> copyIntoSelectedFolder(const std::vector<std::string>&) { return {}; }
};

/** A list that only records: the pending preset change, and counts of refreshes and steps. Main thread. */
class KT_LeastPresetList : public KT_PresetListBase {
public:
    KT_LeastPresetList(KT_ViewMan* viewMan, const char* moduleName, const char* shortName, int type, int flags);

    const std::string& getModuleName() const override { return moduleName; }
    const std::string& getShortName() const override { return presetModuleShortName; }
    int getListType() const override { return type; }
    std::string getCurrentPresetName() const override { return currentPresetName; }
    void presentPresetChanged(const char* name, const char* extension) override;
    /** Makes the pending preset the current one; false when none is pending. [main] */
    bool applyPendingPreset();
    void updateFromDatabase() override { ++updateCount; }
    int loadNextPreset() override
    {
        ++nextCount;
        return -1;
    }
    int loadPreviousPreset() override
    {
        ++previousCount;
        return -1;
    }
    void bindTuneParameter(int parameterID) override
    {
        boundParameter = parameterID + 1;
        bound = true;
    }
    void toggleShowJunk() override { showJunk = !showJunk; }
    void toggleShowEmptyFolders() override { showEmptyFolders = !showEmptyFolders; }
    void toggleShowTagInspector() override { showTagInspector = !showTagInspector; }
    const KT_Tags::Description* getTagsDescription() override { return nullptr; }
    KT_Presets::Database* getDatabase(int) override { return nullptr; }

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

/** The process's maker of preset lists; the preset manager of the browser replaces the plain one. */
class KT_PresetManager {
public:
    virtual ~KT_PresetManager() = default;
    /** The process's preset manager: the installed one, else the plain one. [main] */
    static KT_PresetManager& getInstance();
    /** Installs the manager (not owned) that makes the lists from now on; null goes back to the plain one. [main] */
    static void setInstance(KT_PresetManager* manager);
    /** A new list (owned by the caller); null when no list can be made for that module. [main] */
    virtual KT_PresetListBase* createModulePresetList(KT_ViewMan* viewMan, const char* moduleName,
        const char* shortName, int type, int flags);
    /** Appends the preset browser's preference descriptions, which the editor registers at its start;
        none from the plain manager. [main] */
    virtual void appendPreferenceDescriptions(std::vector<KT_PreferenceDeclaration>&) {}
    /** The module name cut at its first "/", trailing white space and digits removed, "AmpEnv" and "ModEnv"
        as "Env". [any] */
    static std::string presetModuleShortName(const char* moduleName);
};
