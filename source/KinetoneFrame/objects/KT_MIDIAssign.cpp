/*
 * Converts a map of MIDI controller assignments and pages to and from its text file, and edits the
 * table in memory. Loading runs from the file reader through the text parser to the line parser,
 * which looks up parameter names through the provider; saving copies the map, prints each entry
 * and replaces the file in one step. Both directions hold one process-wide file mutex and take the
 * map's own mutex inside it, only for the copying, so that order must be kept everywhere. The
 * entry count is stored after the entries it covers, because lookups read it without a lock.
 */
#include "KT_MIDIAssign.h"

#include "KT_ConstantTables.h"
#include "KT_DataFolders.h"
#include "KT_FileView.h"
#include "KT_FilesystemSupport.h"
#include "KT_IParameterProvider.h"
#include "KT_LineReader.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ModuleInfo.h"
#include "KT_Printf.h"
#include "KT_parameter.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

std::mutex sFileMutex; // every read and write of an assignment file in this process; taken before a map's mutex
// Atomic so that the version can be polled without waiting for the file mutex, which is held
// during whole reads and writes.
std::atomic<int> sFileVersion { 0 };

constexpr int kMaxLineLength = 127;
constexpr int kMaxFieldLength = 63;
constexpr char kHeader[] = "// Global MidiCC Map\n\n\n";

// Name cells have a fixed size and may be filled to the last byte without a terminator, so the
// length is bounded by the cell.
std::string cellText(const char* cell, size_t size)
{
    return std::string(cell, strnlen(cell, size));
}

// Exact, case-sensitive search of the first count names, never past the array's end; -1 lets the
// caller keep its default.
template <size_t N>
int indexOfName(const KT_NameCell (&names)[N], int count, const char* text)
{
    for (int i = 0; i < count && i < int(N); ++i)
        if (std::strcmp(names[i].text, text) == 0)
            return i;
    return -1;
}

// An index outside the table yields the first name, so a damaged mode or type byte still prints as
// a word the parser can read.
template <size_t N>
const char* nameAt(const KT_NameCell (&names)[N], int index)
{
    return names[index >= 0 && index < int(N) ? index : 0].text;
}

// Parameter of "module:parameter", or -1 when the token names none; false when the provider lacks it.
bool resolveParameter(const std::string& token, int controller, KT_IParameterProvider* provider, int32_t& parameter)
{
    // Set first, so that each early return of true below means "keep the line, without a
    // parameter".
    parameter = -1;
    const unsigned char first = static_cast<unsigned char>(token.empty() ? 0 : token[0]);
    // Accepts 0x21 to 0x7E as first character. An empty token counts as 0 and ends here too.
    if (first <= 0x20 || first >= 0x7F) {
        debugPrint("Param starts non-ascii '%s'", token.c_str());
        return true;
    }
    // Only controllers 0..127 reach a parameter; any other number is stored by its low 8 bits, which would
    // not read back to the same assignment.
    if (controller < 0 || controller > 127)
        return true;
    const size_t colon = token.find(':');
    // The colon must lie at index 0 to 7, so a module name has at most 7 characters. "none" has no
    // colon, and with 8 characters before the colon the token is also taken as no parameter.
    if (colon == std::string::npos || colon >= 8)
        return true; // "none"
    const std::string module = token.substr(0, colon);
    std::string name = token.substr(colon + 1);
    // Drops a blank found within the first 8 characters and everything after it; a first blank
    // further on leaves the name whole.
    const size_t blank = name.find(' ');
    if (blank != std::string::npos && blank < 8)
        name.resize(blank);
    // Without a provider a line that names a parameter is rejected, while "none" lines have
    // already returned true and still load.
    if (!provider)
        return false;
    const KT_parameter* p = KT_findParameter(provider, module.c_str(), name.c_str());
    if (!p)
        return false;
    parameter = p->ParamID;
    return true;
}

// Needs 0 <= index < count. With count 5 and index 2, the entries at 3 and 4 move down to 2 and 3,
// count becomes 4 and slot 4 is zeroed. The ranges overlap, hence memmove. The caller publishes
// the new count.
void removeAt(MidiAssignMap::Assign* table, int& count, int index)
{
    std::memmove(table + index, table + index + 1, size_t(count - index - 1) * sizeof(MidiAssignMap::Assign));
    --count;
    std::memset(table + count, 0, sizeof(MidiAssignMap::Assign));
}

} // namespace

// The table takes 1024 * 20 = 20480 bytes, aligned to 16, and belongs to the map until the
// destructor frees it with the matching tracked call.
MidiAssignMap::MidiAssignMap()
    : mAssigns(static_cast<Assign*>(KT_STD::trackedAlloc(kTableSize * sizeof(Assign), 16, __FILE__, __LINE__)))
{
    std::memset(mAssigns, 0, kTableSize * sizeof(Assign));
}

