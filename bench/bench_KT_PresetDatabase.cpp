// The preset database on generated libraries of 5,000 and 50,000 presets
// (2 kB each with author, bank and tags, in 25 banks of 7 folders): a first
// scan, the start-up scan of an unchanged library and of one where 1 % of the
// files changed, a rescan of 100 files, the full rescan file events owe after
// 100 files changed, folder queries, and the count, the
// first screen, a step and the whole list of typical searches. Scans run on worker
// threads, so every figure is the process's CPU time.
//
// Before the benchmarks run, the query plans of the statements the scan, the
// rescan, the folder queries and the searches use are printed
// (EXPLAIN QUERY PLAN): a SCAN of the presets or tag map where a SEARCH is
// expected shows a lost index.

#include "KT_PresetDatabase.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetQueries.h"
#include "KT_SearchItem.h"
#include "KT_SearchQueries.h"
#include "KT_Sqlite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kSmall = 5000;
constexpr int kLarge = 50000;

fs::path presetPath(const fs::path& root, int i)
{
    return root / ("Bank " + std::to_string(i % 25)) / ("Sub " + std::to_string(i % 7))
           / ("Preset " + std::to_string(i) + ".z2i");
}

struct Library {
    fs::path folder;
    fs::path root;
    std::string tags;
    std::string mapping;
    int count;

    explicit Library(int presets)
        : count(presets)
    {
        std::string pattern = (fs::temp_directory_path() / "kt-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        setenv("HOME", folder.c_str(), 1);
        root = folder / "Presets";
        tags = (folder / "Bench_Presets.tags").string();
        mapping = (folder / "Bench.nksmap").string();
        std::ofstream(tags) << "Favourites: 8\nCategories:\n'Bass: Synth, Sub, Lead: Mono, Poly, Pad: Warm, Cold'\n"
                               "Features:\n'Arp, Gate, Mono'\nCharacter:\n'Bright, Dark'\n";
        std::ofstream(mapping) << "Synth\nNKSVersion=1.5\n";
        for (int i = 0; i < presets; ++i) {
            const fs::path file = presetPath(root, i);
            fs::create_directories(file.parent_path());
            std::ofstream(file) << "/*@Meta\n\nAuthor:\n'Author " << i % 40 << "'\n\nBank:\n'Bank " << i % 25
                                << "'\n\nCategories:\n'Bass: Synth, Lead: Mono'\n\nFeatures:\n'Arp, Gate'\n\n*/\n#pgm=x\n"
                                << std::string(2000, 'x');
        }
    }
    ~Library()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::unique_ptr<KT_Presets::Database> open(const std::string& name, bool scanOnStartup = true) const
    {
        auto db = std::make_unique<KT_Presets::Database>((folder / name).string());
        db->addFolderMapping("/User", root.string());
        db->open(tags, mapping, false, scanOnStartup, false);
        while (db->impl().mScanning)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return db;
    }
    /** A database file scanned once, kept for the benchmarks that need one. */
    const std::string& scanned(const std::string& name) const
    {
        static std::map<std::pair<int, std::string>, std::string> made;
        auto& file = made[{ count, name }];
        if (file.empty()) {
            open(name);
            file = name;
        }
        return file;
    }
};

const Library& library(int presets)
{
    static const Library small(kSmall);
    if (presets == kSmall)
        return small;
    static const Library large(kLarge);
    return large;
}

void BM_FirstScan(benchmark::State& state)
{
    const Library& lib = library(static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        auto db = lib.open("first" + std::to_string(round++) + ".presetsdb");
        benchmark::DoNotOptimize(db->getState());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["presets"] = static_cast<double>(lib.count);
}
BENCHMARK(BM_FirstScan)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

// A host start with "Scan On Startup": the file of a complete scan opened again, nothing changed on disk.
void BM_StartupScanUnchanged(benchmark::State& state)
{
    const Library& lib = library(static_cast<int>(state.range(0)));
    const std::string& file = lib.scanned("startup.presetsdb");
    for (auto _ : state) {
        auto db = lib.open(file);
        benchmark::DoNotOptimize(db->getState());
    }
}
BENCHMARK(BM_StartupScanUnchanged)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(2)
    ->MeasureProcessCPUTime();

// The same start with 1 % of the files saved again since (new modification time, same size).
void BM_StartupScanOnePercentChanged(benchmark::State& state)
{
    const Library& lib = library(static_cast<int>(state.range(0)));
    const std::string& file = lib.scanned("startup.presetsdb");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto when = fs::file_time_type::clock::now() + std::chrono::seconds(++round);
        for (int i = 0; i < lib.count; i += 100)
            fs::last_write_time(presetPath(lib.root, i + round % 100), when);
        state.ResumeTiming();
        auto db = lib.open(file);
        benchmark::DoNotOptimize(db->getState());
    }
}
BENCHMARK(BM_StartupScanOnePercentChanged)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(2)
    ->MeasureProcessCPUTime();

std::vector<std::string> hundredFiles(const Library& lib)
{
    std::vector<std::string> changed;
    for (int i = 0; i < 100; ++i)
        changed.push_back(presetPath(lib.root, i).string());
    return changed;
}

void BM_Rescan100(benchmark::State& state)
{
    const Library& lib = library(static_cast<int>(state.range(0)));
    auto db = lib.open(lib.scanned("query.presetsdb"), false);
    const std::vector<std::string> changed = hundredFiles(lib);
    for (auto _ : state)
        db->rescanPresetFiles(changed, {}, [](int, int) {});
}
BENCHMARK(BM_Rescan100)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The process's peak resident memory since the last reset, in MB: what a benchmark's step adds to what is resident.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}

