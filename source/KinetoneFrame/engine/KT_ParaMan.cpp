/*
 * Gathers the parameters of the whole module tree into one flat table, indexed 0 to mN - 1, with
 * the storage address, smoothing state and host-visible number of each. The constructor fixes the
 * module's own parameter count from the pad and matrix sizes; buildParameterTable then runs once,
 * with the module tree in place, and fills the state block, the source lists and the defaults.
 * Lookups by index depend on that block and return null before it exists. applyCustomParamTable
 * can only rearrange an order that buildPublishedTable has already made.
 */
#include "KT_ParaMan.h"

#include "KT_AudioMan.h"
#include "KT_ConstantTables.h"
#include "KT_CustomParams.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ParaManEngine.h"
#include "KT_ProcessInfo.h"
#include "KT_ScriptKeyWords.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>

namespace {

constexpr const char* kSourceFile = "source/KinetoneFrame/KT_ParaMan";
constexpr float kBuildSampleRate = 44100.0f;
constexpr size_t kMaxCustomName = 22;
// The order is that of the Meta indices below and of kPositions in allocateBuffers; the three have
// to change together.
constexpr int kMetaMinimum[7] = { 128, 512, 512, 512, 512, 512, 128 };
enum Meta { kAuthor, kDescription, kUsage, kCategories, kFeatures, kCharacter, kBank };

// The memory is raw: no constructor runs, so callers fill it or construct in place. A count of
// zero still reserves one element.
template <class T>
T* allocArray(size_t count, int line)
{
    return static_cast<T*>(KT_STD::trackedAlloc(sizeof(T) * (count ? count : 1), 16, kSourceFile, line));
}

void freeBlock(void* block, int line)
{
    if (block)
        KT_STD::trackedFree(block, kSourceFile, line);
}

int categoryOf(uint32_t flags)
{
    // Bits 16 to 19 hold the category: flags of 0x30000 give 3. Category 0 means none.
    return static_cast<int>((flags >> 16) & 0xF);
}

} // namespace

KT_ParaMan::KT_ParaMan(KT_AudioMan* owner_, int x, int t, int c)
    : KT_AudioObject(owner_, "PCore: Core")
    , mEngine(dynamic_cast<KT_ParaManEngine*>(owner_))
{
    debugPrint("Starting REVISION %d", KT_CoreParams::kRevision);
    if (!mEngine)
        debugPrint(KT_LogLevel::warning, "ALERT! KT_ParaMan: the owner offers no engine services, the parameter table cannot be built");
    // The coordinate table has eight rows and the block header room for 65 pad targets.
    if (x < 0 || x > KT_CoreParams::kMaxCoordinates || t < 0 || c < 0
        || (x > 0 && t > KT_CoreParams::kMaxXYTargets / x)) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_ParaMan: XY pads %d x %d and %d matrix slots exceed the core module's limits", x, t, c);
        x = std::clamp(x, 0, KT_CoreParams::kMaxCoordinates);
        t = std::max(t, 0);
        // The limit is divided by x rather than t multiplied by it, which could overflow for a
        // large t. With 8 pads, 65 / 8 leaves 8 targets each. The test for x keeps the division
        // from hitting zero.
        if (x > 0)
            t = std::min(t, KT_CoreParams::kMaxXYTargets / x);
        c = std::max(c, 0);
    }
    mX = x;
    mT = t;
    mC = c;
    std::strcpy(mPatchFile, KT_CoreParams::kInitialPatchFile);
    mNumOwn = KT_CoreParams::ownParameterCount(mX, mT, mC);
    configure(kKindCoreParameters, mNumOwn, numChannels, 0, 0);
    try {
        mScratch = new KT_parameter("", "", 0, 0, 0, 0, 0);

        mKeyWords = new ParamKeyWords(*this);

        allocateBuffers(128, 512, 512, 512, 512, 512, 128);

        const char* api = mEngine ? mEngine->getPluginAPI() : "";
        api = api ? api : "";
        const size_t apiLength = std::strlen(api);
        // A name that contains AU is shortened to just that, unless it ends in an asterisk, in
        // which case it is kept whole.
        const bool au = std::strstr(api, "AU") != nullptr && (apiLength == 0 || api[apiLength - 1] != '*');
        copyName(mPluginAPI.text, au ? "AU" : api);
        copyName(mArchitecture.text, KT_CoreParams::kArchitecture);
        copyName(mBranch.text, KT_CoreParams::kBranch);
        copyName(mHash.text, KT_CoreParams::commitHash());
        buildMidiControllerOptionList(mControllerNames);
    } catch (...) {
        // A constructor that throws runs no destructor: what it had allocated goes here.
        release();
        throw;
    }
}

