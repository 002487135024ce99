#include "KT_ParaMan.h"
#include "KT_Console.h"

#include "AudioPrefEnum.h"
#include "KT_AudioMan.h"
#include "KT_BinaryChunk.h"
#include "KT_Log.h"
#include "KT_MachineCompiler.h"
#include "KT_MetaFields.h"
#include "KT_NumberText.h"
#include "KT_ParaManEngine.h"
#include "KT_PresetAdapter.h"
#include "KT_PresetCompat.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"
#include "KT_ScriptKeyWords.h"
#include "KT_ScopeExit.h"
#include "KT_ScriptMath.h"
#include "KT_SharedValue.h"
#include "KT_Text.h"
#include "KT_Unicode.h"
#include "KT_parameter.h"

#include <boost/endian/conversion.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The preset text reader. The text comes from files, the clipboard and host state: every walk over it is
// bounded by its length, every size taken from it by what was actually read, and whatever cannot be used is
// logged and skipped.

namespace {

using boost::endian::load_little_u32;

constexpr int kLineSize = 251;
constexpr int kMaxBinary = 32000000;
constexpr int kMaxListedSources = 4096; // "#nm" / "#nv" counts above this are refused
constexpr int kMaxBinaryMarkers = 16;   // "$$$$" sections tried; each decode walks the rest of the text
constexpr int kNoRevision = 1;
constexpr char kGuard[] = "KT_GUARD_TEXT"; // 13 characters behind decoded data
constexpr uint32_t kRecordTag = 0x414D6263;  // 'c' 'b' 'M' 'A' read little-endian
constexpr uint32_t kSwappedTag = 0x63624D41; // the same written on a machine of the other byte order

enum Meta { kAuthor, kDescription, kUsage, kCategories, kFeatures, kCharacter, kBank };
struct MetaKey {
    int meta;
    const char* key;
    int limit; // converted texts are cut to this many bytes; 0: copied as they are
};
constexpr MetaKey kMetaKeys[7] = {
    { kBank, "Bank:", 128 },      { kAuthor, "Author:", 128 },   { kDescription, "Description:", 512 },
    { kUsage, "Usage:", 512 },    { kCategories, "Categories:", 0 }, { kFeatures, "Features:", 0 },
    { kCharacter, "Character:", 0 },
};

void swap32(uint8_t* at)
{
    std::swap(at[0], at[3]);
    std::swap(at[1], at[2]);
}

// A whole decimal number as "%d" reads it: leading blanks, a sign, digits; 0 when there is none. Values
// outside 32 bits are clipped.
int scanInt(const char* text, bool* ok = nullptr, int base = 10)
{
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, base);
    if (ok)
        *ok = end != text;
    if (end == text)
        return 0;
    return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Whether the whole text is a whole number as the writer writes it (nothing left over).
bool wholeNumber(const char* text)
{
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

// A continuous value: its leading number (0 when there is none) and whether the whole text is a finite
// number. Read with a point whatever LC_NUMERIC says, as the writer writes it; a comma in its place (builds
// that followed the host's locale wrote one) reads as the point.
float decimalNumber(const char* text, bool& whole)
{
    const std::string_view number(text);
    float value = 0;
    // A leading blank was never part of a value the writer wrote.
    const size_t read = number.empty() || std::strchr(" \t\n\v\f\r", number.front())
        ? 0
        : KT_STD::readDecimal(number, value);
    whole = read > 0 && read == number.size() && std::isfinite(value);
    return value;
}

// Whether the text (up to its terminator) has a line only a state has: the host envelope's program line, the
// product and program headers the writer puts first, or a module section. Random bytes or another program's
// data have none, and are no state to load.
bool hasStateLine(const char* text, int length)
{
    const std::string_view view(text, strnlen(text, size_t(length)));
    for (const std::string_view key : { "#pgm=", "#KT=", "#Vers=", "#cm=" }) {
        for (size_t at = view.find(key); at != std::string_view::npos; at = view.find(key, at + 1)) {
            if (at == 0 || view[at - 1] == '\n' || view[at - 1] == '\r')
                return true;
        }
    }
    return false;
}

// Splits "module:parameter" at the last colon among the first 8 characters.
bool splitTarget(const char* value, std::string& module, std::string& parameter)
{
    const size_t length = strnlen(value, 8);
    const char* colon = nullptr;
    for (size_t k = 0; k < length; ++k)
        if (value[k] == ':')
            colon = value + k;
    if (!colon)
        return false;
    module.assign(value, size_t(colon - value));
    parameter = colon + 1;
    return true;
}

// The names of a zero-separated name list (closed by an empty name) within size bytes.
template <class Visit>
bool anyName(const char* names, size_t size, bool several, Visit&& visit)
{
    size_t at = 0;
    do {
        const size_t length = strnlen(names + at, size - at);
        if (length == 0 && at > 0)
            break;
        if (visit(std::string(names + at, length)))
            return true;
        at += length + 1;
    } while (several && at < size);
    return false;
}

bool moduleInfoMatches(const KT_AudioObject& module, const char* name)
{
    return anyName(module.shortNames, sizeof module.shortNames, module.hasAlternatives,
                   [name](const std::string& n) { return n == name; });
}

bool parameterMatches(const KT_parameter& p, const char* name)
{
    return anyName(p.shortName, sizeof p.shortName, p.hasAliases != 0,
                   [name](const std::string& n) { return n == name; });
}

} // namespace

/** One reading of preset text: the state of the reading and its steps. */
class KT_PresetReader {
public:
    KT_PresetReader(KT_ParaMan& core, const char* text, int length, int mode, bool keepMissing = false)
        : c(core), mText(text), mLength(length), mMode(mode), mKeepMissing(keepMissing)
    {
    }
    void run();
    /** Damage seen while reading: a text cut short, a binary section that does not decode, a value that
        does not read as its parameter's kind. The first one's description. */
    int faults() const { return mFaults; }
    const std::string& firstFault() const { return mFirstFault; }
    /** Whether a part of the text could not be read for want of memory (a fault too). */
    bool outOfMemory() const { return mOutOfMemory; }

private:
    // Steps.
    void start();
    int readMeta();
    void checkProduct(int from);
    void findBinary(int from);
    void readLines(int from);
    void useLine(char* line, int equals, int used);
    bool header(const char* name, const char* value);
    void selectModule(const char* value);
    bool parameterLine(const char* name, const char* value);
    void option(const char* name, const char* value);
    void finish();
    void end();
    void applyAutomaticFeatures();
    void holdBinary(size_t size);
    void releaseBinary();

