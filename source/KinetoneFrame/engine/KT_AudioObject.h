#pragma once
// The base of every audio module of an engine instance: its identity (full
// name, short identifier, module index), its share of the engine's parameter
// memory, its modulation sources, its parameters as seen from the whole module
// tree, its membership in the MIDI and gate event chains, its answer to the
// framework's numbered messages and the rules that decide whether it runs.
// A subclass supplies its parameter table, the sizes of its two memory blocks
// and its process function.

#include "KT_EventChains.h"
#include "KT_ModuleInfo.h"
#include "KT_Tree.h"
#include "KT_ValueToString.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class KT_AudioMan;
class KT_AudioObject;
struct KT_ModuleSlot;
struct KT_NameCell;
struct KT_ProcessInfo;
struct KT_ProcessorSlot;
struct KT_parameter;

/** A module's process function: called by its circuit once per sub-block with its first 16-sample step,
    its number of 16-sample steps, the module's slot record and the process record. [audio] */
using KT_ProcessFunction = void (*)(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);


/** One modulation-source slot of the instance, filled by message 13. The core parameter module reads
    `kind` as the source's flag bits (list memberships, category in bits 16 to 19) and `available` as the
    number of value slots the source takes in the modulation buffer. */
struct KT_ModSourceInfo {
    static constexpr int32_t kKindModule = 0xA0000;
    static constexpr int32_t kKindNone = 2;
    static constexpr int32_t kKindUnfilled = 0x0FFFFFFF; // no module has filled the slot yet

    char name[24];
    int32_t kind;
    int32_t available;
};
static_assert(sizeof(KT_ModSourceInfo) == 32);
static_assert(offsetof(KT_ModSourceInfo, kind) == 24);
static_assert(offsetof(KT_ModSourceInfo, available) == 28);

/** Memory that several modules share: created by the first that asks, freed by the last that lets go. */
struct KT_SharedMemoryRecord {
    void* data;
    int32_t size;
    KT_AudioObject* creator;
    int32_t useCount;
};

class KT_AudioObject : public KT_Tree, public KT_MidiEventChain, public KT_GateEventChain {
public:
    // Kind bits of `flags`.
    static constexpr int32_t kKindAudioModule = 0x2;
    static constexpr int32_t kKindHoldsSubModules = 0x4;
    static constexpr int32_t kKindCoreParameters = 0x8;
    static constexpr int32_t kKindPerChannelGroup = 0x10;
    static constexpr int32_t kKindNeededBySources = 0x20;
    static constexpr int32_t kKindModulationToParent = 0x100;
    static constexpr int32_t kKindMidiEvents = 0x20000;
    static constexpr int32_t kKindGateEvents = 0x40000;
    static constexpr int32_t kKindActiveSwitch = 0x1000000;
    static constexpr int32_t kKindAlwaysActive = 0x2000000;
    static constexpr int32_t kKindCapturesAllSections = 0x40000000;

    // Framework messages a module answers.
    static constexpr int kMessageInterCom = 8;
    static constexpr int kMessageModuleInfo = 10;
    static constexpr int kMessageModSourceSlots = 11;
    static constexpr int kMessageBufferSections = 12;
    static constexpr int kMessageModSourceInfo = 13;
    static constexpr int kMessageModuleIndex = 14;
    static constexpr int kMessageModuleTable = 15;
    static constexpr int kMessageProcessFunction = 16;
    static constexpr int kMessageCircuitIndex = 26;
    static constexpr int kMessageCircuitTable = 27;
    static constexpr int kMessageProcessorsAnnounced = 28;
    static constexpr int kMessageClearControllers = 32;
    static constexpr int kMessageDiagnostics = 33;

    static constexpr int kMaxModSourceSlots = 46;
    static constexpr int kShortIdLength = 7;
    static constexpr uint64_t kNoGeneration = 4294967295u;

    /** A module named name ("Delay: Delay"; null gives "untitled"), not yet in a tree nor registered; kind
        bit 0x2. [main] */
    KT_AudioObject(KT_AudioMan* owner, const char* name);
    /** Releases the shared memory record, then deletes the sub-tree and following siblings. [main] */
    ~KT_AudioObject() override;

