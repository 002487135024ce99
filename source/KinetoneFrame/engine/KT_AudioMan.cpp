// Construction, engage and teardown of the engine, the module tree and the
// one block of render memory.
#include "KT_AudioMan.h"

#include "KT_AudioObject.h"
#include "KT_CustomParams.h"
#include "KT_InstanceRecs.h"
#include "KT_InterComObject.h"
#include "KT_Log.h"
#include "KT_MainLoopCircuit.h"
#include "KT_MemoryRecord.h"
#include "KT_MidiEventQueue.h"
#include "KT_ObjectHost.h"
#include "KT_ParaMan.h"
#include "KT_ParameterProcessor.h"
#include "KT_PluginDefinition.h"
#include "KT_PreferencesAudio.h"
#include "KT_SampleDelay.h"
#include "KT_ProcessInfo.h"
#include "KT_StandardModules.h"
#include "KT_StopWatch.h"
#include "KT_parameter.h"

#include "PlatformClock.h"
#include "PlatformCpu.h"
#include "PlatformSysctl.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// Passed to the tracked allocator as the source name in place of __FILE__, which would depend on
// the build's paths.
constexpr const char* kSourceFile = "source/KinetoneFrame/KT_AudioMan";

size_t roundUp16(size_t bytes)
{
    return (bytes + 15) & ~size_t(15);
}

// Hands out count elements at the cursor and moves the cursor past them. It adds no padding, so
// the caller must order the regions so that each starts suitably aligned; a count of 0 yields the
// address of the next region.
template <class T>
T* carve(uint8_t*& cursor, size_t count)
{
    T* region = reinterpret_cast<T*>(cursor);
    cursor += count * sizeof(T);
    return region;
}

// The names of a short-name field: one name, or an alias list closed by an empty name.
template <class Action>
void forEachName(const char* field, size_t size, bool aliases, Action&& action)
{
    if (!aliases) {
        action(field);
        return;
    }
    // An alias field "a", "bc", "" visits offsets 0 and 2 and stops at offset 5. The size bound
    // ends the scan even when no empty name closes the list.
    size_t at = 0;
    while (at < size && field[at] != '\0') {
        action(field + at);
        at += strnlen(field + at, size - at) + 1;
    }
}

// Every parameter processor in the sub-tree of node and its following siblings gives back its targets.
void releaseProcessorTargets(KT_Tree* node)
{
    // Siblings are walked by the loop and children by recursion, so the stack depth follows the
    // depth of the tree, not the number of modules. A null node, as for an engine without a main
    // circuit, does nothing.
    for (; node; node = node->next) {
        if (auto* processor = dynamic_cast<KT_ParameterProcessor*>(node))
            processor->releaseTargets();
        releaseProcessorTargets(node->firstChild);
    }
}

} // namespace

KT_AudioMan::KT_AudioMan()
    : mMidiQueue(std::make_unique<KT_MidiEventQueue>())
{
    flags = kFlagAudioManager;
}

KT_AudioMan::KT_AudioMan(KT_ObjectHost* objectHost, int channels, int voices)
    : KT_Object(objectHost)
    , mMidiQueue(std::make_unique<KT_MidiEventQueue>())
{
    if (!objectHost)
        printHostReport();
    lastTickNs = platform::absoluteTime();
    channelCapacity = channels;
    numVoices = voices;
    flags = kFlagAudioManager;
    // Without a host from the caller the engine makes its own and remembers it in ownHost, which
    // tells the destructor that this host is its to delete.
    if (!objectHost) {
        ownHost = new KT_ObjectHost(256);
        ownHost->setHostName("AudioHost");
        setHost(ownHost);
    }
}

