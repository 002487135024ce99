/*
 * Builds the folder tree of a preset list and decides which directories, database and observer
 * stand behind it. makeModulePresetList works out the product and the module's folder name, then
 * takes one of two paths: openDatabases for "Presets", setUpModuleFolders for other modules. The
 * first shows domain folders and virtual folders fed by a database from mDatabases; the second
 * shows a plain directory watched through mObservers and moves an old user folder below it. Both
 * vectors of shared state belong to the manager, while lists hold further shared pointers to the
 * same objects. Lookups answer with an empty optional or a null folder, and the callers carry on
 * with what is there.
 */
#include "KT_PresetManagerImpl.h"

#include "KT_DataFolders.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FileMessages.h"
#include "KT_FilesystemObserver.h"
#include "KT_FilesystemSupport.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetModuleNames.h"
#include "KT_ProcessDescription.h"
#include "KT_SearchList.h"
#include "KT_Sqlite.h"
#include "KT_Tags.h"
#include "KT_View_IPreferenceListener.h"
#include "KT_View_Interface.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFavouriteFolders.h"
#include "PresetFolder.h"
#include "PresetMetaDataFolders.h"
#include "PresetTagFolders.h"

#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Folder kinds of the data-folder lookup.
constexpr int kKindPresets = 1;
// The one kind that is looked up by module name as well: findDomainFolder sends it to
// moduleFolder, other kinds to dataFolder.
constexpr int kKindModule = 2;
constexpr int kKindTuning = 5;
// Looked up in the user's domain and made when missing, since the database has to be written.
constexpr int kKindDatabase = 14;
// The two domains a folder is looked up in: the user's own, shown as "User", and the machine-wide
// one, shown as "Local".
constexpr int kDomainUser = 0;
constexpr int kDomainLocal = 1;

// Process-wide table from preset-folder name to short name, reached by the static functions below.
// It has no lock, so registration and reading belong on the same thread.
std::map<std::string, std::string>& moduleShortNames()
{
    // Built at the first call, so a registration made during static initialisation elsewhere still
    // finds a constructed map.
    static std::map<std::string, std::string> names;
    return names;
}

// The product's sub name, which also starts the names of the database, tag and mapping files in
// openDatabases.
std::string productName(const KT_ProcessDescription& product)
{
    return KT_DataFolders::nameCell(product.sub);
}

