// The "PresetBrowser" preferences mirrored by the list, and consolidation.

#include "ModulePresetList.h"

#include "KT_PresetMetaData.h"
#include "KT_PresetMetaRewrite.h"
#include "KT_PresetQueries.h"

#include "KT_Log.h"
#include "KT_Tags.h"
#include "KT_ViewMan.h"
#include "PreferencesSyncedValue.h"
#include "PresetFolder.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

// The position is the meaning: index 0 is off and index 1 is on. PreferencesSyncedValue writes and
// compares these texts by index, so swapping them would invert every stored setting.
const char kNoYes[2][32] = { "NO", "YES" };
constexpr const char* kSection = "PresetBrowser";

// Fills one declaration for a yes/no setting. The key is the name under which the value is stored,
// so changing its text would make users lose their stored choice. snprintf() cuts a text that is
// too long and still ends it with a zero.
KT_PreferenceDeclaration definition(const char* key, const char* defaultValue)
{
    KT_PreferenceDeclaration d;
    std::snprintf(d.section, sizeof d.section, "%s", kSection);
    std::snprintf(d.name, sizeof d.name, "%s", key);
    std::snprintf(d.defaultValue, sizeof d.defaultValue, "%s", defaultValue);
    d.id = 0;
    d.scope = KT_PreferenceDeclaration::kScopeType;
    d.flag = 1;
    d.options = kNoYes;
    d.numOptions = 2;
    return d;
}

// The store kind of the browser's settings.
constexpr int kKind = 1;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The synced value

PreferencesSyncedValue<bool>::PreferencesSyncedValue(KT_ViewMan* viewMan, const KT_PreferenceDeclaration* definition_,
                                                     Callback onChange)
    : mViewMan(viewMan)
    , mDefinition(definition_)
    , mOnChange(std::move(onChange))
{
    // The object keeps a pointer to the declaration and uses it until its destructor, so the
    // declaration has to outlive it.
    const KT_PreferenceDeclaration& d = *mDefinition;
    const char* stored = mViewMan ? mViewMan->getPreference(d.section, d.name, d.id) : nullptr;
    // The initial value is taken over without calling the callback. Any stored text other than
    // "YES" counts as off, and the default is used only if nothing is stored.
    mValue = isYes(stored ? stored : d.defaultValue);
    if (!mViewMan)
        return;
    // The store keeps listeners on its entries, so an entry that was never stored is made in memory (with the
    // default, not saved) for this value to listen to.
    if (!stored)
        mViewMan->setPreferenceSilently(d.section, d.name, d.defaultValue, d.id, kKind, false);
    // Registration comes last, when the value is set and the entry exists.
    mViewMan->registerListenerToPreference(d.section, d.name, d.id, this);
}

PreferencesSyncedValue<bool>::~PreferencesSyncedValue()
{
    // Uses the same section, name and ID as the registration. Without this the store would go on
    // calling an object that no longer exists.
    if (mViewMan)
        mViewMan->unregisterListenerToPreference(mDefinition->section, mDefinition->name, mDefinition->id, this);
}

// An exact comparison with the option at index 1. A null pointer and other spellings such as "yes"
// count as off.
bool PreferencesSyncedValue<bool>::isYes(const char* text) const
{
    return text && std::strcmp(text, mDefinition->options[1]) == 0;
}

// Takes an option index, where anything but 0 means on: set(1) and set(5) both store "YES". The
// callback runs even if the value was the same before. Without a view manager the value changes in
// memory alone.
void PreferencesSyncedValue<bool>::set(int index)
{
    const KT_PreferenceDeclaration& d = *mDefinition;
    // The value first: the store also tells this value, which then sees no change and stays quiet.
    mValue = index != 0;
    if (mViewMan)
        mViewMan->setPreference(d.section, d.name, d.options[index != 0 ? 1 : 0], d.id, kKind, true);
    // Called here once. If mValue were set after the store call, the store's own notification
    // would see a difference and run the callback a second time.
    callChanged();
}

