#pragma once
// The hand-made tag vocabulary for the search line and statement tests, and
// an opened preset database whose tags come from a definition file, for
// the stored searches and the statements run on real rows.

#include "../database/DatabaseFixture.h"

#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_Tags.h"
#include "SearchVocabulary.h"

namespace kt_test {

class SearchVocabulary : public testing::Test {
protected:
    KT_Tags::Description tags;
    SearchVocabulary() { fillVocabulary(tags); }

    KT_Presets::SearchItem read(const std::string& line, const IDs& included = {}, const IDs& whole = {}) const
    {
        KT_Presets::SearchItem item;
        item.setFromUserInput(line, included, whole, tags);
        return item;
    }
};

// The definition file of the opened databases: Categories with the sub-categories Bass and Keys, Features,
// Character.
inline const char* const kSearchDefinitions = "Favourites: 4\nCategories:\n'Bass: Synth Bass, Sub Bass, Keys: Piano, "
                                               "Organ'\nFeatures:\n'Arp, Gate'\nCharacter:\n'Warm, Cold'\n";

class SearchDatabase : public PresetDatabase {
protected:
    std::unique_ptr<Database> db;

    SearchDatabase() { write(tagsPath, kSearchDefinitions); }

    void SetUp() override { reopen(); }

    /** Opens (again) on the same file and waits for the scan. */
    void reopen()
    {
        db.reset();
        db = make();
        open(*db);
        waitIdle(*db);
    }
    KT_Presets::SearchHistory& history() { return *db->getSearchHistory(); }
    KT_Presets::SavedSearches& saved() { return *db->getSavedSearches(); }
    Rows table(const std::string& sql) { return rows(*db, sql); }
};

} // namespace kt_test
