/*
 * Fills a tag description in memory through the same group and tag objects that the search code
 * reads. The constants in tag and group name the resulting numbers, so tests can write expected
 * lists by name. They are not derived from the lists in fillVocabulary: whoever reorders or
 * inserts a tag there has to change the constants as well.
 */
#pragma once
// A small hand-made tag vocabulary (no tags database needed) for the search
// line and statement tests and the search fuzz target.

#include "KT_Tags.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace kt_test {

using IDs = std::vector<int64_t>;

// Favourites 0 (marks 0 .. 3), Categories 1 with the sub-categories Bass 2, Character 3 (a pair category) and
// Keys 4, Features 5.
namespace tag {
constexpr int64_t junk = 0, favourite1 = 1;
constexpr int64_t bass = 20000, synthBass = 20001, subBass = 20002;
constexpr int64_t warm = 30000, cold = 30001, bright = 30002, dark = 30003;
constexpr int64_t keys = 40000, piano = 40001, organ = 40002, keysMono = 40003;
constexpr int64_t arp = 50000, gate = 50001, mono = 50002;
} // namespace tag

namespace group {
constexpr int64_t favourites = 0, categories = 1, bass = 2, character = 3, keys = 4, features = 5;
}

inline void addGroup(KT_Tags::Description& d, int64_t id, const char* name, int mode, std::optional<int64_t> parent,
                     std::initializer_list<const char*> tags, int64_t firstTag = -1)
{
    auto g = std::make_unique<KT_Tags::TagGroup>();
    g->tagGroupID = id;
    g->name = g->label = name;
    g->mode = mode;
    g->hasParent = parent.has_value();
    g->parentID = parent.value_or(0);
    // Without a first tag the numbers start at ten thousand times the group ID. Keys is group 4,
    // so its own tag gets 40000, Piano 40001 and Organ 40002, which has to agree with the
    // constants above.
    int64_t next = firstTag >= 0 ? firstTag : id * 10000;
    for (const char* t : tags) {
        g->tags.push_back({ next, t, {} });
        g->minTagID = std::min(g->minTagID, next);
        g->maxTagID = std::max(g->maxTagID, next);
        ++next;
    }
    d.groups.push_back(std::move(g));
}

inline void fillVocabulary(KT_Tags::Description& d)
{
    addGroup(d, group::favourites, "Favourites", 2, std::nullopt, { "Junk", "Favourite 1", "Favourite 2", "Favourite 3" }, 0);
    addGroup(d, group::categories, "Categories", 0, std::nullopt, {});
    addGroup(d, group::bass, "Bass", 0, group::categories, { "Bass", "Synth Bass", "Sub Bass" });
    addGroup(d, group::character, "Character", 1, group::categories, { "Warm", "Cold", "Bright", "Dark" });
    addGroup(d, group::keys, "Keys", 0, group::categories, { "Keys", "Piano", "Organ", "Mono" });
    // Mono stands in Keys and here on purpose: a bare #Mono is ambiguous, and the tests expect the
    // later group to win.
    addGroup(d, group::features, "Features", 0, std::nullopt, { "Arp", "Gate", "Mono" });
}

} // namespace kt_test
