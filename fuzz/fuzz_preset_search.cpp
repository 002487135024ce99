// The search line and the predefined-searches file: the input holds both, split at the first form feed. Every
// line must give a count and a list statement that SQLite prepares and runs with the line bound, never written
// into the text; a damaged searches file is logged and never thrown.
#include "FuzzHome.h"

#include "KT_PredefinedSearches.h"
#include "KT_SearchItem.h"
#include "KT_SearchQueries.h"
#include "KT_Sqlite.h"
#include "KT_Tags.h"
#include "../tests/presets/search/SearchVocabulary.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const KT_Tags::Description& vocabulary()
{
    static const KT_Tags::Description* const d = [] {
        auto* made = new KT_Tags::Description;
        kt_test::fillVocabulary(*made);
        return made;
    }();
    return *d;
}

const KT_Sqlite::Database& presets()
{
    static const KT_Sqlite::Database* const db = [] {
        auto* made = new KT_Sqlite::Database(":memory:");
        KT_Sqlite::execute(*made, "CREATE TABLE main.presets(presetID INTEGER PRIMARY KEY NOT NULL,name TEXT NOT NULL,"
                                  "format INT NOT NULL,path TEXT NOT NULL,last INT NOT NULL,author TEXT,desc TEXT,use "
                                  "TEXT,bank TEXT);CREATE TABLE main.tagMap(presetID INTEGER NOT NULL,tagID INTEGER NOT "
                                  "NULL);INSERT INTO presets VALUES(0,'Pad',1,'/User',0,'Jo','','','');"
                                  "INSERT INTO tagMap VALUES(0,20001);");
        return made;
    }();
    return *db;
}

void run(const KT_Presets::BoundQuery& query)
{
    // A statement SQLite refuses is a finding: the builders must repair every line.
    KT_Sqlite::Statement statement(presets(), query.sql);
    for (std::size_t i = 0; i < query.bindings.size(); ++i)
        statement.bind(static_cast<int>(i) + 1, query.bindings[i]);
    while (statement.step() == KT_Sqlite::kRow) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = kt_fuzz::home();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\f');
    const std::string line = input.substr(0, split);

    KT_Presets::SearchItem item;
    item.setFromUserInput(line, {}, {}, vocabulary());
    item.toSearchText(vocabulary(), 1);
    try {
        run(KT_Presets::buildCountQuery(item, vocabulary(), 1, size % 2, std::string("/User"), size % 3));
        run(KT_Presets::buildListQuery(item, vocabulary(), 1, size % 2, std::string("/"), size % 3));
    } catch (const KT_Sqlite::sqlite_exception&) {
        std::abort();
    }

    if (split != std::string::npos) {
        const std::string path = folder + "/Fuzz_PredefinedSearches.json";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(input.data() + split + 1, 1, input.size() - split - 1, f);
            std::fclose(f);
        }
        KT_Sqlite::Database tags(":memory:");
        KT_Presets::createPredefinedSearches(tags, path);
    }
    return 0;
}
