#include "KT_Preferences.h"

#include "KT_FileLock.h"
#include "KT_FilesystemSupport.h"
#include "KT_LineReader.h"
#include "KT_Log.h"
#include "KT_ScriptLine.h"
#include "KT_Unicode.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = boost::filesystem;

namespace KT_Preferences {

std::mutex fileMutex;
std::atomic<bool> isReading { false };

namespace {

constexpr int kMaxLineLength = 255;
constexpr int kMaxValueLength = 254;

// The author line is the one line that may be longer: an author the editor holds (126 bytes) escapes to twice
// that. Only a line that starts as the writer starts it is read that far; every other line is cut at 255 as
// before.
constexpr char kAuthorLineStart[] = "V_PROPERTY name='Author' id='0' value='";
constexpr int kMaxAuthorLineLength = 511;
constexpr size_t kMaxEscapedAuthor = kMaxAuthorLineLength - (sizeof kAuthorLineStart - 1) - 1; // the closing quote

// An empty type would put the colon that never separates at the start of the value, and the record would not
// read back: it is written as this marker instead (a backslash before '0' is no escape, so no text the writer
// escapes can look like it).
constexpr char kEmptyType[] = "\\0";

std::optional<fs::path> makerFolder(const ProductNames& product, int mode)
{
    return SFindDirectory(8, 0, product.manufacturer, product.main, product.sub, mode);
}

std::string cellText(const char* cell)
{
    return std::string(cell, strnlen(cell, 32));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class ReadingFlag {
public:
    ReadingFlag() { isReading = true; }
    ~ReadingFlag() { isReading = false; }
};

void copyCell(char (&cell)[32], const char* text)
{
    std::strncpy(cell, text ? text : "", sizeof cell - 1);
    cell[sizeof cell - 1] = 0;
}

PrefRec makeRecord(const char* type, const char* key, const char* value, int id, int kind)
{
    PrefRec record {};
    copyCell(record.type, type);
    copyCell(record.key, key);
    copyCell(record.value, value);
    record.id = id;
    record.kind = kind;
    return record;
}

// Every record and the author of a file, in file order, for a rewrite that changes one record.
class Collector : public KT_IPreferencesStorage {
public:
    void setPreference(const char* type, const char* key, const char* value, int id, int kind, bool) override
    {
        records.push_back(makeRecord(type, key, value, id, kind));
    }
    PrefRec* getPreference(const char*, const char*, int) override { return nullptr; }
    void setAuthor(const char* text) override
    {
        author = text ? text : "";
        hasAuthor = true;
    }

    std::vector<PrefRec> records;
    std::string author;
    bool hasAuthor = false;
};

PrefRec copyOf(const PrefRec& r)
{
    return makeRecord(cellText(r.type).c_str(), cellText(r.key).c_str(), cellText(r.value).c_str(), r.id, r.kind);
}

// The kind the reader gives a record of this type.
int kindOf(const char* type)
{
    return std::strcmp(type, "AudioPrefs") == 0 ? 3 : 0;
}

// The author as it can be written: cut at the end of a character so its escaped form fits the author line
// (an author the editor holds always fits whole).
std::string fittedAuthor(const char* author)
{
    std::string text = author ? author : "";
    text.resize(KT_STD::utf8PrefixWithin(text, kMaxEscapedAuthor));
    while (escapeField(text.c_str()).size() > kMaxEscapedAuthor)
        text.resize(KT_STD::utf8PrefixWithin(text, text.size() - 1)); // the last character goes
    return text;
}

std::string escapedType(const PrefRec& record)
{
    const std::string type = cellText(record.type);
    return type.empty() ? std::string(kEmptyType) : escapeField(type.c_str());
}

// The caller holds fileMutex.
bool writeLocked(const char* fileName, const PrefRec* first, const ProductNames& product, const char* author)
{
    const auto folder = makerFolder(product, kFolderCreate);
    if (!folder || !fileName) {
        debugPrint(KT_LogLevel::error, "Can't store UI Preferences");
        return false;
    }
    std::string text = kAuthorLineStart + escapeField(fittedAuthor(author).c_str()) + "'\n";
    if (!first)
        debugPrint("myPrefRec == NULL");
    for (const PrefRec* rec = first; rec; rec = rec->next) {
        text += "V_PROPERTY name='Preference' id='" + std::to_string(rec->id) + "' value='";
        text += escapedType(*rec) + ":" + escapeField(cellText(rec->key).c_str()) + ":"
            + escapeField(cellText(rec->value).c_str()) + "'\n";
    }
    std::string error;
    if (KT_FilesystemSupport::replaceFile(*folder / fileName, text, error) != KT_FilesystemSupport::ReplaceResult::replaced) {
        debugPrint(KT_LogLevel::error, "Can't store UI Preferences");
        return false;
    }
    return true;
}

// The failed read of an older file the log named last; under fileMutex. At namespace scope, so it outlives the
// last try for what is owed at the process's end (see owedStore).
std::string sOlderUnread;

// The current file, or else (when it is missing or empty) the older one; the caller holds fileMutex. Read: the
// current file was read; missing: it was not, the older file's records (if any) were delivered; failed: the
// current file's read failed and nothing was delivered. The older file is only a source: when it cannot be read,
// nothing of it is delivered and the answer is missing all the same, so a write makes the current file (the log
// names the failure once, not at every read that meets it again).
FileRead readLocked(const ProductNames& product, KT_IPreferencesStorage* receiver)
{
    const FileRead current = readPreferencesFile(preferencesFileName(product).c_str(), product, receiver);
    if (current.state != FileState::missing)
        return current;
    const std::string older = "com." + product.manufacturer + "." + product.sub + ".UIprefs.txt";
    const FileRead fromOlder = readPreferencesFile(older.c_str(), product, receiver);
    if (!fromOlder.failure.empty() && fromOlder.failure != sOlderUnread)
        debugPrint(KT_LogLevel::warning, "Preferences: can't read the older file %s; its records are not taken over",
                   fromOlder.failure.c_str());
    sOlderUnread = fromOlder.failure;
    return current;
}

std::atomic<unsigned> sLockTaken { 0 }, sLockWaitedOut { 0 };
// True while some change is owed: a tick with nothing owed costs one load.
std::atomic<bool> sOwed { false };

// How long a write waits for another process's writer. A rewrite of the file takes milliseconds, so only a
// writer that has stopped or is starved holds it longer; the writes run on the host's main thread, which must
// not freeze behind it. A write that does not get it in time leaves its changes owed (see OwedStore).
constexpr double kProcessLockWait = 0.25;

// The one last try for what is still owed when the module is unloaded or the process ends.
constexpr double kLastLockWait = 1.0;

void (*sLockStageHook)(LockStage, void*) = nullptr;
void* sLockStageContext = nullptr;

void reachStage(LockStage stage)
{
    if (sLockStageHook)
        sLockStageHook(stage, sLockStageContext);
}

std::string lockPath(const fs::path& folder, const ProductNames& product)
{
    return (folder / (preferencesFileName(product) + ".lock")).string();
}

// The lock between processes, taken for one write; the caller holds fileMutex. Nothing is kept about a holder
// that made a wait run out: the next write waits for the lock again.
class ProcessLock {
public:
    ProcessLock(const ProductNames& product, double wait)
    {
        const auto folder = makerFolder(product, kFolderCreate);
        if (!folder)
            return; // the write that follows fails and says so
        mPath = lockPath(*folder, product);
        mLock.emplace(mPath);
        if (mLock->lock()) {
            ++sLockTaken;
            return;
        }
        if (wait <= 0)
            return;
        reachStage(LockStage::waiting);
        if (mLock->lockWithin(wait)) {
            ++sLockTaken;
            return;
        }
        ++sLockWaitedOut;
    }

    /** False when another process's writer holds the lock; a missing folder counts as had (the write fails). */
    bool held() const { return !mLock || mLock->isLocked(); }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
    std::optional<KT_FileLock> mLock;
};

bool sameRecord(const PrefRec& a, const PrefRec& b)
{
    return a.id == b.id && cellText(a.type) == cellText(b.type) && cellText(a.key) == cellText(b.key);
}

// The value of the file's record of the same type, key and id as record; none when the file has no such record.
std::optional<std::string> valueIn(const Collector& file, const PrefRec& record)
{
    for (const PrefRec& r : file.records)
        if (sameRecord(r, record))
            return cellText(r.value);
    return std::nullopt;
}

std::string recordName(const PrefRec& record)
{
    return cellText(record.type) + ":" + cellText(record.key) + " (id " + std::to_string(record.id) + ")";
}

// The changes of writes that could not take the lock between processes in time, per product, with what was
// owed before; under fileMutex. They are in effect in this process at once (readPreferences reads the file
// with them applied) and are merged and written under the lock by the next write of the product or the next
// tick that gets it. They are dropped when the file holds them, when a write failed for another reason, or when
// another writer changed their record in the file after they were made (the later change stays); the log names
// what is dropped. Nothing of them outlives the process: one that is killed or ends through _exit loses them
// without a line.
class OwedStore {
public:
    enum class Outcome { stored, owed, unread, failed };

    // What the file held for a record (none: no such record), or as its author, when a change was made. A change
    // made while the file could not be read has none yet: the next read that succeeds gives it, so the change
    // counts as made after whatever that read finds.
    struct Base {
        bool read = true;
        std::optional<std::string> value;
    };
    struct Change {
        PrefRec record;
        bool replace;
        // A change that replaces gives way when the file holds something else by the time it is written: another
        // writer stored that later.
        Base base;
    };
    struct Write {
        ProductNames product;
        std::vector<Change> changes;
        std::optional<std::string> author;
        Base authorBase;
        std::string unread; // the failed read the log last named for this write; empty once a read succeeded
    };

    // The one last try for what is still owed; what it cannot store the log names.
    ~OwedStore()
    {
        try {
            std::lock_guard<std::mutex> lock(fileMutex);
            for (const ProductNames& product : products()) {
                const Outcome outcome = merge(product, {}, std::nullopt, kLastLockWait);
                if (outcome == Outcome::owed)
                    debugPrint(KT_LogLevel::warning,
                               "Preferences: another writer still holds the lock of '%s'; not stored: %s",
                               preferencesFileName(product).c_str(), describe(*find(product)).c_str());
                else if (outcome == Outcome::unread)
                    debugPrint(KT_LogLevel::warning, "Preferences: can't read %s; not stored: %s",
                               find(product)->unread.c_str(), describe(*find(product)).c_str());
            }
            mWrites.clear();
            sOwed = false;
        } catch (...) {
            // Nothing may leave a static destructor.
        }
    }

    /** What is owed for the product, or null. */
    const Write* find(const ProductNames& product) const { return findIn(mWrites, product); }

    /** Applies the write's changes and author to the file's records; true when that changed them. */
    static bool apply(const Write& write, Collector& file)
    {
        bool changed = false;
        for (const Change& change : write.changes) {
            bool found = false;
            for (PrefRec& record : file.records) {
                if (!sameRecord(record, change.record))
                    continue;
                found = true;
                if (change.replace && cellText(record.value) != cellText(change.record.value)) {
                    copyCell(record.value, cellText(change.record.value).c_str());
                    changed = true;
                }
            }
            if (!found) {
                file.records.push_back(copyOf(change.record));
                changed = true;
            }
        }
        if (write.author && file.author != *write.author) {
            file.author = *write.author;
            changed = true;
        }
        return changed;
    }

    /** Drops what is owed for the product that another writer overtook in the file (see Change), logged; the file
        was read. */
    void giveWay(const ProductNames& product, const Collector& file)
    {
        Write* at = findWrite(product);
        if (!at)
            return;
        at->unread.clear();
        dropOvertaken(*at, file, true);
        if (at->changes.empty() && !at->author)
            forget(product);
    }

    /** Merges what is owed for the product and then the changes into the file, under the lock between
        processes when it is had within wait seconds (the author, fitted, goes over an owed one); a change whose
        record another writer changed in the file after it was made gives way, logged. Stored: the file holds
        the rest and nothing is owed any longer. Owed: the lock was not had; the changes are owed with the
        earlier ones. Unread: a read of the file failed, before the lock or under it; nothing is written and the
        changes are owed with the earlier ones (logged). Failed: the write failed (logged); what was owed before
        is dropped, named. */
    Outcome merge(const ProductNames& product, const std::vector<RecordChange>& changes,
                  const std::optional<std::string>& author, double wait)
    {
        Collector file;
        const FileRead read = readLocked(product, &file);
        const bool readable = read.state != FileState::failed;
        if (readable)
            giveWay(product, file);
        const Write* owed = find(product);
        Write all = owed ? *owed : Write { product, {}, std::nullopt, {}, {} };
        add(all, changes, author, readable ? &file : nullptr);
        if (!readable)
            return keepUnread(std::move(all), read);
        // A file that holds everything already needs no writing, and no wait for another process's writer.
        if (!apply(all, file) && read.state == FileState::read) {
            forget(product);
            return Outcome::stored;
        }
        const ProcessLock between(product, wait);
        if (!between.held()) {
            keep(std::move(all));
            return Outcome::owed;
        }
        // Read again under the lock: another process may have written since.
        Collector now;
        const FileRead again = readLocked(product, &now);
        if (again.state == FileState::failed)
            return keepUnread(std::move(all), again);
        dropOvertaken(all, now, true);
        if (apply(all, now) || again.state != FileState::read) {
            reachStage(LockStage::holding);
            for (std::size_t i = 0; i < now.records.size(); ++i)
                now.records[i].next = i + 1 < now.records.size() ? &now.records[i + 1] : nullptr;
            if (!writeLocked(preferencesFileName(product).c_str(), now.records.empty() ? nullptr : now.records.data(),
                             product, now.author.c_str())) {
                if (Write* before = findWrite(product)) {
                    dropOvertaken(*before, now, false); // already named as given way
                    if (!before->changes.empty() || before->author)
                        debugPrint(KT_LogLevel::warning, "Preferences: not stored in '%s': %s",
                                   preferencesFileName(product).c_str(), describe(*before).c_str());
                }
                forget(product);
                return Outcome::failed;
            }
        }
        forget(product);
        return Outcome::stored;
    }

    /** Every product something is owed for. */
    std::vector<ProductNames> products() const
    {
        std::vector<ProductNames> list;
        for (const Write& write : mWrites)
            list.push_back(write.product);
        return list;
    }

private:
    static bool same(const ProductNames& a, const ProductNames& b)
    {
        return a.manufacturer == b.manufacturer && a.main == b.main && a.sub == b.sub;
    }

    Write* findWrite(const ProductNames& product) { return findIn(mWrites, product); }

    template <class Writes>
    static auto findIn(Writes& writes, const ProductNames& product) -> decltype(&writes.front())
    {
        const auto at
            = std::find_if(writes.begin(), writes.end(), [&](const Write& w) { return same(w.product, product); });
        return at == writes.end() ? nullptr : &*at;
    }

    // Adds changes made now, over a file that reads as file (null: it could not be read), to a write: a record's
    // later change goes over its earlier one, except that a value only held (not replacing) never goes over a
    // change of its writer.
    static void add(Write& write, const std::vector<RecordChange>& changes, const std::optional<std::string>& author,
                    const Collector* file)
    {
        for (const RecordChange& change : changes) {
            if (!change.record)
                continue;
            Change made { copyOf(*change.record), change.replace, {} };
            if (change.replace)
                made.base = file ? Base { true, valueIn(*file, *change.record) } : Base { false, std::nullopt };
            const auto known = std::find_if(write.changes.begin(), write.changes.end(),
                                            [&](const Change& c) { return sameRecord(c.record, made.record); });
            if (known == write.changes.end())
                write.changes.push_back(std::move(made));
            else if (change.replace || !known->replace)
                *known = std::move(made);
        }
        if (author) {
            write.author = author;
            write.authorBase = file ? Base { true, file->author } : Base { false, std::nullopt };
        }
    }

    // A file that cannot be read is never taken for an empty one: nothing is written, and every change stays owed
    // until a read succeeds. The log names each failure once, not at every tick that meets it again.
    Outcome keepUnread(Write&& write, const FileRead& read)
    {
        if (write.unread != read.failure)
            debugPrint(KT_LogLevel::error,
                       "Preferences: can't read %s; nothing is written, the changes are kept in this process until "
                       "it reads",
                       read.failure.c_str());
        write.unread = read.failure;
        keep(std::move(write));
        return Outcome::unread;
    }

    // Drops the changes of a write whose record (or author) the file no longer holds as it did when the change
    // was made, unless it holds the change itself: another writer stored a later change, which stays. A change
    // made while the file could not be read takes what the file holds now as its base.
    static void dropOvertaken(Write& write, const Collector& file, bool say)
    {
        for (Change& change : write.changes)
            if (!change.base.read)
                change.base = { true, valueIn(file, change.record) };
        if (!write.authorBase.read)
            write.authorBase = { true, file.author };
        const std::string fileName = preferencesFileName(write.product);
        // what: the record as the file holds it now, or "<record> from" when the file has none any longer.
        const auto overtaken = [&](const char* how, const std::string& what, const std::string& ours) {
            if (say)
                debugPrint(KT_LogLevel::warning,
                           "Preferences: another writer %s %s '%s' after this process changed it to '%s'; the later "
                           "change stays",
                           how, what.c_str(), fileName.c_str(), ours.c_str());
        };
        const auto gone = [&](const Change& change) {
            if (!change.replace)
                return false;
            const std::optional<std::string> now = valueIn(file, change.record);
            const std::string ours = cellText(change.record.value);
            if (now == change.base.value || now == ours)
                return false;
            if (now)
                overtaken("stored", recordName(change.record) + " = '" + *now + "' in", ours);
            else
                overtaken("removed", recordName(change.record) + " from", ours);
            return true;
        };
        write.changes.erase(std::remove_if(write.changes.begin(), write.changes.end(), gone), write.changes.end());
        if (write.author && file.author != write.authorBase.value && file.author != *write.author) {
            overtaken("stored", "the author '" + file.author + "' in", *write.author);
            write.author.reset();
        }
    }

    void keep(Write&& write)
    {
        if (Write* known = findWrite(write.product))
            *known = std::move(write);
        else
            mWrites.push_back(std::move(write));
        sOwed = true;
    }

    void forget(const ProductNames& product)
    {
        mWrites.erase(std::remove_if(mWrites.begin(), mWrites.end(), [&](const Write& w) { return same(w.product, product); }),
                      mWrites.end());
        sOwed = !mWrites.empty();
    }

    static std::string describe(const Write& write)
    {
        std::string text;
        for (const Change& change : write.changes) {
            text += text.empty() ? "" : ", ";
            text += recordName(change.record) + " = '" + cellText(change.record.value) + "'";
        }
        if (write.author)
            text += (text.empty() ? "the author '" : ", the author '") + *write.author + "'";
        return text;
    }

    std::vector<Write> mWrites;
};

// Made by the first merge, so it goes before what the merge uses at the process's end.
OwedStore& owedStore()
{
    static OwedStore store;
    return store;
}

} // namespace

std::string escapeField(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '\\': out += "\\\\"; break;
        case ':': out += "\\:"; break;
        case '\'': out += "\\q"; break;
        case '=': out += "\\e"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '/':
            // Only a slash that would start a comment; "1/4" stays readable.
            out += (p[1] == '/' || p[1] == '*') ? "\\s" : "/";
            break;
        default: out += *p; break;
        }
    }
    return out;
}

