/*
 * Keeps ordered lists of NKS types and modes under canonical tag names and looks them up again.
 * Adding and reading both pass their names through canonicalizeTag or canonicalizeCategory first,
 * so a row and a preset that spell a tag differently reach the same key, provided both use the
 * same description. A name that can't be resolved stores nothing on the way in and yields no
 * entries on the way out. Predefined types and modes skip this step and are kept as given. The add
 * functions change the tables without a lock, so filling must be finished before threads share the
 * object.
 */
#include "NKS_Mapping.h"

#include "KT_Tags.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const kFeatures = "Features";
const char* const kCharacter = "Character";
const char* const kMono = "Mono";

// operator[] creates the empty list when a key is first used; later values go behind the earlier
// ones, so the order of the add calls is the order of the results.
template <typename Map>
void appendUnder(Map& map, const typename Map::key_type& key, const typename Map::mapped_type::value_type& value)
{
    map[key].push_back(value);
}

// Looks up with find, since operator[] would insert a missing key and isn't available on a const
// map. It appends to out without clearing it, which lets getTypes collect from two tables into one
// result.
template <typename Map, typename Out>
void appendFound(const Map& map, const typename Map::key_type& key, Out& out)
{
    const auto found = map.find(key);
    if (found != map.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
}

// The modes filed under the canonical name of a tag of group.
std::vector<std::string> tagModes(const std::map<std::string, std::vector<std::string>>& map,
                                  const KT_Tags::TagGroup* group, const std::string& name)
{
    std::vector<std::string> result;
    std::string key = name;
    // A null group fails here too, so a description that lacks the group gives an empty list.
    if (NKS_DefaultMapping::canonicalizeTag(key, group))
        appendFound(map, key, result);
    return result;
}

} // namespace

bool NKS_DefaultMapping::canonicalizeCategory(std::string& category, std::string& subCategory,
                                              const KT_Tags::Description& description)
{
    const KT_Tags::TagGroup* group = description.findGroupByNameOrAlt(category);
    if (!group)
        return false;
    // The group's name is written before the tag is checked. The callers in this file pass a copy
    // of their key and drop it on failure, so a half-rewritten pair never reaches a table.
    category = group->name;
    return canonicalizeTag(subCategory, group);
}

bool NKS_DefaultMapping::canonicalizeTag(std::string& name, const KT_Tags::TagGroup* group)
{
    if (!group)
        return false;
    // std::strcmp makes the comparison case-sensitive.
    const KT_Tags::Tag* tag = group->findTagByName(name.c_str(), std::strcmp);
    if (!tag)
        return false;
    if (tag->name != name)
        name = tag->name;
    return true;
}

// With one row of each map type for a pair, say A (0), B (1) and C (2), a preset with the mono
// feature gets A, B and any other gets A, C. Duplicates are left in; convertMetaData removes them.
std::vector<NKS_Type> NKS_DefaultMapping::getTypes(const NKS_CategoryPair& pair, const std::vector<std::string>& features,
                                                   const std::vector<std::string>&,
                                                   const KT_Tags::Description& description) const
{
    std::vector<NKS_Type> result;
    NKS_CategoryPair key = pair;
    if (!canonicalizeCategory(key.first, key.second, description))
        return result;
    appendFound(typeMap, key, result);
    // The constant itself is canonicalised, because the description may use another main name for
    // this tag. The entries of features are compared exactly as passed. Without the group or the
    // tag, the poly table is used.
    std::string mono = kMono;
    const bool monophonic = canonicalizeTag(mono, description.findGroupByName(kFeatures, std::strcmp))
                            && std::find(features.begin(), features.end(), mono) != features.end();
    appendFound(monophonic ? monoTypeMap : polyTypeMap, key, result);
    return result;
}

std::vector<std::string> NKS_DefaultMapping::getCategoryModes(const NKS_CategoryPair& pair,
                                                              const std::vector<std::string>&,
                                                              const std::vector<std::string>&,
                                                              const KT_Tags::Description& description) const
{
    std::vector<std::string> result;
    NKS_CategoryPair key = pair;
    if (canonicalizeCategory(key.first, key.second, description))
        appendFound(categoryModeMap, key, result);
    return result;
}

std::vector<std::string> NKS_DefaultMapping::getFeatureModes(const std::string& feature,
                                                             const std::vector<NKS_CategoryPair>&,
                                                             const std::vector<std::string>&,
                                                             const KT_Tags::Description& description) const
{
    return tagModes(featureModeMap, description.findGroupByName(kFeatures, std::strcmp), feature);
}

std::vector<std::string> NKS_DefaultMapping::getCharacterModes(const std::string& character,
                                                               const std::vector<NKS_CategoryPair>&,
                                                               const std::vector<std::string>&,
                                                               const KT_Tags::Description& description) const
{
    return tagModes(characterModeMap, description.findGroupByName(kCharacter, std::strcmp), character);
}

void NKS_DefaultMapping::addType(int mapType, const std::string& category, const std::string& subCategory,
                                 const std::string& type, const std::string& subType,
                                 const KT_Tags::Description& description)
{
    NKS_CategoryPair key(category, subCategory);
    if (!canonicalizeCategory(key.first, key.second, description))
        return;
    switch (mapType) {
    case 0: appendUnder(typeMap, key, NKS_Type(type, subType)); break;
    case 1: appendUnder(monoTypeMap, key, NKS_Type(type, subType)); break;
    case 2: appendUnder(polyTypeMap, key, NKS_Type(type, subType)); break;
    default: break;
    }
}

// The group passed here must be the one getFeatureModes finds in the description, or the stored
// keys won't match the ones looked up.
void NKS_DefaultMapping::addFeatureMode(const std::string& feature, const std::string& mode,
                                        const KT_Tags::TagGroup* features)
{
    std::string key = feature;
    if (canonicalizeTag(key, features))
        appendUnder(featureModeMap, key, mode);
}

void NKS_DefaultMapping::addCharacterMode(const std::string& character, const std::string& mode,
                                          const KT_Tags::TagGroup* characters)
{
    std::string key = character;
    if (canonicalizeTag(key, characters))
        appendUnder(characterModeMap, key, mode);
}

void NKS_DefaultMapping::addCategoryMode(const std::string& category, const std::string& subCategory,
                                         const std::string& mode, const KT_Tags::Description& description)
{
    NKS_CategoryPair key(category, subCategory);
    if (canonicalizeCategory(key.first, key.second, description))
        appendUnder(categoryModeMap, key, mode);
}

// Neither validated nor checked for duplicates here; convertMetaData sorts and filters these
// entries together with the mapped ones.
void NKS_DefaultMapping::addPreDefinedType(const std::string& type, const std::string& subType)
{
    preDefinedTypes.emplace_back(type, subType);
}

void NKS_DefaultMapping::addPreDefinedMode(const std::string& mode)
{
    preDefinedModes.push_back(mode);
}
