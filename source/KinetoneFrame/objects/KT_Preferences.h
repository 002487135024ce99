#pragma once
// The preference text file of a product: "com.<maker>.<product>.Preferences.txt"
// in the maker's folder of the user's data folder. The file of the older name
// "com.<maker>.<product>.UIprefs.txt" is read only when the current one is
// missing or empty, and only as a source: when it cannot be read, the log says
// so once and the current file counts as missing, so its failure never keeps a
// change from being written (the write makes the current file). The older file
// itself is never written.
//
//   V_PROPERTY name='Author' id='0' value='<author>'
//   V_PROPERTY name='Preference' id='<id>' value='<type>:<key>:<value>'
//
// These functions know nothing about what the preferences mean: the writer
// writes a list of records, the reader hands each line to a receiver.
//
// Several writers share the file: the engine (one record at a time), the
// editor's store of every process that hosts the product. A writer merges the
// records it changed into the file's current records and replaces the file
// whole (a temporary file renamed into place, so no reader sees it torn),
// under fileMutex within the process and, between processes, an advisory lock
// on the file "<preference file>.lock" beside it. A record another writer
// stored meanwhile stays. A merge that finds the file holding everything
// already writes nothing and takes no lock. No writer merges and replaces the
// file without that lock. It is waited for a short while (the writers run on
// the host's main thread); a write that does not get it in time leaves its
// changes owed in the process: they are in effect there at once (the reader
// gives them over the file's), and the next write of the product, or the next
// tick that gets the lock (storeOwed), merges and writes them under it. The
// change made last wins, wherever it was made: a change remembers what the file
// held for its record when it was made, and when another writer has stored a
// different value there by the time it is written (or read back while owed), it
// gives way, logged; the process then reads the file's value. A read of the
// current file that fails for any reason but its absence is never taken for an
// empty file: it delivers nothing, drops nothing owed and lets nothing be written
// (the log names the file and the reason); the changes stay owed until a read
// succeeds. A read takes every byte from the one file it opened, so a file
// replaced meanwhile reads as the one or the other, whole. A missing or empty
// file reads as one with no records. Nothing is kept about a holder: every
// write waits for the lock again. What is still owed when
// the module is unloaded or the process ends normally (exit, a return from main)
// gets one last, bounded try; the log names the records that try could not
// store. A process that is killed, crashes or ends through _exit (as hosts that
// quit fast do) makes no such try: what it still owes is lost, without a line.
// Type, key, value and author are escaped by the writer (see escapeField), so
// any text survives the line grammar; files without escapes read as before.
// An empty type is written as "\0" (no escaped text looks like it). The author
// line may be up to 511 bytes (the author is cut at the end of a character to
// fit); every other line is read up to 255 bytes.

#include "KT_DataFolders.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

/** One stored preference, as the editor's preference store keeps them in a list. */
struct PrefRec {
    char type[32];  // "AudioPrefs" for an engine preference, else the name of a view or pane
    char key[32];
    char value[32];
    int32_t id;
    int32_t kind; // 3 for "AudioPrefs" records read from a file, 0 for others
    PrefRec* next;
};

/** A receiver of the preferences a file or a setup script holds. */
class KT_IPreferencesStorage {
public:
    /** Receives one preference; kind is 3 for type "AudioPrefs", else 0; store is false for everything the
        reader delivers (do not write the file back). [main, or the engine's engage thread] */
    virtual void setPreference(const char* type, const char* key, const char* value, int id, int kind, bool store) = 0;

    /** The stored record, or none. [main] */
    virtual PrefRec* getPreference(const char* type, const char* key, int id) = 0;

    /** Receives the file's author text. [main, or the engine's engage thread] */
    virtual void setAuthor(const char* text) = 0;

protected:
    ~KT_IPreferencesStorage() = default;
};

namespace KT_Preferences {

/** Maker, product and sub-product names of the product whose files are meant. */
struct ProductNames {
    std::string manufacturer, main, sub;