KT_ParaMan::~KT_ParaMan()
{
    release();
}

// Serves both the destructor and a constructor that failed halfway, so each step has to cope with
// members that were never allocated.
void KT_ParaMan::release()
{
    delete mKeyWords;
    releaseMeters();
    for (MetaBuffer& meta : mMeta)
        freeBlock(meta.text, __LINE__);
    freeBlock(mParamsInfo, __LINE__);
    freeBlock(mSourceRecords, __LINE__);
    freeBlock(mVCARecords, __LINE__);
    releasePresetBuffers();
    // A block that came in as paramStruct is not freed here; only one that buildParameterTable
    // allocated itself is.
    if (mOwnBlock)
        freeBlock(mBlock, __LINE__);
    delete mScratch;
}

void KT_ParaMan::allocateBuffers(int author, int description, int usage, int categories, int features,
                                 int character, int bank)
{
    const int requested[7] = { author, description, usage, categories, features, character, bank };
    for (int i = 0; i < 7; ++i) {
        MetaBuffer& meta = mMeta[i];
        // Buffers never shrink: a request below the minimum is raised to it, and one that fits the
        // present capacity keeps buffer and address. An author request of 100 therefore yields
        // 128.
        const int size = std::max(requested[i], kMetaMinimum[i]);
        if (meta.text && size <= meta.capacity)
            continue;
        // The old buffer goes only once its successor holds its text: memory running out at any of the seven
        // leaves every text as it was.
        char* grown = allocArray<char>(size_t(size), __LINE__);
        if (meta.text)
            std::memcpy(grown, meta.text, size_t(meta.capacity));
        freeBlock(meta.text, __LINE__);
        meta.text = grown;
        meta.capacity = size;
        // A buffer that moved must be what the storage table hands out from now on.
        if (mBlock) {
            static constexpr int kPositions[7] = { KT_CoreParams::MetaA, KT_CoreParams::MetaD, KT_CoreParams::MetaH,
                                                   KT_CoreParams::MetaCat, KT_CoreParams::MetaF,
                                                   KT_CoreParams::MetaCha, KT_CoreParams::MetaB };
            mBlock->storage[parameterBase + fixedBase() + kPositions[i]] = meta.text;
        }
    }
}

void KT_ParaMan::initPatchState()
{
    copyName(mPatchFile, KT_CoreParams::kInitialPatchFile);
    mLoadedRevision = KT_CoreParams::kInitialRevision;
}

KT_AudioObject* KT_ParaMan::rootModule()
{
    // The engine's main circuit, which holds every module; a core module outside a tree is its own root.
    KT_AudioObject* root = dynamic_cast<KT_AudioObject*>(getRoot());
    return root ? root : this;
}

// Answers for itself first, which works without any table. After that the process record's module
// array is used when there is one, and a search of the tree otherwise. Null means no such module.
KT_AudioObject* KT_ParaMan::moduleAt(int index)
{
    if (index == moduleIndex)
        return this;
    if (mInfo && mInfo->modules)
        return index >= 0 && index < mInfo->numModules ? mInfo->modules[index] : nullptr;
    return index >= 0 ? rootModule()->findByIndex(index) : nullptr;
}

int KT_ParaMan::countModules()
{
    if (mInfo && mInfo->modules)
        return mInfo->numModules;
    int count = 0;
    // Counts up to the first index without a module, so module indices have to run from 0 without
    // gaps.
    while (moduleAt(count))
        ++count;
    return count;
}

bool KT_ParaMan::isModuleInUse(int index)
{
    KT_AudioObject* module = moduleAt(index);
    // An index without a module counts as in use.
    return !module || module->isActiveInCircuit(module->getModuleIndex()) || (module->flags & kKindNeededBySources);
}