// Finds a module's folder from manufacturer, main and sub name plus the module name. The mode says
// whether a missing folder is made; no folder gives an empty optional. The path leaves as a string
// because the callers work with std::filesystem.
std::optional<std::string> moduleFolder(int domain, const KT_ProcessDescription& product, const std::string& name,
                                        int mode)
{
    const auto path = SFindModuleDirectory(domain, KT_DataFolders::nameCell(product.manufacturer),
                                           KT_DataFolders::nameCell(product.main), productName(product), name, mode);
    return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

// Like moduleFolder, but for folders that depend on kind and product alone.
std::optional<std::string> dataFolder(int kind, int domain, const KT_ProcessDescription& product, int mode)
{
    const auto path = SFindProductDirectory(kind, domain, &product, mode);
    return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

// A category as a folder of its tags, named after the category's label.
std::unique_ptr<PresetFolder> createTagCategoryFolder(const KT_Tags::Description& tags, const std::string& name)
{
    // std::strcmp makes this an exact, case-sensitive match on the name, not on the label shown to
    // the user. An unknown category gives null, which callers must test for.
    const KT_Tags::TagGroup* category = tags.findGroupByName(name.c_str(), std::strcmp);
    if (!category)
        return nullptr;
    // A category without a label shows its internal name, so the folder never gets an empty title
    // for want of a label.
    auto folder = std::make_unique<PresetVirtualFolder>(category->label.empty() ? category->name : category->label,
                                                        std::string("BrowserIcon-TagsFolder"));
    for (const KT_Tags::Tag& tag : category->tags)
        folder->addChild(std::make_unique<PresetTagFolder>(tag, false));
    return folder;
}

// "Categories": its sub-categories as folders, or, when the vocabulary does not show them, all their tags.
std::unique_ptr<PresetFolder> createCategoriesFolder(const KT_Tags::Description& tags)
{
    // Made before the vocabulary is searched: without a categories group the caller gets an empty
    // folder, not null. openDatabases depends on this, as it collapses the result without a test.
    auto folder = std::make_unique<PresetVirtualFolder>("Categories", std::string("BrowserIcon-TagsFolder"));
    folder->setDraggable(false);
    const KT_Tags::TagGroup* categories = tags.findGroupByName(KT_Tags::kCategories, std::strcmp);
    if (!categories)
        return folder;
    for (const KT_Tags::TagGroup* sub : tags.getSubGroups(*categories)) {
        // The name is the key for the lookup in createTagCategoryFolder, so a group without one is
        // left out.
        if (!sub || sub->name.empty())
            continue;
        // With two sub-categories of three and four tags, a vocabulary that shows groups gives two
        // folders here; one that does not gives seven tag folders side by side.
        if (tags.displaysGroups) {
            if (auto category = createTagCategoryFolder(tags, sub->name))
                folder->addChild(std::move(category));
        } else {
            for (const KT_Tags::Tag& tag : sub->tags)
                folder->addChild(std::make_unique<PresetTagFolder>(tag, true));
        }
    }
    return folder;
}

// Compares the directories on disk, not the spelling, so a symbolic link and its target count as
// the same. If the comparison fails, for instance because a path does not exist, the answer is
// false and nothing is thrown.
bool sameDirectory(const std::string& a, const std::string& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// What findDomainFolder needs, handed through domainFolders as an untyped pointer. It refers to
// the caller's product and name without copying them, so it must not outlive the
// createDomainFolders call that fills it.
struct DomainLookup {
    int kind;
    const KT_ProcessDescription& product;
    const std::string& name;
};

// Lookup callback for KT_DataFolders::domainFolders, which chooses domain and mode. The context
// must point to a DomainLookup, because the cast below cannot check it.
std::optional<boost::filesystem::path> findDomainFolder(int domain, int mode, const void* context)
{
    const auto& lookup = *static_cast<const DomainLookup*>(context);
    const std::optional<std::string> path = lookup.kind == kKindModule
        ? moduleFolder(domain, lookup.product, lookup.name, mode)
        : dataFolder(lookup.kind, domain, lookup.product, mode);
    if (!path)
        return std::nullopt;
    // The helpers return strings while the callback's type asks for a boost path, hence the
    // conversion back.
    return boost::filesystem::path(*path);
}

// Turns a found path into a top folder that cannot be dragged. A missing path is an ordinary case
// and gives null.
std::unique_ptr<PresetDBFolder> domainFolder(const std::optional<boost::filesystem::path>& path,
                                             const std::string& displayName)
{
    if (!path) {
        // One of the two is missing in a normal home: no machine-wide folder, or no user's folder beside a
        // machine-wide one that can be written. A user's folder that could not be made is reported as it fails.
        debugPrint("KT_View_Interface::scanPresetFolders createDomainFolder failed");
        return nullptr;
    }
    auto folder = std::make_unique<PresetDBFolder>(displayName, path->string());
    folder->setDraggable(false);
    return folder;
}

// The two domain folders of the preset tree. The machine-wide one holds what an installer or an administrator
// put there; an ordinary account can seldom write it. Where it is missing or cannot be written, the user's own
// folder is made, so that a first preset has somewhere to go.
std::pair<std::unique_ptr<PresetDBFolder>, std::unique_ptr<PresetDBFolder>> createDomainFolders(
    int kind, const KT_ProcessDescription& product, const std::string& name)
{
    static constexpr KT_DataFolders::DomainFolderTexts kTexts{
        "there is no machine-wide preset folder", ": presets are saved into the user's folder '{}'",
        "ERROR: the user's preset folder cannot be made: presets cannot be saved"};
    const DomainLookup lookup{kind, product, name};
    const KT_DataFolders::DomainFolders found =
        KT_DataFolders::domainFolders(findDomainFolder, &lookup, kFolderMustExist, true, kTexts);
    // Either pointer can be null from here on, so both are tested before their paths are compared.
    std::unique_ptr<PresetDBFolder> local = domainFolder(found.machine, "Local");
    std::unique_ptr<PresetDBFolder> user = domainFolder(found.user, "User");
    // The machine-wide folder list may name the user's own folder: one directory is shown once, as "User".
    if (local && user && sameDirectory(local->getFSPath(), user->getFSPath()))
        local.reset();
    // Machine-wide folder first, user's folder second: openDatabases unpacks the pair in this
    // order and adds the folders to the tree in it.
    return { std::move(local), std::move(user) };
}

} // namespace

KT_PresetManagerImpl::KT_PresetManagerImpl()
{
    // Done in the constructor, before this manager opens a database, because SQLite accepts a log
    // callback only until the library is initialised. A failure costs the log and nothing else.
    const int result = KT_Sqlite::installLogCallback();
    if (result == 0)
        debugPrint("sqlite log installed.\n");
    else if (result < 0)
        debugPrint("sqlite log not installed: the SQLite library is shared with the host.\n");
    else
        debugPrint(KT_LogLevel::warning, "sqlite log install error: %d.\n", result);
}

KT_PresetManagerImpl::~KT_PresetManagerImpl()
{
    // Runs at unload or exit: nothing may leave it.
    try {
        // Notified before the pointers are dropped: a list can still hold its own shared pointer,
        // so clearing mDatabases need not destroy a database, and this call is how it learns that
        // the manager is going.
        for (const auto& database : mDatabases)
            if (database)
                database->notifyDatabaseClosing();
        // Observers go before the databases. If something above throws, both clears are skipped,
        // and the members are released after the destructor's body instead.
        mObservers.clear();
        mDatabases.clear();
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: closing the preset databases failed: %s", e.what());
    } catch (...) {
        debugPrint(KT_LogLevel::error, "ERROR: closing the preset databases failed");
    }
}

// The caller owns the returned raw pointer and has to delete it. A null or empty module name gives
// null; a null short name falls back to the module name.
KT_PresetListBase* KT_PresetManagerImpl::createModulePresetList(KT_ViewMan* viewMan, const char* moduleName,
                                                                const char* shortName, int type, int flags)
{
    if (!moduleName || !*moduleName)
        return nullptr;
    return makeModulePresetList(viewMan, moduleName, shortName ? shortName : moduleName, type, uint64_t(flags))
        .release();
}

// Registers the short name, builds the list, then fills it by one of two paths. The list is
// returned even if no folder or database was found for it.
std::unique_ptr<ModulePresetList> KT_PresetManagerImpl::makeModulePresetList(KT_ViewMan* viewMan,
                                                                             const std::string& moduleName,
                                                                             const std::string& shortName, int type,
                                                                             uint64_t option)
{
    // The cleaned name is used for folders, files and the short-name table, while the list itself
    // receives the names as passed in and derives its display names from them.
    const std::string name = KT_Parser::presetModuleName(moduleName);
    registerModuleShortName(KT_Parser::presetModuleShortName(shortName), name);
    // Stays default-constructed when there is no view manager or no view interface; the folder
    // lookups below then work with that.
    KT_ProcessDescription product;
    if (viewMan && viewMan->getViewInterface())
        viewMan->getViewInterface()->getProcessDescription(product);
    auto list = std::make_unique<ModulePresetList>(viewMan, moduleName, shortName, type);
    // The test is on the name as passed in, not on the cleaned one.
    if (moduleName == "Presets") {
        // Without a scripts folder there is no place to look for the tag file, so openDatabases is
        // not called and the list gets neither root folder nor database.
        const std::string scripts = viewMan ? viewMan->getPath(KT_ViewMan::kPathScripts) : std::string();
        if (!scripts.empty()) {
            std::error_code error;
            // The error code keeps a failure from throwing. The result is not looked at, and
            // opening goes on.
            fs::create_directories(scripts, error);
            openDatabases(*list, type, name, product, scripts);
        }
    } else {
        setUpModuleFolders(*list, type, name, product);
    }
    // The option is the longest file name the list may write; without it every rename would be refused.
    list->setMaxNameLength(option);
    return list;
}

// Adds behind whatever the vector already holds, so declarations collected earlier stay in place.
void KT_PresetManagerImpl::appendPreferenceDescriptions(std::vector<KT_PreferenceDeclaration>& descriptions)
{
    const std::vector<KT_PreferenceDeclaration>& browser = ModulePresetList::preferenceDefinitions();
    descriptions.insert(descriptions.end(), browser.begin(), browser.end());
}

std::string KT_PresetManagerImpl::baseModuleName(const std::string& moduleName)
{
    // Without a slash, find gives npos and substr then takes the whole text: "Reverb/Plate" gives
    // "Reverb", and "Reverb" stays "Reverb".
    return moduleName.substr(0, moduleName.find('/'));
}

void KT_PresetManagerImpl::registerModuleShortName(const std::string& shortName, const std::string& name)
{
    // The key is the second parameter, the preset-folder name. emplace leaves an existing entry
    // alone, so a later list cannot change a short name already handed out.
    moduleShortNames().emplace(name, shortName);
}

std::optional<std::string> KT_PresetManagerImpl::getModuleShortName(const std::string& name)
{
    const auto found = moduleShortNames().find(name);
    return found == moduleShortNames().end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::map<std::string, std::string> KT_PresetManagerImpl::getModuleShortNames()
{
    // Returns a copy, so a caller can go through it while further names are registered.
    return moduleShortNames();
}

// Order matters here: folders are found first, then the database is fetched, told about the
// folders and opened, and only then given to the list, because the virtual folders added
// afterwards read its tags and searches.
void KT_PresetManagerImpl::openDatabases(ModulePresetList& list, int type, const std::string& name,
                                         const KT_ProcessDescription& product, const std::string& scriptsFolder)
{
    PresetRootFolder* root = list.createRootFolder();
    // Type 4 lists tunings and type 2 module presets; other types use the general preset folder.
    const int kind = type == 4 ? kKindTuning : type == 2 ? kKindModule : kKindPresets;
    auto [local, user] = createDomainFolders(kind, product, name);

    // This folder is created when missing. If even that fails, the list is left with its bare
    // root, without database or domain folders.
    const std::optional<std::string> databaseFolder = dataFolder(kKindDatabase, kDomainUser, product, kFolderCreate);
    if (!databaseFolder) {
        debugPrint(KT_LogLevel::error, "Failed to initialize the database");
        return;
    }
    // For product "Synth" and name "Presets" this gives Synth_Presets.presetsdb in the database
    // folder, and Synth_Presets.tags and Synth.nksmap in the scripts folder. The mapping file
    // carries no module name, so the product's modules share it.
    const std::string base = productName(product) + "_" + name;
    const fs::path databasePath = fs::path(*databaseFolder) / (base + ".presetsdb");
    const fs::path tagsPath = fs::path(scriptsFolder) / (base + ".tags");
    const fs::path mappingPath = fs::path(scriptsFolder) / (productName(product) + ".nksmap");
    try {
        const fs::path legacy = fs::path(*databaseFolder) / (base + ".db");
        // A database under the earlier extension is taken over by renaming, but only while the new
        // name is free, so a current database is never replaced by an old one. If the rename
        // fails, the error is logged and the new path is opened all the same.
        if (!fs::exists(databasePath) && fs::exists(legacy))
            fs::rename(legacy, databasePath);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR:{}", e.what()).c_str());
    }
    // May be a database that another list already uses; the mappings and the open call below are
    // then made on that shared object again.
    std::shared_ptr<KT_Presets::Database> database = getOrOpenDatabase(databasePath.string(), list);

    const auto started = std::chrono::steady_clock::now();
    bool anyFolder = false;
    for (std::unique_ptr<PresetDBFolder>* domain : { &local, &user }) {
        if (!*domain)
            continue;
        // addChild hands back the base type. What was put in is a PresetDBFolder, so the static
        // cast is exact.
        auto* folder = static_cast<PresetDBFolder*>(root->addChild(std::move(*domain)));
        // Ties the place in the tree to the directory on disk. The tree path is asked for after
        // addChild, once the folder has its parent.
        database->addFolderMapping(folder->getTreePath(), folder->getFSPath());
        anyFolder = true;
    }
    debugPrint("added folders for '%s' in %.3f sec.\n", name.c_str(),
               std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    // With neither domain folder there is nothing to scan: the database is not opened, and the
    // list never receives it.
    if (!anyFolder)
        return;

    // Called after the mappings are in place, with the scan settings of this list.
    database->open(tagsPath.string(), mappingPath.string(), list.profilePresetScan(), list.scanOnStartup(),
                   list.slowPresetScan(), KT_Tags::databasePathFor(tagsPath.string(), *databaseFolder));
    // Also registers the list as a delegate. It precedes the rebuild so that the list has its
    // database by then.
    list.setDatabase(database);
    // A tree kept from an earlier run can be shown at once.
    if (database->hasCachedFolderTree())
        list.rebuildDBFolders();

    // Takes a folder over, closes it and gives it back, so it can wrap an addChild argument. The
    // folder must not be null.
    const auto collapsed = [](std::unique_ptr<PresetFolder> folder) {
        folder->setExpanded(false);
        return folder;
    };
    root->addChild(collapsed(std::make_unique<PresetSearchFolder>(database->getSearchHistory(), 1)));
    root->addChild(collapsed(std::make_unique<PresetSearchFolder>(database->getSavedSearches(), 0)));
    if (database->hasCachedFolderTree())
        list.handleSearchListChanged(database.get());
    root->addChild(collapsed(std::make_unique<PresetBankParentFolder>("Bank")));
    // Mark 0 of the favourites category is junk; the others are the numbered favourites.
    const KT_Tags::Description& tags = database->getTagsDescription();
    // Zero for a vocabulary without groups or with a null first group. With 11 tags, the loop
    // below makes folders for marks 1 to 10.
    const size_t marks = tags.groups.empty() || !tags.groups.front() ? 0 : tags.groups.front()->tags.size();
    if (marks > 1) {
        auto favourites = std::make_unique<PresetFavouriteParentFolder>();
        favourites->setDraggable(false);
        for (size_t mark = 1; mark < marks; ++mark)
            favourites->addChild(std::make_unique<PresetFavouriteFolder>(int(mark)));
        root->addChild(collapsed(std::move(favourites)));
    }
    // Mark 0 gets a folder of its own directly under the root, even when there are no numbered
    // favourites.
    root->addChild(collapsed(std::make_unique<PresetFavouriteFolder>(0)));
    size_t categories = 0;
    // Counts top-level categories; null entries and sub-categories do not count.
    for (const auto& group : tags.groups)
        categories += group && !group->isSubGroup() ? 1 : 0;
    // The first group already supplies the favourites, so a vocabulary holding that group alone
    // gets no tags folder.
    if (categories >= 2) {
        auto tagsParent = std::make_unique<TagsParentFolder>();
        tagsParent->setDraggable(false);
        tagsParent->addChild(collapsed(createCategoriesFolder(tags)));
        for (const char* name : { "Features", "Character" })
            if (auto category = createTagCategoryFolder(tags, name)) {
                // Of the folders made in this loop, "Character" can be dragged and "Features"
                // cannot.
                category->setDraggable(std::string(name) == "Character");
                tagsParent->addChild(collapsed(std::move(category)));
            }
        tagsParent->addChild(std::make_unique<PresetUntaggedFolder>());
        root->addChild(collapsed(std::move(tagsParent)));
    }
    root->addChild(collapsed(std::make_unique<PresetAuthorParentFolder>("Author")));
    root->addChild(std::make_unique<PresetDoubleNameFolder>());

    // The machine-wide folder is selected if there is one, otherwise the user's. At least one was
    // added, or the function would have returned earlier.
    PresetFolder* first = root->find("Local", true);
    if (!first)
        first = root->find("User", true);
    if (first)
        list.setSelectedFolder(first, true);
    // Comes last so that it meets the finished tree.
    list.applyFolderExpansionLevel();
}

std::shared_ptr<KT_Presets::Database> KT_PresetManagerImpl::getOrOpenDatabase(const std::string& path,
                                                                              ModulePresetList& list)
{
    // Compared as paths, not as strings, so "/a//b.presetsdb" matches "/a/b.presetsdb". Links are
    // not resolved.
    for (const auto& database : mDatabases)
        if (database && fs::path(database->getFilePath()) == fs::path(path))
            return database;
    std::shared_ptr<KT_Presets::Database> database;
    try {
        database = std::make_shared<KT_Presets::Database>(path);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: Preset Database not accessible at {}, {}. Changes to presets might not "
                                     "be saved.",
                                     path, e.what())
                             .c_str());
        KT_ViewMan* viewManager = list.getViewManager();
        // The template is translated with its placeholders still in it, because a text with the
        // path filled in would match no translation.
        std::string text = viewManager
            ? viewManager->translate("Please fix permission, then restart. Path: '{path}' Error: '{message}'")
            : "Please fix permission, then restart. Path: '{path}' Error: '{message}'";
        // Each placeholder is searched for by name, so a translation may put them in another order
        // or leave one out.
        for (const auto& [placeholder, value] : { std::pair<std::string, std::string> { "{path}", path },
                                                  std::pair<std::string, std::string> { "{message}", e.what() } })
            if (const size_t at = text.find(placeholder); at != std::string::npos)
                text.replace(at, placeholder.size(), value);
        KT_Dialog::showPlainMessageBox(viewManager, "Preset Database not accessible", text, KT_Dialog::kButtonOk,
                                  KT_Dialog::kStyleInformational);
        // A database in memory stands in, so the caller always gets a usable object and the
        // browser works, but its content is gone once it is closed.
        database = std::make_shared<KT_Presets::Database>(":memory:");
    }
    mDatabases.push_back(database);
    return database;
}

// Fills a list that has no database. The root is created first because addModuleFileFolder hangs
// its folder on it.
void KT_PresetManagerImpl::setUpModuleFolders(ModulePresetList& list, int type, const std::string& name,
                                              const KT_ProcessDescription& product)
{
    list.createRootFolder();
    // Tunings come from the machine-wide folder of their own kind, and no user folder is moved for
    // them.
    if (type == 4) {
        if (const auto tuning = dataFolder(kKindTuning, kDomainLocal, product, kFolderMustExist))
            addModuleFileFolder(list, name, *tuning);
    } else if (const auto local = moduleFolder(kDomainLocal, product, name, kFolderMustExist)) {
        addModuleFileFolder(list, name, *local);
        // Follows addModuleFileFolder because a successful move rescans the root's first child,
        // the "Local" folder added there. Without a machine-wide folder, the user's folder is not
        // touched.
        migrateUserModuleFolder(list, name, product, *local);
    }
    list.applyFolderExpansionLevel();
}

void KT_PresetManagerImpl::addModuleFileFolder(ModulePresetList& list, const std::string& name,
                                               const std::string& path)
{
    PresetFolder* local = list.getRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", path, false));
    // A list without an observer still works; it is just not told about changes on disk.
    if (auto observer = getFilesystemObserver(name, path))
        list.setFilesystemObserver(observer);
    PresetFolder* selected = local;
    // The search below runs only if the top folder has subfolders but no presets itself; otherwise
    // the top folder stays selected.
    if (!local->getChildren().empty() && !local->hasPresets()) {
        PresetFolder* factory = nullptr;
        PresetFolder* any = nullptr;
        for (const auto& child : local->getChildren()) {
            if (!child->hasPresets())
                continue;
            // rfind from position 0 tests the start of the name. With "Artists" and "Factory Bank"
            // both holding presets, "Factory Bank" is chosen although "Artists" comes first.
            if (!factory && child->getName().rfind("Factory", 0) == 0)
                factory = child.get();
            if (!any)
                any = child.get();
        }
        selected = factory ? factory : any ? any : local;
    }
    list.setSelectedFolder(selected, true);
}

void KT_PresetManagerImpl::migrateUserModuleFolder(ModulePresetList& list, const std::string& name,
                                                   const KT_ProcessDescription& product, const std::string& localFolder)
{
    // Looked up without creating it: a folder made only to be removed again would be a waste.
    const std::optional<std::string> userFolder = moduleFolder(kDomainUser, product, name, kFolderMustExist);
    // If both names lead to one directory, the move below would put a folder into itself.
    if (!userFolder || sameDirectory(*userFolder, localFolder))
        return;
    bool inUse = false;
    bool empty = true;
    std::error_code error;
    for (fs::directory_iterator it(*userFolder, error), end; !error && it != end; it.increment(error)) {
        empty = false;
        std::error_code typeError;
        // A subfolder or a file with an extension counts as use. "Plate.preset" does; a lone
        // ".DS_Store" does not, because a name that merely starts with a dot has no extension.
        if (it->is_directory(typeError) || !it->path().extension().empty())
            inUse = true;
    }
    if (inUse) {
        const fs::path target = fs::path(localFolder) / "User";
        // An existing "User" folder is never merged into or overwritten; the old folder then stays
        // where it is.
        if (fs::exists(target, error))
            return;
        if (!KT_FilesystemSupport::move(boost::filesystem::path(*userFolder), boost::filesystem::path(target.string()))) {
            debugPrint(KT_LogLevel::error, "Error while moving path %s to %s", userFolder->c_str(), target.string().c_str());
            return;
        }
        // "Local" was added before the move, so its subfolders are read again to bring in the new
        // "User".
        if (auto* first = list.getRootFolder()->getFirstChild())
            if (auto* file = dynamic_cast<PresetFileFolder*>(first))
                file->scanSubfolders();
        return;
    }
    // Files without extension are nobody's presets, but they are the user's: they go to the Trash, not away.
    if (empty ? !fs::remove(*userFolder, error) : !KT_MacUtils::moveToTrash(*userFolder, true))
        debugPrint(KT_LogLevel::warning, "Warning: could not delete unused folder - %s", error ? error.message().c_str() : userFolder->c_str());
}

// One observer per module name. The path counts only when the observer is made: one already stored
// is returned as it is.
std::shared_ptr<KT_FilesystemObserver::Observer> KT_PresetManagerImpl::getFilesystemObserver(const std::string& name,
                                                                                            const std::string& path)
{
    // A null entry, left by a failed creation, does not count as found, so the next list tries
    // again.
    if (const auto found = mObservers.find(name); found != mObservers.end() && found->second)
        return found->second;
    std::shared_ptr<KT_FilesystemObserver::Observer> observer = KT_FilesystemObserver::FSEventObserver::create(true, 0);
    mObservers[name] = observer;
    if (!observer) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: Can't create filesystem observer for module '{}'", name).c_str());
        return nullptr;
    }
    observer->observe(boost::filesystem::path(path));
    return observer;
}