// The full rescan that file events owe (reports blocked while the database was busy), after 100 presets were
// saved again with new text: every file is read and compared with its row, the presetIDs and marks stay.
void BM_RescanAfterEvents(benchmark::State& state)
{
    const Library& lib = library(static_cast<int>(state.range(0)));
    auto db = lib.open(lib.scanned("events.presetsdb"), false);
    int round = 0;
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < 100; ++i)
            std::ofstream(presetPath(lib.root, i * (lib.count / 100) + round % 100))
                << "/*@Meta\n\nAuthor:\n'Round " << round << "'\n\nBank:\n'Bank 1'\n\nCategories:\n'Bass: Sub'\n\n*/\n"
                << "#pgm=x\n" << std::string(2000, 'y');
        resetPeakMemory();
        state.ResumeTiming();
        db->startScan(false, false, false);
        while (db->impl().mScanning)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.PauseTiming();
        peak = std::max(peak, peakMemoryMB());
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_RescanAfterEvents)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->MeasureProcessCPUTime();

void BM_FolderQueries(benchmark::State& state)
{
    const Library& lib = library(static_cast<int>(state.range(0)));
    auto db = lib.open(lib.scanned("query.presetsdb"), false);
    const auto byName = [](const KT_Presets::PresetRecord& a, const KT_Presets::PresetRecord& b) { return a.name < b.name; };
    for (auto _ : state) {
        const KT_Presets::BoundQuery folder = KT_Presets::presetsQuery({}, false, std::string("/User/Bank 3"));
        benchmark::DoNotOptimize(db->queryPresetsWithBindings(folder.sql, folder.bindings, byName).size());
        const KT_Presets::BoundQuery tag = KT_Presets::presetsWithTagCountQuery(50001, false, std::string("/User"));
        benchmark::DoNotOptimize(db->queryCountWithBindings(tag.sql, tag.bindings));
        const KT_Presets::BoundQuery author = KT_Presets::presetsCountQuery({ "p.author=?", { "Author 7" } }, true, std::nullopt);
        benchmark::DoNotOptimize(db->queryCountWithBindings(author.sql, author.bindings));
    }
}
BENCHMARK(BM_FolderQueries)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Searches of the browser: the count and the list statement of a typical search line.
const char* const kSearches[] = {
    "preset 12",                                         // free text over every column
    "author=\"Author 1*\" OR bank:\"Bank 3\"",           // fields, a pattern and a contains term
    "#Bass:Synth #Arp #Gate",                            // a tag and two features (all of them)
    "#Lead:any #Bass:*",                                 // whole categories
    "pre NOT name=*9 #Bass:any",                         // text, a negated pattern and a whole category
};

// The browser reads a search's first screen at once and the rest in steps on the editor's tick, each from a
// window of the library (listStepWindow) when that window holds enough matches, else from the whole result.
constexpr std::size_t kFirstScreen = 200;
constexpr std::size_t kStepRows = 500;

struct Search {
    KT_Presets::BoundQuery count;
    KT_Presets::BoundQuery list;
    KT_Presets::BoundQuery firstScreen;
    KT_Presets::BoundQuery firstScreenWhole;
    KT_Presets::BoundQuery middleStep;
    KT_Presets::BoundQuery middleStepWhole;
};

