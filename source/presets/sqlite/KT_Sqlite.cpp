#include "KT_Sqlite.h"

#include "KT_Log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <exception>
#include <vector>
#include <strings.h>

namespace KT_Sqlite {

namespace {

// Being noreturn, it lets the switch below do without a break after each case.
template <class E>
[[noreturn]] void throwAs(const char* text)
{
    throw E(text);
}

} // namespace

void throwForResultCode(int code)
{
    // The text depends on the code alone, not on a connection, so it can be fetched after the
    // handle was closed.
    const char* text = sqlite3_errstr(code);
    switch (code) {
    case 1: throwAs<exceptions::error>(text);
    case 2: throwAs<exceptions::internal>(text);
    case 3: throwAs<exceptions::perm>(text);
    case 4: throwAs<exceptions::abort>(text);
    case 5: throwAs<exceptions::busy>(text);
    case 6: throwAs<exceptions::locked>(text);
    case 7: throwAs<exceptions::nomem>(text);
    case 8: throwAs<exceptions::readonly>(text);
    case 9: throwAs<exceptions::interrupt>(text);
    case 10: throwAs<exceptions::ioerr>(text);
    case 11: throwAs<exceptions::corrupt>(text);
    case 12: throwAs<exceptions::notfound>(text);
    case 13: throwAs<exceptions::full>(text);
    case 14: throwAs<exceptions::cantopen>(text);
    case 15: throwAs<exceptions::protocol>(text);
    case 16: throwAs<exceptions::empty>(text);
    case 17: throwAs<exceptions::schema>(text);
    case 18: throwAs<exceptions::toobig>(text);
    case 19: throwAs<exceptions::constraint>(text);
    case 20: throwAs<exceptions::mismatch>(text);
    case 21: throwAs<exceptions::misuse>(text);
    case 22: throwAs<exceptions::nolfs>(text);
    case 23: throwAs<exceptions::auth>(text);
    case 24: throwAs<exceptions::format>(text);
    case 25: throwAs<exceptions::range>(text);
    case 26: throwAs<exceptions::notadb>(text);
    default: throwAs<sqlite_exception>(text);
    }
}

void logError(const char* format, int code, const char* message)
{
    std::string line;
    try {
        // With "#{}-{}", code 5 and message "locked" the line reads "#5-locked". The format is
        // only known at run time, so a bad one throws here instead of failing to compile.
        line = fmt::format(fmt::runtime(format), code, message ? message : "");
    } catch (const std::exception&) {
        // A format that fmt rejects is logged as it stands, so the error is not lost and no
        // exception reaches the caller.
        line = format;
    }
    // The line goes in as an argument of "%s", because a percent sign in the message would
    // otherwise be read as a placeholder.
    debugPrint(KT_LogLevel::error, "%s", line.c_str());
}

// ---------------------------------------------------------------------------------------------------------------
// Database and statements

Database::Database(const std::string& path)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_PRIVATECACHE;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails; it must still be closed.
        sqlite3_close_v2(db);
        throwForResultCode(rc);
    }
    // The close_v2 form puts off the real closing while statements are still unfinalized.
    mConnection = std::shared_ptr<sqlite3>(db, [](sqlite3* p) { sqlite3_close_v2(p); });
}

Statement::Statement(const Database& database, const char* sql)
    : mConnection(database.connection())
{
    const int rc = sqlite3_prepare_v2(mConnection.get(), sql, -1, &mStatement, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so cleanup happens here;
        // finalizing null does nothing.
        sqlite3_finalize(mStatement);
        mStatement = nullptr;
        throwForResultCode(rc);
    }
}

// The body runs before mConnection is released, so the statement is finalized while its connection
// is still held.
Statement::~Statement() { sqlite3_finalize(mStatement); }

