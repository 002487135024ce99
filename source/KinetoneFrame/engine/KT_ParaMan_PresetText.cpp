#include "KT_ParaMan.h"
#include "KT_Console.h"

#include "KT_AudioMan.h"
#include "KT_BinaryChunk.h"
#include "KT_DataFolders.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_MetaFields.h"
#include "KT_NumberText.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"
#include "KT_ScopeExit.h"
#include "KT_SharedValue.h"
#include "KT_Text.h"
#include "KT_parameter.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

// The preset text writer: the whole engine state as text (meta block, header lines, one "#cm=" section per
// module with name=value lines and "#lock" lines) and the data blocks of complex parameters in a binary
// section encoded by the letter codec.

namespace {

constexpr const char* kSourceFile = "source/KinetoneFrame/KT_ParaMan_PresetText";
constexpr int kPieceSize = 256;
constexpr size_t kMinBinaryBuffer = 16384;
constexpr uint32_t kRecordTag = 0x414D6263; // 'c' 'b' 'M' 'A'
// Tries to take a state's view beside value blocks applied meanwhile, each after a yield, before the save holds
// the blocks back while it reads. While it does, only a block begun before can keep it waiting: it is waited for
// after yields, then after sleeps of 100 us; after about two seconds of them the log says the save still waits.
constexpr int kQuickWaits = 64;
constexpr int kLongWait = kQuickWaits + 20000;
constexpr const char* kBinaryHeader = "\n\n// Section for ugly compressed binary Data\n// DON'T TOUCH THIS\n\n$$$$%d\n";

// Meta buffers in the order the module keeps them, and the order the text lists them.
enum Meta { kAuthor, kDescription, kUsage, kCategories, kFeatures, kCharacter, kBank };
struct MetaKey {
    int meta;
    const char* key;
    bool escaped; // a text; the others are tag lists, of which only what would end the value is escaped
};
constexpr MetaKey kMetaKeys[7] = {
    { kBank, "Bank:\n'", true },           { kAuthor, "Author:\n'", true },
    { kDescription, "Description:\n'", true }, { kUsage, "Usage:\n'", true },
    { kCategories, "Categories:\n'", false }, { kFeatures, "Features:\n'", false },
    { kCharacter, "Character:\n'", false },
};

// Integer values are written rounded half away from zero.
long roundedInt(float v)
{
    return std::isfinite(v) ? std::lround(std::clamp(v, -2.0e9f, 2.0e9f)) : 0;
}

int complexSize(const KT_parameter& p)
{
    return p.max > 0 && p.max < 2.0e9f ? static_cast<int>(p.max) : 0;
}

// Every piece goes whole onto the end of the text: the buffer grows with it, so nothing is cut or measured.
int appendPiece(KT_ParaMan*, const char* piece, void* user)
{
    static_cast<std::string*>(user)->append(piece);
    return 0;
}

// A preset buffer grown to bytes, the old one freed only once the new one exists; null when memory ran out
// (the allocator has logged it), the old buffer kept whole. Loads and saves then fail as a buffer they cannot
// have makes them fail, never into the host.
void* replaceBlock(void* old, size_t bytes, int line)
{
    try {
        return KT_STD::trackedReplace(old, bytes, 16, kSourceFile, line);
    } catch (const char*) {
        debugPrint(KT_LogLevel::error, "ERROR: no memory for a preset buffer of %s bytes",
                   KT_STD::DecimalText(double(bytes), 0).c_str());
        return nullptr;
    }
}

void put32(uint8_t* at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        at[k] = uint8_t(v >> (8 * k));
}

} // namespace

// ---- buffers ---------------------------------------------------------------------------------------------

bool KT_ParaMan::ensureTextBuffer(size_t bytes)
{
    const size_t units = (bytes + 3) / 4;
    if (units > size_t(INT32_MAX / 4)) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_ParaMan: state of %s bytes is too large",
                   KT_STD::DecimalText(double(bytes), 0).c_str());
        return false;
    }
    if (!mPresetText || size_t(mPresetTextCapacity) < units) {
        void* grown = replaceBlock(mPresetText, units * 4, __LINE__);
        if (!grown)
            return false;
        mPresetText = static_cast<char*>(grown);
        mPresetTextCapacity = int(units);
    }
    return true;
}