    /** The names of a process description (its manufacturer, main and sub cells). */
    template <class Description>
    static ProductNames of(const Description& description)
    {
        return { KT_DataFolders::nameCell(description.manufacturer), KT_DataFolders::nameCell(description.main),
                 KT_DataFolders::nameCell(description.sub) };
    }
};

/** Serialises every read and write of a preference file among the threads of this process. */
extern std::mutex fileMutex;

/** True while readPreferences runs: the editor's store then writes no file. */
extern std::atomic<bool> isReading;

/** "com.<manufacturer>.<sub>.Preferences.txt". [any] */
std::string preferencesFileName(const ProductNames& product);

/** Writes the author line and one line per record (following next) to fileName in the maker's folder,
    through a temporary file renamed into place, replacing what the file held (no merge), under fileMutex and
    the lock between processes (waited for as mergePreferences does). [any] Failure, the lock not had in time
    included: logs "Can't store UI Preferences" and leaves the old file as it was. */
void writePreferences(const char* fileName, const PrefRec* first, const ProductNames& product, const char* author);

/** Reads the current preference file, or else (when it is missing or empty) the older one, into receiver under
    fileMutex with isReading set; while changes to it are owed (see mergePreferences) the receiver gets the file's
    records with them applied, in file order, the owed ones that are new last. An owed change whose record another
    writer has changed in the file since it was made gives way there and then (logged, no longer owed): the
    receiver gets the file's value. [any; not from inside a receiver] A read of the current file that fails is
    logged with its reason; the receiver then gets nothing and what is owed stays owed. An older file that cannot
    be read counts as none (logged once). */
void readPreferences(const ProductNames& product, KT_IPreferencesStorage* receiver);

/** One record handed to mergePreferences. */
struct RecordChange {
    const PrefRec* record;
    /** True: the record's value replaces the file's record of the same type, key and id (a change its writer
        made). False: it is added only when the file has no such record (a default, or a value read earlier). */
    bool replace;
};

/** Merges the changes owed for the product (see storeOwed) and then these records into the product's
    preference file as it is now (read from the older name when the current one is missing or empty), keeping
    every other record; author, when not null, replaces the file's author. Under fileMutex; the result is written
    under the current name, only when it differs from what that file held, and only then under the lock between
    processes, waited for a short while. When the wait runs out the changes are owed instead (logged): in effect
    in this process at once and stored by a later write or tick. A replacing change, owed or not, whose record
    the file no longer holds as it did when the change was made (another writer stored a later value, or removed
    it) gives way to that later change, logged, unless the file holds the change already. A read of the file that
    fails, before the lock or under it, writes nothing: the changes are owed (logged with the read's reason, once
    for each reason) and a later write or tick that reads the file stores them. [any; not from inside a receiver]
    True when stored, owed or given way; false, logged as writePreferences logs, when the write failed (what was
    owed before is then dropped, its records named in the log). */
bool mergePreferences(const ProductNames& product, const std::vector<RecordChange>& changes, const char* author);

/** Merges and writes the changes owed to any product's file when the lock between processes is had at once;
    waits for nothing (a write of this process in progress included) and does nothing when nothing is owed.
    The engine timer calls it. [any] */
void storeOwed();

/** True while changes to the product's file are owed. [any] */
bool hasOwed(const ProductNames& product);

/** What this process's writers met at the lock between processes, counted since the process began. */
struct ProcessLockCounts {
    unsigned taken;     // the lock was had
    unsigned waitedOut; // a write's wait ran out while another writer held it
};

/** The counts so far. [any] */
ProcessLockCounts processLockCounts();

/** Where a writer is at the lock between processes, or a read of a preference file. */
enum class LockStage {
    waiting, // a write found the lock held and starts its short wait
    holding, // the writer holds the lock and has read the file; it replaces the file next
    opened,  // a read (of any writer or reader) has opened a file and reads it next
};

/** Called at each stage on the reading or writing thread, under fileMutex; null for none. For tests that hold a
    writer or reader there. [any, while no preference file is read or written] */
void setLockStageHook(void (*hook)(LockStage stage, void* context), void* context);

/** Sets one record (type, key, id) of the product's preference file to value, or adds it, keeping the author
    and every other record (mergePreferences). [any] Failures are logged. */
void storePreference(const ProductNames& product, const char* type, const char* key, const char* value, int id);

/** How a read of one preference file ended. */
enum class FileState {
    read,    // read whole, its lines delivered
    missing, // no such file (or folder), or an empty one: nothing stored there yet
    failed,  // it is there but could not be read; nothing delivered, and it is no empty file
};

/** A read's end, with what failed: "'<path>': <the system's reason>". */
struct [[nodiscard]] FileRead {
    FileState state;
    std::string failure;
};

/** Reads one named file of the maker's folder into receiver. [any] Says nothing of a missing file and of a
    failure (the caller decides what a failure means and logs it); an empty file is logged. The caller holds
    fileMutex. */
FileRead readPreferencesFile(const char* fileName, const ProductNames& product, KT_IPreferencesStorage* receiver);

/** Parses one line (length: its characters plus one) and delivers what it holds. [any] A line that is not a
    "V_PROPERTY" line is logged and ignored; one without name or value is ignored silently. */
void setPreferencesFromText(const char* line, int length, KT_IPreferencesStorage* receiver);

/** Splits "type:key:value" at its unescaped colons, unescapes the parts (a type "\0" is the empty type) and
    delivers them (kind 3 for "AudioPrefs", store false); false, logged, unless there are exactly three parts.
    [any] */
bool parsePreferenceValue(int id, const char* text, KT_IPreferencesStorage* receiver);

/** The text as the writer stores it: backslash, colon, single quote, '=', tab, line feed, carriage return and
    a '/' before '/' or '*' become two-character escapes ("\\\\", "\\:", "\\q", "\\e", "\\t", "\\n", "\\r",
    "\\s"); everything else is copied. [any] */
std::string escapeField(const char* text);

/** Undoes escapeField in place (an unknown escape is kept as it is); returns text. [any] Null passes through. */
char* unescapeField(char* text);

/** The same functions for a process description. */
template <class Description>
std::string preferencesFileName(const Description* description)
{
    return preferencesFileName(ProductNames::of(*description));
}
template <class Description>
void writePreferences(const char* fileName, const PrefRec* first, const Description* description, const char* author)
{
    writePreferences(fileName, first, ProductNames::of(*description), author);
}
template <class Description>
void readPreferences(const Description* description, KT_IPreferencesStorage* receiver)
{
    readPreferences(ProductNames::of(*description), receiver);
}

} // namespace KT_Preferences