char* unescapeField(char* text)
{
    if (!text)
        return text;
    char* out = text;
    for (const char* p = text; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            *out++ = *p;
            continue;
        }
        char c = 0;
        switch (p[1]) {
        case '\\': c = '\\'; break;
        case ':': c = ':'; break;
        case 'q': c = '\''; break;
        case 'e': c = '='; break;
        case 't': c = '\t'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 's': c = '/'; break;
        default: break;
        }
        if (c) {
            *out++ = c;
            ++p;
        } else {
            *out++ = *p;
        }
    }
    *out = 0;
    return text;
}

std::string preferencesFileName(const ProductNames& product)
{
    return "com." + product.manufacturer + "." + product.sub + ".Preferences.txt";
}

void writePreferences(const char* fileName, const PrefRec* first, const ProductNames& product, const char* author)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    const ProcessLock between(product, kProcessLockWait);
    if (!between.held()) {
        debugPrint(KT_LogLevel::error, "Can't store UI Preferences: another writer still holds '%s'", between.path().c_str());
        return;
    }
    reachStage(LockStage::holding);
    writeLocked(fileName, first, product, author);
}

void readPreferences(const ProductNames& product, KT_IPreferencesStorage* receiver)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    ReadingFlag reading;
    const auto sayUnread = [](const FileRead& read) {
        if (read.state == FileState::failed)
            debugPrint(KT_LogLevel::error, "Preferences: can't read %s; nothing read", read.failure.c_str());
        return read.state == FileState::failed;
    };
    // The store is made by the first merge only (see owedStore).
    if (!sOwed || !owedStore().find(product)) {
        sayUnread(readLocked(product, receiver));
        return;
    }
    OwedStore& store = owedStore();
    // What this process changed but could not store yet is in effect here all the same, unless another writer
    // has stored a later change of it: then the file's value is.
    Collector file;
    if (sayUnread(readLocked(product, &file)))
        return;
    store.giveWay(product, file);
    const OwedStore::Write* owed = store.find(product);
    if (owed)
        OwedStore::apply(*owed, file);
    if (!receiver)
        return;
    if (file.hasAuthor || (owed && owed->author))
        receiver->setAuthor(file.author.c_str());
    for (const PrefRec& record : file.records)
        receiver->setPreference(record.type, record.key, record.value, record.id, kindOf(record.type), false);
}