void PreferencesSyncedValue<bool>::callChanged() const
{
    if (mOnChange)
        mOnChange(mValue);
}

// Handles changes that come from the store, for instance another holder of the same setting. A
// change made by set() also arrives here, but by then the value is equal and nothing happens.
void PreferencesSyncedValue<bool>::notifyPreferenceChanged(const char* name, const char* value)
{
    if (!isListeningTo(name))
        return;
    const bool next = isYes(value);
    if (next == mValue)
        return;
    mValue = next;
    callChanged();
}

// The section and ID were fixed when the listener was registered, so the name is what is left to
// compare.
bool PreferencesSyncedValue<bool>::isListeningTo(const char* name)
{
    return name && std::strcmp(name, mDefinition->name) == 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Definitions

const std::vector<KT_PreferenceDeclaration>& ModulePresetList::preferenceDefinitions()
{
    // Built on the first call and not changed afterwards, so pointers to its entries stay valid
    // while the program runs. Creating the list anew on each call would leave a
    // PreferencesSyncedValue pointing at a destroyed declaration.
    static const std::vector<KT_PreferenceDeclaration> definitions = {
        definition("ShowJunk", "NO"),
        definition("ShowEmptyFolders", "NO"),
        definition("ShowTagInspector", "YES"),
        definition("ShowPresetInspector", "YES"),
        definition("Always Save Into User Folder", "YES"),
        definition("Generational Save", "YES"),
        definition("Scan On Startup", "YES"),
        definition("Profile Preset Scan", "NO"),
        definition("Slow Preset Scan", "NO"),
        definition("Consolidate Library", "NO"),
        definition("Hide Search History Folder", "NO"),
        definition("Hide Saved Searches Folder", "NO"),
        definition("Hide Bank Folder", "NO"),
        definition("Hide Favourites Folder", "NO"),
        definition("Hide Junk Folder", "NO"),
        definition("Hide Tags Folder", "NO"),
        definition("Hide Author Folder", "NO"),
        definition("Hide Duplicate Names Folder", "YES"),
    };
    return definitions;
}

// The settings offered in the menu: copies of all declarations except the three that concern
// saving and the startup scan, so 15 of 18. A declaration added to the full list appears in the
// menu unless it is excluded here too.
std::vector<KT_PreferenceDeclaration> ModulePresetList::menuPreferenceDefinitions()
{
    std::vector<KT_PreferenceDeclaration> menu;
    for (const KT_PreferenceDeclaration& d : preferenceDefinitions()) {
        // Copied into a string so that the comparisons below test the text and not the addresses.
        const std::string key = d.name;
        if (key != "Always Save Into User Folder" && key != "Generational Save" && key != "Scan On Startup")
            menu.push_back(d);
    }
    return menu;
}

const std::vector<std::string>& ModulePresetList::rootFolderNames()
{
    static const std::vector<std::string> names = { "Local", "User" };
    return names;
}

// ---------------------------------------------------------------------------------------------------------------
// Getters, setters and toggles

bool ModulePresetList::showJunk() const { return preferences[kShowJunk]->get(); }
bool ModulePresetList::showEmptyFolders() const { return preferences[kShowEmptyFolders]->get(); }
bool ModulePresetList::showPresetInspector() const { return preferences[kShowPresetInspector]->get(); }
bool ModulePresetList::alwaysSaveIntoUserFolder() const { return preferences[kAlwaysSaveIntoUserFolder]->get(); }
bool ModulePresetList::generationalSave() const { return preferences[kGenerationalSave]->get(); }
bool ModulePresetList::scanOnStartup() const { return preferences[kScanOnStartup]->get(); }
bool ModulePresetList::profilePresetScan() const { return preferences[kProfilePresetScan]->get(); }
bool ModulePresetList::slowPresetScan() const { return preferences[kSlowPresetScan]->get(); }
bool ModulePresetList::consolidateLibrary() const { return preferences[kConsolidateLibrary]->get(); }
bool ModulePresetList::hideSearchHistoryFolder() const { return preferences[kHideSearchHistoryFolder]->get(); }
bool ModulePresetList::hideSavedSearchesFolder() const { return preferences[kHideSavedSearchesFolder]->get(); }
bool ModulePresetList::hideBankFolder() const { return preferences[kHideBankFolder]->get(); }
bool ModulePresetList::hideFavouritesFolder() const { return preferences[kHideFavouritesFolder]->get(); }
bool ModulePresetList::hideJunkFolder() const { return preferences[kHideJunkFolder]->get(); }
bool ModulePresetList::hideTagsFolder() const { return preferences[kHideTagsFolder]->get(); }
bool ModulePresetList::hideAuthorFolder() const { return preferences[kHideAuthorFolder]->get(); }
bool ModulePresetList::hideDuplicateNamesFolder() const { return preferences[kHideDuplicateNamesFolder]->get(); }
// The setters take an option index, not a bool: 0 shows the folder and any other value hides it.
void ModulePresetList::setHideSearchHistoryFolder(int index) { preferences[kHideSearchHistoryFolder]->set(index); }
void ModulePresetList::setHideSavedSearchesFolder(int index) { preferences[kHideSavedSearchesFolder]->set(index); }
void ModulePresetList::setHideBankFolder(int index) { preferences[kHideBankFolder]->set(index); }
void ModulePresetList::setHideFavouritesFolder(int index) { preferences[kHideFavouritesFolder]->set(index); }
void ModulePresetList::setHideJunkFolder(int index) { preferences[kHideJunkFolder]->set(index); }
void ModulePresetList::setHideTagsFolder(int index) { preferences[kHideTagsFolder]->set(index); }
void ModulePresetList::setHideAuthorFolder(int index) { preferences[kHideAuthorFolder]->set(index); }
void ModulePresetList::setHideDuplicateNamesFolder(int index) { preferences[kHideDuplicateNamesFolder]->set(index); }

bool ModulePresetList::showTagInspector() const
{
    // With fewer than two tag groups the inspector stays hidden whatever the setting says. Without
    // a database the setting alone decides.
    if (const KT_Presets::Database* db = getDatabase(0))
        if (db->getTagsDescription().groups.size() < 2)
            return false;
    return preferences[kShowTagInspector]->get();
}

void ModulePresetList::toggleShowJunk()
{
    // The new state is stored before the list is refreshed, so the refresh already works with it.
    preferences[kShowJunk]->set(showJunk() ? 0 : 1);
    refreshPresetList(true);
}

void ModulePresetList::toggleShowTagInspector()
{
    preferences[kShowTagInspector]->set(showTagInspector() ? 0 : 1);
    // Posted after the setting is stored, so a receiver that asks for the state gets the new one.
    postMessage(kMessageTagInspectorToggled, 0, moduleName.data());
}

void ModulePresetList::toggleShowPresetInspector()
{
    preferences[kShowPresetInspector]->set(showPresetInspector() ? 0 : 1);
}

void ModulePresetList::toggleShowEmptyFolders()
{
    preferences[kShowEmptyFolders]->set(showEmptyFolders() ? 0 : 1);
    refreshPresetList(true);
    // Empty folders appear or vanish in the folder view as well, so refreshing the preset list
    // alone would not be enough.
    requestFolderUpdate();
}

// Null without a database. The caller does not own the description and must not delete it.
const KT_Tags::Description* ModulePresetList::getTagsDescription()
{
    return database ? &database->getTagsDescription() : nullptr;
}

// Switches the setting off whatever it was, where the toggle would switch it on if it was already
// off.
void ModulePresetList::clearShowEmptyFolders()
{
    preferences[kShowEmptyFolders]->set(0);
    refreshPresetList(true);
    requestFolderUpdate();
}

void ModulePresetList::handleShowJunkChanged(bool)
{
    // Folder contents depend on whether junk is counted, so the folders are told first and the
    // update and the list refresh are requested afterwards. The passed value is not used.
    if (rootFolder)
        rootFolder->forEachFolder([](PresetFolder& f) { f.handleTagsChanged(false); });
    countRefreshState = 1;
    requestPresetsUpdate();
    refreshPresetList(true);
}

// ---------------------------------------------------------------------------------------------------------------
// Consolidation

void ModulePresetList::collectConsolidationPresets(PresetFolder* folder, std::vector<int64_t>& ids)
{
    // Gathers the IDs of ".z2i" presets from the folder and all folders below it. Other formats
    // are left out because rewritePresetMetaData() would turn them away anyway. The folder must
    // not be null, and the same preset may be added more than once if several folders list it.
    for (const PresetListItem& row : folder->getPresets())
        if (row.getExtension() == ".z2i")
            ids.push_back(row.getPresetID());
    for (const auto& child : folder->getChildren())
        collectConsolidationPresets(child.get(), ids);
}

void ModulePresetList::consolidatePresets(const std::vector<PresetFolder*>& folders)
{
    // Works for the "Presets" module alone, and ends quietly if there is no folder or no database.
    if (folders.empty() || moduleName != "Presets" || !getDatabase(1))
        return;
    const auto start = std::chrono::steady_clock::now();
    // Gives the seconds since the start, so both messages below report total time and not the
    // length of their own step.
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    debugPrint("Starting to consolidate presets...");
    std::vector<int64_t> collected;
    for (PresetFolder* folder : folders)
        if (folder)
            collectConsolidationPresets(folder, collected);
    // The set removes repeats, so that each file is written once even if chosen folders overlap:
    // 4, 7, 4 becomes 4 and 7. The order of the writes is not defined and does not matter.
    const std::unordered_set<int64_t> ids(collected.begin(), collected.end());
    debugPrint("%s", fmt::format("Found {} presets to consolidate in {:.6f} seconds.", ids.size(), seconds()).c_str());
    // A preset that cannot be rewritten gives false and does not stop the others.
    for (int64_t id : ids)
        rewritePresetMetaData(id);
    debugPrint("%s", fmt::format("Finished consolidating in {:.6f} seconds.", seconds()).c_str());
}

// Writes the database's current values for one preset into its file. The database is the source,
// so callers have to change it first. False means that there was no database, no such preset,
// another format than ".z2i", no meta data or a failed write.
bool ModulePresetList::rewritePresetMetaData(int64_t presetID)
{
    KT_Presets::Database* db = getDatabase(0);
    if (!db)
        return false;
    try {
        // The bindings are texts, so the number is converted. The query has no folder restriction,
        // so the preset is found wherever the list currently stands.
        const KT_Presets::BoundQuery query
            = KT_Presets::presetsQuery({ "p.presetID = ?", { std::to_string(presetID) } }, true, std::nullopt);
        auto records = db->queryPresetsWithBindings(query.sql, query.bindings);
        if (records.empty() || !records.front() || records.front()->extension != ".z2i")
            return false;
        // The list item is created just to work out the path. It takes the record over, so the
        // extension had to be checked before this line.
        const std::string path = PresetListItem(std::move(records.front()), nullptr).getPath();
        const std::unique_ptr<KT_Presets::MetaData> metaData = db->getMetaData(presetID);
        // The namespace is needed, because the bare name would find this method and not the
        // function that writes the file.
        return metaData && KT_Presets::rewritePresetMetaData(path, *metaData, db->getTagsDescription());
    } catch (const std::exception& e) {
        // Exceptions end here, so a loop over many presets goes on with the next one.
        debugPrint(KT_LogLevel::error, "Error: failed to rewrite preset data: %s", e.what());
        return false;
    }
}