    // Helpers.
    void fault(const std::string& what);
    void memoryFault(const std::string& what);
    void seekAdapter(const char* name);
    void markAllPending(bool on);
    int findParameter(const char* module, const char* parameter);
    void apply(int index, float value);
    float sampleRate() const;
    const char* productName() const;

    KT_ParaMan& c;
    const char* mText;
    int mLength;
    int mMode;
    bool mKeepMissing; // parameters the text does not name keep their values instead of taking defaults
    int mFaults = 0;
    std::string mFirstFault;
    bool mOutOfMemory = false;
    int mEnd = 0; // the text's terminator, or its length
    std::string mCopy;
    bool mCopied = false;

    uint32_t mSkip = 0;
    int mLevel = 0;
    int mSavedModule = -1;
    int mSavedPosition = 0;
    int mDefaults = 0;
    int mRevision = kNoRevision;
    int mProgramRead = 0;
    bool mKeyFound[7] = {};
    std::vector<int> mSources;
    int mSourcesRead = 0;
    std::vector<int> mVCA;
    int mVCARead = 0;
    int mLastFound = -1;
    uint8_t* mBinary = nullptr; // the records: mHeld's block, which only this reading uses and frees
    size_t mBinarySize = 0;
    KT_ParaMan::BinaryBuffer mHeld;
    int mDecodedSize = -1; // size of the decoded block, whose guard text is checked at the end
    std::unique_ptr<KT_MachineCompiler> mCompiler;
    KT_PresetAdapter* mAdapter = nullptr;
    bool mTranslate = false;
    bool mStop = false;
};

float KT_PresetReader::sampleRate() const
{
    const KT_ProcessInfo* info = c.mInfo ? c.mInfo : (c.owner ? c.owner->getProcessInfo() : nullptr);
    return info ? info->sampleRate : 44100.0f;
}

const char* KT_PresetReader::productName() const
{
    const KT_ProcessDescription* d = c.owner ? c.owner->getPluginConfig() : nullptr;
    return d ? d->sub : "";
}

void KT_PresetReader::run()
{
    // Text without a terminator within its length is read from a terminated copy.
    mEnd = int(strnlen(mText, size_t(mLength)));
    if (mEnd == mLength) {
        // The writer always ends its text with a terminator: without one the text was cut short.
        fault("the text ends without its terminator");
        mCopy.assign(mText, size_t(mLength));
        mText = mCopy.c_str();
        mCopied = true;
    }
    start();
    // What start() changed is put back however the reading ends: a throw (memory running out) must not leave
    // the engine loading for the rest of its life.
    const KT_STD::ScopeExit ended([this] { end(); });
    c.sendMessage(0, KT_ParaMan::kMessageStateLoad, 0, nullptr);
    int from = 0;
    if (mMode != 2) {
        from = readMeta();
        if (c.mSelectedModule <= 0)
            checkProduct(from);
    }
    findBinary(from);
    readLines(from);
    finish();
}

void KT_PresetReader::start()
{
    c.mLoading = true;
    mSkip = mMode == 2 ? KT_parameter::kNoKeyboardOrLearnMenu
                       : KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu;
    if (mMode != 2)
        KT_Shared::store(c.mOutdated, 0.0f);
    mSavedModule = c.mCurrentModule;
    mSavedPosition = c.mReadPosition;
    mLevel = c.mNesting + 1;
    if (c.mNesting > 6) {
        debugPrint("stateInfoLevel exceeds limit");
        mLevel = KT_ParaMan::kMaxNesting - 1;
    } else if (c.mNesting < -1) {
        debugPrint("stateInfoLevel negative");
        mLevel = 0;
    }
    ++c.mNesting;
    if (mMode != 2)
        c.stopSmoothing();
}

int KT_PresetReader::readMeta()
{
    const std::string_view whole(mText, size_t(mEnd));
    const size_t anchor = KT_STD::findMetaBlock(whole);
    // The code page follows from the block's own header, wherever the block starts (a host state puts its
    // program line first): the engine's "/*@Meta" holds UTF-8 as written, the older "/*@meta" Mac OS Roman,
    // converted; a mark without its comment opener is hand-made text, taken as it is. Only the last two are
    // held to the older limits.
    const std::string_view header
        = anchor != std::string_view::npos && anchor >= 7 ? whole.substr(anchor - 7, 7) : std::string_view();
    const bool utf8 = header == "/*@Meta";
    const bool macRoman = header == "/*@meta";
    std::string_view keys[7];
    for (int k = 0; k < 7; ++k)
        keys[k] = kMetaKeys[k].key;
    KT_STD::MetaValue found[7];
    size_t blockEnd = std::string_view::npos;
    int after = -1;
    if (anchor != std::string_view::npos) {
        blockEnd = KT_STD::findMetaValues(whole, anchor, keys, found, 7);
        for (int k = 0; k < 7; ++k) {
            if (!found[k].found)
                continue;
            mKeyFound[kMetaKeys[k].meta] = true;
            after = std::max(after, int(found[k].end));
        }
    }
    if (c.mSelectedModule <= 0 && after >= 0) {
        int sizes[7] = {};
        for (int k = 0; k < 7; ++k)
            if (found[k].found)
                sizes[kMetaKeys[k].meta] = int(found[k].end - found[k].begin) + 1;
        c.allocateBuffers(sizes[kAuthor], sizes[kDescription], sizes[kUsage], sizes[kCategories], sizes[kFeatures],
                          sizes[kCharacter], sizes[kBank]);
        for (int k = 0; k < 7; ++k) {
            if (!found[k].found)
                continue;
            KT_ParaMan::MetaBuffer& meta = c.mMeta[kMetaKeys[k].meta];
            if (!meta.text || meta.capacity <= 0)
                continue;
            // Cut to the buffer after unescaping: a field that fits must not lose its end to its escapes. Every
            // cut falls between characters, so what the engine keeps (and saves next) stays whole text.
            const std::string value
                = KT_STD::unescapeMetaValue(whole.substr(found[k].begin, found[k].end - found[k].begin), '\r');
            std::memset(meta.text, 0, size_t(meta.capacity));
            std::memcpy(meta.text, value.data(), KT_STD::utf8PrefixWithin(value, size_t(meta.capacity - 1)));
            const int limit = std::min(kMetaKeys[k].limit, meta.capacity);
            if (!utf8 && limit > 0) {
                if (macRoman)
                    KT_ParaMan::convertTextToUTF8(meta.text, limit, KT_STD::kCodePageMacRoman);
                else
                    meta.text[KT_STD::utf8PrefixWithin(meta.text, size_t(limit - 1))] = 0;
            }
        }
    }
    if (after < 0)
        return 0;
    // Reading goes on behind the block's end mark; a block without one leaves nothing more to read.
    return blockEnd == std::string_view::npos ? mEnd : int(blockEnd) + 2;
}

void KT_PresetReader::fault(const std::string& what)
{
    if (mFaults++ == 0)
        mFirstFault = what;
}

void KT_PresetReader::memoryFault(const std::string& what)
{
    mOutOfMemory = true;
    fault(what);
}

void KT_PresetReader::seekAdapter(const char* name)
{
    debugPrint("seeking for a PresetAdapter for '%s'", name);
    auto* engine = dynamic_cast<KT_ParaManEngine*>(c.owner);
    KT_PresetAdapter* adapter = engine ? engine->findPresetAdapter(name) : nullptr;
    if (!adapter)
        return;
    debugPrint("FOUND IT");
    mAdapter = adapter;
    mAdapter->begin();
}

void KT_PresetReader::checkProduct(int from)
{
    const int at = KT_STD::findString("#KT=", mText + from);
    if (at < 0)
        return;
    char name[33] = {};
    const char* value = mText + from + at + 4;
    for (int k = 0; k < 32 && static_cast<unsigned char>(value[k]) >= ' '; ++k)
        name[k] = value[k];
    if (std::strcmp(name, productName()) == 0)
        return;
    seekAdapter(name);
    if (mAdapter && !mAdapter->usesDefaults()) {
        debugPrint("no defaults");
        mDefaults = 2;
    }
}

void KT_PresetReader::findBinary(int from)
{
    int markers = 0;
    if (mEnd - from >= 51) {
        for (int at = from; at < mEnd - 50; ++at) {
            if (std::strncmp(mText + at, "$$$$", 4) != 0)
                continue;
            if (++markers > kMaxBinaryMarkers) {
                debugPrint(KT_LogLevel::warning, "ALERT! more than %d binary sections in preset text, the rest is ignored", kMaxBinaryMarkers);
                break;
            }
            const int size = scanInt(mText + at + 4);
            at += 3;
            if (size <= 0) {
                debugPrint(KT_LogLevel::warning, "couldn't determine max size of compressed binary chunk.../n");
                continue;
            }
            if (size > kMaxBinary) {
                debugPrint("Horribly big number for binary chunk: %d/n", size);
                continue;
            }
            // Each section is decoded into the level's buffer, never into the block an earlier section won:
            // the winner is taken out of the level and held (holdBinary), so a later section that declares more,
            // or fails half way, grows or writes over only a block of its own.
            uint8_t* buffer = c.ensureBinaryBuffer(mLevel, size_t(size) + 4 + sizeof kGuard);
            if (!buffer) {
                memoryFault("no memory for its binary section");
                continue;
            }
            std::memcpy(buffer + size + 4, kGuard, sizeof kGuard);
            if (decodeBinaryChunk(buffer, mText + at + 1, size)) {
                holdBinary(size_t(size));
                mDecodedSize = size;
            }
        }
    }
    if (markers > 0 && !mBinary)
        fault("its binary section does not decode");
    if (mBinary)
        return;
    // The oldest states carry their records raw behind the terminator, on a 4-byte boundary from the start of
    // the lines. They are copied, so that repairing their byte order never writes into the caller's text.
    if (mCopied)
        return; // no terminator within the length: nothing lies behind the text
    const int raw = from + ((mEnd + 1 - from + 3) & ~3);
    if (raw >= mLength)
        return;
    const size_t size = size_t(mLength - raw);
    uint8_t* buffer = c.ensureBinaryBuffer(mLevel, size);
    if (!buffer) {
        memoryFault("no memory for its binary records");
        return;
    }
    std::memcpy(buffer, mText + raw, size);
    holdBinary(size);
}

void KT_PresetReader::holdBinary(size_t size)
{
    // The level's buffer, just filled, becomes the reading's records; the block held before (an earlier
    // section's) goes back to the level, where the next section may reuse or replace it.
    std::swap(mHeld, c.mBinary[std::clamp(mLevel, 0, KT_ParaMan::kMaxNesting - 1)]);
    mBinary = mHeld.data;
    mBinarySize = size;
}

void KT_PresetReader::releaseBinary()
{
    // The records go back to the level for the next reading; the block left there meanwhile (a later
    // section's that did not decode, or the writer's) is no longer anyone's.
    mBinary = nullptr;
    mBinarySize = 0;
    if (!mHeld.data)
        return;
    c.returnBinaryBuffer(mLevel, mHeld);
    mHeld = {};
}

const uint8_t* KT_ParaMan::findBinaryChunk(uint8_t* records, size_t size, int index, int* chunkSize,
                                           bool headerOnly)
{
    *chunkSize = 0;
    if (!records) {
        debugPrint("Binary Chunks are NULL!\n");
        return nullptr;
    }
    if (index < 0)
        return nullptr;
    size_t at = 0;
    for (int k = 0; at + 16 <= size; ++k) {
        uint8_t* record = records + at;
        if (load_little_u32(record) == kSwappedTag) {
            for (int w = 0; w < 4; ++w)
                swap32(record + 4 * w);
            const int32_t n = int32_t(load_little_u32(record + 4));
            if (!headerOnly && n > 0) {
                const size_t data = std::min(size_t(n), size - at - 16);
                for (size_t w = 0; w + 4 <= data; w += 4)
                    swap32(record + 16 + w);
            }
        }
        const int32_t n = int32_t(load_little_u32(record + 4));
        if (load_little_u32(record) != kRecordTag || n < 0 || size_t(n) > size - at - 16) {
            debugPrint(KT_LogLevel::warning, "FOUND INVALID BINARY CHUNK #%d\n", k);
            return nullptr;
        }
        if (k == index) {
            *chunkSize = n;
            return record + 16;
        }
        at += 16 + size_t(n);
    }
    return nullptr;
}

void KT_PresetReader::markAllPending(bool on)
{
    for (int i = 0; i < c.mN; ++i)
        KT_ParaMan::markFlags(c.mParamsInfo[i], KT_parameter::kPending, on);
}

void KT_PresetReader::readLines(int from)
{
    c.mCurrentModule = -1;
    c.mPatchNamed = 1;
    c.mReadPosition = 0;
    char line[kLineSize + 1];
    int used = 0, equals = -1, lineNumber = 1;
    bool quoted = false;
    int at = from;
    auto endLine = [&]() {
        line[used] = 0;
        useLine(line, equals, used);
        used = 0;
        equals = -1;
        quoted = false;
    };
    while (at < mEnd && !mStop) {
        const char ch = mText[at];
        if (ch == '\n' || ch == '\r') {
            ++at;
            if (ch == '\n')
                ++lineNumber;
            endLine();
            if (mStop)
                break;
            continue;
        }
        if (ch == '/' && mText[at + 1] == '/') {
            while (at < mEnd && mText[at] != '\n' && mText[at] != '\r')
                ++at;
            continue;
        }
        if (ch == '/' && mText[at + 1] == '*') {
            at += 2;
            while (at < mEnd && !(mText[at] == '*' && mText[at + 1] == '/')) {
                lineNumber += mText[at] == '\n';
                ++at;
            }
            at = std::min(at + 2, mEnd);
            continue;
        }
        if (ch == '<' && mText[at + 1] == '?') {
            debugPrint("start Compile in line %d\n", lineNumber);
            if (!mCompiler) {
                mCompiler = std::make_unique<KT_MachineCompiler>();
                mCompiler->init(c.getKeyWords());
            }
            c.mReadPosition = at;
            const int consumed = mCompiler->compileAndRun(mText + at + 2, lineNumber, 0);
            at = std::min(at + 2 + std::max(consumed, 0), mEnd);
            lineNumber = std::max(lineNumber, mCompiler->line());
            continue;
        }
        if (ch == '<') {
            ++at;
            continue;
        }
        if (ch == '$') {
            int run = 0;
            while (at + run < mEnd && mText[at + run] == '$')
                ++run;
            if (run >= 2 && at + run + 2 <= mEnd && mText[at + run + 1] != '$')
                mStop = true; // the binary section: this line is the last
            at += run;
            continue;
        }
        ++at;
        if (!quoted && (ch == ' ' || ch == '\t'))
            continue;
        if (ch == '\'')
            quoted = !quoted;
        if (ch == '=' && equals < 0)
            equals = used;
        line[used++] = ch;
        if (used == kLineSize) {
            // An over-long line ends here; one more character is dropped and counted as a line end.
            if (at < mEnd)
                ++at;
            ++lineNumber;
            endLine();
        }
    }
    if (used > 0 || equals >= 0)
        endLine();
}

void KT_PresetReader::useLine(char* line, int equals, int used)
{
    if (equals < 0 || equals + 1 >= used)
        return;
    line[equals] = 0;
    const char* name = line;
    const char* value = line + equals + 1;
    if (name[0] == '#' && header(name, value))
        return;
    if (parameterLine(name, value))
        return;
    option(name, value);
}

bool KT_PresetReader::header(const char* name, const char* value)
{
    if (std::strcmp(name, "#KT") == 0) {
        debugPrint("Preset from '%s'", value);
        if (mMode != 2 && std::strcmp(value, productName()) != 0)
            seekAdapter(value);
        return true;
    }
    if (std::strcmp(name, "#nm") == 0 || std::strcmp(name, "#nv") == 0) {
        const bool sources = name[2] == 'm';
        const int count = scanInt(value);
        if (count < 0 || count > kMaxListedSources) {
            debugPrint(KT_LogLevel::warning, "ALERT! preset lists %d %s sources, at most %d are read", count, sources ? "modulation" : "VCA",
                       kMaxListedSources);
            return true;
        }
        (sources ? mSources : mVCA).assign(size_t(count), 0);
        (sources ? mSourcesRead : mVCARead) = 0;
        if (sources && count == 13 && !mAdapter && std::strcmp(productName(), "MirefoldVA") == 0) {
            debugPrint("importing Marvatz preset into MirefoldVA\n");
            seekAdapter("Marvatz");
            if (mAdapter && !mAdapter->usesDefaults()) {
                debugPrint("no defaults");
                mDefaults = 2;
            }
        }
        return true;
    }
    if (std::strcmp(name, "#ms") == 0) {
        if (mSourcesRead < int(mSources.size()))
            mSources[size_t(mSourcesRead++)] = KT_PresetCompat::mapModSource(value, c.mSourceRecords,
                                                                              c.mSourceRecords ? c.mNumSources : 0);
        return true;
    }
    if (std::strcmp(name, "#mv") == 0) {
        if (mVCARead < int(mVCA.size()))
            mVCA[size_t(mVCARead++)] = KT_PresetCompat::mapVCASource(value, c.mVCARecords,
                                                                     c.mVCARecords ? c.mNumVCA : 0);
        return true;
    }
    if (std::strcmp(name, "#defaults") == 0) {
        if (std::strcmp(value, "no") == 0) {
            if (mDefaults == 1)
                markAllPending(false);
            mDefaults = 2;
        } else if (std::strcmp(value, "yes") == 0) {
            if (mDefaults != 1)
                markAllPending(true);
            mDefaults = 1;
        }
        return true;
    }
    if (std::strcmp(name, "#Vers") == 0) {
        // Read as "%X" reads it: eight hexadecimal digits are the 32 bits of the program number.
        const int version = int32_t(uint32_t(std::strtoull(value, nullptr, 16)));
        if (version != 0)
            mProgramRead = version;
        if (mAdapter)
            mAdapter->setVersion(version);
        return true;
    }
    if (std::strcmp(name, "#patchname") == 0) {
        if (std::strcmp(value, "no") == 0)
            c.mPatchNamed = 0;
        else if (std::strcmp(value, "yes") == 0)
            c.mPatchNamed = 1;
        return true;
    }
    if (std::strcmp(name, "#lock") == 0) {
        std::string module, parameter;
        if (mMode == 1 && splitTarget(value, module, parameter)) {
            const int index = findParameter(module.c_str(), parameter.c_str());
            if (index >= 0)
                KT_ParaMan::markFlags(c.mParamsInfo[index], KT_parameter::kLocked, true);
            else
                KT_STD::consolePrintf("#lock, no Param found : '%s:%s'\n", module.c_str(), parameter.c_str());
        }
        return true;
    }
    if (std::strcmp(name, "#cm") == 0) {
        selectModule(value);
        return true;
    }
    return false;
}

void KT_PresetReader::selectModule(const char* value)
{
    c.mCurrentModule = -1;
    mLastFound = -1;
    const int count = c.countModules();
    if (mMode != 2) {
        if (mDefaults == 0) {
            mDefaults = 1;
            markAllPending(true);
        }
        std::string name = value;
        if (name == "COsc1" || name == "COsc2")
            name = name == "COsc1" ? "OSC1" : "OSC2";
        mTranslate = mAdapter && (mAdapter->beginModule(name.c_str()) & 1);
        for (int m = 0; m < count; ++m) {
            KT_AudioObject* module = c.moduleAt(m);
            if (module && moduleInfoMatches(*module, name.c_str())) {
                c.mCurrentModule = m;
                return;
            }
        }
        return;
    }
    // A module paste: the selected module, or a module inside it.
    KT_AudioObject* selected = c.moduleAt(c.mSelectedModule);
    if (selected && selected->matchesName(value)) {
        c.mCurrentModule = c.mSelectedModule;
        return;
    }
    for (int m = 0; m < count; ++m) {
        KT_AudioObject* module = c.moduleAt(m);
        if (!module || !(moduleInfoMatches(*module, value) || module->matchesName(value)))
            continue;
        bool inside = m == c.mSelectedModule;
        for (KT_AudioObject* up = module->getParentModule(); up && !inside; up = up->getParentModule())
            inside = up == selected;
        if (inside)
            c.mCurrentModule = m;
        break;
    }
    if (c.mCurrentModule < 0)
        mStop = true; // the paste ends at the first section that is not the selected module's
}

int KT_PresetReader::findParameter(const char* moduleName, const char* parameter)
{
    const int count = c.countModules();
    for (int m = 0; m < count; ++m) {
        KT_AudioObject* module = c.moduleAt(m);
        if (!module || !moduleInfoMatches(*module, moduleName))
            continue;
        const int base = module->getParameterBase();
        const int n = module->getNumParameters(false);
        for (int i = std::max(base, 0); i < base + n && i < c.mN; ++i)
            if (parameterMatches(c.mParamsInfo[i], parameter))
                return i;
    }
    return -1;
}

void KT_PresetReader::apply(int index, float value)
{
    if (mMode == 2)
        c.setParam(index, true, value, sampleRate());
    else
        c.setParameterValue(index, true, value, sampleRate());
    if (c.owner)
        c.owner->notifyHost(1, index);
}

bool KT_PresetReader::parameterLine(const char* name, const char* value)
{
    if (c.mCurrentModule < 0 || !c.mParamsInfo)
        return false;
    if (mTranslate && mAdapter) {
        const char* translated = mAdapter->translateName(name);
        if (translated)
            name = translated;
    }
    KT_AudioObject* module = c.moduleAt(c.mCurrentModule);
    if (!module)
        return false;
    const int base = module->getParameterBase();
    const int count = module->getNumParameters(false);
    if (base < 0 || count <= 0 || base + count > c.mN)
        return false;
    // Round robin from the parameter after the last one found: a text in table order finds each at once.
    int index = -1;
    int cursor = (mLastFound >= base && mLastFound < base + count) ? mLastFound + 1 : base;
    for (int k = 0; k < count; ++k, ++cursor) {
        if (cursor >= base + count)
            cursor = base;
        if (parameterMatches(c.mParamsInfo[cursor], name)) {
            index = cursor;
            break;
        }
    }
    if (index < 0)
        return false;
    mLastFound = index;
    KT_parameter& p = c.mParamsInfo[index];
    KT_ParaMan::markFlags(p, KT_parameter::kPending, false);
    const int kind = p.kind();
    if (((p.flags & (KT_parameter::kLocked | KT_parameter::kKeptByPresets)) && mMode != 1)
        || ((p.flags2 & KT_parameter::kNotPasted) && mMode == 2) || (p.flags & mSkip)
        || kind == KT_parameter::kKindMeter || kind > KT_parameter::kKindReference)
        return true;

    float v = 0;
    switch (kind) {
    case KT_parameter::kKindInteger: {
        const size_t length = std::strlen(value);
        if (value[0] == '\'') {
            const std::string entry(value + 1, length >= 2 && value[length - 1] == '\'' ? length - 2 : length - 1);
            const KT_NameCell* names = nullptr;
            const int n = c.getValueStrings(index, &names);
            bool listed = false;
            for (int k = 0; names && k < n && !listed; ++k) {
                if (entry == std::string(names[k].text, strnlen(names[k].text, sizeof names[k].text))) {
                    v = p.min + float(k);
                    listed = true;
                }
            }
            if (!listed)
                fault(std::string(p.shortName) + "='" + entry + "' names no entry of its list");
        } else {
            if (!wholeNumber(value))
                fault(std::string(p.shortName) + "=" + value + " is not a whole number");
            int n = scanInt(value);
            if (p.flags & KT_parameter::kModSource) {
                // Sources the text lists map by name; those it counts beyond its list follow the engine's own.
                const int listed = int(mSources.size());
                if (listed > 0 && n >= 0 && n < listed)
                    n = mSources[size_t(n)];
                else if (listed > 0 && n > listed)
                    n = n - listed + c.mNumSources;
                if (float(n) > p.max)
                    n = 0;
            }
            if (p.flags & KT_parameter::kModSourceSecondNames)
                n = (n >= 0 && n < int(mVCA.size())) ? mVCA[size_t(n)] : 0;
            v = float(n);
        }
        if (p.moduleIndex == c.moduleIndex && v > 100 && std::strcmp(p.longName, "Revision") == 0) {
            // The value went through float, where the top of the int range rounds up past it.
            const int revision = KT_ScriptMath::toInt(v);
            c.mLoadedRevision = revision;
            KT_Shared::store(c.mOutdated, revision >= 16843 ? 1.0f : 0.0f);
            mRevision = revision;
        }
        break;
    }
    case KT_parameter::kKindContinuous:
    case KT_parameter::kKindContinuous2: {
        bool whole = false;
        v = decimalNumber(value, whole);
        if (!whole)
            fault(std::string(p.shortName) + "=" + value + " is not a number");
        break;
    }
    case KT_parameter::kKindData: {
        const size_t length = std::strlen(value);
        if ((p.flags & KT_parameter::kValueList) && (value[0] == '\'' || value[0] == '"') && length >= 3) {
            debugPrint("k_VariableList '%s' - %d", value, int(length));
            const std::string inner(value + 1, length - 2);
            c.setParameterValueComplex(index, inner.c_str(), int(inner.size()) + 1);
            return true;
        }
        bool ok = false;
        const int chunk = scanInt(value, &ok);
        if (!ok || chunk < 0)
            debugPrint("CHUNK INDEX UNDEFINED - '%s'", value);
        int size = 0;
        const uint8_t* data = ok && chunk >= 0
            ? KT_ParaMan::findBinaryChunk(mBinary, mBinarySize, chunk, &size, p.flags & KT_parameter::kByteData)
            : nullptr;
        if (!data) {
            debugPrint("CHUNK IS NULL - %s %s\n", module->getName(), p.longName);
            fault(std::string(p.shortName) + " has no binary record");
            return true;
        }
        c.setParameterValueComplex(index, data, size);
        return true;
    }
    case KT_parameter::kKindReference: {
        std::string targetModule, targetParameter;
        if (!splitTarget(value, targetModule, targetParameter)) {
            fault(std::string(p.shortName) + "=" + value + " names no parameter");
            return true;
        }
        if (targetModule == "none") {
            apply(index, -1);
            return true;
        }
        const int target = findParameter(targetModule.c_str(), targetParameter.c_str());
        if (target < 0)
            return true;
        v = float(target);
        break;
    }
    default:
        return true;
    }
    const float current = c.getParameterValue(index, false);
    if (v != current || std::isnan(v) || std::isnan(current))
        apply(index, v);
    return true;
}

void KT_PresetReader::option(const char* name, const char* value)
{
    if (!c.mOptionLines || name[0] != '!' || !c.owner)
        return;
    KT_AudioMan& engine = *c.owner;
    if (std::strcmp(name, "!EDITOR") == 0) {
        if (std::strcmp(value, "YES") == 0)
            engine.setEngineProperty(0, 1);
    } else if (std::strcmp(name, "!EDITOR_WIDTH") == 0) {
        engine.setEngineProperty(7, scanInt(value));
    } else if (std::strcmp(name, "!EDITOR_HEIGHT") == 0) {
        engine.setEngineProperty(8, scanInt(value));
    } else if (std::strcmp(name, "!MIDI_LATENCY_OFFSET") == 0) {
        engine.setEngineProperty(6, std::strcmp(value, "NO") == 0 ? 1 : 0);
    } else if (std::strcmp(name, "!DEBUG_SOME_MIDI_NOTE_CASES") == 0) {
        if (std::strcmp(value, "YES") == 0)
            engine.setEngineProperty(5, 1);
    } else if (std::strcmp(name, "!PRINT_PUBLIC_PARAMS") == 0) {
        if (std::strcmp(value, "YES") == 0)
            engine.setEngineProperty(2, 1);
    } else if (std::strcmp(name, "!PRINT_BINARY_STATE") == 0) {
        if (std::strcmp(value, "YES") == 0)
            engine.setEngineProperty(3, 1);
    } else if (std::strcmp(name, "!SMOOTH_MIDI_CTRLS") == 0) {
        static constexpr const char* kModes[3] = { "OFF", "LIGHT", "SMOOTH" };
        for (int k = 0; k < 3; ++k)
            if (std::strcmp(value, kModes[k]) == 0)
                engine.setEngineProperty(4, k);
    }
}

void KT_PresetReader::applyAutomaticFeatures()
{
    // Auto Tag Features: "on load" always, "if empty" when the preset brought no features of its own.
    constexpr int kOnLoad = 1;
    constexpr int kIfEmpty = 2;
    auto* engine = dynamic_cast<KT_ParaManEngine*>(c.owner);
    int mode = 0;
    if (!engine || !engine->getPreferenceValue(AutoTag_Features::kKey, mode))
        return;
    KT_ParaMan::MetaBuffer& features = c.mMeta[kFeatures];
    const bool empty = !features.text || features.text[0] == 0;
    if (mode != kOnLoad && !(mode == kIfEmpty && empty))
        return;
    const std::string tags = engine->getAutomaticFeatureText();
    if (tags.empty())
        return;
    if (!features.text || int(tags.size()) >= features.capacity)
        c.allocateBuffers(0, 0, 0, 0, int(tags.size()) + 1, 0, 0);
    if (!features.text || int(tags.size()) >= features.capacity)
        return;
    std::memset(features.text, 0, size_t(features.capacity));
    std::memcpy(features.text, tags.data(), tags.size());
}

void KT_PresetReader::finish()
{
    if (mDefaults == 1 && mMode != 2 && c.mParamsInfo) {
        for (int k = 0; k < 7; ++k) {
            KT_ParaMan::MetaBuffer& meta = c.mMeta[k];
            if (!mKeyFound[k] && meta.text)
                std::memset(meta.text, 0, size_t(meta.capacity));
        }
        applyAutomaticFeatures();
        if (mProgramRead != 0)
            c.setProgram(mProgramRead, false);
        for (int i = 0; i < c.mN; ++i) {
            KT_parameter& p = c.mParamsInfo[i];
            if (!(p.flags & KT_parameter::kPending))
                continue;
            KT_ParaMan::markFlags(p, KT_parameter::kPending, false);
            if (mKeepMissing)
                continue;
            if (p.flags
                & (KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu | KT_parameter::kLocked
                   | KT_parameter::kKeptByPresets))
                continue;
            const int kind = p.kind();
            if (kind == KT_parameter::kKindData) {
                KT_AudioObject* module = c.moduleAt(p.moduleIndex);
                if (module && module->handleMissingParameter(p.indexInModule))
                    continue;
                if (p.type == KT_parameter::kTypeTextBlock)
                    c.setParameterValueComplex(i, "", 1);
                else
                    debugPrint(KT_LogLevel::warning, "couldn't set %s:%s to default value", module ? module->getName() : "", p.longName);
            } else if (kind != KT_parameter::kKindMeter && kind <= KT_parameter::kKindReference) {
                apply(i, p.defaultValue);
            }
        }
    }
    // Marks a reading set but did not clear (a "#defaults" header in a module paste) do not outlive it.
    if (mDefaults == 1 && mMode == 2 && c.mParamsInfo)
        markAllPending(false);
    {
        // The adapter's and the modules' changes at the end of a load jump to their values.
        c.mImmediateApplications.fetch_add(1, std::memory_order_acq_rel);
        const KT_STD::ScopeExit applied([this] { c.mImmediateApplications.fetch_sub(1, std::memory_order_acq_rel); });
        if (mAdapter)
            mAdapter->finish();
        int mode = mMode;
        c.sendMessage(0, KT_ParaMan::kMessageStateLoad,
                      mRevision != kNoRevision ? mRevision : KT_CoreParams::kRevision, &mode);
    }
    if (mDecodedSize >= 0 && mBinary
        && std::memcmp(mBinary + mDecodedSize + 4, kGuard, sizeof kGuard) != 0) {
        debugPrint(KT_LogLevel::warning, "WARNING: Buffer Overrun detected!");
        debugPrint("Memory address %d should read '%s', but found '%.13s' instead.", mDecodedSize + 4, kGuard,
                   reinterpret_cast<const char*>(mBinary + mDecodedSize + 4));
        debugPrint("Memory has been altered over the maximum boundary of %d bytes.", mDecodedSize);
    }
}

void KT_PresetReader::end()
{
    mCompiler.reset();
    releaseBinary();
    if (mMode != 2)
        c.restartSmoothing();
    c.mCurrentModule = mSavedModule;
    c.mReadPosition = mSavedPosition;
    --c.mNesting;
    c.mLoading = c.mNesting >= 0;
}

bool KT_ParaMan::readHostState(const char* text, int length, int mode)
{
    if (!text || length <= 0) {
        debugPrint("KT_ParaMan::readHostState: no state to read");
        return false;
    }
    if (mode < 0 || mode > 1)
        mode = 0;
    if (!hasStateLine(text, length)) {
        debugPrint(KT_LogLevel::error, "ERROR: %d bytes that hold no state are refused; the parameters keep their values", length);
        return false;
    }
    KT_PresetReader reader(*this, text, length, mode, true);
    return readOrPutBack([&] {
        reader.run();
        if (reader.faults() == 0)
            return true;
        debugPrint(KT_LogLevel::error, "ERROR: a damaged state is refused (%s; %d faults); the parameters keep their values",
                   reader.firstFault().c_str(), reader.faults());
        return false;
    });
}

bool KT_ParaMan::readOrPutBack(const std::function<bool()>& read)
{
    // Whatever the reading writes is put back unless it ends as its caller needs: refused, or thrown out of
    // (memory running out in the reader or a module's handler) after it applied values.
    const StateSnapshot before = takeStateSnapshot();
    bool whole = false;
    const KT_STD::ScopeExit putBack([&] {
        if (whole)
            return;
        try {
            restoreStateSnapshot(before);
        } catch (...) {
            KT_STD::logCurrentException("KT_ParaMan: putting back the state from before a reading");
        }
    });
    whole = read();
    return whole;
}

int KT_ParaMan::readSetting(const char* text, int length, int mode)
{
    if (!text || length <= 0) {
        debugPrint("KT_ParaMan::readSetting: no text to read");
        return 0;
    }
    if (mode < 0 || mode > 2)
        mode = 0;
    KT_PresetReader reader(*this, text, length, mode);
    const auto read = [&] {
        reader.run();
        if (!reader.outOfMemory())
            return true;
        debugPrint(KT_LogLevel::error, "ERROR: the text is not read whole for want of memory (%s); the parameters keep their values",
                   reader.firstFault().c_str());
        return false;
    };
    // A preset is read leniently, but one that cannot be read whole for want of memory leaves the instance as
    // it was. A module paste changes only its module and is read as it comes.
    if (mode == 2)
        return read() ? 0 : -1;
    return readOrPutBack(read) ? 0 : -1;
}