bool mergePreferences(const ProductNames& product, const std::vector<RecordChange>& changes, const char* author)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    const std::optional<std::string> fitted = author ? std::optional<std::string>(fittedAuthor(author)) : std::nullopt;
    const OwedStore::Outcome outcome = owedStore().merge(product, changes, fitted, kProcessLockWait);
    if (outcome == OwedStore::Outcome::owed)
        debugPrint(KT_LogLevel::warning,
                   "Preferences: another writer still holds the lock of '%s'; the changes are kept in this process "
                   "and stored once it lets go",
                   preferencesFileName(product).c_str());
    return outcome != OwedStore::Outcome::failed;
}

void storeOwed()
{
    if (!sOwed.load())
        return;
    // The tick never waits: not for a write of this process, nor for another process's writer.
    std::unique_lock<std::mutex> lock(fileMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    OwedStore& store = owedStore();
    for (const ProductNames& product : store.products())
        store.merge(product, {}, std::nullopt, 0);
}

bool hasOwed(const ProductNames& product)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    return sOwed && owedStore().find(product);
}

ProcessLockCounts processLockCounts()
{
    return { sLockTaken.load(), sLockWaitedOut.load() };
}

void setLockStageHook(void (*hook)(LockStage stage, void* context), void* context)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    sLockStageHook = hook;
    sLockStageContext = context;
}