MidiAssignMap::~MidiAssignMap()
{
    KT_STD::trackedFree(mAssigns, __FILE__, __LINE__);
}

int MidiAssignMap::getFileVersion()
{
    return sFileVersion.load();
}

void MidiAssignMap::setNumberOfMIDIassigns(int count)
{
    if (count > kMaxAssigns) {
        debugPrint(KT_LogLevel::error, "error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to 1024");
        count = kMaxAssigns;
    }
    // A negative count becomes 0. The release store pairs with the acquire load in the getter, so
    // a reader that sees the count also sees entries written before it.
    mCount.store(std::max(count, 0), std::memory_order_release);
}

void MidiAssignMap::addAssign(const Assign& entry)
{
    const int count = getNumberOfMIDIassigns();
    if (count >= kMaxAssigns) {
        debugPrint(KT_LogLevel::error, "error: too many midi assigns. cannot set any more!");
        return;
    }
    // The entry goes in before the count is raised; the other way round, an unlocked reader could
    // pick up a half-written slot.
    mAssigns[count] = entry;
    mCount.store(count + 1, std::memory_order_release);
}

void MidiAssignMap::removeParameterAssigns(int parameter)
{
    std::lock_guard<std::mutex> lock(mMutex);
    int count = getNumberOfMIDIassigns();
    for (int i = 0; i < count;) {
        // The index stays put after a removal because the next entry has slid into this slot;
        // stepping on would skip the second of two adjacent matches. Passing -1 removes the
        // entries that have no parameter.
        if (mAssigns[i].parameter == parameter)
            removeAt(mAssigns, count, i);
        else
            ++i;
    }
    mCount.store(count, std::memory_order_release);
}

void MidiAssignMap::removeAssign(const Assign* entry)
{
    std::lock_guard<std::mutex> lock(mMutex);
    int count = getNumberOfMIDIassigns();
    // Entries are identified by address, not by content, so a pointer to a copy removes nothing.
    // The test runs under the mutex because the count may have changed since the caller obtained
    // the pointer.
    if (entry < mAssigns || entry >= mAssigns + count)
        return;
    removeAt(mAssigns, count, int(entry - mAssigns));
    mCount.store(count, std::memory_order_release);
}

// Takes no lock and returns a pointer into the live table. A later removal can shift another entry
// into that slot, so the result should not be kept across changes.
const MidiAssignMap::Assign* MidiAssignMap::findAssignForParameter(int parameter) const
{
    const int count = getNumberOfMIDIassigns();
    for (int i = 0; i < count; ++i)
        if (mAssigns[i].parameter == parameter && mAssigns[i].mode != 6 && mAssigns[i].mode != 7)
            return mAssigns + i;
    return nullptr;
}

std::optional<boost::filesystem::path> MidiAssignMap::getFilePath(const std::string& manufacturer, const std::string& main,
                                                                  const std::string& sub)
{
    // The folder search takes all three names, but the file name is built from the maker and the
    // sub name alone.
    const auto folder = SFindDirectory(8, 0, manufacturer, main, sub, kFolderCreate);
    if (!folder)
        return std::nullopt;
    return *folder / ("com." + manufacturer + "." + sub + ".midiassign.txt");
}

bool MidiAssignMap::readMidiAssignFile(const boost::filesystem::path& path, MidiAssignMap* map, KT_IParameterProvider* provider)
{
    std::lock_guard<std::mutex> lock(sFileMutex);
    debugPrint("READING midiAssignFile");
    // No file is the first run's normal state (nothing has been assigned and saved yet), not a failed read.
    boost::system::error_code error;
    // The overload with an error code does not throw; a failed query counts as no file.
    if (!boost::filesystem::exists(path, error)) {
        debugPrint("No midiassign-file yet at %s", path.string().c_str());
        return false;
    }
    const KT_FileView::FileMap file(path, 0, 0);
    if (file.size() == 0) {
        debugPrint("No midiassign-file");
        return false;
    }
    parseMidiAssignText(file.data(), size_t(file.size()), map, provider);
    // True says only that there was text to parse, even if every line in it was rejected.
    return true;
}

