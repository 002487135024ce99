/*
 * Looks up tags and tag groups in a description held in memory, by name, alternative name or ID,
 * and turns text and preset metadata into tags. Categories and sub-categories lie together in one
 * flat list, and a sub-category is tied to its category only by the parent's ID. Lookups scan that
 * list from the front, so where several entries match, list order usually decides. The pointers
 * handed out point into the groups themselves and hold only as long as those groups and their tags
 * are left unchanged.
 */
#include "KT_Tags.h"

#include "KT_PresetMetaData.h"
#include "NKS_Mapping.h"

#include <algorithm>
#include <cstring>

namespace KT_Tags {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text, so it must not outlive it. Text of blanks only
// becomes empty.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

int exactCompare(const char* a, const char* b) { return std::strcmp(a, b); }

// A comparison result of 0 means a match, as with strcmp.
bool anyEquals(const std::vector<std::string>& names, const char* text, CompareFunction compare)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return compare(n.c_str(), text) == 0; });
}

} // namespace

// Empty pieces inside the text are kept, but one after a final separator is not: "a,,b" gives "a",
// "" and "b", while "a," gives just "a". Empty text gives no pieces.
std::vector<std::string> splitPieces(std::string_view text, std::string_view separators, bool trim)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(separators, start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        pieces.emplace_back(trim ? trimmed(piece) : piece);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

// ---------------------------------------------------------------------------------------------------------------
// TagGroup

const Tag* TagGroup::findTagByName(const char* text, CompareFunction compare) const
{
    // The names of all tags are tried before any alternative name, so a tag's real name wins over
    // the same text as an alternative name of an earlier tag.
    for (const Tag& tag : tags) {
        if (compare(tag.name.c_str(), text) == 0)
            return &tag;
    }
    return findTagByAltName(text, compare);
}

const Tag* TagGroup::findTagByAltName(const char* text, CompareFunction compare) const
{
    for (const Tag& tag : tags) {
        if (anyEquals(tag.altNames, text, compare))
            return &tag;
    }
    return nullptr;
}

// The copy carries no alternative names. Unlike getTagName, it keeps the prefix even when both
// names are equal, giving "Bass:Bass".
Tag TagGroup::getQualifiedTag(int64_t tagID) const
{
    for (const Tag& tag : tags) {
        if (tag.tagID == tagID)
            return Tag { tagID, name + ":" + tag.name, {} };
    }
    return Tag {};
}

// ---------------------------------------------------------------------------------------------------------------
// Description

Description::Description() = default;
Description::~Description() = default;

void Description::moveFrom(Description& source)
{
    // Without this test, moving a description onto itself would end with its own groups cleared.
    if (&source == this)
        return;
    groups = std::move(source.groups);
    // A moved-from container is only sure to be valid, not empty, so it is emptied explicitly.
    source.groups.clear();
    nksMapping = std::move(source.nksMapping);
    nksKind = source.nksKind;
    nksVersion = source.nksVersion;
    displaysGroups = source.displaysGroups;
}

const TagGroup* Description::findGroupByName(const char* text, CompareFunction compare) const
{
    for (const auto& group : groups) {
        if (compare(group->name.c_str(), text) == 0)
            return group.get();
    }
    return nullptr;
}

// Matches exactly, with no caller-supplied comparison as in findGroupByName.
const TagGroup* Description::findGroupByAltName(std::string_view text) const
{
    for (const auto& group : groups) {
        if (std::find(group->altNames.begin(), group->altNames.end(), text) != group->altNames.end())
            return group.get();
    }
    return nullptr;
}

const TagGroup* Description::findGroupByNameOrAlt(std::string_view text) const
{
    for (const auto& group : groups) {
        if (group->name == text)
            return group.get();
    }
    return findGroupByAltName(text);
}

const TagGroup* Description::findGroup(int64_t tagGroupID) const
{
    for (const auto& group : groups) {
        if (group->tagGroupID == tagGroupID)
            return group.get();
    }
    return nullptr;
}

const TagGroup* Description::findSubGroupForTag(int64_t tagID) const
{
    for (const auto& group : groups) {
        if (group->isSubGroup() && group->containsTagID(tagID))
            return group.get();
    }
    return nullptr;
}

// Sub-categories are asked first, so an ID listed both in a category and in a sub-category
// resolves to the sub-category.
const TagGroup* Description::findGroupForTag(int64_t tagID) const
{
    if (const TagGroup* sub = findSubGroupForTag(tagID))
        return sub;
    for (const auto& group : groups) {
        if (!group->isSubGroup() && group->containsTagID(tagID))
            return group.get();
    }
    return nullptr;
}

const Tag* Description::findTag(int64_t tagID) const
{
    const TagGroup* group = findGroupForTag(tagID);
    if (!group)
        return nullptr;
    for (const Tag& tag : group->tags) {
        if (tag.tagID == tagID)
            return &tag;
    }
    return nullptr;
}

// An ID that no group holds gives an empty string.
std::string Description::getTagName(int64_t tagID, NameMode mode) const
{
    const TagGroup* group = findGroupForTag(tagID);
    if (!group)
        return {};
    const Tag* tag = nullptr;
    for (const Tag& t : group->tags) {
        if (t.tagID == tagID)
            tag = &t;
    }
    if (!tag)
        return {};
    if (mode == Alternative)
        return tag->getDisplayName();
    // Tag "Sub" in sub-category "Bass" becomes "Bass:Sub", while a tag named like its sub-category
    // is shortened to "Bass". tagIDsFromList accepts both forms.
    if (mode == Qualified && group->isSubGroup())
        return tag->name == group->name ? group->name : group->name + ":" + tag->name;
    return tag->name;
}

bool Description::hasSubGroups(int64_t tagGroupID) const
{
    return std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g->isSubGroupOf(tagGroupID); });
}