const char* KT_ParaMan::moduleName(int index)
{
    KT_AudioObject* module = moduleAt(index);
    return module ? module->getName() : "";
}

void KT_ParaMan::moduleSetParameter(int index, int indexInModule, float* value, float extra)
{
    KT_AudioObject* module = moduleAt(index);
    if (!module)
        return;
    // Modules take the sample rate in whole Hz.
    int rate = std::isfinite(extra) ? static_cast<int>(std::clamp(extra, -2.0e9f, 2.0e9f)) : 0;
    // The rate was limited to 2.0e9 either way before the cast, since converting a float outside
    // the range of int is undefined; a rate that is not finite is passed as 0.
    module->setParameter(&indexInModule, value, &rate);
}

// mS and mM size the smoothing and meta lists in the state block, so they have to be counted with
// the same flags that buildParameterTable tests when it fills those lists. Needs mEngine to be
// set.
void KT_ParaMan::countParameters()
{
    KT_AudioObject* root = rootModule();
    mN = root->getNumParameters(true);
    mS = 0;
    mM = 0;
    for (int j = 0; j < mN; ++j) {
        const KT_parameter* p = root->getParameterInfo(j);
        if (!p)
            continue;
        mS += (p->flags & KT_parameter::kSmoothed) ? 1 : 0;
        mM += (p->flags & KT_parameter::kMidiLearnable) ? 1 : 0;
    }
    // At least one source, because entry 0 of the source table is reserved for "none".
    mNumSources = std::max(mEngine->getNumModSources(), 1);
}

int KT_ParaMan::getParamStructSize()
{
    // The tree is counted only while mN is 0. Once a count exists it is kept, so parameters added
    // to the tree afterwards do not change the size returned here.
    if (mN == 0 && mEngine)
        countParameters();
    KT_ParamBlockCounts counts { mN, mS, mX, mT, mM, mNumSources };
    return static_cast<int>(KT_ParamBlock::size(counts));
}

void KT_ParaMan::adjustForHost(int own, KT_parameter& p)
{
    const int position = own - fixedBase();
    if (position != KT_CoreParams::ChLay && position != KT_CoreParams::SurrO)
        return;
    const char* host = mEngine ? mEngine->getHostName() : nullptr;
    if (position == KT_CoreParams::ChLay && host && std::strcmp(host, "Live") == 0)
        p.defaultValue = 2;
    // Comes after the host test on purpose: with at most two channels per bus the default of 2 set
    // above would lie outside the range, so both maximum and default become 0.
    if (mEngine && mEngine->getChannelsPerBusMax() <= 2) {
        p.max = 0;
        p.defaultValue = 0;
    }
}

// The result is the shared scratch record, overwritten by the next call; a caller that needs two
// descriptions at once has to copy the first.
KT_parameter* KT_ParaMan::getOwnParameterInfo(int i)
{
    if (!KT_CoreParams::describe(i, mX, mT, mC, *mScratch))
        return nullptr;
    adjustForHost(i, *mScratch);
    mScratch->ParamID = i;
    mScratch->indexInModule = i;
    return mScratch;
}

