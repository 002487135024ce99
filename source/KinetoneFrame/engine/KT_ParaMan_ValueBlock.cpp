#include "KT_ParaMan.h"

#include "KT_AudioMan.h"
#include "KT_ProcessInfo.h"
#include "KT_ScopeExit.h"
#include "KT_SharedValue.h"
#include "KT_parameter.h"

#include <boost/endian/conversion.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

// The parameter value block of the MIDI program bank: records of (size, index, data) on 4-byte boundaries,
// little-endian, the program number first, closed by a record of size 0. It lives in the text buffer.

namespace {

using boost::endian::load_little_u16;
using boost::endian::load_little_u32;
using boost::endian::store_little_u16;
using boost::endian::store_little_u32;

constexpr uint16_t kProgramRecord = 0xFFFF;
constexpr uint16_t kFirstReserved = 0xFFF1;
constexpr uint32_t kNotInBlock = KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu
    | KT_parameter::kKeptByPresets;

size_t padded(size_t n)
{
    return (n + 3) & ~size_t(3);
}

} // namespace

const void* KT_ParaMan::getParameterChunk(int* length)
{
    mCurrentModule = -1;
    // What goes in, and its size: the buffer is made large enough before anything is written, so a bank
    // built before any state was saved gets its block too. Every module's values go in, active in the
    // circuit or not: applying the block must give what loading the program's file gives, and a load sets
    // every module. The circuit's answer would also be no guide: it may still be that of the sound before
    // (values waiting for the audio thread), and a module its reader hears directly, not through a
    // modulation selector, counts as idle though the sound uses it.
    struct Item {
        int index;
        int size;
    };
    auto forEach = [this](auto&& visit) {
        for (int i = 0; i < mN; ++i) {
            const KT_parameter& p = mParamsInfo[i];
            const int kind = p.kind();
            if (kind == KT_parameter::kKindMeter || (p.flags & kNotInBlock))
                continue;
            if (kind == KT_parameter::kKindData)
                visit(Item { i, static_cast<int>(p.max) });
            else if (kind <= KT_parameter::kKindReference)
                visit(Item { i, 4 });
        }
    };
    size_t needed = 8 + 4;
    if (mParamsInfo)
        forEach([&needed](const Item& item) { needed += 4 + padded(size_t(item.size > 0 ? item.size : 0)); });
    if (!ensureTextBuffer(needed)) {
        if (length)
            *length = 0;
        return nullptr;
    }
    uint8_t* block = reinterpret_cast<uint8_t*>(mPresetText);
    const size_t capacity = size_t(mPresetTextCapacity) * 4;
    std::memset(block, 0, capacity);
    size_t at = 0;
    auto fits = [&](size_t bytes) { return at + bytes + 4 <= capacity; };
    store_little_u16(block, 4);
    store_little_u16(block + 2, kProgramRecord);
    store_little_u32(block + 4, uint32_t(getProgram()));
    at = 8;
    if (mParamsInfo) {
        forEach([&](const Item& item) {
            const KT_parameter& p = mParamsInfo[item.index];
            if (p.kind() == KT_parameter::kKindData) {
                const void* data = complexData(item.index);
                const size_t size = size_t(item.size > 0 ? item.size : 0);
                if (!data || size == 0 || size > 0xFFFF || !fits(4 + padded(size)))
                    return;
                store_little_u16(block + at, uint16_t(size));
                store_little_u16(block + at + 2, uint16_t(item.index));
                std::memcpy(block + at + 4, data, size);
                at += 4 + padded(size);
                return;
            }
            if (!fits(8) || item.index >= kFirstReserved)
                return;
            // An integer's own value, not its module's storage; a change still waiting for the audio
            // thread counts as made.
            float value = getParameterValue(item.index, false);
            float waiting = 0;
            if (p.kind() == KT_parameter::kKindInteger && !handedOverValue(item.index, waiting))
                value = KT_Shared::load(mBlock->values[item.index]);
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            store_little_u16(block + at, 4);
            store_little_u16(block + at + 2, uint16_t(item.index));
            store_little_u32(block + at + 4, bits);
            at += 8;
        });
    }
    // The closing record of size 0; the reported length covers it and nothing beyond it.
    if (length)
        *length = int(at + 4);
    return block;
}

