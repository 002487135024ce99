#include "KT_Preferences.h"

#include "KT_FileLock.h"
#include "KT_FilesystemSupport.h"
#include "KT_LineReader.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ScriptLine.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <cstdio>
#include <cstring>
#include <optional>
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
    void setAuthor(const char* text) override { author = text ? text : ""; }

    std::vector<PrefRec> records;
    std::string author;
};

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The author as it can be written: cut at the end of a character so its escaped form fits the author line
// (an author the editor holds always fits whole).
std::string fittedAuthor(const char* author)
{
    std::string text = author ? author : "";
    if (text.size() > kMaxEscapedAuthor) {
        size_t end = kMaxEscapedAuthor;
        while (end > 0 && isContinuationByte(text[end]))
            --end;
        text.resize(end);
    }
    while (escapeField(text.c_str()).size() > kMaxEscapedAuthor) {
        size_t last = text.size() - 1;
        while (last > 0 && isContinuationByte(text[last]))
            --last;
        text.resize(last);
    }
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

// The current file, or else the older one; the caller holds fileMutex. True when the current one was read.
bool readLocked(const ProductNames& product, KT_IPreferencesStorage* receiver)
{
    if (readPreferencesFile(preferencesFileName(product).c_str(), product, receiver))
        return true;
    const std::string older = "com." + product.manufacturer + "." + product.sub + ".UIprefs.txt";
    readPreferencesFile(older.c_str(), product, receiver);
    return false;
}

std::atomic<unsigned> sLockTaken { 0 }, sLockWaitedOut { 0 }, sLockTriedOnce { 0 };

// Lock files whose last wait ran out and that have not been had since; under fileMutex.
std::vector<std::string>& heldTooLong()
{
    static std::vector<std::string> paths;
    return paths;
}

// How long a writer waits for another process's writer. A rewrite of the file takes milliseconds, so only a
// writer that has stopped holds it longer; the writes run on the host's main thread, which must not freeze
// behind it.
constexpr double kProcessLockWait = 0.25;

// The lock between processes, taken for one write; the caller holds fileMutex. Once a wait has run out, the
// writes that follow do not wait for that holder again: each tries once, and goes on without the lock while it
// is still held.
class ProcessLock {
public:
    explicit ProcessLock(const ProductNames& product)
    {
        const auto folder = makerFolder(product, kFolderCreate);
        if (!folder)
            return; // the write that follows fails and says so
        const std::string path = (*folder / (preferencesFileName(product) + ".lock")).string();
        mLock.emplace(path);
        std::vector<std::string>& stuck = heldTooLong();
        const auto known = std::find(stuck.begin(), stuck.end(), path);
        if (known != stuck.end()) {
            if (mLock->lock()) {
                stuck.erase(known);
                ++sLockTaken;
            } else {
                ++sLockTriedOnce;
                debugPrint("Preferences: '%s' is still held; writing without it", path.c_str());
            }
            return;
        }
        if (mLock->lockWithin(kProcessLockWait)) {
            ++sLockTaken;
            return;
        }
        ++sLockWaitedOut;
        stuck.push_back(path);
        debugPrint(KT_LogLevel::warning, "Preferences: another writer still holds '%s'; writing without it",
                   path.c_str());
    }

private:
    std::optional<KT_FileLock> mLock;
};

bool sameRecord(const PrefRec& a, const PrefRec& b)
{
    return a.id == b.id && cellText(a.type) == cellText(b.type) && cellText(a.key) == cellText(b.key);
}

// Reads the file as it is now into file and applies the changes and the author (already fitted) to it; true
// when the result differs from what the current file holds. The caller holds fileMutex.
bool mergeInto(const ProductNames& product, const std::vector<RecordChange>& changes,
               const std::optional<std::string>& author, Collector& file)
{
    bool changed = !readLocked(product, &file);
    for (const RecordChange& change : changes) {
        if (!change.record)
            continue;
        bool found = false;
        for (PrefRec& record : file.records) {
            if (!sameRecord(record, *change.record))
                continue;
            found = true;
            if (change.replace && cellText(record.value) != cellText(change.record->value)) {
                copyCell(record.value, cellText(change.record->value).c_str());
                changed = true;
            }
        }
        if (!found) {
            const PrefRec& r = *change.record;
            file.records.push_back(makeRecord(cellText(r.type).c_str(), cellText(r.key).c_str(),
                                              cellText(r.value).c_str(), r.id, r.kind));
            changed = true;
        }
    }
    if (author && file.author != *author) {
        file.author = *author;
        changed = true;
    }
    return changed;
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
    const ProcessLock between(product);
    writeLocked(fileName, first, product, author);
}

void readPreferences(const ProductNames& product, KT_IPreferencesStorage* receiver)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    ReadingFlag reading;
    readLocked(product, receiver);
}

