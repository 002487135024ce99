#pragma once
// The thin layer through which the preset database, the tags database and
// the stored search lists talk to SQLite. Every non-zero result code it
// checks becomes an exception of the class that matches the code; nothing is
// reported by return values. The layer keeps no state of its own: no
// statement cache, no retries. Only this layer includes sqlite3.h.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace KT_Sqlite {

/** Base of every exception the layer throws; what() is SQLite's description of the result code. */
class sqlite_exception : public std::runtime_error {
public:
    explicit sqlite_exception(const char* message)
        : std::runtime_error(message)
    {
    }
};

/** One class per SQLite primary result code 1 to 26. */
namespace exceptions {
#define KT_SQLITE_EXCEPTION(name)                 \
    class name : public sqlite_exception {        \
    public:                                       \
        explicit name(const char* message)        \
            : sqlite_exception(message)           \
        {                                         \
        }                                         \
    };
KT_SQLITE_EXCEPTION(error)
KT_SQLITE_EXCEPTION(internal)
KT_SQLITE_EXCEPTION(perm)
KT_SQLITE_EXCEPTION(abort)
KT_SQLITE_EXCEPTION(busy)
KT_SQLITE_EXCEPTION(locked)
KT_SQLITE_EXCEPTION(nomem)
KT_SQLITE_EXCEPTION(readonly)
KT_SQLITE_EXCEPTION(interrupt)
KT_SQLITE_EXCEPTION(ioerr)
KT_SQLITE_EXCEPTION(corrupt)
KT_SQLITE_EXCEPTION(notfound)
KT_SQLITE_EXCEPTION(full)
KT_SQLITE_EXCEPTION(cantopen)
KT_SQLITE_EXCEPTION(protocol)
KT_SQLITE_EXCEPTION(empty)
KT_SQLITE_EXCEPTION(schema)
KT_SQLITE_EXCEPTION(toobig)
KT_SQLITE_EXCEPTION(constraint)
KT_SQLITE_EXCEPTION(mismatch)
KT_SQLITE_EXCEPTION(misuse)
KT_SQLITE_EXCEPTION(nolfs)
KT_SQLITE_EXCEPTION(auth)
KT_SQLITE_EXCEPTION(format)
KT_SQLITE_EXCEPTION(range)
KT_SQLITE_EXCEPTION(notadb)
#undef KT_SQLITE_EXCEPTION
} // namespace exceptions

/** Throws the exceptions class of a primary result code 1 to 26, else the base class; the code is compared
    whole (0, 100, 101, negative and extended codes throw the base). what() is sqlite3_errstr of the code. [any] */
[[noreturn]] void throwForResultCode(int code);

/** Formats format with "{}" placeholders from the code (decimal) and the message and logs it as one line. [any] */
void logError(const char* format, int code, const char* message);

/** SQLite result codes the callers compare with. */
enum : int {
    kOK = 0,
    kBusy = 5, // another connection held the file past the busy handler's waiting
    kRow = 100,
    kDone = 101,
};

/** A shared connection: copies share it, and every statement holds it too, so it closes when the last
    holder is gone. Opened in serialized mode, so each call is safe from any thread on its own. */
class Database {
public:
    /** Opens or creates the file (read-write, create, full mutex, private cache). [any] Throws the class of
        a non-zero result code. */
    explicit Database(const std::string& path);

    sqlite3* handle() const noexcept { return mConnection.get(); }
    const std::shared_ptr<sqlite3>& connection() const noexcept { return mConnection; }

private:
    std::shared_ptr<sqlite3> mConnection;
};

/** One prepared statement with a hold on its connection; finalized on destruction. */
class Statement {
public:
    /** Prepares the whole text. [any] Throws on a failing result code. */
    Statement(const Database& database, const char* sql);
    Statement(const Database& database, const std::string& sql)
        : Statement(database, sql.c_str())
    {
    }
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /** Binds a text (copied by SQLite) to a 1-based index. [any] Throws on failure. */
    void bind(int index, std::string_view text);
    void bind(int index, const char* text) { bind(index, std::string_view(text)); }
    void bind(int index, const std::string& text) { bind(index, std::string_view(text)); }
    /** Binds a 64-bit integer. [any] Throws on failure. */
    void bind(int index, int64_t value);
    void bind(int index, int value) { bind(index, static_cast<int64_t>(value)); }
    /** Binds NULL. [any] Throws on failure. */
    void bindNull(int index);
    /** Binds the text, or NULL when absent. */
    void bind(int index, const std::optional<std::string>& text);
    /** Binds the integer, or NULL when absent. */
    void bind(int index, const std::optional<int64_t>& value);

    /** One step; the raw result code (100 row, 101 done, else an error the caller judges). [any] */
    int step();
    /** Steps once and throws unless the result is 101. [any] */
    void stepDone();
    /** Makes the statement ready to step again, bindings kept. [any] */
    void reset();
    /** Sets every parameter back to NULL. [any] */
    void clearBindings();

    /** The number of columns a row has. */
    int columnCount() const;
    bool isNull(int column) const;
    int getInt(int column) const;
    int64_t getInt64(int column) const;
    /** The column's bytes (its own length, zero bytes kept); empty for NULL. */
    std::string getString(int column) const;
    /** The column's bytes, or none for NULL. */
    std::optional<std::string> getOptionalString(int column) const;

    sqlite3_stmt* handle() const noexcept { return mStatement; }

private:
    std::shared_ptr<sqlite3> mConnection;
    sqlite3_stmt* mStatement = nullptr;
};