    KT_AudioObject(const KT_AudioObject&) = delete;
    KT_AudioObject& operator=(const KT_AudioObject&) = delete;

    /** Module messages 8, 10 to 15, 26, 27 and 33, then the object's own handling. [main] [audio] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The full name. [any] */
    const char* getName() const override;
    /** Adds a child module (a node that is not a module is logged and refused), logging a clash of short
        identifiers in the whole tree but adding all the same; the child takes this module's circuit
        number. [main] */
    void add(KT_Tree* child) override;

    /** Hook for tracing render order; nothing in the base. [audio] */
    virtual void tracePoint(const char* label);
    /** Bytes of the module's state block (per instance). [main] */
    virtual int getParamStructSize() = 0;
    /** Bytes of the module's parameter values block. [main] */
    virtual int getParamValuesSize() = 0;
    /** The module's own latency in samples. [main] */
    virtual int getModuleLatency();
    /** Latency of this module (when active), its following siblings and, for a circuit, its children. [main] */
    virtual int getLatency();
    /** Whether the circuit may run the module on a copy of its parameter values while it is modulated. [audio] */
    virtual bool usesParameterSnapshot();
    /** Resets per-voice state; nothing in the base. [main] */
    virtual void resetVoices();
    /** Stores the revision and passes it down the first-child line. [main] */
    virtual void setRevision(int revision);
    virtual int getRevision();
    /** Called at the end of setNumVoices; nothing in the base. [main] */
    virtual void voicesChanged();
    /** The shared memory block, created or grown (zeroed, old contents dropped) to at least size bytes.
        [main] */
    virtual void* getSharedMemory(int size);
    /** Adopts another module's shared memory record; a module that holds one already logs and keeps its
        own. [main] */
    virtual void setSharedMemory(KT_SharedMemoryRecord* record);
    /** Whether the text names this module: its short identifier or one of its alternative identifiers,
        alone or followed by a colon. [any] */
    virtual bool matchesName(const char* text);
    /** The description of the module's own parameter index; null in the base. [any] */
    virtual KT_parameter* getOwnParameterInfo(int index);
    /** The module's own text for a value of its parameter; the base gives empty texts. [any] */
    virtual KT_ValueToString::Result getValueString(int index, const KT_ValueToString::Value* value, int flags);
    /** The module's text for a value of its parameter in one of the parameter's alternative
        representations; the base gives its ordinary text. [any] */
    virtual KT_ValueToString::Result getAlternativeValueString(int index, const KT_ValueToString::Value* value,
                                                               int alternative, int flags);
    /** The value names of an integer parameter: sets out to the table, returns the count (0: none). [any] */
    virtual int getValueStrings(int index, const KT_NameCell** out);
    /** The storage of the module's parameter index; null when it has none. [any] */
    virtual void* getParameterPointer(int index);
    /** The value stored for the module's parameter (an integer type read as an int); 0 without storage. [any] */
    virtual float readParameterValue(int index);
    /** Extra data of a parameter; null in the base. [any] */
    virtual void* getParameterData(int index);
    /** Called after the module's parameter index changed; may change the value. [main] [audio] */
    virtual void setParameter(const int* index, float* value, int* extra);
    /** Hands a data block to a data parameter that has no storage pointer; nothing in the base. [main] */
    virtual void setParameterComplex(int index, const void* data, int length);
    /** Whether the module itself set a data parameter that a preset lacks; false in the base. [main] */
    virtual bool handleMissingParameter(int index);
    /** Sets the engine parameter of the module's index through the owner; with notify the host is told
        (code 1). [main] [audio] Nothing without an owner. */
    virtual void setParameterValue(int index, float value, bool notify);
    /** The owner's value of the module's parameter index; 0 without an owner. [any] */
    virtual float getParameterValue(int index);
    /** Label shown per display name; empty in the base. [main] */
    virtual std::string getModuleLabel();
    /** Long parameter names mapped to 8-character names; empty in the base. [main] */
    virtual std::map<std::string, std::string> getShortParameterNames();
    /** Hooks of the parameter manager's object-path access; 0 means nothing was done. [main] */
    virtual int writeObjectValue(int index, const char* name, const void* value);
    virtual int readObjectValue(int index, const char* name, void* value);
    virtual int callObjectMethod(int index, const char* name, void* arguments);
    /** The engine-wide index of the module's first parameter. [any] */
    virtual int getParameterBase();
    /** The process function the circuit calls per sub-block; the base's calls the virtual process. [main] */
    virtual KT_ProcessFunction getProcessFunction(KT_ProcessInfo* info);
    /** The module's work for one sub-block when it keeps the base process function. [audio] */
    virtual void process(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);
    virtual bool isModSource();
    /** Called when the module (re)joins rendering; nothing in the base. [main] [audio] */
    virtual void init();
    /** Fills the information of the module's source (its display name, "%s %d" with several sources). [main] */
    virtual void getModSourceInfo(int source, KT_ModSourceInfo* out);
    /** Sets the circuit number of this module and, when asked, of its sub-tree and following siblings. [main] */
    virtual void setCircuitIndex(int index, bool children, bool siblings);
    virtual int getCircuitIndex();
    virtual bool hasSubModules();
    /** One parameter-processor slot more (up) or fewer targets this module. [audio] */
    virtual void changeUseCount(bool up);
    /** Whether the module's parameters are modulated (it or, for a non-circuit, a child is used). [audio] */
    virtual bool isUsed();
    /** Whether modulated values are clamped to the parameter range. [audio] */
    virtual bool clampModulation();
    /** Registers a processor slot that targets this module for the given generation; returns the previous
        last link of the same generation (to attach the new one to), null when a new generation starts. A
        module whose values live in its parent registers there. [audio] */
    virtual KT_ProcessorSlot* registerLink(KT_ProcessorSlot* link, uint64_t generation);
    virtual KT_ProcessorSlot* getFirstLink();
    virtual KT_ProcessorSlot* getLastLink();
    /** Prints a banner with the module name to standard output; subclasses add their data. [main] */
    virtual void printDataDiagnostics(void* data);
    virtual void setTestProbe(float* probe);
    /** Prints the probe's value (when not 0) with the label to standard output. [main] [audio] */
    virtual void printTestProbe(const char* label);
    /** Moves the module's parameters that allow it toward random values by percent. [main] */
    virtual void randomizeParameters(float percent);
    /** Modules switched together with this one; the base has none (array null, 0). [main] [audio] */
    virtual int getLinkedModules(KT_AudioObject*** out);
    /** Links the MIDI-event parts of the modules that take MIDI, in tree order, after last; returns the new
        last element. [main] */
    virtual KT_MidiEventChain* linkMidiChain(KT_MidiEventChain* last);
    /** The same for gate events. [main] */
    virtual KT_GateEventChain* linkGateChain(KT_GateEventChain* last);
    /** Takes the module's state and values blocks from the two cursors (advancing them), then its
        children's and its following siblings', then resets its state. [main] */
    virtual void assignParameterMemory(uint8_t** stateCursor, uint8_t** valuesCursor, KT_ProcessInfo* info);
    /** Resets the state block from the process record; nothing in the base. [main] */
    virtual void resetState(KT_ProcessInfo* info);
    /** resetVoices on the children, the following siblings, then this module. [main] */
    virtual void resetTree();
    /** Sets the voice count and stride, copying voice 0's state into the other voices; passes down and on.
        [main] */
    virtual void setNumVoices(int voices, int stride);
    /** The module's parameter count; with withTree also those of its sub-tree and following siblings. [any] */
    virtual int getNumParameters(bool withTree);
    /** Copies the description of the parameter at that index of the tree walk, with its module index and
        index within the module set; nothing when the index is outside the tree. [any] */
    virtual void copyParameterInfo(int index, KT_parameter* out);
    /** The description of the parameter at that index of the tree walk; null outside the tree. A module
        that declares more parameters than it describes is logged and fails an assertion. [any] */
    virtual KT_parameter* getParameterInfo(int index);
    /** The storage of the parameter at that index of the tree walk; null outside the tree. [any] */
    virtual void* findParameterPointer(int index);
    virtual void setParameterBase(int base);
    /** The state block of an instance of the module. [any] */
    virtual void* getParamStruct(int instance);
    virtual void* getParameterValues();
    /** init on the sub-tree (when active), the following siblings, then this module. [main] */
    virtual void initTree();
    /** randomizeParameters over the children, following siblings, then this module. [main] */
    virtual void randomizeTree(float percent);
    virtual int getModuleIndex();
    /** Whether the module takes part in rendering. [main] [audio] */
    virtual bool isActive();
    /** Whether the module of that index takes part in rendering, as far as this module decides. [main] [audio] */
    virtual bool isActiveInCircuit(int moduleIndex);
    virtual void setAlwaysActive(bool on);
    /** Whether one of the module's sources is in use, for a module needed only then; true otherwise.
        [main] [audio] */
    virtual bool isNeeded(KT_ProcessInfo* info);
    /** A text message from the message module; nothing in the base. [main] */
    virtual void receiveCom(const char* subject, const char* text);
    virtual int getNumChannels();
    virtual void setChannelOffsets(int input, int output);
    virtual int getInputChannel();
    virtual int getOutputChannel();
    /** Side-chain buffers offered to a module that takes none: logged. [main] */
    virtual void setSideChainBuffer(int buffer);