// Tears down in dependency order: the module tree goes first, while the render memory, module
// tables and host it was given still exist; then the memory blocks, the shared instance record,
// the registered objects and delay lines, and last the engine's own host.
KT_AudioMan::~KT_AudioMan()
{
    if (!closing)
        disengage();
    delete mStopWatch;
    mStopWatch = nullptr;
    // A processor holds a use of each module it targets, and the tree deletes siblings in creation order,
    // so a target may go before the processor that holds it: every processor lets go before any module goes.
    releaseProcessorTargets(mainCircuit);
    // The main circuit owns every module of the tree: PCore, the message module and the product's modules.
    delete mainCircuit;
    mainCircuit = nullptr;
    // These are plain references to modules inside the tree just deleted, so they are cleared and
    // not deleted again.
    mParaMan = nullptr;
    mPresetTarget = nullptr;
    interCom = nullptr;
    if (mModuleInfos)
        KT_STD::trackedFree(mModuleInfos, kSourceFile, __LINE__);
    if (mModuleTable)
        KT_STD::trackedFree(mModuleTable, kSourceFile, __LINE__);
    if (mBlockRaw)
        KT_STD::trackedFree(mBlockRaw, kSourceFile, __LINE__);
    if (mStateCache)
        KT_STD::trackedFree(mStateCache, kSourceFile, __LINE__);
    mStateCache = nullptr;
    mModuleInfos = nullptr;
    mModuleTable = nullptr;
    mBlockRaw = nullptr;
    // processInfo lay inside the block freed above, and mMainLoop is the same object as the main
    // circuit, so neither has a release of its own.
    processInfo = nullptr;
    mMainLoop = nullptr;
    // The record is shared between instances, so its programs and custom parameter table go only
    // when the count reaches zero. With two instances alive, the first destructor just lowers the
    // count to 1.
    if (KT_InstanceRec* record = getInstanceRecord()) {
        if (--record->numInstances <= 0) {
            record->numInstances = 0;
            debugPrint("KT_InstanceRecs[ i ].preferences == NULL: %d", record->preferences == nullptr ? 1 : 0);
            KT_InstanceRecs::clearPrograms(*record);
            // The next first instance builds the table again, from the file as it then is.
            delete record->customParamTable;
            record->customParamTable = nullptr;
        }
    }
    for (KT_Object*& object : mRegistered) {
        delete object;
        object = nullptr;
    }
    for (sampleDelay<float>*& line : mInputDelays) {
        delete line;
        line = nullptr;
    }
    // The engine takes itself off the host before deleting it. A host supplied by the caller is
    // left alone.
    if (ownHost) {
        ownHost->removeObject(this);
        delete ownHost;
        ownHost = nullptr;
    }
}

const char* KT_AudioMan::getName() const
{
    return "AudioMan";
}

void KT_AudioMan::circuitRoutingChanged(KT_CircuitObject*, int, int) { }

KT_ProcessInfo* KT_AudioMan::getProcessInfo()
{
    return processInfo;
}

// Hook for a product to add its modules. engage calls it after the parameter manager is in the
// tree and before anything is counted.
void KT_AudioMan::createModules()
{
    debugPrint("void KT_AudioMan::createModules()");
}

void KT_AudioMan::setupParameters() { }

void KT_AudioMan::initModules() { }

void KT_AudioMan::createControllerLayout(int, int, std::vector<KT_ControllerLayoutPage>&) { }

// Has to be called before engage, which adds the stand-alone parameter module only if a source is
// set by then.
void KT_AudioMan::setStandAloneSource(void* source)
{
    mStandAloneSource = source;
}

// The two sizes are read once, when engage constructs the parameter manager, so later calls have
// no effect on it.
void KT_AudioMan::setCoreSizes(int first, int second)
{
    mCoreSizes[0] = first;
    mCoreSizes[1] = second;
}

void KT_AudioMan::requestModulationClear()
{
    mModulationClearRequested = true;
}

// engage sets the parameter manager as the target before calling createModules, so a product can
// replace that default from there.
void KT_AudioMan::setPresetTarget(KT_AudioObject* module)
{
    mPresetTarget = module;
}

// The first module added also creates the main circuit, which takes channelCapacity at that
// moment, so the capacity must be final before the first call. A null module is ignored.
void KT_AudioMan::addModule(KT_AudioObject* module)
{
    if (!module)
        return;
    if (!mainCircuit) {
        mMainLoop = new KT_MainLoopCircuit(this, "main: Main Output", channelCapacity, 0);
        mainCircuit = mMainLoop;
        mainCircuit->setHost(host);
    }
    mainCircuit->add(module);
    module->setHost(host);
}