bool mergePreferences(const ProductNames& product, const std::vector<RecordChange>& changes, const char* author)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    const std::optional<std::string> fitted = author ? std::optional<std::string>(fittedAuthor(author)) : std::nullopt;
    Collector file;
    // A file that holds everything already needs no writing, and no wait for another process's writer.
    if (!mergeInto(product, changes, fitted, file))
        return true;
    const ProcessLock between(product);
    // Read again under the lock: another process may have written since.
    Collector current;
    if (!mergeInto(product, changes, fitted, current))
        return true;
    for (std::size_t i = 0; i < current.records.size(); ++i)
        current.records[i].next = i + 1 < current.records.size() ? &current.records[i + 1] : nullptr;
    return writeLocked(preferencesFileName(product).c_str(),
                       current.records.empty() ? nullptr : current.records.data(), product, current.author.c_str());
}

ProcessLockCounts processLockCounts()
{
    return { sLockTaken.load(), sLockWaitedOut.load(), sLockTriedOnce.load() };
}

void storePreference(const ProductNames& product, const char* type, const char* key, const char* value, int id)
{
    const PrefRec record = makeRecord(type, key, value, id, 0);
    mergePreferences(product, { { &record, true } }, nullptr);
}

bool readPreferencesFile(const char* fileName, const ProductNames& product, KT_IPreferencesStorage* receiver)
{
    const auto folder = makerFolder(product, kFolderMustExist);
    if (!folder || !fileName)
        return false;
    const fs::path path = *folder / fileName;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        boost::system::error_code ec;
        if (fs::status(path, ec).type() != fs::file_not_found && !ec)
            debugPrint(KT_LogLevel::error, "ERROR: Can't open preferences file '%s'", path.string().c_str());
        return false;
    }
    boost::system::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size == 0) {
        const std::string reason = ec ? ec.message() : std::string("the file is empty");
        debugPrint(KT_LogLevel::error, "Can't determine size of file '%s': %s", path.string().c_str(), reason.c_str());
        std::fclose(file);
        return false;
    }
    char* text = static_cast<char*>(KT_STD::trackedAlloc(size + 1, 16, __FILE__, __LINE__));
    std::memset(text, 0, size + 1);
    const size_t got = std::fread(text, 1, size, file);
    std::fclose(file);
    if (got < size) {
        debugPrint(KT_LogLevel::error, "ERROR: Can't read all bytes from file '%s', read %d expected %d bytes.", path.string().c_str(), int(got), int(size));
        KT_STD::trackedFree(text, __FILE__, __LINE__);
        return false;
    }
    KT_LineReader reader(text, false);
    char line[kMaxAuthorLineLength + 1];
    try {
        for (int n; (n = reader.readLine(line, kMaxAuthorLineLength)) > 0;) {
            if (n > kMaxLineLength + 1 && std::strncmp(line, kAuthorLineStart, sizeof kAuthorLineStart - 1) != 0) {
                line[kMaxLineLength] = 0;
                n = kMaxLineLength + 1;
            }
            setPreferencesFromText(line, n, receiver);
        }
    } catch (...) {
        KT_STD::trackedFree(text, __FILE__, __LINE__);
        throw;
    }
    KT_STD::trackedFree(text, __FILE__, __LINE__);
    return true;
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
    const int kind = std::strcmp(parts[0], "AudioPrefs") == 0 ? 3 : 0;
    if (receiver)
        receiver->setPreference(parts[0], parts[1], parts[2], id, kind, false);
    return true;
}

} // namespace KT_Preferences