Search searchOf(KT_Presets::Database& db, int line)
{
    KT_Presets::SearchItem item;
    item.setFromUserInput(kSearches[line], {}, {}, db.getTagsDescription());
    const auto& tags = db.getTagsDescription();
    const std::string folder = "/User";
    Search search { KT_Presets::buildCountQuery(item, tags, 0, false, folder, false),
                    KT_Presets::buildListQuery(item, tags, 0, false, folder, false),
                    KT_Presets::buildListQuery(item, tags, 0, false, folder, false,
                                               KT_Presets::ListStep { std::nullopt, kFirstScreen, KT_Presets::listStepWindow(kFirstScreen) }),
                    KT_Presets::buildListQuery(item, tags, 0, false, folder, false,
                                               KT_Presets::ListStep { std::nullopt, kFirstScreen, 0 }),
                    {},
                    {} };
    // A step from the middle of the list on.
    const auto rows = db.queryPresetsWithBindings(search.list.sql, search.list.bindings);
    std::optional<KT_Presets::ListKey> middle;
    if (!rows.empty())
        middle = KT_Presets::ListKey { rows[rows.size() / 2]->name, rows[rows.size() / 2]->presetID };
    search.middleStep = KT_Presets::buildListQuery(item, tags, 0, false, folder, false,
                                                   KT_Presets::ListStep { middle, kStepRows, KT_Presets::listStepWindow(kStepRows) });
    search.middleStepWhole = KT_Presets::buildListQuery(item, tags, 0, false, folder, false,
                                                        KT_Presets::ListStep { middle, kStepRows, 0 });
    return search;
}

KT_Presets::Database& searchDatabase(int presets)
{
    static std::map<int, std::unique_ptr<KT_Presets::Database>> open;
    auto& db = open[presets];
    if (!db) {
        const Library& lib = library(presets);
        db = lib.open(lib.scanned("query.presetsdb"), false);
    }
    return *db;
}

void BM_SearchCount(benchmark::State& state)
{
    KT_Presets::Database& db = searchDatabase(static_cast<int>(state.range(0)));
    const Search search = searchOf(db, static_cast<int>(state.range(1)));
    int64_t count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = db.queryCountWithBindings(search.count.sql, search.count.bindings));
    state.SetLabel(kSearches[state.range(1)]);
    state.counters["rows"] = static_cast<double>(count);
}

void listRows(benchmark::State& state, KT_Presets::BoundQuery Search::*statement)
{
    KT_Presets::Database& db = searchDatabase(static_cast<int>(state.range(0)));
    const Search search = searchOf(db, static_cast<int>(state.range(1)));
    const KT_Presets::BoundQuery& query = search.*statement;
    std::size_t rows = 0;
    for (auto _ : state)
        rows = db.queryPresetsWithBindings(query.sql, query.bindings).size();
    state.SetLabel(kSearches[state.range(1)]);
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_SearchList(benchmark::State& state) { listRows(state, &Search::list); }
// A step as the browser reads it: from the window, and from the whole result when the window holds too few.
void readStep(benchmark::State& state, KT_Presets::BoundQuery Search::*windowed, KT_Presets::BoundQuery Search::*whole,
              std::size_t wanted)
{
    KT_Presets::Database& db = searchDatabase(static_cast<int>(state.range(0)));
    const Search search = searchOf(db, static_cast<int>(state.range(1)));
    std::size_t rows = 0;
    bool fellBack = false;
    for (auto _ : state) {
        rows = db.queryPresetsWithBindings((search.*windowed).sql, (search.*windowed).bindings).size();
        fellBack = rows < wanted;
        if (fellBack)
            rows = db.queryPresetsWithBindings((search.*whole).sql, (search.*whole).bindings).size();
    }
    state.SetLabel(std::string(kSearches[state.range(1)]) + (fellBack ? " (whole result)" : " (window)"));
    state.counters["rows"] = static_cast<double>(rows);
}

// The rows the browser shows at once.
void BM_SearchFirstScreen(benchmark::State& state)
{
    readStep(state, &Search::firstScreen, &Search::firstScreenWhole, kFirstScreen);
}
// A step of the rows that fill the rest on the tick, from the middle of the list on.
void BM_SearchStep(benchmark::State& state) { readStep(state, &Search::middleStep, &Search::middleStepWhole, kStepRows); }

void searchArguments(benchmark::internal::Benchmark* b)
{
    for (int presets : { kSmall, kLarge }) {
        for (int line = 0; line < static_cast<int>(std::size(kSearches)); ++line)
            b->Args({ presets, line });
    }
}
BENCHMARK(BM_SearchCount)->Apply(searchArguments)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SearchList)->Apply(searchArguments)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SearchFirstScreen)->Apply(searchArguments)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SearchStep)->Apply(searchArguments)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// ---------------------------------------------------------------------------------------------------------------
// Query plans