std::vector<const TagGroup*> Description::getSubGroups(const TagGroup& category) const
{
    std::vector<const TagGroup*> result;
    for (const auto& group : groups) {
        if (group->isSubGroupOf(category.tagGroupID))
            result.push_back(group.get());
    }
    return result;
}

std::size_t Description::getChildCount(const TagGroup& category) const
{
    // A category's own tags take precedence; its sub-categories are counted only when it has none.
    if (!category.tags.empty())
        return category.tags.size();
    return getSubGroups(category).size();
}

std::size_t Description::getMaxSubGroupSize(const TagGroup& category) const
{
    std::size_t largest = 0;
    for (const TagGroup* sub : getSubGroups(category))
        largest = std::max(largest, sub->tags.size());
    // One is taken off the largest size, so sub-categories of 4 and 7 tags give 6. The test for
    // zero keeps the unsigned value from wrapping round when there is nothing to count.
    return largest > 0 ? largest - 1 : 0;
}

// Relies on the favourites being the first group in the list; neither its name nor its mode is
// checked. The index n counts from 0, and -1 means there is no such favourite.
int64_t Description::getFavouriteTagID(std::size_t n) const
{
    if (groups.empty() || n >= groups.front()->tags.size())
        return -1;
    return groups.front()->tags[n].tagID;
}

std::string Description::joinTagNames(const std::vector<int64_t>& tagIDs) const
{
    std::string text;
    for (std::size_t i = 0; i < tagIDs.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += getTagName(tagIDs[i], Qualified);
    }
    return text;
}

std::vector<int64_t> Description::tagIDsFromList(std::string_view text, const TagGroup& category) const
{
    std::vector<int64_t> ids;
    const bool withSubGroups = hasSubGroups(category.tagGroupID);
    for (const std::string& piece : splitPieces(text, ",", true)) {
        const Tag* tag = nullptr;
        if (!withSubGroups) {
            tag = category.findTagByName(piece.c_str(), exactCompare);
        } else {
            const std::size_t colon = piece.find(':');
            // A piece without a colon names a group and stands for that group's first tag; a group
            // without tags adds nothing.
            if (colon == std::string::npos) {
                const TagGroup* group = findGroupByNameOrAlt(piece);
                if (group && !group->tags.empty())
                    tag = &group->tags.front();
            } else {
                const TagGroup* group = findGroupByNameOrAlt(std::string_view(piece).substr(0, colon));
                // For "Bass:Sub" the colon is at 4, so the tag name starts at 5. Blanks next to
                // the colon are not trimmed, since splitPieces trims only the ends of a piece.
                if (group)
                    tag = group->findTagByName(piece.c_str() + colon + 1, exactCompare);
            }
        }
        if (tag)
            ids.push_back(tag->tagID);
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first. The result is
    // therefore in ID order, not in the order of the text.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Accepts "Sub", "Bass:Sub" or "Category:Bass:Sub"; any other number of pieces finds nothing.
// Blanks are kept as part of the names.
std::vector<int64_t> Description::findTagsByPath(std::string_view text, CompareFunction compare) const
{
    std::vector<int64_t> ids;
    std::vector<std::string> pieces = splitPieces(text, ":", false);
    if (pieces.size() == 3) {
        if (compare(pieces[0].c_str(), "Category") != 0 && compare(pieces[0].c_str(), "Cat") != 0)
            return ids;
        // With the prefix gone, the remaining two pieces are handled as group and tag below.
        pieces.erase(pieces.begin());
    }
    if (pieces.size() == 2) {
        if (const TagGroup* group = findGroupByName(pieces[0].c_str(), compare)) {
            if (const Tag* tag = group->findTagByName(pieces[1].c_str(), compare))
                ids.push_back(tag->tagID);
        }
    } else if (pieces.size() == 1) {
        // A lone name is looked up in every group and can give one ID per group, in list order.
        for (const auto& group : groups) {
            if (const Tag* tag = group->findTagByName(pieces[0].c_str(), compare))
                ids.push_back(tag->tagID);
        }
    }
    return ids;
}

// The metadata keeps its tag IDs under the ID of the group they belong to. For a category with
// sub-categories only the entries of those are read, and the names come back qualified; otherwise
// the category's tags are copied whole, alternative names included.
std::vector<Tag> Description::tagEntriesOfMetaData(int64_t categoryID, const KT_Presets::MetaData& metaData) const
{
    std::vector<Tag> entries;
    if (hasSubGroups(categoryID)) {
        for (const auto& group : groups) {
            if (!group->isSubGroupOf(categoryID))
                continue;
            const auto found = metaData.tagsByCategory.find(group->tagGroupID);
            if (found == metaData.tagsByCategory.end())
                continue;
            for (int64_t id : found->second) {
                Tag tag = group->getQualifiedTag(id);
                // A tagID of -1 marks an ID the group does not hold, and such IDs are skipped.
                if (tag.tagID != -1)
                    entries.push_back(std::move(tag));
            }
        }
        return entries;
    }
    const TagGroup* category = findGroup(categoryID);
    const auto found = metaData.tagsByCategory.find(categoryID);
    if (!category || found == metaData.tagsByCategory.end())
        return entries;
    for (int64_t id : found->second) {
        for (const Tag& tag : category->tags) {
            if (tag.tagID == id) {
                entries.push_back(tag);
                break;
            }
        }
    }
    return entries;
}

} // namespace KT_Tags