// Allocates one zeroed block and divides it between the process info, the render buffers, the
// index tables and the modules' parameter memory. It needs the finished module tree and the
// section and circuit counts, because all sizes derive from them.
void KT_AudioMan::allocateEngineBlock()
{
    const size_t channels = description.channelsPerBusMax;
    const size_t capacity = size_t(channelCapacity > 0 ? channelCapacity : 0);
    const size_t voices = size_t(numVoices > 0 ? numVoices : 0);
    const size_t circuits = size_t(mNumCircuits);
    const size_t sections = size_t(mNumSections);
    const size_t valuesBytes = size_t(KT_AudioObject::computeParamValuesSizes(mainCircuit));
    const size_t structBytes = size_t(KT_AudioObject::computeParamStructSizes(mainCircuit));

    // Each term pays for one or more of the carve calls below, so a region added or resized there
    // must change here as well, or the last regions run past the block. For example, 8 voices and
    // 10 circuits need 3 * 10 * 4 + 2 * 8 * 10 * 4 = 760 bytes for the circuit tables.
    const size_t fixedBytes = roundUp16(sizeof(KT_ProcessInfo)) + sections * 16 * sizeof(float)
        + channels * 192 * sizeof(float) + (capacity + channels) * 64 * sizeof(float)
        + channels * 256 * sizeof(float) + voices * 64 + 3 * circuits * sizeof(int32_t)
        + 2 * voices * circuits * sizeof(int32_t) + sections * sizeof(int32_t);
    // The additional bytes cover the two places where the cursor is rounded up, each of which can
    // skip up to 15 bytes.
    const size_t total = fixedBytes + 16 + valuesBytes + structBytes + 256;
    mBlockRaw = KT_STD::trackedAlloc(total, 16, kSourceFile, __LINE__);
    // No constructor runs for the process info or the tables, so this zero fill is their initial
    // state: fields not set below start as 0 or null.
    std::memset(mBlockRaw, 0, total);
    // Regions are carved from the rounded address, while mBlockRaw keeps the original one for the
    // free.
    uint8_t* cursor = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mBlockRaw) + 15) & ~uintptr_t(15));

    processInfo = reinterpret_cast<KT_ProcessInfo*>(cursor);
    cursor += roundUp16(sizeof(KT_ProcessInfo));
    KT_ProcessInfo& info = *processInfo;
    // The float regions come first because each is a multiple of 16 bytes long, which keeps them
    // all on 16-byte boundaries. The int32_t tables, which can end on any multiple of 4, follow.
    info.freeModulationSection = carve<float>(cursor, sections * 16);
    mWorkBuffer = carve<float>(cursor, channels * 192);
    info.circuitInputBlock = carve<float>(cursor, (capacity + channels) * 64);
    info.channelBlock = carve<float>(cursor, channels * 256);
    info.voiceBlock = carve<uint8_t>(cursor, voices * 64);
    info.circuitModuleTable = carve<int32_t>(cursor, circuits);
    info.circuitTable2 = carve<int32_t>(cursor, circuits);
    info.voiceCircuitTable = carve<int32_t>(cursor, voices * circuits);
    info.circuitTable3 = carve<int32_t>(cursor, circuits);
    info.voiceCircuitTable2 = carve<int32_t>(cursor, voices * circuits);
    info.sectionTable = carve<int32_t>(cursor, sections);
    // Restores the alignment lost by the integer tables: if they take 772 bytes, the parameter
    // memory starts at 784.
    cursor = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(cursor) + 15) & ~uintptr_t(15));
    uint8_t* values = cursor;
    uint8_t* structs = cursor + valuesBytes;

    info.Version = int32_t(description.Version);
    info.midiControlSmoothing = 2;
    info.numSections = mNumSections;
    info.numModSources = mNumModSourceSlots;
    info.channelCapacity = channelCapacity;
    info.numVoices = numVoices;
    info.numCircuits = mNumCircuits;

    // Levels 7 to 10 (AVX and up) are stored one lower; everything below AVX counts as SSE4.1.
    const int level = platform::instructionSetLevel();
    info.simdLevel = level >= 7 ? level - 1 : 5;
    int64_t featureBits = 0;
    // The bit is examined only when the query succeeds; a failed query gives the lower width 3.
    info.vectorWidth = platform::sysctlByName("machdep.cpu.feature_bits", featureBits)
            && (uint64_t(featureBits) & (uint64_t(1) << 32))
        ? 7
        : 3;

    // Both cursors are passed by address so that they can advance as the modules take their
    // shares. The process info is already filled in at this point.
    mainCircuit->assignParameterMemory(&structs, &values, processInfo);
}