// Own parameters lie in sections, and r is reduced by each section's length in turn: coordinates,
// three per pad target, two usage words, five per matrix slot, then the fixed list. With 2 pads of
// 3 targets and 1 slot these start at 0, 2, 20, 22 and 27. Index 7 gives r = 5, so record 1,
// downAmount. The order must match the one KT_CoreParams::describe uses for the same index.
void* KT_ParaMan::getParameterPointer(int i)
{
    using namespace KT_CoreParams;
    if (i < 0 || i >= mNumOwn)
        return nullptr;
    if (i < mX)
        return &mCoordinates[i];
    int r = i - mX;
    if (r < 3 * mX * mT) {
        if (!mBlock || !mBlock->xyTargets)
            return nullptr;
        KT_XYTarget& record = mBlock->xyTargets[r / 3];
        switch (r % 3) {
        case 1:
            return &record.upAmount;
        case 2:
            return &record.downAmount;
        default:
            // The remainder 0 is the record's target, which has no address to hand out, just as
            // the target of a matrix slot below.
            return nullptr;
        }
    }
    r -= 3 * mX * mT;
    // Before buildParameterTable has stored the process record, the owner's is used instead, if
    // there is an owner.
    KT_ProcessInfo* info = mInfo ? mInfo : (owner ? owner->getProcessInfo() : nullptr);
    if (r < 2)
        return info ? &info->modUsageWords[r] : nullptr;
    r -= 2;
    if (r < 5 * mC) {
        // The record may hold fewer slots than the mC this module was made with, so the index is
        // checked against the record's own number.
        if (!info || !info->matrixSlots || r / 5 >= info->numMatrixSlots)
            return nullptr;
        KT_MatrixSlot& slot = info->matrixSlots[r / 5];
        switch (r % 5) {
        case 1:
            return &slot.source;
        case 2:
            return &slot.depth;
        case 3:
            return &slot.viaSource;
        case 4:
            return &slot.via;
        default:
            return nullptr; // the target is validated by setParameter before it is stored
        }
    }
    r -= 5 * mC;
    switch (r) {
    case SBase: return info ? &info->swingBase : nullptr;
    case Swing: return info ? &info->swingAmount : nullptr;
    case SLite: return info ? &info->swingLight : nullptr;
    case STrig: return info ? &info->swingTrigger : nullptr;
    case SelMod: return &mSelectedModule;
    case PForm: return &mPatchFormat;
    case PComp: return &mPatchCompression;
    case PName: return &mPatchNamed;
    case PFold: return mPatchFolder;
    case PFile: return mPatchFile;
    case GFile: return mGuiFile;
    case GScale: return &mGuiScale;
    case MetaA: return mMeta[kAuthor].text;
    case MetaD: return mMeta[kDescription].text;
    case MetaH: return mMeta[kUsage].text;
    case ChLay: return info ? &info->channelLayout : nullptr;
    case SurrO: return info ? &info->surroundOption : nullptr;
    case LED: return &mLED;
    case PAGE: return &mPage;
    case MidiL: return &mMidiLearn;
    case MidiT: return &mMidiType;
    case MidiC: return mMidiCommand;
    case PagesOn: return &mPagesOn;
    case UI_op: return &mGuiOpens;
    case MidiA: return mMidiA;
    case MidiP: return mMidiP;
    case CPU: return &mCPU;
    case MetaCat: return mMeta[kCategories].text;
    case MetaF: return mMeta[kFeatures].text;
    case MetaCha: return mMeta[kCharacter].text;
    case Instnc0: return &mDoNotSaveInstance;
    case outDtd: return &mOutdated;
    case DFold: return mDisplayFolder;
    case CtrlA: return &mControlA;
    case CtrlB: return &mControlB;
    case MetaB: return mMeta[kBank].text;
    case GScSet: return &mGuiScaleSet;
    case ChOC: return info ? &info->outputChannelCount : nullptr;
    case LFE: return info ? &info->lfeAvailable : nullptr;
    case Cen: return info ? &info->centreAvailable : nullptr;
    case MonoIn: return info ? &info->monoInput : nullptr;
    case MidiLed:
    case ChanMet:
    case inVU:
    case inPeak:
    case outVU:
    case outPeak:
    case ModGrps:
    case EditorW:
    case EditorH:
        // These values are kept by the engine and found there by short name, so without an engine
        // they have no address.
        return mEngine ? mEngine->getCoreParameterStorage(fixedParameter(r).shortName) : nullptr;
    default:
        return nullptr; // computed or constant: "Levels", "updCplx", "Rev", "API", "Arch", "BranchN", "HashSh"
    }
}

KT_parameter* KT_ParaMan::getParamInfo(int index)
{
    if (!mParamsInfo || index < 0 || index >= mN)
        return nullptr;
    return &mParamsInfo[index];
}

const int32_t* KT_ParaMan::getPublishedIndexTable() const
{
    return mBlock ? mBlock->publishedIndex : nullptr;
}