    /** Stores the counts and ORs the kind bits into the flags; every module constructor calls it. [main] */
    void configure(int kindBits, int numParameters, int numChannels, int numModSources, int numModBufferSections);
    /** Pre-order search of this module, its sub-tree and following siblings. [any] */
    KT_AudioObject* findByIndex(int moduleIndex);
    KT_AudioObject* findByFullName(const char* name);
    KT_AudioObject* findByShortName(const char* shortId);
    void setNumInstances(int instances);
    /** The full name after its colon and one blank ("Main Output"). [any] */
    const char* getDisplayName() const;
    /** The short identifier ("main"). [any] */
    const char* getShortName() const { return shortNames; }
    /** The owner's description of the module's parameter index. [any] */
    KT_parameter* getEngineParameterInfo(int index);
    /** The module's parent as a module (null at the top). [any] */
    KT_AudioObject* getParentModule() const;
    KT_AudioObject* getFirstChildModule() const;
    KT_AudioObject* getNextModule() const;

    /** Sizes the state blocks of node and its following siblings (with their sub-trees); bytes. [main] */
    static int computeParamStructSizes(KT_AudioObject* node);
    /** Sizes the values blocks likewise; bytes. [main] */
    static int computeParamValuesSizes(KT_AudioObject* node);

    KT_AudioMan* owner;
    char fullName[32];
    char shortNames[32];
    bool hasAlternatives = false;
    int numParameters = 0;
    int numChannels = 1;
    int numModSources = 0;
    int numModBufferSections = 0;
    int parameterBase = 0;
    int moduleIndex = 0;
    int circuitIndex = -1;
    int containerCircuitIndex = -1;
    int firstModSource = 0;
    int firstBufferSection = 0;
    uint32_t modUsageBits[2] = { 0, 0 };
    int useCount = 0;
    int revision = 0;
    int latency = 0;
    int inputChannelOffset = 0;
    int outputChannelOffset = 0;
    uint8_t* paramStruct = nullptr;
    uint8_t* paramValues = nullptr;
    int paramStructWords = 0;
    int paramValuesWords = 0;
    int numInstances = 1;
    int childVoices = 1;
    int numVoices = 1;
    int voiceStride = 0;
    uint64_t generation = kNoGeneration;
    KT_ProcessorSlot* firstLink = nullptr;
    KT_ProcessorSlot* lastLink = nullptr;
    float* testProbe = nullptr;
    KT_SharedMemoryRecord* sharedMemory = nullptr;

    /** The 64-bit view of modUsageBits. [any] */
    uint64_t modUsage() const { return uint64_t(modUsageBits[0]) | (uint64_t(modUsageBits[1]) << 32); }

private:
    static void processThroughVirtual(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);
    void fillModuleInfo(KT_ModuleInfo* list);
    void takeModSourceSlots(int* counter);
};