void MidiAssignMap::parseMidiAssignText(const char* text, size_t length, MidiAssignMap* map, KT_IParameterProvider* provider)
{
    if (!map)
        return;
    // Parse into copies: MIDI learn takes the map's mutex on the audio thread, so the mutex is held only
    // while the result is put in place. Only this reader changes pages, under the file mutex.
    std::vector<Assign> assigns(kTableSize);
    std::vector<Page> pages(map->mPages, map->mPages + kPageTableSize);
    int count = 0;
    int pageCount = map->getNumberOfPages();
    int pageSlot = 0;

    // Makes a terminated copy for the line reader, since the given bytes need not end in zero.
    // Text after an embedded zero byte is ignored, and a null text becomes an empty one that sets
    // the count to 0.
    const std::string whole(text ? text : "", text ? strnlen(text, length) : 0);
    KT_LineReader reader(whole.c_str(), false);
    char line[kMaxLineLength + 1];
    while (reader.readLine(line, kMaxLineLength) > 0) {
        // A first letter P settles the kind: such a line is never tried as an assignment, even
        // when its page fields do not scan.
        if (line[0] == 'P') {
            debugPrint("PAGE!");
            int id = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
            char name[kMaxLineLength + 1] = {};
            const int found = SScanf(line, "Page%d:%s, %d, %d, %d, %d", &id, name, &n1, &n2, &n3, &n4);
            if (found != 6) {
                debugPrint("%d results", found);
                continue;
            }
            debugPrint("result: Page id %d, %s, %d, %d, %d, %d ", id, name, n1, n2, n3, n4);
            Page& page = pages[size_t(pageSlot)];
            // Clearing the whole page first supplies the terminator for the 23 bytes copied at
            // most into the 24-byte name.
            std::memset(&page, 0, sizeof(page));
            std::memcpy(page.name, name, strnlen(name, sizeof(page.name) - 1)); // cut to 23 characters
            page.id = uint8_t(id);
            const int numbers[4] = { n1, n2, n3, n4 };
            for (int i = 0; i < 4; ++i)
                page.numbers[i] = uint8_t(numbers[i]);
            // The slot stops at 127, the spare one. Page 127 fills slot 126; further pages
            // overwrite slot 127 in turn and the page count stays 127.
            pageSlot = std::min(pageSlot + 1, kMaxPages);
            // The count starts as the map's held one and is replaced at the first valid page line,
            // so a file without page lines keeps the old pages.
            pageCount = pageSlot;
            continue;
        }
        Assign entry {};
        if (!parseAssign(line, &entry, provider))
            continue;
        if (count >= kMaxAssigns) {
            debugPrint(KT_LogLevel::error, "error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to 1024");
            continue;
        }
        assigns[size_t(count++)] = entry;
    }

    std::lock_guard<std::mutex> lock(map->mMutex);
    // Only the parsed entries are copied; slots from count on keep their former content, which the
    // new count excludes.
    std::copy(assigns.begin(), assigns.begin() + count, map->mAssigns);
    std::copy(pages.begin(), pages.end(), map->mPages);
    map->mCount.store(count, std::memory_order_release);
    map->mPageCount.store(pageCount, std::memory_order_release);
}

bool MidiAssignMap::parseAssign(const char* line, Assign* entry, KT_IParameterProvider* provider)
{
    if (!line || !entry)
        return false;
    int channel = 0, controller = 0, page = 0;
    // Sized by the line itself, so the token cannot outgrow its buffer whatever the line holds.
    std::string token(std::strlen(line) + 1, '\0');
    // One character more than a field may hold, so an over-long field shows.
    char mode[kMaxFieldLength + 2] = {}, type[kMaxFieldLength + 2] = {}, flag[kMaxFieldLength + 2] = {};
    const int found = SScanf(line, "%d:%d=%s, %s, %d, %s, %s ", &channel, &controller, KT_ScanText { token.data(), token.size() },
                             mode, &page, type, flag);
    const bool tooLong = std::strlen(mode) > size_t(kMaxFieldLength) || std::strlen(type) > size_t(kMaxFieldLength)
        || std::strlen(flag) > size_t(kMaxFieldLength);
    // All seven fields are required; the "//" remark that the writer appends comes after them and
    // is not needed. Blank lines and comment lines also end up here and are dropped without an
    // error.
    if (found < 7 || tooLong) {
        static constexpr char kWhite[] = " \t\n\r\f\v";
        std::string trimmed(line);
        const size_t first = trimmed.find_first_not_of(kWhite);
        trimmed = first == std::string::npos ? std::string() : trimmed.substr(first, trimmed.find_last_not_of(kWhite) + 1 - first);
        if (!trimmed.empty() && trimmed.compare(0, 2, "//") != 0)
            debugPrint(KT_LogLevel::error, "Error: was not able to parse line: '%s'", trimmed.c_str());
        return false;
    }
    // Cuts off the zero bytes left from sizing the token by the line, so that searches and
    // substrings see only the scanned text.
    token.resize(std::strlen(token.c_str()));
    int32_t parameter = -1;
    if (!resolveParameter(token, controller, provider, parameter))
        return false;
    entry->channel = uint8_t(channel);
    entry->controller = uint8_t(controller);
    entry->page = uint8_t(page);
    entry->parameter = parameter;
    const int typeIndex = indexOfName(kControllerKindNames, 4, type);
    // An unknown type name leaves the byte as the caller set it, which is why the entry must come
    // in zeroed: 0 then stands for the first kind. Unknown mode names work the same way.
    if (typeIndex >= 0)
        entry->controllerType = uint8_t(typeIndex);
    // Every mode the writer names reads back, the page modes the assignment pane offers included: read as
    // "none", a page row would lose its assignment on its way through the engine.
    const int modeIndex = indexOfName(kMidiAssignModeNames, int(std::size(kMidiAssignModeNames)), mode);
    if (modeIndex >= 0)
        entry->mode = uint8_t(modeIndex);
    entry->pageBound = std::strcmp(flag, "Yes") == 0 ? 1 : 0;
    entry->flag1 = 1;
    entry->flag2 = 1;
    return true;
}