bool KT_ParaMan::beginValueBlock()
{
    // Cheap first look: while a save reads, a block neither begins nor disturbs the save's word.
    if (mSaveReading.load(std::memory_order_seq_cst) != 0)
        return false;
    // The mark goes before any value of the block (acquire): a view that sees one of them sees the mark when it
    // looks again, since that second look is a release read-modify-write of the same word.
    mValueBlocks.fetch_add(kBlockBegun | kBlockApplying, std::memory_order_seq_cst);
    // Mark first, then the save's flag; the save raises its flag, then looks at the word: of a block and a save
    // crossing here, either the block sees the flag or the save sees the block's mark and waits for its end.
    if (mSaveReading.load(std::memory_order_seq_cst) != 0) {
        cancelValueBlock();
        return false;
    }
    return true;
}

void KT_ParaMan::cancelValueBlock()
{
    // Nothing of the block was applied: the word goes back to what it was, and a view meanwhile stands.
    mValueBlocks.fetch_sub(kBlockBegun | kBlockApplying, std::memory_order_release);
}

void KT_ParaMan::endValueBlock()
{
    // Every value of the block before the mark goes: a view that finds no block applying sees them all.
    mValueBlocks.fetch_sub(kBlockApplying, std::memory_order_release);
}

void KT_ParaMan::setParameterChunk(const void* chunk)
{
    // Held back only while a save reads its view, which takes no longer than one view.
    while (!tryParameterChunk(chunk))
        std::this_thread::yield();
}

void KT_ParaMan::applyParameterChunk(const void* chunk)
{
    sendMessage(0, kMessageStateLoad, 0, nullptr);
    {
        // The block's values jump to the program's; the end of the load is announced with changes smoothed.
        // Smoothing restarts however the records end.
        mImmediateApplications.fetch_add(1, std::memory_order_acq_rel);
        const KT_STD::ScopeExit applied([this] {
            restartSmoothing();
            mImmediateApplications.fetch_sub(1, std::memory_order_acq_rel);
        });
        stopSmoothing();
        applyRecords(static_cast<const uint8_t*>(chunk));
    }
    sendMessage(0, kMessageStateLoad, KT_CoreParams::kRevision, nullptr);
}

void KT_ParaMan::applyRecords(const uint8_t* at)
{
    while (at && mParamsInfo) {
        const uint16_t size = load_little_u16(at);
        if (size == 0)
            break;
        const uint16_t index = load_little_u16(at + 2);
        const uint8_t* data = at + 4;
        at += 4 + padded(size);
        if (index == kProgramRecord) {
            setProgram(int32_t(load_little_u32(data)), false);
            continue;
        }
        if (index >= kFirstReserved || index >= mN)
            continue;
        const KT_parameter& p = mParamsInfo[index];
        if (flagsOf(p) & KT_parameter::kLocked)
            continue;
        const int kind = p.kind();
        if (kind == KT_parameter::kKindData) {
            setParameterValueComplex(index, data, 0);
        } else if (kind == KT_parameter::kKindInteger || kind == KT_parameter::kKindContinuous
                   || kind == KT_parameter::kKindContinuous2 || kind == KT_parameter::kKindReference) {
            const uint32_t bits = load_little_u32(data);
            float value;
            std::memcpy(&value, &bits, 4);
            setParameterValue(index, true, value, 44100.0f);
        }
    }
}

namespace {
constexpr uint32_t kReadMarks = KT_parameter::kLocked | KT_parameter::kPending;
}

