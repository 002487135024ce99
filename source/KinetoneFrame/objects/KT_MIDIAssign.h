#pragma once
// The MIDI controller assignments of a product: which incoming controller
// (channel, controller number) drives which engine parameter, and how. One
// table per map, stored in "com.<maker>.<product>.midiassign.txt" in the
// maker's folder:
//
//   // Global MidiCC Map            (then two empty lines)
//   Page<id>:<name>, <n1>, <n2>, <n3>, <n4>
//   <channel>:<controller>=<module>:<parameter>, <mode>, <page>, <type>, Yes|No //<module name>:<parameter name>
//   <channel>:<controller>=none, <mode>, <page>, <type>, Yes|No //no parameter
//
// The map's mutex guards the table and the count; callers that change them
// lock it (MIDI learn does so on the audio thread), so everything slow — file
// reading, parsing, formatting and writing — happens outside it, on copies.

#include <atomic>
#include <boost/filesystem/path.hpp>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class KT_IParameterProvider;

/** One assignment page; the four numbers (neighbours left, right, up, down) are kept unchanged for the
    engine's page navigation. */
struct MidiAssignPage {
    char name[24];
    uint8_t id;
    uint8_t numbers[4];
};

class MidiAssignMap {
public:
    static constexpr int kTableSize = 1024;
    static constexpr int kMaxAssigns = 1023; // the last slot is a spare that is never counted
    static constexpr int kPageTableSize = 128;
    static constexpr int kMaxPages = 127;

    /** One assignment; the engine and the editor's views read and write the table in place. */
    struct Assign {
        uint8_t channel;    // 1..16; 0 any channel
        uint8_t controller; // 0..127
        uint8_t reserved0[2];
        int32_t parameter;      // engine parameter index; -1 none
        uint8_t mode;           // index into the assignment mode names ("none" .. "pageDown")
        uint8_t page;           // the page the entry belongs to; 0 without pages
        uint8_t controllerType; // 0 "Encoder127", 1 "Encoder64", 2 "Continuous7bit", 3 "Continuous14bit"
        uint8_t flag1;          // not stored: 1 from a file or a message, 0 from learning
        uint8_t flag2;          // as flag1
        uint8_t pageBound;      // 1: acts only while its page is the current one ("Yes" in the file)
        uint8_t reserved1[2];
        int32_t encoderAccumulator; // run time only, never stored
    };

    /** One assignment page (a type of its own so that users may declare it ahead). */
    using Page = MidiAssignPage;

    /** An empty map (both tables zeroed). [main] Throws when the table cannot be allocated. */
    MidiAssignMap();
    ~MidiAssignMap();
    MidiAssignMap(const MidiAssignMap&) = delete;
    MidiAssignMap& operator=(const MidiAssignMap&) = delete;

    /** The mutex guarding the table and the count; hold it around changes. [any] */
    std::mutex& getMutex() { return mMutex; }

    /** The table of kTableSize entries, in place, unlocked. [any] */
    Assign* getAssigns() { return mAssigns; }
    /** The number of entries in use. [any] */
    int getNumberOfMIDIassigns() const { return mCount.load(std::memory_order_acquire); }
    /** The page table, in place, unlocked. [any] */
    Page* getPages() { return mPages; }
    /** The number of pages in use. [any] */
    int getNumberOfPages() const { return mPageCount.load(std::memory_order_acquire); }

    /** The process-wide assignment file version: it rises by one with every successful write. [any] */
    static int getFileVersion();

    /** Sets the count; above kMaxAssigns logs the limit and sets kMaxAssigns; never clears entries.
        [any, caller holds the mutex] */
    void setNumberOfMIDIassigns(int count);

    /** Appends a copy of entry; with kMaxAssigns held logs "error: too many midi assigns. cannot set any
        more!" and changes nothing. [any, caller holds the mutex] */
    void addAssign(const Assign& entry);

    /** Removes every entry of parameter, keeping the order of the rest, zeroing vacated slots. [any; takes the
        mutex itself] */
    void removeParameterAssigns(int parameter);

    /** Removes the table entry entry points at; an address outside the counted entries removes nothing.
        [any; takes the mutex itself] */
    void removeAssign(const Assign* entry);

    /** The first entry of parameter whose mode is neither "selected" nor "fineSelected", or none. [main] */
    const Assign* findAssignForParameter(int parameter) const;

    /** "com.<manufacturer>.<sub>.midiassign.txt" in the maker's folder, or none without that folder. [any] */
    static std::optional<boost::filesystem::path> getFilePath(const std::string& manufacturer, const std::string& main,
                                                              const std::string& sub);

    /** Reads the file into map (parsed outside the map's mutex, then put in under it); true when the file had
        content. [main, engage] A missing or empty file logs "No midiassign-file" and leaves the map as it was. */
    static bool readMidiAssignFile(const boost::filesystem::path& path, MidiAssignMap* map, KT_IParameterProvider* provider);

    /** Parses a whole file text of length bytes into map: the count starts from 0, pages replace the held ones
        from the first page line on. [main, engage] Bad lines are logged or dropped; the rest loads. */
    static void parseMidiAssignText(const char* text, size_t length, MidiAssignMap* map, KT_IParameterProvider* provider);

    /** Parses one assignment line into entry (zeroed by the caller); false when it is no assignment or names a
        module or parameter the provider lacks. [main] Unparsable text that is no comment is logged. */
    static bool parseAssign(const char* line, Assign* entry, KT_IParameterProvider* provider);

    /** The entry's file line, line feed included. [main] An entry whose parameter the provider cannot name
        is written in the "none" form. */
    static std::string printAssign(const Assign& entry, KT_IParameterProvider* provider);

    /** Writes the map's pages and entries (copied under the map's mutex, written outside it) through a
        temporary file renamed into place, then steps the file version; true when written. [any but the audio
        thread; the caller must not hold the map's mutex] Failure is logged and leaves the old file. */
    static bool writeMidiAssignFile(const boost::filesystem::path& path, MidiAssignMap* map, KT_IParameterProvider* provider);

private:
    std::mutex mMutex;
    Assign* mAssigns;
    std::atomic<int> mCount { 0 };
    Page mPages[kPageTableSize] {};
    std::atomic<int> mPageCount { 0 };
};
static_assert(sizeof(MidiAssignMap::Assign) == 20);