void storePreference(const ProductNames& product, const char* type, const char* key, const char* value, int id)
{
    const PrefRec record = makeRecord(type, key, value, id, 0);
    mergePreferences(product, { { &record, true } }, nullptr);
}

FileRead readPreferencesFile(const char* fileName, const ProductNames& product, KT_IPreferencesStorage* receiver)
{
    // The path only: whether the folder or the file is missing, the open tells apart from its failures.
    const auto folder = makerFolder(product, kFolderComposeOnly);
    if (!folder || !fileName)
        return { FileState::missing, {} };
    const fs::path path = *folder / fileName;
    const auto failed = [&](const std::string& reason) {
        return FileRead { FileState::failed, "'" + path.string() + "': " + reason };
    };
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        const int error = errno;
        return error == ENOENT ? FileRead { FileState::missing, {} } : failed(std::system_category().message(error));
    }
    reachStage(LockStage::opened);
    // The opened file, whole, whatever another writer renames over the path meanwhile.
    std::string text;
    if (!KT_FilesystemSupport::readToEnd(file.get(), text))
        return failed(std::system_category().message(errno));
    if (text.empty()) {
        debugPrint(KT_LogLevel::error, "Can't determine size of file '%s': the file is empty", path.string().c_str());
        return { FileState::missing, {} };
    }
    KT_LineReader reader(text.c_str(), false);
    char line[kMaxAuthorLineLength + 1];
    for (int n; (n = reader.readLine(line, kMaxAuthorLineLength)) > 0;) {
        if (n > kMaxLineLength + 1 && std::strncmp(line, kAuthorLineStart, sizeof kAuthorLineStart - 1) != 0) {
            line[kMaxLineLength] = 0;
            n = kMaxLineLength + 1;
        }
        setPreferencesFromText(line, n, receiver);
    }
    return { FileState::read, {} };
}