KT_ParaMan::StateSnapshot KT_ParaMan::takeStateSnapshot()
{
    StateSnapshot snapshot;
    for (int k = 0; k < 7; ++k)
        if (mMeta[k].text)
            snapshot.meta[k].assign(mMeta[k].text, strnlen(mMeta[k].text, size_t(mMeta[k].capacity)));
    const KT_ProcessInfo* info = mInfo ? mInfo : (owner ? owner->getProcessInfo() : nullptr);
    snapshot.program = mProgram;
    snapshot.hostProgram = info ? info->currentProgram : mProgram;
    snapshot.loadedRevision = mLoadedRevision;
    snapshot.outdated = KT_Shared::load(mOutdated);
    snapshot.patchNamed = mPatchNamed;
    if (!mParamsInfo)
        return snapshot;
    snapshot.values.resize(size_t(mN));
    snapshot.data.resize(size_t(mN));
    snapshot.marks.resize(size_t(mN));
    for (int i = 0; i < mN; ++i) {
        const KT_parameter& p = mParamsInfo[i];
        snapshot.marks[size_t(i)] = flagsOf(p) & kReadMarks;
        if (p.kind() == KT_parameter::kKindData) {
            // Data a state never holds (the modules' displays, computed on request from what the audio
            // thread renders) is neither taken nor put back.
            if (p.flags & (KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu))
                continue;
            const auto* data = static_cast<const uint8_t*>(complexData(i));
            if (data && p.max > 0)
                snapshot.data[size_t(i)].assign(data, data + size_t(p.max));
        } else if (p.kind() != KT_parameter::kKindMeter) {
            snapshot.values[size_t(i)] = getParameterValue(i, false);
        }
    }
    return snapshot;
}

void KT_ParaMan::restoreStateSnapshot(const StateSnapshot& snapshot)
{
    const KT_ProcessInfo* info = mInfo ? mInfo : (owner ? owner->getProcessInfo() : nullptr);
    if (mParamsInfo && snapshot.values.size() == size_t(mN)) {
        const float sampleRate = info ? info->sampleRate : 44100.0f;
        for (int i = 0; i < mN; ++i) {
            const KT_parameter& p = mParamsInfo[i];
            if (p.kind() == KT_parameter::kKindData) {
                const std::vector<uint8_t>& before = snapshot.data[size_t(i)];
                const auto* now = static_cast<const uint8_t*>(complexData(i));
                if (!before.empty() && (!now || std::memcmp(now, before.data(), before.size()) != 0))
                    setParameterValueComplex(i, before.data(), int(before.size()));
            } else if (p.kind() != KT_parameter::kKindMeter && p.kind() <= KT_parameter::kKindReference) {
                const float before = snapshot.values[size_t(i)];
                const float now = getParameterValue(i, false);
                if (std::memcmp(&before, &now, sizeof before) == 0)
                    continue;
                setParam(i, true, before, sampleRate);
                if (owner)
                    owner->notifyHost(1, i);
            }
        }
        // The audio thread reads the other bits of these flags meanwhile.
        for (int i = 0; i < mN; ++i) {
            const uint32_t marks = snapshot.marks[size_t(i)];
            if ((flagsOf(mParamsInfo[i]) & kReadMarks) == marks)
                continue;
            markFlags(mParamsInfo[i], KT_parameter::kLocked, (marks & KT_parameter::kLocked) != 0);
            markFlags(mParamsInfo[i], KT_parameter::kPending, (marks & KT_parameter::kPending) != 0);
        }
    }
    // A reading only grows the meta buffers, so each text from before fits where it was.
    for (int k = 0; k < 7; ++k) {
        MetaBuffer& meta = mMeta[k];
        if (!meta.text || meta.capacity <= 0)
            continue;
        const std::string& before = snapshot.meta[k];
        if (before == std::string_view(meta.text, strnlen(meta.text, size_t(meta.capacity))))
            continue;
        std::memset(meta.text, 0, size_t(meta.capacity));
        std::memcpy(meta.text, before.data(), std::min(before.size(), size_t(meta.capacity - 1)));
    }
    mLoadedRevision = snapshot.loadedRevision;
    KT_Shared::store(mOutdated, snapshot.outdated);
    mPatchNamed = snapshot.patchNamed;
    if (mProgram != snapshot.program || (info && info->currentProgram != snapshot.hostProgram)) {
        setProgram(snapshot.hostProgram, false); // its listeners hear the number from before again
        mProgram = snapshot.program;
    }
}