// Derives lookup lists from the source table, so it has to run after the modules have filled that
// table and before describeSelector reads the defaults and masks.
void KT_ParaMan::buildSources()
{
    KT_ProcessInfo* info = mInfo;
    std::fill(std::begin(mCategoryFirst), std::end(mCategoryFirst), -1);
    std::fill(std::begin(mMarked2Mask), std::end(mMarked2Mask), 0u);
    mVCADefault = -1;
    mSourceDefault800000 = -1;
    mNumVCA = 0;
    int slot = 0;
    for (int i = 0; i < mNumSources; ++i) {
        const KT_ModSourceInfo& record = mSourceRecords[i];
        const uint32_t flags = record.kind == KT_ModSourceInfo::kKindUnfilled ? 0 : uint32_t(record.kind);
        // A running sum: widths 1, 1, 2 give first slots 0, 1, 2, and the next source starts at 4.
        // An unfilled record still takes the width it states.
        mSourceFirstSlots[i] = slot;
        mSourceWidths[i] = record.available;
        slot += record.available;
        if (flags & 0x1) {
            // The first word covers sources 0 to 22, the second 23 to 54: source 22 is bit 22 of
            // the first, source 23 bit 0 of the second. Sources from 55 on have no bit.
            if (i <= 22)
                info->modSourceMasks[0] |= 1u << i;
            else if (i <= 54)
                info->modSourceMasks[1] |= 1u << (i - 23);
        }
        // Four words of 32 bits limit this mask to 128 sources; source 40 is bit 8 of word 1.
        if ((flags & 0x2) && i < 128)
            mMarked2Mask[i / 32] |= 1u << (i % 32);
        const int category = categoryOf(flags);
        if (category >= 1 && mCategoryFirst[category] < 0)
            mCategoryFirst[category] = i;
        if (flags & 0x400000) {
            // Records a position in the mVCASources list, not a source number, and so has to come
            // before mNumVCA is increased.
            if ((flags & 0x100000) && mVCADefault < 0)
                mVCADefault = mNumVCA;
            mVCASources[mNumVCA++] = i;
        }
        if ((flags & 0x800000) && mSourceDefault800000 < 0)
            mSourceDefault800000 = i;
    }
    auto* records = allocArray<KT_ModSourceInfo>(size_t(mNumVCA), __LINE__);
    freeBlock(mVCARecords, __LINE__);
    mVCARecords = records;
    for (int v = 0; v < mNumVCA; ++v)
        mVCARecords[v] = mSourceRecords[mVCASources[v]];
    info->numVCASources = mNumVCA;
}

void KT_ParaMan::describeSelector(int j, KT_parameter& p)
{
    (void)j;
    if (!mEngine->hasModSources())
        debugPrint("%s has Modsoucres, please add\nProcessDescription.hasModSources = true;\nto constructor to enable "
                   "CTRL A/B preferences",
                   mEngine->getPluginSubName());
    // A maximum of 0 means that the module left the range open. The selector of a module with two
    // or more voices and sources of its own stops before those: with the first at 10 and four of
    // them the maximum is 9, or 13 when bit 0x8 of flags2 admits them too.
    if (p.max == 0) {
        p.max = float(mNumSources - 1);
        const KT_AudioObject* module = moduleAt(p.moduleIndex);
        const int own = module ? module->numModSources : 0;
        if (own > 0 && module->numVoices >= 2) {
            p.max = float(module->firstModSource - 1);
            if (p.flags2 & 0x8)
                p.max += float(own);
        }
    }
    p.min = 0;
    // The cases that follow are not exclusive, and the order decides: a default set by a later
    // flag replaces the one taken from the category.
    const int category = categoryOf(p.flags);
    if (category >= 1 && mCategoryFirst[category] >= 0)
        p.defaultValue = float(mCategoryFirst[category]);
    // Such a selector holds positions in the list of mVCASources, so its range is that list's
    // length and not the number of sources.
    if (p.flags & 0x400000)
        p.max = float(mNumVCA - 1);
    if (p.flags & 0x100000)
        p.defaultValue = float(std::max(mVCADefault, 0));
    if (p.flags & 0x800000)
        p.defaultValue = float(std::max(mSourceDefault800000, 0));
    if (category == 14) {
        std::memcpy(p.allowedSources, mMarked2Mask, sizeof mMarked2Mask);
        p.sourcesRestricted = 1;
    }
}