/** A statement prepared on first use and reused afterwards, for statements run often (one row insert per
    scanned preset). The SQL text must live as long as the process. One user at a time: get() hands out a Use
    that holds the statement's lock, binds at a running index from 1 and resets the statement when it goes, so
    no half-read query keeps a read transaction open on the shared connection. */
class CachedStatement {
public:
    class Use {
    public:
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        /** Binds at the running index and counts it up. [any] Throws on failure. */
        void bind(std::string_view text);
        void bind(const std::string& text) { bind(std::string_view(text)); }
        void bind(const char* text) { bind(std::string_view(text)); }
        void bind(int64_t value);
        void bind(int value) { bind(static_cast<int64_t>(value)); }
        void bindNull();
        /** The index the next bind uses. */
        int index() const noexcept { return mOwner.mIndex; }
        Statement& statement() noexcept { return *mOwner.mStatement; }
        Statement* operator->() noexcept { return mOwner.mStatement.get(); }
        /** Finalizes the held statement after use; the next get() prepares it again. [any] */
        void release();

    private:
        friend class CachedStatement;
        explicit Use(CachedStatement& owner);
        CachedStatement& mOwner;
        std::unique_lock<std::mutex> mLock;
    };

    CachedStatement(const Database& database, const char* sql);
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    /** Prepares the statement when none is held (a failure throws, and the next get tries again), else resets it
        and clears its bindings; the running index becomes 1. Waits while another thread uses it. [any] */
    Use get();
    /** Whether a prepared statement is held. */
    bool isPrepared() const;

private:
    std::unique_ptr<Statement> mStatement;
    Database mDatabase;
    int mIndex = 1;
    const char* mSql;
    mutable std::mutex mMutex;
};

/** SQLite's file name of the schema ("main", an attached alias); empty for an in-memory or unknown schema. [any] */
const char* databaseFileName(const Database& database, const char* schema);

/** Runs a statement that yields no rows (no callback). [any] Throws the class of a non-zero result. */
void execute(const Database& database, const char* sql);
inline void execute(const Database& database, const std::string& sql) { execute(database, sql.c_str()); }

/** Whether the schema holds an object of the type ("table", "index") and name. A name of exactly two pieces
    ("main.globals") is looked up in that schema; any other name under its last piece in the default schema.
    Type and name are bound; a schema piece that is no identifier holds nothing. [any] */
bool tableExists(const Database& database, const std::string& name, const std::string& type);

/** Column 0 of the first row as a 64-bit integer (NULL gives 0). [any] Throws the base class ("no more rows
    available") when there is no row, the code's class on other failures. */
int64_t queryInt64(const Database& database, const char* sql);

/** Attaches the file under the alias; the path is bound, so any text is safe. [any] Throws when the alias
    is no identifier or SQLite refuses. */
void attachDatabase(const Database& database, const std::string& path, const std::string& alias);

/** Whether the text is a plain SQL identifier: a letter or "_", then letters, digits and "_". [any] */
bool isIdentifier(std::string_view text);

void setForeignKeys(const Database& database, bool on);
void setSynchronous(const Database& database, int level);
/** Installs the function SQLite calls when another connection holds the lock a statement needs: non-zero
    tries again, zero gives the statement its busy error. attempts counts the calls for one wait from 0. It runs
    while the connection is held, on the thread of the waiting statement. Null removes it. [any] */
void setBusyHandler(const Database& database, int (*handler)(void* context, int attempts), void* context);

/** SQLite journal modes; 0 issues no statement. */
enum JournalMode : int {
    kJournalNone = 0,
    kJournalOff = 1,
    kJournalDelete = 2,
    kJournalTruncate = 3,
    kJournalPersist = 4,
    kJournalMemory = 5,
    kJournalWAL = 6,
};

/** The mode a pragma text names, compared without regard to case; 1 for a text that names none. [any] */
JournalMode journalModeFromText(std::string_view text);
/** The current mode: 0 when the pragma gives no row, 1 for a text that names no mode. [any] */
JournalMode getJournalMode(const Database& database);
/** Sets the mode; 0 runs nothing. [any] */
void setJournalMode(const Database& database, JournalMode mode);

/** One transaction over a connection. Left by an exception without commit or rollback it rolls back; left
    normally without either it commits. */
class Transaction {
public:
    /** deferred takes the file's locks with the first statement that needs them; immediate takes the write
        lock at the start, so a wait for another connection's writer happens there and nowhere later. */
    enum class Begin { deferred, immediate };

    /** Begins; a failure logs "SQLlite error in BEGIN TRANSACTION: #{}-{}" and throws. An immediate begin
        that finds another connection writing throws its busy error without the line: the caller decides
        whether to try again. No transaction is open after a failure. [any] */
    explicit Transaction(const Database& database, Begin begin = Begin::deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /** Ends the transaction keeping its work. [any] Throws on failure. */
    void commit();
    /** Ends the transaction discarding its work. [any] Throws on failure. */
    void rollback();
    bool isOpen() const noexcept { return mOpen; }

private:
    Database mDatabase;
    bool mOpen = false;
    int mUncaught = 0;
};

/** Installs the library's log callback (lines "sqlite log: (%d) %s\n"; the notices of a write-ahead-log recovery,
    283, and of an automatic index, 284, dropped) when this module carries a copy of SQLite of its own. The
    callback is process-wide: a library shared with the host would keep calling into a module after it was
    unloaded, so a shared library gets none. [main] The library's result code, or -1 when skipped. */
int installLogCallback();

} // namespace KT_Sqlite
