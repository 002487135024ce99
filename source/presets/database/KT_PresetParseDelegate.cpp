/*
 * Receives parser callbacks for one preset's meta data and writes the results into the scan item.
 * A key selects the field or tag category, an optional category narrows it to a sub-group, and
 * each value is then stored or resolved to a tag ID under that state, so the callbacks must arrive
 * in this order. Names are resolved through a preloaded lookup when one was given, otherwise
 * through the database, with the loaded description as a further source. Tags that stay unresolved
 * go into a process-wide counter guarded by a mutex.
 */
#include "KT_PresetParseDelegate.h"

#include "KT_Log.h"
#include "KT_MetaFields.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PrintToFileOrLog.h"
#include "KT_Unicode.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace KT_Presets {

namespace {

// Counted by the scan worker and by single-file scans on the main thread.
std::mutex sDroppedMutex;
std::map<std::string, int> sDropped;

enum Kind { kNone = 0, kAuthor = 1, kUsage = 2, kDescription = 3, kBank = 4, kTags = 5 };

// Conversion to UTF-8 comes first, so the unescaping works on UTF-8 text whatever the encoding of
// the file.
std::string decoded(std::string_view value, int encoding)
{
    return KT_STD::unescapeMetaValue(KT_STD::convertToUTF8(value.data(), value.size(), encoding), '\n');
}

} // namespace

// Joins parent ID and name into one map key, with a zero byte between them: name "Bass" under 12
// gives "12", zero byte, "Bass". The "-" for a missing parent keeps top-level groups apart from
// groups whose parent ID is 0.
std::string TagLookup::key(const std::string& name, int64_t id, bool hasID)
{
    std::string text = hasID ? std::to_string(id) : std::string("-");
    text += '\0';
    text += name;
    return text;
}

void TagLookup::load(const KT_Sqlite::Database& database)
{
    mGroups.clear();
    mTags.clear();
    // Rows in ID order, the first of a name kept: the answer a lookup statement without ORDER BY gives.
    KT_Sqlite::Statement groups(database, "SELECT tagGroupID, name, parentID FROM tagsDB.tagGroups ORDER BY tagGroupID;");
    // emplace leaves an existing key alone, which is what makes the lowest ID win for a repeated
    // name. Assigning through operator[] would keep the last row instead.
    while (groups.step() == KT_Sqlite::kRow)
        mGroups.emplace(key(groups.getString(1), groups.isNull(2) ? 0 : groups.getInt64(2), !groups.isNull(2)),
                        groups.getInt64(0));
    KT_Sqlite::Statement tags(database, "SELECT tagID, name, tagGroupID FROM tagsDB.tags ORDER BY tagID;");
    while (tags.step() == KT_Sqlite::kRow)
        mTags.emplace(key(tags.getString(1), tags.getInt64(2), true), tags.getInt64(0));
}

std::optional<int64_t> TagLookup::groupID(const std::string& name, int64_t parentID, bool hasParent) const
{
    const auto found = mGroups.find(key(name, parentID, hasParent));
    return found == mGroups.end() ? std::nullopt : std::optional<int64_t>(found->second);
}

std::optional<int64_t> TagLookup::tagID(const std::string& name, int64_t tagGroupID) const
{
    const auto found = mTags.find(key(name, tagGroupID, true));
    return found == mTags.end() ? std::nullopt : std::optional<int64_t>(found->second);
}

PresetParseDelegate::PresetParseDelegate(const KT_Sqlite::Database& database, const KT_Tags::Description& tags,
                                         PresetScanItem& item)
    : mDatabase(database)
    , mTags(tags)
    , mItem(item)
{
}

// The lookup is kept by address and the other arguments by reference, so all of them must outlive
// the delegate.
PresetParseDelegate::PresetParseDelegate(const TagLookup& lookup, const KT_Sqlite::Database& database,
                                         const KT_Tags::Description& tags, PresetScanItem& item)
    : mLookup(&lookup)
    , mDatabase(database)
    , mTags(tags)
    , mItem(item)
{
}

// Finds a group by its stored name first and by its alternative name second. With a lookup, the
// alternative name is searched without regard to parentID, so the group returned by that step need
// not lie under the requested parent.
std::optional<int64_t> PresetParseDelegate::findGroup(const std::string& name, int64_t parentID, bool hasParent) const
{
    if (!mLookup)
        return KT_Tags::findTagGroupID(mDatabase, &mTags, name, parentID, hasParent);
    if (const auto id = mLookup->groupID(name, parentID, hasParent))
        return id;
    if (const KT_Tags::TagGroup* group = mTags.findGroupByAltName(name))
        return group->tagGroupID;
    return std::nullopt;
}

std::map<std::string, int> PresetParseDelegate::droppedTags()
{
    // The map is copied while the lock is held, so the caller gets a snapshot that later scans do
    // not change.
    std::lock_guard<std::mutex> guard(sDroppedMutex);
    return sDropped;
}

void PresetParseDelegate::clearDroppedTags()
{
    std::lock_guard<std::mutex> guard(sDroppedMutex);
    sDropped.clear();
}