std::string MidiAssignMap::printAssign(const Assign& entry, KT_IParameterProvider* provider)
{
    const char* mode = nameAt(kMidiAssignModeNames, entry.mode);
    const char* type = nameAt(kControllerKindNames, entry.controllerType);
    const char* bound = entry.pageBound ? "Yes" : "No";
    char buffer[512];
    if (entry.parameter >= 0 && provider) {
        // An entry that the provider cannot name is written as "none", so after the next load its
        // parameter is -1.
        const KT_parameter* p = provider->getParamInfo(entry.parameter, false);
        const KT_ModuleInfo* module = p ? provider->getModuleInfo(p->moduleIndex) : nullptr;
        if (module) {
            KT_STD::sprintv(buffer, sizeof(buffer), "%d:%d=%s:%s, %s, %d, %s, %s //%s:%s\n", int(entry.channel),
                            int(entry.controller), cellText(module->shortNames, sizeof(module->shortNames)).c_str(),
                            cellText(p->shortName, sizeof(p->shortName)).c_str(), mode, int(entry.page), type, bound,
                            cellText(module->displayName, sizeof(module->displayName)).c_str(),
                            cellText(p->longName, sizeof(p->longName)).c_str());
            return buffer;
        }
        debugPrint("MidiAssignMap: no name for parameter %d, written without it", int(entry.parameter));
    }
    KT_STD::sprintv(buffer, sizeof(buffer), "%d:%d=none, %s, %d, %s, %s //no parameter\n", int(entry.channel),
                    int(entry.controller), mode, int(entry.page), type, bound);
    return buffer;
}

bool MidiAssignMap::writeMidiAssignFile(const boost::filesystem::path& path, MidiAssignMap* map, KT_IParameterProvider* provider)
{
    if (!map)
        return false;
    std::lock_guard<std::mutex> fileLock(sFileMutex);
    // Copy under the map's mutex and format and write outside it: MIDI learn waits for this mutex on the
    // audio thread.
    std::vector<Assign> assigns(kTableSize);
    std::vector<Page> pages(kPageTableSize);
    int count, pageCount;
    {
        // This inner scope releases the map's mutex before any formatting starts.
        std::lock_guard<std::mutex> lock(map->mMutex);
        count = map->getNumberOfMIDIassigns();
        pageCount = map->getNumberOfPages();
        std::copy(map->mAssigns, map->mAssigns + count, assigns.begin());
        std::copy(map->mPages, map->mPages + pageCount, pages.begin());
    }

    debugPrint("WRITING midiAssignFile");
    std::string text = kHeader;
    if (pageCount > 0)
        debugPrint("// writing PAGE Layout");
    for (int i = 0; i < pageCount; ++i) {
        const Page& page = pages[size_t(i)];
        char buffer[128];
        // The longest line fits easily: "Page255:" is 8 characters, the name at most 24, four
        // times ", 255" is 20 and the line feed 1, together 53 of 128.
        KT_STD::sprintv(buffer, sizeof(buffer), "Page%d:%s, %d, %d, %d, %d\n", int(page.id),
                        cellText(page.name, sizeof(page.name)).c_str(), int(page.numbers[0]), int(page.numbers[1]),
                        int(page.numbers[2]), int(page.numbers[3]));
        text += buffer;
    }
    if (count > 0)
        debugPrint("// writing Controller List");
    for (int i = 0; i < count; ++i)
        text += printAssign(assigns[size_t(i)], provider);

    std::string error;
    switch (KT_FilesystemSupport::replaceFile(path, text, error)) {
    case KT_FilesystemSupport::ReplaceResult::notCreated:
        debugPrint(KT_LogLevel::error, "Can't open midiAssignFile for writing");
        return false;
    case KT_FilesystemSupport::ReplaceResult::notWritten:
        debugPrint(KT_LogLevel::error, "write bytes to midimap file failed a bit");
        return false;
    case KT_FilesystemSupport::ReplaceResult::replaced: break;
    }
    // Reached only after a successful replacement, so whoever sees the higher number finds the new
    // text already in place.
    sFileVersion.fetch_add(1);
    return true;
}