// Brings the constructed engine up once. The order is strict: build the module tree, count its
// needs, allocate memory from the counts, fill the tables, read the preferences, initialise the
// modules, and only then start the timer and mark the engine engaged. A repeated call, even one
// made while engaging is under way, logs a warning and changes nothing.
void KT_AudioMan::engage()
{
    if (engineState != kStateConstructed) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_AudioMan::engage called twice");
        return;
    }
    engineState = kStateEngaging;

    // The own definition record: by product name, as far as the table goes.
    if (const KT_PluginDefinition* own = findPluginDefinitionByName(description.sub)) {
        // The table entry decides isSynth, and an instrument also switches modulation sources on.
        // For other types hasModSources keeps its value, and without an entry the description
        // stays as it was.
        description.isSynth = own->type == KT_PluginDefinition::kInstrument;
        if (description.isSynth)
            description.hasModSources = true;
    }

    mParaMan = new KT_ParaMan(this, mCoreSizes[0], mCoreSizes[1], numVoices);
    addModule(mParaMan);
    mPresetTarget = mParaMan;
    interCom = new KT_InterComObject(this, "iCom: InterCom", 64, 512);
    mParaMan->add(interCom);
    if (mStandAloneSource) {
        auto* standAlone = new KT_StandAloneParams(this, "StdAlne: StandAloneParams");
        standAlone->setStandAloneHost(mStandAloneSource);
        mParaMan->add(standAlone);
    }
    // The last point at which a module can join and still be counted: the numbering, the block and
    // the module tables below are all sized from the tree as it stands after this call.
    createModules();

    // Numbering: each module adds its needs to the counters and records where its share starts.
    mNumSections = 1;
    // Sections and modulation slots count from 1, so index 0 falls outside the modules' shares,
    // while circuits count from 0. If three modules need 2, 0 and 1 sections, their shares start
    // at 1, 3 and 3 and the count ends at 4.
    mNumModSourceSlots = 1;
    mNumCircuits = 0;
    sendMessage(0, KT_AudioObject::kMessageBufferSections, mNumSections, &mNumSections);
    sendMessage(0, KT_AudioObject::kMessageModSourceSlots, mNumModSourceSlots, &mNumModSourceSlots);
    sendMessage(0, KT_AudioObject::kMessageCircuitIndex, 0, &mNumCircuits);

    // Has to follow the three counting messages, whose results set the size of the block, and
    // precede everything that uses processInfo.
    allocateEngineBlock();
    KT_ProcessInfo& info = *processInfo;

    int modules = 0;
    sendMessage(0, KT_AudioObject::kMessageModuleIndex, 0, &modules);
    info.numModules = modules;
    // At least one entry is allocated, so an empty tree still gets a valid table. The memset
    // leaves null in any entry that no module fills.
    mModuleTable = static_cast<KT_AudioObject**>(
        KT_STD::trackedAlloc(sizeof(KT_AudioObject*) * size_t(modules > 0 ? modules : 1), 16, kSourceFile, __LINE__));
    std::memset(mModuleTable, 0, sizeof(KT_AudioObject*) * size_t(modules > 0 ? modules : 1));
    sendMessage(0, KT_AudioObject::kMessageModuleTable, 0, mModuleTable);
    info.modules = mModuleTable;

    // The casts select the matching base part of the engine as the start of each chain. The heads
    // are read only after linking, when next leads to the first linked module.
    mainCircuit->linkMidiChain(static_cast<KT_MidiEventChain*>(this));
    mainCircuit->linkGateChain(static_cast<KT_GateEventChain*>(this));
    info.midiChainHead = KT_MidiEventChain::next;
    info.gateChainHead = KT_GateEventChain::next;

    // The count is rebuilt while the message runs, so it is reset first and read straight
    // afterwards to size the info array that the second message fills.
    moduleCount = 0;
    sendMessage(kFlagAudioModule, kMessageAnswer, 25, nullptr);
    const size_t infoCount = size_t(moduleCount > 0 ? moduleCount : 1);
    mModuleInfos = static_cast<KT_ModuleInfo*>(
        KT_STD::trackedAlloc(sizeof(KT_ModuleInfo) * infoCount, 16, kSourceFile, __LINE__));
    std::memset(mModuleInfos, 0, sizeof(KT_ModuleInfo) * infoCount);
    sendMessage(kFlagAudioModule, KT_AudioObject::kMessageModuleInfo, 0, mModuleInfos);

    // Transport defaults of 4/4 at 120 beats per minute, so that the modules initialised below
    // find a usable tempo.
    info.QuartersPerBar = 4.0f;
    info.tempo = 120.0;
    info.currentQuarter = 0.0;
    info.lastQuarter = 0.0;
    info.UpBeatQuarter = 0.0;
    sendMessage(kFlagAudioModule, KT_AudioObject::kMessageCircuitTable, 0, info.circuitModuleTable);

    if (KT_InstanceRec* record = getInstanceRecord()) {
        record->preferences = KT_PreferencesAudio::getInstance(&description);
        if (record->preferences) {
            record->preferences->readStoredPreferences();
            record->preferences->getMidiAssignMap(); // MIDI learn on the audio thread must find it made
        }
        else
            debugPrint("AudioMan::engage: No preferences yet?!?");
    }

    // The learn parameters are looked up in the table built here, and the modules are reset before
    // they are initialised. The product's initModules therefore meets modules that are ready, and
    // the preferences are loaded after it.
    mParaMan->buildParameterTable(processInfo);
    findLearnParameters();
    mainCircuit->resetTree();
    mainCircuit->initTree();
    initModules();
    loadPreferences();

    // Integer parameters with value names show them as a value list.
    const int count = getNumParameters(false);
    for (int i = 0; i < count; ++i) {
        // Parameters without an entry, of another kind or without a module are skipped before
        // their value strings are requested.
        KT_parameter* p = mParaMan->getParamInfo(i);
        if (!p || (p->kind() != KT_parameter::kKindInteger && p->kind() != KT_parameter::kKindReference)
            || !getModule(p->moduleIndex))
            continue;
        const KT_NameCell* names = nullptr;
        if (mParaMan->getValueStrings(i, &names) > 0)
            p->unit = 10;
    }

    mParaMan->initPatchState();
    // No host buffers exist yet, so every channel pointer starts out null.
    for (int c = 0; c < KT_ProcessInfo::kMaxChannels; ++c) {
        info.outputs[c] = nullptr;
        info.inputs[c] = nullptr;
        info.sideChains[c] = nullptr;
    }
    // The stop watch never joins the module tree, which is why the destructor deletes it
    // separately.
    mStopWatch = new KT_StopWatch(this, "watch: watch", KT_StopWatch::kModeStart, nullptr);
    mStopWatch->setHost(nullptr); // measured by the engine itself, never addressed by messages
    mMultiChannel.reset(description.channelsPerBusMax == 1 ? 4 : 0);
    // Converts percent to a gain factor: a level of 80 becomes 0.8.
    mOutputLevel = mMainLoop->getOutputLevel() * 0.01f;
    // The host reads the latency once the engine is up (when it activates it): it starts from the modules'
    // latency as engage left it, and what changed on the way there (the preferences, the modules' setup) is
    // nothing to announce. An announcement would only have the host restart the engine for nothing.
    latencySeen = getLatency();
    setLatency(latencySeen);
    // Cleared after setLatency, so that a request raised by that call or by the set-up before it
    // does not survive.
    latencyPending = false;
    startEngineTimer();
    engineState = kStateEngaged;
    // Runs last because it reads the parameter pointers and names that the steps above put in
    // place. It only logs, so the engine is engaged whatever it finds.
    validateTree(mainCircuit);
}