uint8_t* KT_ParaMan::ensureBinaryBuffer(int level, size_t bytes)
{
    BinaryBuffer& buffer = mBinary[std::clamp(level, 0, kMaxNesting - 1)];
    if (!buffer.data || buffer.capacity < bytes) {
        void* grown = replaceBlock(buffer.data, bytes, __LINE__);
        if (!grown)
            return nullptr;
        buffer.data = static_cast<uint8_t*>(grown);
        buffer.capacity = bytes;
    }
    return buffer.data;
}

void KT_ParaMan::returnBinaryBuffer(int level, BinaryBuffer held)
{
    BinaryBuffer& buffer = mBinary[std::clamp(level, 0, kMaxNesting - 1)];
    if (buffer.data)
        KT_STD::trackedFree(buffer.data, kSourceFile, __LINE__);
    buffer = held;
}

void KT_ParaMan::releasePresetBuffers()
{
    if (mPresetText)
        KT_STD::trackedFree(mPresetText, kSourceFile, __LINE__);
    mPresetText = nullptr;
    mPresetTextCapacity = 0;
    for (BinaryBuffer& buffer : mBinary) {
        if (buffer.data)
            KT_STD::trackedFree(buffer.data, kSourceFile, __LINE__);
        buffer = BinaryBuffer {};
    }
}

const void* KT_ParaMan::complexData(int index)
{
    const KT_parameter* p = getParamInfo(index);
    KT_AudioObject* module = p ? moduleAt(p->moduleIndex) : nullptr;
    if (!module)
        return nullptr;
    if (const void* data = module->getParameterPointer(p->indexInModule))
        return data;
    return module->getParameterData(p->indexInModule);
}

void KT_ParaMan::stopSmoothing()
{
    if (!mBlock)
        return;
    // The smoothing list belongs to the audio thread while it processes: it empties the list itself,
    // before it applies the changes handed over after this request.
    if (handsOver()) {
        mStopSmoothingRequested.store(true, std::memory_order_release);
        return;
    }
    stopSmoothingNow();
}

void KT_ParaMan::stopSmoothingNow()
{
    for (int k = 0; k < mBlock->activeSmoothing; ++k)
        mBlock->smoothing[mBlock->activeList[k]].stepsLeft = 0;
    mBlock->activeSmoothing = 0;
}

void KT_ParaMan::restartSmoothing()
{
    // While processing runs the next block opens smoothing anyway; the load's own changes were handed
    // over as immediate ones.
    if (mBlock && !handsOver())
        mBlock->activeSmoothing = -1;
}

// ---- the text --------------------------------------------------------------------------------------------

int32_t KT_ParaMan::steeringValue(int position, const int32_t& stored) const
{
    const int index = parameterBase + fixedBase() + position;
    float handed = 0;
    if (mParamsInfo && index >= 0 && index < mN && handedOverValue(index, handed))
        return int32_t(roundedInt(handed));
    return KT_Shared::load(stored);
}