void KT_ParaMan::buildParameterTable(KT_ProcessInfo* info)
{
    if (!mEngine || !info) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_ParaMan::buildParameterTable without engine services or process information");
        return;
    }
    // A second run would construct over live records and lose the allocated tables, so an existing
    // table ends the call.
    if (mParamsInfo) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_ParaMan::buildParameterTable called twice");
        return;
    }
    mInfo = info;
    const int needed = getParamStructSize();
    // paramStructWords counts 32-bit words, hence the 4. The block given is used only when it is
    // large enough for the counts taken now.
    if (paramStruct && paramStructWords * 4 >= needed) {
        mBlock = reinterpret_cast<KT_ParamBlockHeader*>(paramStruct);
    } else {
        // The engine handed no state block (or one sized before the tree was complete): keep an own one.
        if (paramStruct)
            debugPrint(KT_LogLevel::warning, "ALERT! KT_ParaMan::buildParameterTable: state block of %d bytes, %d needed",
                       paramStructWords * 4, needed);
        mBlock = static_cast<KT_ParamBlockHeader*>(KT_STD::trackedAlloc(size_t(needed), 16, kSourceFile, __LINE__));
        std::memset(mBlock, 0, size_t(needed));
        mOwnBlock = true;
    }

    // 1. Layout.
    KT_ParamBlockCounts counts { mN, mS, mX, mT, mM, mNumSources };
    KT_ParamBlock::layout(mBlock, counts, &mSourceFirstSlots, &mSourceWidths, &mVCASources);
    // Rounded up so that each parameter has a bit: 130 parameters need 3 words, 64 need 1.
    mHandOverWordCount = (mN + 63) / 64;
    mHandOverSlots = std::make_unique<std::atomic<uint64_t>[]>(size_t(mN));
    mHandOverWords = std::make_unique<std::atomic<uint64_t>[]>(size_t(mHandOverWordCount));
    info->parameterValues = mBlock->values;
    info->modSourceFirstSlots = mSourceFirstSlots;
    info->modSourceWidths = mSourceWidths;
    info->vcaSources = mVCASources;
    info->modSourcesInUse = 0;
    // buildSources only ors bits into the masks, so they have to start from zero.
    info->modSourceMasks[0] = 0;
    info->modSourceMasks[1] = 0;

    // 2. Information table and source table.
    mParamsInfo = allocArray<KT_parameter>(size_t(mN), __LINE__);
    mBlock->paramsInfo = mParamsInfo;
    mSourceRecords = allocArray<KT_ModSourceInfo>(size_t(mNumSources), __LINE__);
    for (int i = 0; i < mNumSources; ++i) {
        std::memset(&mSourceRecords[i], 0, sizeof mSourceRecords[i]);
        copyName(mSourceRecords[i].name, "undefined");
        // The mark lets the loop after the broadcast find the records that nobody filled. Record 0
        // is set here and is not left to a module.
        mSourceRecords[i].kind = KT_ModSourceInfo::kKindUnfilled;
    }
    std::memset(mSourceRecords[0].name, 0, sizeof mSourceRecords[0].name);
    std::strcpy(mSourceRecords[0].name, "none");
    mSourceRecords[0].kind = KT_ModSourceInfo::kKindNone;
    sendMessage(0, kMessageModSourceInfo, 1, mSourceRecords);
    for (int i = 0; i < mNumSources; ++i) {
        if (mSourceRecords[i].kind == KT_ModSourceInfo::kKindUnfilled)
            debugPrint("ModulationSourceNames[ %d ] %s not initialized", i, mSourceRecords[i].name);
    }
    info->modSourceTable = mSourceRecords;

    // 3. Derived source lists.
    buildSources();

    // 4. Every parameter of the engine.
    KT_AudioObject* root = rootModule();
    int previousModule = -2;
    int moduleAutomation = 0;
    int smoothing = 0;
    int numCoordinates = 0;
    int numMeta = 0;
    for (int j = 0; j < mN; ++j) {
        KT_parameter& p = mParamsInfo[j];
        // The array is raw memory, so the record is constructed in place before the module's
        // description is copied over it.
        new (&p) KT_parameter("", "", 0, 0, 0, 0, 0);
        root->copyParameterInfo(j, &p);
        p.ParamID = j;
        void* pointer = root->findParameterPointer(j);
        if (pointer) {
            // Compares with each earlier address only to report two parameters that share storage;
            // both entries are kept.
            for (int k = 0; k < j; ++k) {
                if (mBlock->storage[k] == pointer)
                    debugPrint("Parm %d %s same ptr as param %d %s", j, p.longName, k, mParamsInfo[k].longName);
            }
        } else if (p.flags & KT_parameter::kSmoothed) {
            debugPrint(KT_LogLevel::warning, "ALERT! Can't smooth %d/%s with NULL pointer", j, p.longName);
            // Smoothing writes through the address, so a parameter without one is set directly
            // instead.
            p.flags &= ~KT_parameter::kSmoothed;
        }
        mBlock->storage[j] = pointer;
        mBlock->touched[j] = -1;
        // Assumes that a module's parameters are consecutive: the first index seen becomes the
        // module's base. previousModule keeps the index as copied, unaffected by the coordinate
        // case below, which rewrites p.moduleIndex.
        if (p.moduleIndex != previousModule) {
            previousModule = p.moduleIndex;
            KT_AudioObject* module = root->findByIndex(p.moduleIndex);
            if (module)
                module->setParameterBase(j);
            moduleAutomation = module ? module->getRevision() : 0;
        }
        // Raises an ID that lies below the module's revision: with a revision of 3000 an ID of 5
        // becomes 3000, while 3100 stays.
        if (p.automationID < moduleAutomation)
            p.automationID = moduleAutomation;
        if (p.flags & KT_parameter::kModSource)
            describeSelector(j, p);
        // The state block has room for mS entries. A parameter beyond that loses its flag, so that
        // the flag and a valid smoothingIndex occur together.
        if ((p.flags & KT_parameter::kSmoothed) && smoothing < mS) {
            KT_SmoothState& state = mBlock->smoothing[smoothing];
            state = KT_SmoothState { j, 0.0f, -1, 0.0f };
            mBlock->smoothingIndex[j] = smoothing++;
        } else {
            p.flags &= ~KT_parameter::kSmoothed;
            mBlock->smoothingIndex[j] = -1;
        }
        switch (p.kind()) {
        case KT_parameter::kKindReference:
            p.max = float(mN - 1);
            break;
        case KT_parameter::kKindContinuous2:
            // The first mX parameters of this kind are the pad coordinates. They are assigned to
            // this module with indices 0 to mX - 1, the ones getParameterPointer maps to
            // mCoordinates. After the last one mFirstXYTarget holds the index that follows it.
            if (numCoordinates < mX) {
                mBlock->xyCoordinates[numCoordinates] = j;
                p.moduleIndex = moduleIndex;
                p.indexInModule = numCoordinates++;
                mFirstXYTarget = j + 1;
            }
            break;
        case KT_parameter::kKindContinuous:
            if ((p.flags & KT_parameter::kMidiLearnable) && numMeta < mM)
                mBlock->metaList[numMeta++] = j;
            break;
        default:
            break;
        }
        if (p.curve != 0.5f)
            debugPrint("Parameter '%s' from module '%s' has curvation value of %f", p.longName,
                       moduleName(p.moduleIndex), double(p.curve));
    }
    mBlock->numMeta = numMeta;

    // 5. The product's own set-up, then the host-visible order.
    mEngine->setupParameters();
    // Sorts by the automation IDs and flags as the set-up call just before left them; a change to
    // either made later would not show in the published order.
    buildPublishedTable();

    // 6. No pad moves anything yet.
    for (int i = 0; i < mX * mT; ++i)
        mBlock->xyTargets[i].target = -1;

    // 7. Defaults.
    for (int j = 0; j < mN; ++j) {
        const int kind = mParamsInfo[j].kind();
        if (kind == 0 || kind == 1 || kind == 2 || kind == 5)
            setParameterValue(j, true, mParamsInfo[j].defaultValue, kBuildSampleRate);
    }

    // 8. A host that reports no layout of its own gets stereo 1+2.
    const int own = parameterBase + fixedBase();
    const char* host = mEngine->getHostName();
    // Tested after the defaults have been stored, as step 7 would overwrite the value set here. A
    // layout other than 0 is respected.
    if (host && std::strcmp(host, "Bitwig Studio") == 0 && getParameterValue(own + KT_CoreParams::ChLay, false) == 0)
        setParam(own + KT_CoreParams::ChLay, true, 2, kBuildSampleRate);

    // 9. Always-active modules keep their sources in use.
    const int numModules = countModules();
    for (int index = 0; index < numModules; ++index) {
        const KT_AudioObject* module = moduleAt(index);
        if (!module || !(module->flags & kKindAlwaysActive))
            continue;
        for (int k = 0; k < module->numModSources; ++k)
            reserveModSource(module->firstModSource + k);
    }

    // 10. The two special controllers.
    static constexpr const char* kPreference[2] = { "Control A Default", "Control B Default" };
    for (int k = 0; k < 2; ++k) {
        const int index = own + (k == 0 ? KT_CoreParams::CtrlA : KT_CoreParams::CtrlB);
        KT_parameter& p = mParamsInfo[index];
        // Options are numbered from 0, so the last one is the size of the name list built in the
        // constructor less one.
        p.max = float(mControllerNames.size()) - 1;
        int value = 0;
        // A stored preference replaces both the default and the current value; without one, the
        // values from step 7 stand.
        if (mEngine->getPreferenceValue(kPreference[k], value)) {
            p.defaultValue = float(value);
            setParam(index, true, float(value), kBuildSampleRate);
        }
    }

    // 11.
    collectMeterParameters();
}