void Statement::bind(int index, std::string_view text)
{
    // A null pointer would bind NULL; an empty text must stay a text.
    const char* data = text.data() ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so the view may point into a
    // temporary. An index outside the statement's parameters throws range; binding after a step
    // without a reset throws misuse.
    const int rc = sqlite3_bind_text64(mStatement, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        throwForResultCode(rc);
}

void Statement::bind(int index, int64_t value)
{
    const int rc = sqlite3_bind_int64(mStatement, index, value);
    if (rc != SQLITE_OK)
        throwForResultCode(rc);
}

void Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(mStatement, index);
    if (rc != SQLITE_OK)
        throwForResultCode(rc);
}

void Statement::bind(int index, const std::optional<std::string>& text)
{
    if (text)
        bind(index, std::string_view(*text));
    else
        bindNull(index);
}

void Statement::bind(int index, const std::optional<int64_t>& value)
{
    if (value)
        bind(index, *value);
    else
        bindNull(index);
}

int Statement::step()
{
    // An empty text prepares to no statement; it has nothing to do.
    if (!mStatement)
        return SQLITE_DONE;
    return sqlite3_step(mStatement);
}

void Statement::stepDone()
{
    // A row counts as failure too: code 100 has no case of its own and throws the base class.
    const int rc = step();
    if (rc != SQLITE_DONE)
        throwForResultCode(rc);
}

void Statement::reset()
{
    if (mStatement)
        sqlite3_reset(mStatement);
}

void Statement::clearBindings()
{
    if (mStatement)
        sqlite3_clear_bindings(mStatement);
}

int Statement::columnCount() const { return sqlite3_column_count(mStatement); }

bool Statement::isNull(int column) const { return sqlite3_column_type(mStatement, column) == SQLITE_NULL; }

int Statement::getInt(int column) const { return sqlite3_column_int(mStatement, column); }

int64_t Statement::getInt64(int column) const { return sqlite3_column_int64(mStatement, column); }