// With the statement's bindings bound: SQLite plans a bound GLOB or LIKE prefix as an index range.
void printPlan(const KT_Sqlite::Database& database, const std::string& label, const std::string& sql,
               const std::vector<std::string>& bindings = {})
{
    std::printf("%s\n  %s\n", label.c_str(), sql.c_str());
    try {
        KT_Sqlite::Statement plan(database, "EXPLAIN QUERY PLAN " + sql);
        for (std::size_t i = 0; i < bindings.size(); ++i)
            plan.bind(static_cast<int>(i + 1), bindings[i]);
        while (plan.step() == KT_Sqlite::kRow)
            std::printf("    %s\n", plan.getString(3).c_str());
    } catch (const std::exception& e) {
        std::printf("    (no plan: %s)\n", e.what());
    }
}

void printPlans()
{
    KT_Presets::Database& db = searchDatabase(kSmall);
    const KT_Sqlite::Database& sqlite = db.getSqliteDatabase();
    std::printf("Query plans (%d presets)\n", kSmall);
    const std::pair<const char*, const char*> statements[] = {
        { "find a preset (case-blind name)", "SELECT presetID FROM main.presets WHERE name=? COLLATE NOCASE AND format=? AND path=?;" },
        { "find a preset (exact)", "SELECT presetID FROM main.presets WHERE name=? AND format=? AND path=?;" },
        { "restore a favourite", "SELECT presetID FROM main.presets WHERE path=? AND name=? AND format=?;" },
        { "presets of a name", "SELECT presetID FROM main.presets WHERE name=? AND format=?;" },
        { "a preset's record", "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN "
                               "tagMap m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE p.presetID=?;" },
        { "a preset's tags", "SELECT tagID FROM main.tagMap WHERE presetID=? ORDER BY tagID;" },
        { "remove a preset's category tags", "DELETE FROM main.tagMap WHERE presetID=? AND tagID >= 10000;" },
        { "remove a tag from a preset", "DELETE FROM main.tagMap WHERE presetID=? AND tagID=?;" },
        { "remove a tag everywhere", "DELETE FROM main.tagMap WHERE tagID=?;" },
        { "remove a preset", "DELETE FROM main.presets WHERE presetID=?;" },
        { "move a folder", "UPDATE main.presets SET path=? WHERE path=?;" },
        { "rename a bank", "UPDATE main.presets SET bank=? WHERE bank=?;" },
        { "dump favourites", "SELECT p.path, p.name, p.format, m.tagID FROM main.presets p, main.tagMap m WHERE "
                             "m.presetID = p.presetID AND m.tagID <= 9999 ORDER BY p.name COLLATE NOCASE;" },
    };
    for (const auto& [label, sql] : statements)
        printPlan(sqlite, label, sql);
    const KT_Presets::BoundQuery folder = KT_Presets::presetsQuery({}, false, std::string("/User/Bank 3"));
    printPlan(sqlite, "folder list", folder.sql, folder.bindings);
    const KT_Presets::BoundQuery tag = KT_Presets::presetsWithTagCountQuery(50001, false, std::string("/User"));
    printPlan(sqlite, "folder count with a tag", tag.sql, tag.bindings);
    for (int line = 0; line < static_cast<int>(std::size(kSearches)); ++line) {
        const Search search = searchOf(db, line);
        printPlan(sqlite, std::string("search count: ") + kSearches[line], search.count.sql, search.count.bindings);
        printPlan(sqlite, std::string("search list: ") + kSearches[line], search.list.sql, search.list.bindings);
        printPlan(sqlite, std::string("search first screen: ") + kSearches[line], search.firstScreen.sql,
                  search.firstScreen.bindings);
        printPlan(sqlite, std::string("search step: ") + kSearches[line], search.middleStep.sql,
                  search.middleStep.bindings);
        printPlan(sqlite, std::string("search step of the whole result: ") + kSearches[line], search.middleStepWhole.sql,
                  search.middleStepWhole.bindings);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!std::getenv("KT_BENCH_NO_PLANS"))
        printPlans();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