template <class Read>
std::optional<uint64_t> KT_ParaMan::readSettled(const Read& read, bool waitForBlock, int& tries)
{
    // A value block (a MIDI program change, often on the audio thread) is applied value by value in
    // microseconds: a read made while one was applied is made again. Blocks applied back to back would keep
    // it from ever settling, so after a few tries the reader holds new blocks back while it reads (the audio
    // thread keeps a program change it cannot apply owed for its next block, and never waits).
    // Every read counts as a try, and so does a look refused because a block was being applied; looks again at
    // that unmoved word are the same try, waiting for the block to end.
    tries = 0;
    uint64_t refusedAt = ~uint64_t(0);
    const auto tryRead = [&](uint64_t before) {
        if (before != refusedAt)
            ++tries;
        refusedAt = ~uint64_t(0);
        if ((before & (kBlockBegun - 1)) != 0) {
            refusedAt = before;
            return false;
        }
        read();
        // A read that changes nothing but keeps every read before it, and that sees the mark of any block
        // whose values were read (their writer's mark is an acquire on this word).
        return mValueBlocks.fetch_add(0, std::memory_order_release) == before;
    };
    for (int attempt = 0; attempt < kViewTriesAlone; ++attempt) {
        const uint64_t before = mValueBlocks.load(std::memory_order_acquire);
        if (tryRead(before))
            return before / kBlockBegun;
        std::this_thread::yield();
    }
    // The flag first, then the word (both in one order with the block's mark and its look at the flag): a block
    // either sees the flag and stays owed, or began before and is waited for here.
    mSaveReading.fetch_add(1, std::memory_order_seq_cst);
    const KT_STD::ScopeExit lowered([this] { mSaveReading.fetch_sub(1, std::memory_order_seq_cst); });
    for (int wait = 1;; wait = std::min(wait + 1, kLongWait + 1)) {
        const uint64_t before = mValueBlocks.load(std::memory_order_seq_cst);
        if (tryRead(before))
            return before / kBlockBegun;
        if (!waitForBlock)
            return std::nullopt;
        if (wait == kLongWait) {
            // Only a block whose thread stopped inside it keeps the reader waiting this long. A view with some
            // values of each program would be saved for good, so the reader goes on waiting; the log says why.
            debugPrint(KT_LogLevel::error,
                       "ALERT! KT_ParaMan: a MIDI program change begun before this save was still being applied "
                       "after %d waits; the save waits until it ends",
                       wait);
        }
        if (wait < kQuickWaits)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void KT_ParaMan::takeSaveView(bool leaveOutInstance)
{
    int tries = 0;
    const KT_STD::ScopeExit counted([&] { mLastSaveViewTries.store(tries, std::memory_order_relaxed); });
    mSaveView.valueBlocks = readSettled([&] { readSaveView(leaveOutInstance); }, true, tries).value_or(0);
}

bool KT_ParaMan::settledPresetFile(std::string& file, uint64_t& valueBlocks)
{
    file.clear();
    valueBlocks = 0;
    const int index = parameterBase + fixedBase() + KT_CoreParams::PFile;
    if (!mParamsInfo || index < 0 || index >= mN)
        return true;
    const size_t size = size_t(complexSize(mParamsInfo[index]));
    std::string copy(size, '\0');
    int tries = 0;
    const std::optional<uint64_t> blocks = readSettled(
        [&] {
            const void* from = complexData(index);
            if (from)
                KT_Shared::loadBytes(copy.data(), from, size);
            else
                std::fill(copy.begin(), copy.end(), '\0');
        },
        false, tries);
    if (!blocks) {
        valueBlocks = mValueBlocks.load(std::memory_order_acquire) / kBlockBegun;
        return false;
    }
    valueBlocks = *blocks;
    file.assign(copy.c_str(), strnlen(copy.c_str(), size));
    return true;
}

std::string_view KT_ParaMan::viewPresetFile() const
{
    const size_t index = size_t(parameterBase + fixedBase() + KT_CoreParams::PFile);
    if (!mParamsInfo || index >= mSaveView.dataAt.size() || mSaveView.dataAt[index] < 0)
        return {};
    const size_t at = size_t(mSaveView.dataAt[index]);
    const size_t size = std::min(size_t(complexSize(mParamsInfo[index])), mSaveView.data.size() - at);
    const char* text = reinterpret_cast<const char*>(mSaveView.data.data() + at);
    return std::string_view(text, strnlen(text, size));
}

void KT_ParaMan::readSaveView(bool leaveOutInstance)
{
    // Taken in one go before a line is written: whatever changes while the text is made (automation, the
    // editor, the audio thread applying a hand-over, the preset saver's flag) reaches the next text.
    SaveView& view = mSaveView;
    view.selectedModule = steeringValue(KT_CoreParams::SelMod, mSelectedModule);
    view.patchFormat = steeringValue(KT_CoreParams::PForm, mPatchFormat);
    view.compression = steeringValue(KT_CoreParams::PComp, mPatchCompression);
    view.leaveOutInstance = leaveOutInstance || steeringValue(KT_CoreParams::Instnc0, mDoNotSaveInstance) != 0;
    const KT_ProcessInfo* info = mInfo ? mInfo : (owner ? owner->getProcessInfo() : nullptr);
    view.program = info ? KT_Shared::load(info->currentProgram) : KT_Shared::load(mProgram);
    const size_t count = size_t(mParamsInfo ? mN : 0);
    view.values.assign(count, 0.0f);
    view.data.clear();
    view.dataAt.assign(count, kNoData);
    for (int i = 0; mParamsInfo && i < mN; ++i) {
        const KT_parameter& p = mParamsInfo[i];
        const int kind = p.kind();
        if (kind == KT_parameter::kKindData) {
            // The blocks the binary section can hold: those of a state's data parameters.
            if (flagsOf(p) & (KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu))
                continue;
            const void* from = complexData(i);
            if (!from) {
                view.dataAt[size_t(i)] = kMissingData;
                continue;
            }
            const size_t at = view.data.size();
            view.data.resize(at + size_t(complexSize(p)));
            KT_Shared::loadBytes(view.data.data() + at, from, size_t(complexSize(p)));
            view.dataAt[size_t(i)] = int64_t(at);
        } else if (kind != KT_parameter::kKindMeter) {
            view.values[size_t(i)] = getParameterValue(i, false);
        }
    }
    const int modules = countModules();
    view.moduleActive.assign(size_t(std::max(modules, 0)), 1);
    for (int m = 0; m < modules; ++m) {
        KT_AudioObject* module = moduleAt(m);
        view.moduleActive[size_t(m)] = !module || module->isActiveInCircuit(module->getModuleIndex());
    }
}

void KT_ParaMan::createSetting(ReportProc report, void* user)
{
    if (!report) {
        KT_STD::consolePrintf("KT_ParaMan::createSetting: inParamReportProc is NULL!");
        return;
    }
    takeSaveView(false);
    writeSetting(report, user);
}

void KT_ParaMan::writeSetting(ReportProc report, void* user)
{
    const SaveView& view = mSaveView;
    const int32_t selectedModule = view.selectedModule;
    auto valueOf = [&view](int i) { return size_t(i) < view.values.size() ? view.values[size_t(i)] : 0.0f; };
    // Whether the module at that index was active when the view was taken.
    auto isActive = [&view](int m, KT_AudioObject* module) {
        if (m >= 0 && size_t(m) < view.moduleActive.size())
            return view.moduleActive[size_t(m)] != 0;
        return module->isActiveInCircuit(module->getModuleIndex());
    };
    char piece[kPieceSize];
    auto line = [&](const char* format, auto... args) {
        std::snprintf(piece, sizeof piece, format, args...);
        report(this, piece, user);
    };
    const bool annotated = view.patchFormat == 2;

    // 1. Meta block, for the whole engine only.
    bool allMeta = true, anyMeta = false;
    for (const MetaBuffer& meta : mMeta) {
        allMeta = allMeta && meta.text;
        anyMeta = anyMeta || (meta.text && meta.text[0]);
    }
    if (selectedModule == 0 && allMeta && anyMeta) {
        report(this, "/*@Meta\n\n", user);
        for (const MetaKey& key : kMetaKeys) {
            const MetaBuffer& meta = mMeta[key.meta];
            if (!meta.text[0])
                continue;
            report(this, key.key, user);
            const std::string value(meta.text, strnlen(meta.text, size_t(meta.capacity)));
            report(this, (key.escaped ? KT_STD::escape(value) : KT_STD::escapeMetaList(value)).c_str(), user);
            report(this, "'\n\n", user);
        }
        report(this, "*/\n\n", user);
    }

    // 2. Header lines.
    const KT_ProcessDescription* description = owner ? owner->getPluginConfig() : nullptr;
    line("#KT=%.31s\n", description ? description->sub : "");
    line("#Vers=%X\n", unsigned(view.program));
    report(this, "#Endian=little\n", user);
    if (annotated)
        report(this, "\n/*\n\n\tModulator Reference Table\n\n*/\n\n", user);
    line("#nm=%d\n", mSourceRecords ? mNumSources : 0);
    for (int s = 0; mSourceRecords && s < mNumSources; ++s)
        line("#ms=%.24s\n", mSourceRecords[s].name);
    line("#nv=%d\n", mVCARecords ? mNumVCA : 0);
    for (int s = 0; mVCARecords && s < mNumVCA; ++s)
        line("#mv=%.24s\n", mVCARecords[s].name);

    // 3. Modules and their parameters.
    mCurrentModule = -1;
    if (selectedModule != 0)
        KT_STD::consolePrintf("ParaMan selectedModule: %d\n", selectedModule);
    uint32_t skip = KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu;
    if (view.leaveOutInstance)
        skip |= KT_parameter::kKeptByPresets;
    bool written = true;
    const char* moduleShort = "";
    for (int i = 0; mParamsInfo && i < mN; ++i) {
        KT_parameter& p = mParamsInfo[i];
        if (selectedModule != 0 && p.moduleIndex != selectedModule) {
            KT_AudioObject* module = moduleAt(p.moduleIndex);
            if (!module) {
                debugPrint(KT_LogLevel::warning, "ALERT: Module with ID %d is NULL", p.moduleIndex);
                continue;
            }
            bool inside = false;
            for (KT_AudioObject* up = module->getParentModule(); up && !inside; up = up->getParentModule())
                inside = up->getModuleIndex() == selectedModule && (up->flags & 0x4);
            if (!inside)
                continue;
        }
        const int kind = p.kind();
        const uint32_t flags = flagsOf(p);
        if (kind == KT_parameter::kKindMeter || (flags & skip))
            continue;
        if (p.moduleIndex != mCurrentModule) {
            mCurrentModule = p.moduleIndex;
            KT_AudioObject* module = moduleAt(p.moduleIndex);
            moduleShort = module ? module->getShortName() : "";
            if (module && view.compression != 0 && selectedModule == 0 && !isActive(p.moduleIndex, module)) {
                written = false;
                continue;
            }
            written = true;
            if (annotated)
                line("\n/*\n\n\t%s\n\n*/\n\n", module ? module->getDisplayName() : "");
            std::snprintf(piece, sizeof piece, "#cm=%.31s\n", moduleShort);
            if (selectedModule != 0) {
                // A module copy names the module without its number: the paste target may be LFO2 for LFO1.
                size_t n = std::strlen(piece) - 1;
                for (int cut = 0; cut < 2 && n > 4 && static_cast<unsigned char>(piece[n - 1]) < 'A'; ++cut)
                    --n;
                piece[n] = '\n';
                piece[n + 1] = 0;
            }
            report(this, piece, user);
        } else if (!written) {
            continue;
        }

        switch (kind) {
        case KT_parameter::kKindInteger: {
            const long v = roundedInt(valueOf(i));
            const long k = roundedInt(float(v) - p.min);
            const KT_NameCell* names = nullptr;
            const int count = (p.flags & KT_parameter::kValueList) ? getValueStrings(i, &names) : 0;
            char value[48];
            if (names && k >= 0 && k < count)
                std::snprintf(value, sizeof value, "'%.31s'", names[k].text);
            else
                std::snprintf(value, sizeof value, "%ld", v);
            if (!annotated)
                line("%.31s=%s\n", p.shortName, value);
            else if (names && k >= 0 && k < count)
                line("%.31s=%s\t\t\t\t// %.59s=%.31s\n", p.shortName, value, p.longName, names[k].text);
            else
                line("%.31s=%s\t\t\t\t// %.59s\n", p.shortName, value, p.longName);
            break;
        }
        case KT_parameter::kKindContinuous:
        case KT_parameter::kKindContinuous2:
            if (annotated)
                line("%.31s=%s\t\t\t// %.59s\n", p.shortName, KT_STD::DecimalText(valueOf(i), 2).c_str(),
                     p.longName);
            else
                line("%.31s=%s\n", p.shortName, KT_STD::DecimalText(valueOf(i), 2).c_str());
            break;
        case KT_parameter::kKindData:
            mBinaryCount += complexSize(p) + 16;
            if (annotated)
                line("%.31s=%d\t\t\t\t// binary data for %.59s\n", p.shortName, mChunkCount++, p.longName);
            else
                line("%.31s=%d\n", p.shortName, mChunkCount++);
            markFlags(p, KT_parameter::kPending, true);
            break;
        case KT_parameter::kKindReference: {
            const long target = roundedInt(valueOf(i));
            const KT_parameter* t = target >= 0 ? getParamInfo(int(target)) : nullptr;
            KT_AudioObject* targetModule = t ? moduleAt(t->moduleIndex) : nullptr;
            const char* tail = annotated ? "\t// " : "";
            const char* longName = annotated ? p.longName : "";
            if (!t)
                line("%.31s=none:assigned%s%.59s\n", p.shortName, tail, longName);
            else
                line("%.31s=%.31s:%.31s%s%.59s\n", p.shortName, targetModule ? targetModule->getShortName() : "",
                     t->shortName, tail, longName);
            break;
        }
        default:
            break;
        }
        if (flags & KT_parameter::kLocked)
            line("#lock=%.31s:%.31s\n", moduleShort, p.shortName);
    }
}

void KT_ParaMan::clearPendingData()
{
    for (int i = 0; mParamsInfo && i < mN; ++i)
        if (mParamsInfo[i].kind() == KT_parameter::kKindData && (flagsOf(mParamsInfo[i]) & KT_parameter::kPending))
            markFlags(mParamsInfo[i], KT_parameter::kPending, false);
}

int KT_ParaMan::writeComplexParameters(uint8_t* destination, int capacity)
{
    int at = 0;
    for (int i = 0; mParamsInfo && i < mN; ++i) {
        KT_parameter& p = mParamsInfo[i];
        const uint32_t flags = flagsOf(p);
        if (p.kind() != KT_parameter::kKindData || !(flags & KT_parameter::kPending)
            || (flags & (KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu)))
            continue;
        markFlags(p, KT_parameter::kPending, false);
        const int size = complexSize(p);
        if (at + 16 + size > capacity)
            continue;
        uint8_t* record = destination + at;
        uint32_t bits;
        put32(record, kRecordTag);
        put32(record + 4, uint32_t(size));
        std::memcpy(&bits, &p.min, 4);
        put32(record + 8, bits);
        std::memcpy(&bits, &p.defaultValue, 4);
        put32(record + 12, bits);
        // The block as the text's view holds it: a program change meanwhile must not give the text one program
        // and the data another. A missing block still gets its record (zeros), so every later record stays with
        // its parameter.
        const int64_t from = size_t(i) < mSaveView.dataAt.size() ? mSaveView.dataAt[size_t(i)] : kMissingData;
        if (from >= 0 && size_t(from) + size_t(size) <= mSaveView.data.size()) {
            std::memcpy(record + 16, mSaveView.data.data() + from, size_t(size));
        } else {
            debugPrint("dataPtr == NULL");
            std::memset(record + 16, 0, size_t(size));
        }
        at += 16 + size;
    }
    return at;
}

const char* KT_ParaMan::getSetting(int* length, bool flag, const char* leading, bool leaveOutInstance)
{
    if (!leading)
        return getSetting(length, flag, LeadingLine(), leaveOutInstance);
    const std::string line(leading);
    return getSetting(
        length, flag, [&line](std::string_view, uint64_t) { return std::optional<std::string>(line); },
        leaveOutInstance);
}

const char* KT_ParaMan::getSetting(int* length, bool flag, const LeadingLine& leading, bool leaveOutInstance)
{
    (void)flag; // the text is the same for every kind of state request
    sendMessage(0, kMessageStateSave, 0, nullptr);

    // One pass over one view of the engine into a growing text: no measure that a later pass could outgrow
    // or fall short of, whatever changes meanwhile.
    takeSaveView(leaveOutInstance);
    std::string& written = mSaveText;
    written.clear();
    if (const std::optional<std::string> line = leading ? leading(viewPresetFile(), mSaveView.valueBlocks)
                                                        : std::nullopt) {
        written.append(*line);
        written.push_back('\n');
    }
    // The binary section holds exactly the data parameters this text numbers: no mark another text or a
    // reader left behind counts.
    clearPendingData();
    mBinaryCount = 0;
    mChunkCount = 0;
    writeSetting(appendPiece, &written);

    // S: the text as written with its terminator, rounded up to a multiple of 4; the binary section goes there.
    size_t s = written.size() + 1;
    s = (s + 3) & ~size_t(3);
    const size_t binary = size_t(std::max(mBinaryCount, 0));
    const size_t estimate = mSaveView.patchFormat != 0 ? s + binary * 2 : s + binary;
    // Room for the text and, behind it, the binary section at the codec's largest size.
    char header[160];
    const int headerLength = std::snprintf(header, sizeof header, kBinaryHeader, int(binary));
    const size_t needed = binary > 0 ? s + size_t(headerLength) + binaryChunkEncodedBound(binary) + 2 : s;
    // A state without its binary section would lose the data blocks: without room for both, nothing is saved.
    const size_t recordCapacity = std::max(kMinBinaryBuffer, 5 * binary);
    uint8_t* records = binary > 0 ? ensureBinaryBuffer(0, recordCapacity) : nullptr;
    if (!ensureTextBuffer(std::max(estimate * 4, needed)) || (binary > 0 && !records)) {
        debugPrint(KT_LogLevel::error, "ERROR: the state is not saved: no memory for its text");
        clearPendingData();
        if (length)
            *length = 0;
        sendMessage(0, kMessageStateSave, 1, nullptr);
        return "";
    }
    const size_t capacity = size_t(mPresetTextCapacity) * 4;
    std::memset(mPresetText, 0, capacity);
    std::memcpy(mPresetText, written.data(), written.size());

    size_t total = s;
    if (mBinaryCount > 0) {
        const int recordBytes = writeComplexParameters(records, int(recordCapacity));
        const int section = std::snprintf(header, sizeof header, kBinaryHeader, recordBytes);
        char* at = mPresetText + s - 1;
        std::memcpy(at, header, size_t(section));
        at += section;
        const int encoded = recordBytes > 0 ? encodeBinaryChunk(at, records, recordBytes) : 0;
        at[encoded] = '\n';
        at[encoded + 1] = 0;
        // The old terminator and the alignment padding become line feeds before the section.
        for (size_t k = s >= 9 ? s - 9 : 0; k <= s + 2; ++k) {
            if (mPresetText[k] == 0)
                mPresetText[k] = '\n';
        }
        total = s + size_t(section) + size_t(encoded) + 2;
    }
    if (length)
        *length = int(total);

    if (owner && owner->getEngineProperty(3) != 0)
        dumpState(mPresetText, int(total));
    sendMessage(0, kMessageStateSave, 1, nullptr);
    return mPresetText;
}

void KT_ParaMan::dumpState(const char* text, int length)
{
    debugPrint("kKT_Override_PrintBinaryState");
    const KT_ProcessDescription* description = owner ? owner->getPluginConfig() : nullptr;
    const auto folder = SFindProductDirectory(8, 0, description, 0);
    if (!folder || !description)
        return;
    char name[96];
    std::snprintf(name, sizeof name, "%.31s.%X.state.h", description->sub, unsigned(description->Version));
    const std::string path = (*folder / name).string();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        debugPrint(KT_LogLevel::warning, "can't do that file thing\n");
        return;
    }
    debugPrint("\n\nBINARY STATE\n\n");
    std::fprintf(file, "int initStateSize = %d;\n\n", length);
    std::fputs("char init_state[] = {\n", file);
    for (int k = 0; k < length; ++k) {
        if (k % 32 == 0)
            std::fputc('\n', file);
        std::fprintf(file, "%d,", int(static_cast<signed char>(text[k])));
    }
    std::fputs("\n};\n\n", file);
    std::fclose(file);
}
