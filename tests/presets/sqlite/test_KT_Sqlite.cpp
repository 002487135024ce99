/*
 * Checks the KT_Sqlite wrapper on real database files, from result codes and bound values to
 * transactions and cached statements. Several tests are about what is left when an object ends: a
 * transaction commits or rolls back, a cached statement is reset and unbound, and a statement has
 * kept its connection open. Where locks or snapshots matter, two connections to one file are used,
 * since a single connection sees its own uncommitted work.
 */
#include "KT_Sqlite.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <typeinfo>

namespace {

using KT_Sqlite::Database;
using KT_Sqlite::sqlite_exception;

// The fixture outlives the locals of the test body, so databases opened there are closed before
// home is destroyed. path only joins names and creates nothing.
class SqliteTest : public testing::Test {
protected:
    TempHome home;
    std::string path(const std::string& name) const { return home.path() + "/" + name; }
};

int64_t count(const Database& db, const char* sql) { return KT_Sqlite::queryInt64(db, sql); }

TEST(KT_Sqlite_ResultCodes, EachPrimaryCodeHasItsClassAndOthersTheBase)
{
    struct Case {
        int code;
        const std::type_info& type;
    };
    namespace ex = KT_Sqlite::exceptions;
    // 266 is 10 + 256, an extended form of the I/O error. Cut to its low byte it would give ioerr;
    // the whole code is looked up instead, so it gets the base class. 27 lies just past the last
    // code with a class of its own.
    const Case cases[] = {
        { 1, typeid(ex::error) },       { 2, typeid(ex::internal) },  { 3, typeid(ex::perm) },
        { 4, typeid(ex::abort) },       { 5, typeid(ex::busy) },      { 6, typeid(ex::locked) },
        { 7, typeid(ex::nomem) },       { 8, typeid(ex::readonly) },  { 9, typeid(ex::interrupt) },
        { 10, typeid(ex::ioerr) },      { 11, typeid(ex::corrupt) },  { 12, typeid(ex::notfound) },
        { 13, typeid(ex::full) },       { 14, typeid(ex::cantopen) }, { 15, typeid(ex::protocol) },
        { 16, typeid(ex::empty) },      { 17, typeid(ex::schema) },   { 18, typeid(ex::toobig) },
        { 19, typeid(ex::constraint) }, { 20, typeid(ex::mismatch) }, { 21, typeid(ex::misuse) },
        { 22, typeid(ex::nolfs) },      { 23, typeid(ex::auth) },     { 24, typeid(ex::format) },
        { 25, typeid(ex::range) },      { 26, typeid(ex::notadb) },
        // Not masked to the low byte: extended codes, row/done, success and negatives are the base class.
        { 0, typeid(sqlite_exception) },   { 100, typeid(sqlite_exception) }, { 101, typeid(sqlite_exception) },
        { 266, typeid(sqlite_exception) }, { 27, typeid(sqlite_exception) },  { -1, typeid(sqlite_exception) },
    };
    for (const Case& c : cases) {
        try {
            // This throws for success too, so returning at all is the failure.
            KT_Sqlite::throwForResultCode(c.code);
            ADD_FAILURE() << "no exception for " << c.code;
        } catch (const sqlite_exception& e) {
            // typeid on the reference gives the class that was thrown. EXPECT_THROW with the base
            // class would accept the derived ones as well and could not tell them apart.
            EXPECT_EQ(typeid(e), c.type) << "code " << c.code;
            EXPECT_STREQ(e.what(), sqlite3_errstr(c.code)) << "code " << c.code;
        }
    }
}

TEST_F(SqliteTest, OpeningAFileThatCannotBeMadeThrowsCantopen)
{
    // SQLite creates a missing file but not the folders above it.
    EXPECT_THROW(Database(path("missing/folder/x.db")), KT_Sqlite::exceptions::cantopen);
}

TEST_F(SqliteTest, QueryInt64ReadsTheFirstColumnAndRefusesAnEmptyResult)
{
    Database db(path("q.db"));
    KT_Sqlite::execute(db, "CREATE TABLE t(v INT); INSERT INTO t VALUES(NULL);");
    EXPECT_EQ(count(db, "SELECT v FROM t;"), 0) << "NULL reads 0";
    EXPECT_EQ(count(db, "SELECT 1234567890123;"), 1234567890123);
    try {
        count(db, "SELECT v FROM t WHERE v = 5;");
        ADD_FAILURE() << "an empty result must throw";
    } catch (const sqlite_exception& e) {
        // The step ended with code 101, done, which has no class of its own; hence the base class
        // and SQLite's text for that code. The NULL above is different: it is a row, and reads 0.
        EXPECT_EQ(typeid(e), typeid(sqlite_exception));
        EXPECT_STREQ(e.what(), "no more rows available");
    }
    EXPECT_THROW(count(db, "SELECT nothing FROM nowhere;"), KT_Sqlite::exceptions::error);
}

TEST_F(SqliteTest, StatementsBindTextsAndReadThemBackWhole)
{
    Database db(path("s.db"));
    KT_Sqlite::execute(db, "CREATE TABLE t(a TEXT, b TEXT, n INT);");
    {
        KT_Sqlite::Statement insert(db, "INSERT INTO t VALUES(?, ?, ?);");
        // The length is given because the view would otherwise end at the zero byte, after one
        // character instead of 22.
        insert.bind(1, std::string_view("a\0b'; DROP TABLE t; --", 22));
        // An empty optional is stored as NULL. getString turns that into an empty text, so only
        // getOptionalString tells the two apart.
        insert.bind(2, std::optional<std::string>());
        insert.bind(3, std::optional<int64_t>(-7));
        insert.stepDone();
    }
    KT_Sqlite::Statement select(db, "SELECT a, b, n FROM t;");
    ASSERT_EQ(select.step(), KT_Sqlite::kRow);
    EXPECT_EQ(select.getString(0), std::string("a\0b'; DROP TABLE t; --", 22)) << "zero bytes stay";
    EXPECT_EQ(select.getString(1), "");
    EXPECT_FALSE(select.getOptionalString(1).has_value());
    EXPECT_EQ(select.getOptionalString(0)->size(), 22u);
    EXPECT_EQ(select.getInt64(2), -7);
    EXPECT_EQ(select.step(), KT_Sqlite::kDone);
    // The text is prepared in the constructor, so a syntax error shows there and not at the first
    // step.
    EXPECT_THROW(KT_Sqlite::Statement(db, "SELEKT 1;"), KT_Sqlite::exceptions::error);
}

TEST_F(SqliteTest, JournalModes)
{
    struct Case {
        const char* text;
        KT_Sqlite::JournalMode mode;
    };
    // Case is ignored, and text that names no mode, the empty one included, reads as off.
    const Case texts[] = { { "wal", KT_Sqlite::kJournalWAL },     { "Wal", KT_Sqlite::kJournalWAL },
                           { "WAL", KT_Sqlite::kJournalWAL },     { "delete", KT_Sqlite::kJournalDelete },
                           { "Truncate", KT_Sqlite::kJournalTruncate }, { "persist", KT_Sqlite::kJournalPersist },
                           { "memory", KT_Sqlite::kJournalMemory }, { "off", KT_Sqlite::kJournalOff },
                           { "sideways", KT_Sqlite::kJournalOff }, { "", KT_Sqlite::kJournalOff } };
    for (const Case& c : texts)
        EXPECT_EQ(KT_Sqlite::journalModeFromText(c.text), c.mode) << c.text;

    Database db(path("j.db"));
    EXPECT_EQ(KT_Sqlite::getJournalMode(db), KT_Sqlite::kJournalDelete);
    KT_Sqlite::setJournalMode(db, KT_Sqlite::kJournalWAL);
    EXPECT_EQ(KT_Sqlite::getJournalMode(db), KT_Sqlite::kJournalWAL);
    KT_Sqlite::setJournalMode(db, KT_Sqlite::kJournalNone);
    EXPECT_EQ(KT_Sqlite::getJournalMode(db), KT_Sqlite::kJournalWAL) << "mode 0 runs nothing";
    KT_Sqlite::setJournalMode(db, KT_Sqlite::kJournalTruncate);
    EXPECT_EQ(KT_Sqlite::getJournalMode(db), KT_Sqlite::kJournalTruncate);

    KT_Sqlite::setSynchronous(db, 3);
    EXPECT_EQ(count(db, "PRAGMA synchronous;"), 3);
    KT_Sqlite::setForeignKeys(db, true);
    EXPECT_EQ(count(db, "PRAGMA foreign_keys;"), 1);
    KT_Sqlite::setForeignKeys(db, false);
    EXPECT_EQ(count(db, "PRAGMA foreign_keys;"), 0);
}

TEST_F(SqliteTest, AttachBindsThePathAndChecksTheAlias)
{
    // Folder and file name both hold a single quote, which would end the text early if the path
    // were written into the statement.
    std::filesystem::create_directories(path("it's here"));
    const std::string other = path("it's here/o'ther.db");
    Database db(path("main.db"));
    KT_Sqlite::attachDatabase(db, other, "tagsDB");
    KT_Sqlite::execute(db, "CREATE TABLE tagsDB.t(v INT); INSERT INTO tagsDB.t VALUES(4);");
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(count(db, "SELECT v FROM tagsDB.t;"), 4);
    // Opened on its own and read without the alias, to show that the row went into this file.
    Database reopened(other);
    EXPECT_EQ(count(reopened, "SELECT v FROM t;"), 4);

    // The alias must be a plain name: not empty, no digit first, no spaces, dots or semicolons. A
    // refused one leaves no file behind, as the check after the loop shows.
    for (const char* alias : { "", "x; DETACH tagsDB", "1abc", "a b", "a.b" })
        EXPECT_THROW(KT_Sqlite::attachDatabase(db, path("z.db"), alias), sqlite_exception) << alias;
    EXPECT_FALSE(std::filesystem::exists(path("z.db")));
}

TEST_F(SqliteTest, TableExistsReadsTheRightSchemaTable)
{
    Database db(path("t.db"));
    KT_Sqlite::execute(db, "CREATE TABLE globals(v INT); CREATE TABLE dirCache(v INT); CREATE INDEX idi ON dirCache(v);");
    KT_Sqlite::attachDatabase(db, path("tags.db"), "tagsDB");
    KT_Sqlite::execute(db, "CREATE TABLE tagsDB.tagGlobals(v INT);");

    struct Case {
        const char* name;
        const char* type;
        bool exists;
    };
    // Each database has its own schema table, and the part before the dot picks it: tagGlobals is
    // found in tagsDB and not in main. The type has to match too; idi exists, but only as an
    // index. An unusable schema name gives false and does not throw.
    const Case cases[] = {
        { "main.globals", "table", true },   { "globals", "table", true },       { "dirCache", "table", true },
        { "idi", "index", true },            { "idi", "table", false },          { "globals", "index", false },
        { "tagsDB.tagGlobals", "table", true }, { "main.tagGlobals", "table", false },
        // Three pieces: the last one is looked up without a schema.
        { "x.y.globals", "table", true },    { "x.y.tagGlobals", "table", false },
        { "nowhere", "table", false },       { "bad schema.globals", "table", false },
        { "main.x' OR '1'='1", "table", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_Sqlite::tableExists(db, c.name, c.type), c.exists) << c.name << " " << c.type;
}

TEST_F(SqliteTest, TransactionsCommitRollBackAndUndoWhatAnExceptionLeft)
{
    Database db(path("tx.db"));
    KT_Sqlite::execute(db, "CREATE TABLE t(v INT);");

    {
        KT_Sqlite::Transaction tx(db);
        KT_Sqlite::execute(db, "INSERT INTO t VALUES(1);");
        tx.commit();
        EXPECT_FALSE(tx.isOpen());
    }
    EXPECT_EQ(count(db, "SELECT count(*) FROM t;"), 1);
    {
        KT_Sqlite::Transaction tx(db);
        KT_Sqlite::execute(db, "INSERT INTO t VALUES(2);");
        tx.rollback();
    }
    EXPECT_EQ(count(db, "SELECT count(*) FROM t;"), 1);
    // The first insert is good by itself. The second throws while tx is alive, so the destructor
    // runs during unwinding and has to roll back. In the block after this one it runs normally and
    // commits, which leaves the rows 1 and 4.
    try {
        KT_Sqlite::Transaction tx(db);
        KT_Sqlite::execute(db, "INSERT INTO t VALUES(3);");
        KT_Sqlite::execute(db, "INSERT INTO missing VALUES(3);");
        ADD_FAILURE();
    } catch (const KT_Sqlite::exceptions::error&) {
    }
    EXPECT_EQ(count(db, "SELECT count(*) FROM t;"), 1) << "the row before the exception is gone";
    {
        KT_Sqlite::Transaction tx(db);
        KT_Sqlite::execute(db, "INSERT INTO t VALUES(4);");
    }
    EXPECT_EQ(count(db, "SELECT count(*) FROM t;"), 2) << "left normally, the work is kept";
    // And nothing is left open: a new transaction begins.
    EXPECT_NO_THROW(KT_Sqlite::Transaction(db).commit());
}

TEST_F(SqliteTest, AFailedBeginIsLoggedAndThrown)
{
    Database db(path("b.db"));
    KT_Sqlite::Transaction outer(db);
    LogCapture log;
    EXPECT_THROW(KT_Sqlite::Transaction inner(db), KT_Sqlite::exceptions::error);
    // #1 is the result code, the general error, followed by SQLite's own message.
    EXPECT_NE(log.take().find("SQLlite error in BEGIN TRANSACTION: #1-cannot start a transaction within a transaction"),
              std::string::npos);
    outer.rollback();
}

// An immediate begin takes the write lock at once: while another connection writes it fails there, quietly and
// with nothing left open, so its caller can wait with the connection free and try again.
TEST_F(SqliteTest, AnImmediateBeginHoldsTheWriteLockOrLeavesNothingOpen)
{
    Database db(path("i.db"));
    Database other(path("i.db"));
    KT_Sqlite::execute(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(v INT);");
    // Left uncommitted, so other holds the write lock until its COMMIT below.
    KT_Sqlite::execute(other, "BEGIN IMMEDIATE; INSERT INTO t VALUES(1);");
    LogCapture log;
    EXPECT_THROW(KT_Sqlite::Transaction(db, KT_Sqlite::Transaction::Begin::immediate), KT_Sqlite::exceptions::busy);
    EXPECT_EQ(log.take(), "");
    // SQLite is in autocommit mode while no transaction is open, so non-zero means closed.
    EXPECT_NE(sqlite3_get_autocommit(db.handle()), 0) << "no transaction is left open";
    KT_Sqlite::execute(other, "COMMIT;");

    KT_Sqlite::Transaction held(db, KT_Sqlite::Transaction::Begin::immediate);
    EXPECT_THROW(KT_Sqlite::execute(other, "INSERT INTO t VALUES(2);"), KT_Sqlite::exceptions::busy)
        << "held before this connection wrote anything";
    KT_Sqlite::execute(db, "INSERT INTO t VALUES(3);");
    held.commit();
    // 1 from other and 3 from db; the refused 2 is not stored.
    EXPECT_EQ(count(other, "SELECT sum(v) FROM t;"), 4);
}

TEST_F(SqliteTest, StatementsKeepTheConnectionOpen)
{
    std::unique_ptr<KT_Sqlite::Statement> statement;
    {
        Database db(path("c.db"));
        KT_Sqlite::execute(db, "CREATE TABLE t(v INT); INSERT INTO t VALUES(9);");
        // The statement outlives the Database object, which ends with this block. The step below
        // works only because the statement itself holds the connection open.
        statement = std::make_unique<KT_Sqlite::Statement>(db, "SELECT v FROM t;");
    }
    ASSERT_EQ(statement->step(), KT_Sqlite::kRow);
    EXPECT_EQ(statement->getInt(0), 9);
}

TEST_F(SqliteTest, CachedStatementsArePreparedOnceAndStartEachUseClean)
{
    Database db(path("s.db"));
    KT_Sqlite::execute(db, "CREATE TABLE t(a TEXT, b INT);");
    static const char* const kInsert = "INSERT INTO t(a, b) VALUES(?, ?);";
    KT_Sqlite::CachedStatement insert(db, kInsert);
    EXPECT_FALSE(insert.isPrepared()) << "nothing is prepared before the first use";
    sqlite3_stmt* first = nullptr;
    {
        // use borrows the statement until the block ends; then it can be given out again.
        auto use = insert.get();
        first = use.statement().handle();
        EXPECT_EQ(use.index(), 1);
        // bind without a position fills the current one and moves on, so two calls take the index
        // from 1 to 3.
        use.bind("x");
        use.bind(7);
        EXPECT_EQ(use.index(), 3);
        use->stepDone();
    }
    {
        // The second use gets the same statement, its index back at 1 and the old bindings gone.
        auto use = insert.get();
        EXPECT_EQ(use.statement().handle(), first);
        EXPECT_EQ(use.index(), 1);
        // Only the first placeholder is bound. SQLite keeps bindings across a reset, so unless
        // they are cleared the 7 of the first use would be stored again.
        use.bind("y");
        use->stepDone();
    }
    KT_Sqlite::Statement rows(db, "SELECT a, b FROM t ORDER BY rowid;");
    ASSERT_EQ(rows.step(), KT_Sqlite::kRow);
    EXPECT_EQ(rows.getString(0) + "|" + std::to_string(rows.getInt(1)), "x|7");
    ASSERT_EQ(rows.step(), KT_Sqlite::kRow);
    EXPECT_EQ(rows.getString(0), "y");
    EXPECT_TRUE(rows.isNull(1)) << "a binding of the use before must not carry over";

    // Released after a use, the statement is prepared again by the next one.
    insert.get().release();
    EXPECT_FALSE(insert.isPrepared());
    // The use is a temporary and ends at once, but the statement stays prepared.
    insert.get();
    EXPECT_TRUE(insert.isPrepared());
}

TEST_F(SqliteTest, ACachedStatementThatFailsToPrepareTriesAgain)
{
    Database db(path("f.db"));
    static const char* const kSelect = "SELECT v FROM later;";
    KT_Sqlite::CachedStatement select(db, kSelect);
    // The table does not exist yet, so preparing fails. The failure must not be remembered, or the
    // next get() could not succeed.
    EXPECT_THROW(select.get(), KT_Sqlite::exceptions::error);
    KT_Sqlite::execute(db, "CREATE TABLE later(v INT); INSERT INTO later VALUES(5);");
    auto use = select.get();
    ASSERT_EQ(use->step(), KT_Sqlite::kRow);
    EXPECT_EQ(use->getInt(0), 5);
}

TEST_F(SqliteTest, ACachedQueryLeftBetweenRowsDoesNotHideOtherWriters)
{
    Database reader(path("w.db"));
    KT_Sqlite::setJournalMode(reader, KT_Sqlite::kJournalWAL);
    KT_Sqlite::execute(reader, "CREATE TABLE t(v INT); INSERT INTO t VALUES(1), (2);");
    static const char* const kSelect = "SELECT v FROM t;";
    KT_Sqlite::CachedStatement select(reader, kSelect);
    {
        auto use = select.get();
        // A statement stopped between rows keeps its read open until it is reset, and in WAL mode
        // an open read stays on its snapshot. The end of the use therefore has to reset it, or the
        // count below would still be 2.
        ASSERT_EQ(use->step(), KT_Sqlite::kRow); // one row of two read, then the use ends
    }
    Database writer(path("w.db"));
    KT_Sqlite::execute(writer, "INSERT INTO t VALUES(3);");
    EXPECT_EQ(count(reader, "SELECT count(*) FROM t;"), 3) << "an open read would still see the old snapshot";
}

TEST_F(SqliteTest, ACachedStatementServesOneThreadAtATime)
{
    Database db(path("m.db"));
    KT_Sqlite::setSynchronous(db, 0); // six hundred commits without waiting for the disk
    KT_Sqlite::execute(db, "CREATE TABLE t(thread INT, n INT);");
    static const char* const kInsert = "INSERT INTO t(thread, n) VALUES(?, ?);";
    KT_Sqlite::CachedStatement insert(db, kInsert);
    const auto run = [&](int thread) {
        for (int n = 0; n < 300; ++n) {
            // use keeps the other thread out until the end of this pass. The two binds and the
            // step belong together: mixed, a row could get the number of one thread and the n of
            // the other.
            auto use = insert.get();
            use.bind(thread);
            use.bind(n);
            use->stepDone();
        }
    };
    std::thread a(run, 1);
    std::thread b(run, 2);
    a.join();
    b.join();
    EXPECT_EQ(count(db, "SELECT count(*) FROM t;"), 600);
    // The total alone would not show mixed-up bindings, so the n values of one thread are checked
    // as well: 0 to 299, none missing.
    EXPECT_EQ(count(db, "SELECT count(DISTINCT n) FROM t WHERE thread=2;"), 300);
}

} // namespace