void PresetParseDelegate::handleFavourite(int) { throw std::runtime_error("favourties can't be defined in presets"); }

// Starts a new section. Both found flags are cleared first, otherwise values of this key could
// land in the group of the previous one. For a key that is not one of the four text fields, the
// top-level tag group of that name becomes the current category; if it is unknown, the error is
// logged and parsing goes on.
void PresetParseDelegate::handleKey(std::string_view key)
{
    mCategoryFound = false;
    mSubCategoryFound = false;
    if (key == "Author")
        mKind = kAuthor;
    else if (key == "Usage")
        mKind = kUsage;
    else if (key == "Description")
        mKind = kDescription;
    else if (key == "Bank")
        mKind = kBank;
    else {
        mKind = kTags;
        const std::string name(key);
        if (const auto id = findGroup(name, 0, false)) {
            mCategoryID = *id;
            mCategoryFound = true;
        } else {
            debugPrint(KT_LogLevel::error, "error: tag-category %s not in definition file!\n", name.c_str());
        }
    }
}

void PresetParseDelegate::handleCategory(std::string_view key, std::string_view category,
                                         std::optional<std::string_view>)
{
    const std::string keyText(key);
    const std::string name = KT_STD::unescapeMetaValue(category, '\n');
    const auto id = findGroup(keyText, 0, false);
    if (!id) {
        debugPrint(KT_LogLevel::error, "error: tag list has not tag-category with name %s requested by %s\n", keyText.c_str(),
                   name.c_str());
    } else if (mCategoryFound && *id != mCategoryID) {
        throw std::runtime_error("error: tag list category set to different category");
    }
    // Under a known category only its child groups are searched; without one, the name is tried as
    // a top-level group. If nothing is found, importTag falls back to the category itself.
    const auto sub = mCategoryFound ? findGroup(name, mCategoryID, true)
                                    : findGroup(name, 0, false);
    mSubCategoryFound = sub.has_value();
    mSubCategoryID = sub.value_or(0);
}

void PresetParseDelegate::handleValue(std::string_view key, std::string_view category, std::string_view value,
                                      std::optional<std::string_view>, int encoding)
{
    // Text fields are overwritten, so the last value of a repeated field wins, while tags
    // accumulate. A value that arrives before any key reaches the default case and throws.
    switch (mKind) {
    case kAuthor:
        mItem.author = decoded(value, encoding);
        // The placeholder text stands for no author and is stored as an empty string; the bank
        // below is treated the same way.
        if (mItem.author == "[no Author]") {
            debugPrint("[unknown] author name found.");
            mItem.author.clear();
        }
        break;
    case kUsage: mItem.usage = decoded(value, encoding); break;
    case kDescription: mItem.description = decoded(value, encoding); break;
    case kBank:
        mItem.bank = decoded(value, encoding);
        if (mItem.bank == "[no Bank]") {
            debugPrint("[no bank] bank name found.");
            mItem.bank.clear();
        }
        break;
    case kTags: importTag(key, category, value); break;
    default: throw std::runtime_error("no tag type set");
    }
}

// Resolves one tag name within the most specific group found and adds its ID to the item.
void PresetParseDelegate::importTag(std::string_view key, std::string_view category, std::string_view value)
{
    std::optional<int64_t> group;
    if (mSubCategoryFound)
        group = mSubCategoryID;
    else if (mCategoryFound)
        group = mCategoryID;
    // Without a group the value is skipped and does not appear in the dropped-tag counts.
    if (!group)
        return;
    // Writers escape a quote, a backslash or a line break in a tag name.
    const std::string name = KT_STD::unescapeMetaValue(value, '\n');
    std::optional<int64_t> tag = mLookup ? mLookup->tagID(name, *group) : KT_Tags::findTagID(mDatabase, name, *group);
    // The loaded description is asked only after the stored tags gave no match. The comparison
    // function returns 0 for equal text, in the manner of strcmp, so case counts.
    if (!tag) {
        if (const KT_Tags::TagGroup* known = mTags.findGroup(*group)) {
            if (const KT_Tags::Tag* found = known->findTagByName(name.c_str(), [](const char* a, const char* b) {
                    return std::string_view(a) == std::string_view(b) ? 0 : 1;
                }))
                tag = found->tagID;
        }
    }
    if (!tag) {
        // The counter key reads "key:category:name", or "key:name" without a category, for example
        // "Type:Bass:Sub" or "Type:Sub".
        std::string text = std::string(key) + ":";
        if (!category.empty())
            text += std::string(category) + ":";
        text += name;
        std::lock_guard<std::mutex> guard(sDroppedMutex);
        ++sDropped[text];
        return;
    }
    // Each tag ID is kept once, at its first position; a repeat is only logged.
    if (std::find(mItem.tagIDs.begin(), mItem.tagIDs.end(), *tag) != mItem.tagIDs.end()) {
        printToFileOrLog(nullptr, "Tag '{}' found twice in meta data of '{}/{}'. Will merge tags in database.", name,
                         mItem.dbFolder, std::filesystem::path(mItem.fsPath).filename().string());
        return;
    }
    mItem.tagIDs.push_back(*tag);
}

} // namespace KT_Presets