// Checks a module, its following siblings and, by recursion, everything below them. Nothing is
// modified; each finding is a log line.
void KT_AudioMan::validateTree(KT_AudioObject* module)
{
    for (; module; module = module->getNextModule()) {
        // The sets are new for each module, so names must be unique within a module but may repeat
        // between modules.
        std::set<std::string> names;
        std::set<std::string> shortNames;
        for (int i = 0; i < module->numParameters; ++i) {
            const KT_parameter* p = module->getOwnParameterInfo(i);
            if (!p)
                continue;
            // The length is bounded by the field size because a name that fills its field may have
            // no terminator.
            const std::string name(p->longName, strnlen(p->longName, sizeof p->longName));
            const std::string shortName(p->shortName, strnlen(p->shortName, sizeof p->shortName));
            if (!names.insert(name).second)
                debugPrint(KT_LogLevel::error, "ERROR! parameter name %s in module %s is not unique ", name.c_str(), module->getName());
            if (!shortNames.insert(shortName).second)
                debugPrint(KT_LogLevel::error, "ERROR! parameter short name %s in module %s is not unique", shortName.c_str(),
                           module->getName());
        }
        if (!module->hasSubModules()) {
            KT_AudioObject* parent = module->getParentModule();
            // Finds the nearest ancestor that has sub-modules, whose values block should contain
            // this module's parameters. It can lie several levels above the direct parent, or be
            // missing.
            KT_AudioObject* holder = parent;
            while (holder && !holder->hasSubModules())
                holder = holder->getParentModule();
            if (!parent) {
                debugPrint(KT_LogLevel::warning, "ALERT! Object %s is not a circuit and has no parent", module->getName());
            } else if (holder) {
                // Taking parameter memory from an ancestor beyond the direct parent is accepted
                // only for modules carrying this flag.
                if (!(module->flags & KT_AudioObject::kKindModulationToParent) && holder != parent)
                    debugPrint(KT_LogLevel::warning, "ALERT! Object %s has parameter struct in %s but isn't a KT_TYPE_AudioProxy",
                               module->getName(), holder->getName());
                // The holder's values block runs on through the blocks of the modules under it.
                const uint8_t* low = holder->paramValues;
                KT_AudioObject* first = holder->getFirstChildModule();
                const int under = first ? KT_AudioObject::computeParamValuesSizes(first) : 0;
                // Address of the last 4-byte value, hence the final - 4. A holder with 10 words
                // and 24 bytes below it spans 64 bytes, so offsets 0 to 60 are in range.
                const uint8_t* high = low + 4 * holder->paramValuesWords + under - 4;
                // The test of low skips the whole check when the holder has no values block.
                for (int i = 0; i < module->numParameters && low; ++i) {
                    const KT_parameter* p = module->getOwnParameterInfo(i);
                    // Only continuous parameters with this flag set are held to the range; the
                    // others are not checked.
                    if (!p || p->kind() != KT_parameter::kKindContinuous || !(p->flags & 0x8))
                        continue;
                    const auto* pointer = static_cast<const uint8_t*>(module->getParameterPointer(i));
                    if (!pointer)
                        continue;
                    if (pointer < low)
                        debugPrint(KT_LogLevel::warning, "ALERT! Parameter %s:%s points below Param Struct", module->getName(), p->longName);
                    else if (pointer > high)
                        debugPrint(KT_LogLevel::warning, "ALERT! Parameter %s:%s points beyond Param Struct", module->getName(),
                                   p->longName);
                }
            }
        }
        // A module without children passes null, which ends the recursion at once.
        validateTree(module->getFirstChildModule());
    }
}