void KT_ParaMan::buildPublishedTable()
{
    for (int j = 0; j < mN; ++j) {
        KT_parameter& p = mParamsInfo[j];
        KT_AudioObject* module = moduleAt(p.moduleIndex);
        const int moduleID = module ? module->getRevision() : 0;
        // Runs again after the product's set-up, which can have assigned IDs of its own: those
        // from 0 to 999 are replaced by the module's revision, larger ones are left as they are.
        if (moduleID != 0 && p.automationID >= 0 && p.automationID <= 999)
            p.automationID = moduleID;
        if (p.ParamID != j)
            debugPrint(KT_LogLevel::warning, "ALERT! params_Info[ i ].ParamID %d != Param %d", p.ParamID, j);
    }
    // The updated list is free until the first block: it serves as the sort's index array.
    int32_t* order = mBlock->updated;
    std::iota(order, order + mN, 0);
    // Stability keeps parameters with equal IDs in table order: IDs 2000, 1000, 2000 give the
    // order 1, 0, 2.
    std::stable_sort(order, order + mN, [this](int32_t a, int32_t b) {
        return mParamsInfo[a].automationID < mParamsInfo[b].automationID;
    });
    mNumPublished = 0;
    for (int k = 0; k < mN; ++k) {
        KT_parameter& p = mParamsInfo[order[k]];
        if (p.flags & KT_parameter::kAutomatable) {
            p.publishedIndex = mNumPublished;
            // Only automatable parameters take a number, so the published numbers run from 0
            // without gaps, and both directions of the mapping are written together.
            mBlock->publishedIndex[mNumPublished++] = order[k];
        } else {
            p.publishedIndex = -1;
        }
    }
}

void KT_ParaMan::applyCustomParamTable(const CustomParamTable* table)
{
    if (!table || !mBlock)
        return;
    for (int i = 0; i < mNumPublished; ++i) {
        const int internal = table->getInternalIDFromPublished(i);
        // A bad entry is skipped and its published number keeps the parameter it had before.
        if (internal < 0 || internal >= mN) {
            debugPrint(KT_LogLevel::warning, "ALERT! KT_ParaMan::applyCustomParamTable: published %d has no parameter (%d)", i, internal);
            continue;
        }
        mBlock->publishedIndex[i] = internal;
        KT_parameter& p = mParamsInfo[internal];
        p.publishedIndex = i;
        const char* name = table->getNameFromPublished(i);
        if (name && name[0]) {
            // Cleared first because strncpy writes no terminator when the name has 22 characters
            // or more; it also removes the rest of a longer old name.
            std::memset(p.longName, 0, sizeof p.longName);
            std::strncpy(p.longName, name, kMaxCustomName);
        }
    }
}