void setPreferencesFromText(const char* line, int length, KT_IPreferencesStorage* receiver)
{
    KT_ScriptLine tokens;
    int position = 0;
    do {
        position = readScriptLine(position, line, length, tokens);
        if (std::strcmp(tokens.keyword(), "V_PROPERTY") != 0) {
            debugPrint(KT_LogLevel::warning, "setPreferencesFromText error: expecting \"V_PROPERTY\" got \"%s\"", tokens.keyword());
            continue;
        }
        int count = 0;
        getScriptAttribute(tokens, kScriptAttributeId, &count);
        const int id = count > 0 ? tokens.ids[0] : 0;
        const char* value = getScriptAttribute(tokens, kScriptAttributeValue, &count);
        const char* name = getScriptAttribute(tokens, kScriptAttributeName, &count);
        if (!value || !name || !receiver)
            continue;
        if (std::strcmp(name, "Preference") == 0) {
            parsePreferenceValue(id, value, receiver);
        } else if (std::strcmp(name, "Author") == 0) {
            std::vector<char> author(value, value + std::strlen(value) + 1);
            receiver->setAuthor(unescapeField(author.data()));
        }
    } while (position < length);
}

bool parsePreferenceValue(int id, const char* text, KT_IPreferencesStorage* receiver)
{
    char buffer[kMaxValueLength + 2] {};
    if (text)
        std::strncpy(buffer, text, kMaxValueLength);
    const int length = int(std::strlen(buffer));
    char* parts[3] = { buffer, nullptr, nullptr };
    int count = length < 2 ? 0 : 1;
    for (int i = 1; count > 0 && i < length; ++i) {
        if (buffer[i] != ':')
            continue;
        // A colon after an odd run of backslashes is an escaped one.
        int backslashes = 0;
        for (int j = i - 1; j >= 0 && buffer[j] == '\\'; --j)
            ++backslashes;
        if (backslashes % 2)
            continue;
        buffer[i] = 0;
        if (count < 3)
            parts[count] = buffer + i + 1;
        ++count;
    }
    if (count != 3) {
        debugPrint("Detected strange number of strings for prefs property '%s'", text ? text : "");
        return false;
    }
    if (std::strcmp(parts[0], kEmptyType) == 0)
        parts[0][0] = 0;
    for (char* part : parts)
        unescapeField(part);
    if (receiver)
        receiver->setPreference(parts[0], parts[1], parts[2], id, kindOf(parts[0]), false);
    return true;
}

} // namespace KT_Preferences