std::string Statement::getString(int column) const
{
    if (isNull(column))
        return {};
    // The text must be fetched before the length: this call may convert the value to UTF-8, and
    // sqlite3_column_bytes then counts the converted bytes.
    const unsigned char* text = sqlite3_column_text(mStatement, column);
    const int length = sqlite3_column_bytes(mStatement, column);
    if (!text || length <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

std::optional<std::string> Statement::getOptionalString(int column) const
{
    // Checked first because getString gives an empty string both for NULL and for an empty text.
    if (isNull(column))
        return std::nullopt;
    return getString(column);
}

// ---------------------------------------------------------------------------------------------------------------
// Cached statements

CachedStatement::CachedStatement(const Database& database, const char* sql)
    : mDatabase(database)
    , mSql(sql)
{
}

CachedStatement::~CachedStatement() = default;

// Use can be neither copied nor moved; the returned object is built directly in the caller's
// variable.
CachedStatement::Use CachedStatement::get() { return Use(*this); }

bool CachedStatement::isPrepared() const
{
    // Takes the mutex a Use holds, so a thread must not call this while its own Use is alive.
    std::lock_guard<std::mutex> lock(mMutex);
    return mStatement != nullptr;
}

// The lock is taken before the statement is touched. If preparing throws, mLock is released and
// mStatement stays null.
CachedStatement::Use::Use(CachedStatement& owner)
    : mOwner(owner)
    , mLock(owner.mMutex)
{
    if (!mOwner.mStatement) {
        mOwner.mStatement = std::make_unique<Statement>(mOwner.mDatabase, mOwner.mSql);
    } else {
        mOwner.mStatement->reset();
        // Reset keeps bindings, so without this a parameter the new user leaves unbound would
        // carry the previous user's value instead of NULL.
        mOwner.mStatement->clearBindings();
    }
    mOwner.mIndex = 1;
}

// This body runs before mLock is destroyed, so the next user gets the lock only after the reset.
// The pointer is null after release().
CachedStatement::Use::~Use()
{
    // A query left between rows would hold its read transaction open and hide other processes' commits.
    if (mOwner.mStatement)
        mOwner.mStatement->reset();
}

// The index advances even when the bind throws. Three binds in a row fill parameters 1, 2 and 3,
// and index() then gives 4.
void CachedStatement::Use::bind(std::string_view text) { mOwner.mStatement->bind(mOwner.mIndex++, text); }

void CachedStatement::Use::bind(int64_t value) { mOwner.mStatement->bind(mOwner.mIndex++, value); }

void CachedStatement::Use::bindNull() { mOwner.mStatement->bindNull(mOwner.mIndex++); }

// The lock stays held until the Use goes; nothing may be bound or stepped through it after this.
void CachedStatement::Use::release() { mOwner.mStatement.reset(); }

// ---------------------------------------------------------------------------------------------------------------
// Small operations

const char* databaseFileName(const Database& database, const char* schema)
{
    // The text belongs to SQLite and is valid until the schema is detached or the connection
    // closes, so callers copy it to keep it.
    const char* name = sqlite3_db_filename(database.handle(), schema);
    return name ? name : "";
}

void execute(const Database& database, const char* sql)
{
    // sqlite3_exec runs several statements separated by semicolons and stops at the first that
    // fails; rows are discarded.
    const int rc = sqlite3_exec(database.handle(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throwForResultCode(rc);
}

bool isIdentifier(std::string_view text)
{
    if (text.empty())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Explicit ASCII ranges keep the answer independent of the locale. "db2" passes, "2db"
        // fails at its first character, and bytes of accented letters fail anywhere.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool tableExists(const Database& database, const std::string& name, const std::string& type)
{
    // The pieces are views into name. For "main.globals" the dot at 4 gives "main", the search
    // resumes at 5, finds no dot and adds "globals". "a.b.c" gives three pieces, so only "c" is
    // used, in the default schema.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = name.find('.', start);
        pieces.push_back(std::string_view(name).substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    std::string master = "sqlite_master";
    if (pieces.size() == 2) {
        // The schema name cannot be bound; it is only ever an identifier.
        if (!isIdentifier(pieces[0]))
            return false;
        master = std::string(pieces[0]) + ".sqlite_master";
    }
    // An identifier that names no attached schema makes the preparation fail, so that case throws
    // instead of returning false.
    Statement statement(database, "SELECT count(*) FROM " + master + " WHERE type=? AND name=?;");
    statement.bind(1, type);
    statement.bind(2, pieces.back());
    if (statement.step() != SQLITE_ROW || statement.isNull(0))
        return false;
    return statement.getInt(0) != 0;
}

int64_t queryInt64(const Database& database, const char* sql)
{
    Statement statement(database, sql);
    const int rc = statement.step();
    if (rc != SQLITE_ROW)
        throwForResultCode(rc);
    return statement.isNull(0) ? 0 : statement.getInt64(0);
}

void attachDatabase(const Database& database, const std::string& path, const std::string& alias)
{
    // The alias becomes part of the SQL text, so it has to pass this check before the statement is
    // built.
    if (!isIdentifier(alias))
        throw sqlite_exception(("not a schema name: " + alias).c_str());
    Statement statement(database, "ATTACH DATABASE ? AS " + alias + ";");
    statement.bind(1, path);
    statement.stepDone();
}

void setForeignKeys(const Database& database, bool on)
{
    execute(database, on ? "PRAGMA foreign_keys=ON" : "PRAGMA foreign_keys=OFF");
}

void setSynchronous(const Database& database, int level)
{
    execute(database, "PRAGMA synchronous=" + std::to_string(level));
}

void setBusyHandler(const Database& database, int (*handler)(void* context, int attempts), void* context)
{
    // A connection has one handler: this replaces the earlier one for all copies of the Database.
    // The context must stay valid while the handler is installed.
    const int rc = sqlite3_busy_handler(database.handle(), handler, context);
    if (rc != SQLITE_OK)
        throwForResultCode(rc);
}

namespace {
// Entry i is the text of mode i + 1, so the order must follow JournalMode and the count must match
// the loop below.
constexpr const char* kJournalTexts[] = { "OFF", "DELETE", "TRUNCATE", "PERSIST", "MEMORY", "WAL" };
}

JournalMode journalModeFromText(std::string_view mode)
{
    // strcasecmp needs a terminated string, which a view does not promise. "wal" matches entry 5
    // and gives kJournalWAL, 6.
    const std::string text(mode);
    for (int i = 0; i < 6; ++i) {
        if (strcasecmp(text.c_str(), kJournalTexts[i]) == 0)
            return static_cast<JournalMode>(i + 1);
    }
    return kJournalOff;
}

JournalMode getJournalMode(const Database& database)
{
    Statement statement(database, "PRAGMA journal_mode;");
    if (statement.step() != SQLITE_ROW)
        return kJournalNone;
    return journalModeFromText(statement.getString(0));
}

void setJournalMode(const Database& database, JournalMode mode)
{
    // Keeps the index below within 0 to 5; kJournalNone would give -1.
    if (mode < kJournalOff || mode > kJournalWAL)
        return;
    // SQLite may keep the old mode without an error and reports the resulting mode as a row, which
    // execute drops; getJournalMode tells what took effect.
    execute(database, std::string("PRAGMA journal_mode = ") + kJournalTexts[mode - 1]);
}

// ---------------------------------------------------------------------------------------------------------------
// Transaction

Transaction::Transaction(const Database& database, Begin begin)
    : mDatabase(database)
    , mUncaught(std::uncaught_exceptions())
{
    char* message = nullptr;
    const bool immediate = begin == Begin::immediate;
    const int rc = sqlite3_exec(mDatabase.handle(), immediate ? "BEGIN IMMEDIATE TRANSACTION" : "BEGIN TRANSACTION",
                                nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        if (immediate && rc == SQLITE_BUSY) {
            sqlite3_free(message);
            throwForResultCode(rc);
        }
        logError("SQLlite error in BEGIN TRANSACTION: #{}-{}", rc, message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throwForResultCode(rc);
    }
    // Set only once BEGIN has succeeded, since it makes the destructor responsible for ending the
    // transaction.
    mOpen = true;
}

Transaction::~Transaction()
{
    if (!mOpen)
        return;
    // Work half done when an exception leaves the scope must not be kept.
    const bool unwinding = std::uncaught_exceptions() > mUncaught;
    const char* sql = unwinding ? "ROLLBACK TRANSACTION" : "END TRANSACTION";
    // Calls sqlite3_exec directly because execute would throw, and an exception leaving a
    // destructor ends the program.
    const int rc = sqlite3_exec(mDatabase.handle(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        debugPrint(KT_LogLevel::error, "ERROR: %s failed: %s", sql, sqlite3_errstr(rc));
        // A failed END, for instance on a busy file, can leave the transaction open on the shared
        // connection, where the next BEGIN would fail.
        if (!unwinding)
            sqlite3_exec(mDatabase.handle(), "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
    }
}

// A failed commit leaves the transaction open, so the destructor still ends it.
void Transaction::commit()
{
    execute(mDatabase, "END TRANSACTION");
    mOpen = false;
}

void Transaction::rollback()
{
    execute(mDatabase, "ROLLBACK TRANSACTION");
    mOpen = false;
}

} // namespace KT_Sqlite

namespace KT_Sqlite {

namespace {

// Used only when KT_SQLITE_PRIVATE_COPY is defined. SQLite forbids calling back into its interface
// from here.
[[maybe_unused]] void logCallback(void*, int code, const char* message)
{
    if (code == 283 || code == 284)
        return;
    debugPrint("sqlite log: (%d) %s\n", code, message ? message : "");
}

} // namespace

int installLogCallback()
{
#ifdef KT_SQLITE_PRIVATE_COPY
    // sqlite3_config must run before SQLite is initialized, thus before the first Database is
    // opened; later it returns misuse.
    return sqlite3_config(SQLITE_CONFIG_LOG, logCallback, nullptr);
#else
    return -1;
#endif
}

} // namespace KT_Sqlite
