#pragma once
// The core parameter module "PCore: Core": the one place where the parameters of
// every module of an engine instance come together. It builds the information
// table of all parameters, owns the parameter block (values, storage pointers,
// smoothing, XY targets, published index table), applies every parameter change
// and runs the per-block smoothing and XY pads on the audio thread. It is a
// module of the engine's tree like any other: the tree answers for the other
// modules and their parameters, the owning engine for the rest (through
// KT_ParaManEngine, which the owner implements).

#include "KT_AudioObject.h"
#include "KT_CoreParameterList.h"
#include "KT_IScriptParams.h"
#include "KT_NameCell.h"
#include "KT_ParamBlock.h"
#include "KT_ScopeExit.h"
#include "KT_SharedValue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CustomParamTable;
class KT_ParaManEngine;
class KT_ParameterChangeListener;
class ParamKeyWords;
struct KT_ProcessInfo;

class KT_ParaMan : public KT_AudioObject, public KT_IScriptParams {
public:
    static constexpr int kMessageStateSave = 89;  // value 0: a state save begins, 1: it has ended
    static constexpr int kMessageStateLoad = 90;  // value 0: a state load begins, else the revision read
    static constexpr int kMessageModulePaste = 92;
    static constexpr int kMessageProgram = 99;
    static constexpr int kMeterPollDefault = 2048;
    static constexpr int kComplexQueueSize = 32;
    static constexpr int kNumUseCounters = 64;
    static constexpr int kReservedUse = 255;

    /** The module "PCore: Core" of the owner's engine with x XY coordinates (at most 8), t targets per
        coordinate (x * t at most 65) and c matrix slots; larger counts are logged and reduced to the limits.
        An owner that does not implement KT_ParaManEngine is logged; the table can then not be built. [main] */
    KT_ParaMan(KT_AudioMan* owner, int x, int t, int c);
    /** Releases every buffer, the keyword manager and the controller-name list. [main] */
    ~KT_ParaMan() override;
    KT_ParaMan(const KT_ParaMan&) = delete;
    KT_ParaMan& operator=(const KT_ParaMan&) = delete;

    using KT_AudioObject::getParameterValue;
    using KT_AudioObject::setParameterValue;

    // Construction and tables ------------------------------------------------------------------------

    /** Number of the module's own parameters, X + 3 X T + 2 + 5 C + 57. [any] */
    int getNumOwnParameters() const { return mNumOwn; }
    /** Bytes of the parameter block; counts the parameters of the whole tree on the first call. [main] The
        block is the module's state block (paramStruct), which the engine hands out zeroed. */
    int getParamStructSize() override;
    int getParamValuesSize() override { return 0; }
    /** Description of own index i, valid until the next call; null outside the own range. [main] */
    KT_parameter* getOwnParameterInfo(int i) override;
    /** Storage of own index i, or null. [any] */
    void* getParameterPointer(int i) override;
    /** Builds the information table, the block layout, the source bookkeeping, the published index table
        and sets every parameter to its default, once the whole tree exists and the state block is assigned.
        [main] Faults are logged and the build goes on; without engine services nothing is built. */
    void buildParameterTable(KT_ProcessInfo* info);
    /** Patch file "initialize.z2i", loaded revision 6001. [main] */
    void initPatchState();
    /** The published index table (getNumPublished() entries used). [any] */
    const int32_t* getPublishedIndexTable() const;
    int getNumPublished() const { return mNumPublished; }
    /** Reorders and renames the published parameters after the instance's table. [main] */
    void applyCustomParamTable(const CustomParamTable* table);
    /** Makes sure the seven meta-text buffers hold at least the given sizes (author and bank 128 at least,
        the others 512); a buffer that grows keeps its text. [main] When memory runs out (the tracked
        allocator throws) every buffer is left as it was. */
    void allocateBuffers(int author, int description, int usage, int categories, int features, int character,
                         int bank);
    /** N, the parameter count of the whole engine (0 before the build). [any] */
    int getParameterCount() const override { return mN; }
    /** Number of modulation sources, source 0 "none" included. [any] */
    int getNumModSources() const override { return mNumSources; }
    /** The information record of a global index, or null. [any] */
    KT_parameter* getParamInfo(int index) override;
    const std::vector<KT_NameCell>& getControllerNames() const { return mControllerNames; }
    /** The script keyword manager of this module: dotted names of modules and parameters. [main] */
    ParamKeyWords* getKeyWords() const { return mKeyWords; }
    KT_ParamBlockHeader* getBlock() const { return mBlock; }

    // Parameter access --------------------------------------------------------------------------------

    /** Sets one parameter: range check, rounding, smoothing, storage write and module reaction. [any]
        NaN, unknown indices, meters and data parameters are logged or ignored and change nothing. While the
        audio thread processes, a change from another thread is handed over to it (see handsOver) and takes
        effect at its next block; getParameterValue answers the new value at once. A change applied directly
        (on the audio thread, or anywhere while processing is stopped) is the latest: it drops an older value
        of the same parameter still waiting, and a load's waiting stop of the smoothing goes before it. */
    void setParam(int index, bool immediate, float value, float extra);
    /** Whether a change made on the calling thread goes to the audio thread instead of applying directly:
        true while processing runs (from processingStarted or the first block on, until processingStopped) and
        the caller is not the thread that processes (before the first block no thread is). [any] */
    bool handsOver() const;
    /** The host is about to process (it activated or resumed the engine): from now on changes from any
        thread wait for the per-block function, also before its first block has named the audio thread, so
        that no two threads apply changes side by side. [main, while no block runs] */
    void processingStarted();
    /** The host stopped processing: changes apply directly again, and what was still waiting for the audio
        thread is applied now on the caller's thread. [main, while no block runs] */
    void processingStopped();
    /** The host stopped calling the blocks but stays active (it may start them again on another thread):
        the thread that processed no longer counts as the audio thread, so neither it nor a later thread
        given its id applies changes directly; every change waits for the next block (or processingStopped).
        Nothing changes when processing was not running (never started, or stopped). [audio, while no block
        runs] */
    void processingPaused();
    /** Applies the changes other threads handed over, in index order, each with its latest value. Runs at
        the start of the per-block function. [audio] Allocates nothing and takes no lock. */
    void applyHandedOver();
    /** The flags of a record, read atomically: other threads mark records (locks, a preset text's pending
        marks) while the audio thread reads the other bits. [any] */
    static uint32_t flagsOf(const KT_parameter& p);
    /** Sets (on) or clears the bits of a record's flags with one atomic operation. [any] */
    static void markFlags(KT_parameter& p, uint32_t bits, bool on);
    /** The same as setParam. [any] */
    void setParameterValue(int index, bool immediate, float value, float extra) override
    {
        setParam(index, immediate, value, extra);
    }
    /** Stores the bytes of a data parameter; nonzero when stored. [main] Null data, unknown indices and
        over-long data are logged and refused. */
    int setParameterValueComplex(int index, const void* data, int length);
    /** Current value (the target of a smoothed parameter); a published index is mapped first. [any] */
    float getParameterValue(int index, bool published) override;
    void* getParameterValuePointer(int index);
    void setParameterValuePointer(int index, void* pointer);
    /** Value names of a global index (not an own index) as 32-byte cells; the count, 0 when none. [main] */
    int getValueStrings(int index, const KT_NameCell** names) override;
    /** Module index by name ("Current", "Selected" or a module's display name), -1 when none. [main] */
    int findModuleIndex(const char* name) override;
    /** Global index of the parameter with that long name in the module, -1 when none. [main] */
    int findParameterIndex(int module, const char* name) override;
    /** Stores the program number; unless quiet, announces a new one with message 99 first. [any: a MIDI program
        change sets it on the thread that delivers it] */
    void setProgram(int program, bool quiet);
    int getProgram() const { return KT_Shared::load(mProgram); }
    /** "lock Parameter" / "unlock Parameter" with a decimal index. [main] Other texts are ignored. */
    void receiveCom(const char* subject, const char* text) override;
    /** Messages 92 (module paste) and 99 (program), then the module messages of the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Converts text of a legacy code page in place to UTF-8, cut to fit capacity bytes. [main] */
    static void convertTextToUTF8(char* text, int capacity, int codePage);
    /** Reaction to a change of an own parameter (own index, value; extra: the sample rate in whole Hz,
        unused here). [any] */
    void setParameter(const int* index, float* value, int* extra) override;

    // XY pads, matrix slots, per-block processing ------------------------------------------------------

    /** The per-block function: processBlock. [main] */
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo* info) override;
    /** Moves smoothed parameters one step and applies the XY pads; the slot's state block is the parameter
        block and its module the core module. [audio] Does nothing before the table is built. */
    static void processBlock(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);
    void setMatrixSlot(int coordinate, int targetNumber, int target);
    const KT_XYTarget* getMatrixSlot(int coordinate, int targetNumber) const;
    void clearMatrixSlots();
    void updateMetaParameters();

    // Sources, usage, meters, data parameters ----------------------------------------------------------

    void reserveModSource(int source);
    void changeModSourceUse(int source, bool up);
    void updateModSourceUsage(bool full);
    int getModSourceUseCount(int source) const;
    const KT_ModSourceInfo* getModSourceRecords() const { return mSourceRecords; }
    void collectMeterParameters();
    /** Counts rendered samples and reports changed meters to the listener once per interval. [audio] */
    void pollMeterParameters(int samples);
    /** A positive interval in samples; 0 or less is logged and refused. [main] */
    void setMeterPollInterval(int samples);
    /** The listener the audio thread reports changed meters to (null: none). [any] */
    void setParameterChangeListener(KT_ParameterChangeListener* listener) { mMeterListener.store(listener); }
    void queueComplexUpdate(int index);
    /** Data of "Levels" or "updCplx" (own index); null for any other. [any] */
    void* getParameterData(int i) override;
    void setCPULoad(float load) { mCPU = load; }

    // Preset text --------------------------------------------------------------------------------------

    /** The whole state as preset text in the module's buffer, reused by the next call. [main] The text is
        made from one view of the engine taken as it begins (the steering values "SelMod", "PForm", "PComp"
        and "0Instnc" with a change still waiting for the audio thread counted, the program number, every
        value, every data block the binary section holds, which modules are active), in one pass, and the
        binary section goes behind the text as written: a change made meanwhile on another thread reaches the
        next save, never half of this one. A value block being applied (a MIDI program change on the audio
        thread) is never half in the view: it is taken again until no block was applied while it was taken.
        With leaveOutInstance (the preset saver's instance flag, KT_AudioMan::setInstanceFlag) the parameters
        that belong to the instance (0x8000) are left out as "0Instnc" leaves them out. */
    const char* getSetting(int* length, bool flag, const char* leading, bool leaveOutInstance = false);
    /** Makes the line that goes before a text from the preset file name ("PFile") the text's own view holds
        and the number of value blocks begun before that view, so that a host state's
        program line names the program whose values follow it; none: no line. */
    using LeadingLine = std::function<std::optional<std::string>(std::string_view presetFile, uint64_t valueBlocks)>;
    /** getSetting with its first line made by leading from the view (no line without it). [main] */
    const char* getSetting(int* length, bool flag, const LeadingLine& leading, bool leaveOutInstance);
    /** Applies preset text of at most length bytes (mode 0 a preset load or later host restore, 1 the host's
        first restore, 2 a module paste into the selected module); returns 0, or -1 when a part of it could not
        be read for want of memory (damage alone is read leniently), and then a load (modes 0 and 1) leaves
        every value, text and mark as it was, as it does when the reading throws. [main] The text is untrusted: whatever it
        holds is bounded, logged and skipped, never read beyond length. */
    int readSetting(const char* text, int length, int mode);
    /** Applies a host's saved state (mode 0 a later restore, 1 the first) whole or not at all: read as
        readSetting reads it, except that parameters the state does not name keep their values; a state that
        does not read whole and valid (cut short, a binary section that does not decode, a value that does
        not read as its parameter's kind) is logged, every parameter gets its value from before back, and
        the answer is false. [main] */
    bool readHostState(const char* text, int length, int mode);
    /** The data of the index-th complex-parameter record (from 0) of size bytes of records, its size in
        size; records of the other byte order are repaired in place (with headerOnly only their headers).
        [main] Null (size 0) for a negative index, a damaged record or one beyond the data. */
    static const uint8_t* findBinaryChunk(uint8_t* records, size_t size, int index, int* chunkSize,
                                          bool headerOnly);
    /** The values of all stored parameters as a binary value block in the text buffer (valid until the
        buffer's next use); length receives its size in bytes. [main] Every module's values, whether the
        circuit has it active or not; records that do not fit are left out. */
    const void* getParameterChunk(int* length);
    /** Applies a value block made by getParameterChunk of this instance; null only stops the smoothing.
        Locked parameters keep their values. A state text taken on another thread meanwhile holds the values
        from before the block or all of the block's, never some of each (see getSetting). A save that could
        not take its view after a few tries takes precedence: the block then waits until the save has read.
        [any thread that may wait; the audio thread and MIDI program changes use tryParameterChunk] */
    void setParameterChunk(const void* chunk);
    /** setParameterChunk unless a save is reading its view: then nothing is applied and the answer is false,
        so that the caller keeps the block owed. Never waits. [any] */
    bool tryParameterChunk(const void* chunk) { return tryParameterChunk(chunk, [] { return true; }); }
    /** tryParameterChunk, with claim asked once the block has begun, before any of its values: when it says
        no, nothing is applied (the block leaves the word as it was) and the answer is false. A caller whose
        block may have been overtaken by a later action (a load, another program change) checks and takes its
        place in claim, so that the check and the block are one step for a save's view and for that action. */
    template <class Claim>
    bool tryParameterChunk(const void* chunk, const Claim& claim);
    /** The tries a save makes at its view beside value blocks before it holds new blocks back while it reads;
        with them held back one more try holds (unless a block begun before is still being applied). */
    static constexpr int kViewTriesAlone = 8;
    /** The preset file name ("PFile", up to its terminator) and the number of value blocks begun before it was
        read, taken as one view as a save takes its own: never a name some block was writing meanwhile. Unlike
        a save it never waits for a block being applied (the calling thread may be the one applying it): false
        when one was, file then empty and valueBlocks the blocks begun so far, that one among them. [any but
        the audio thread] */
    bool settledPresetFile(std::string& file, uint64_t& valueBlocks);
    /** How many times the last save read its view before it held one consistent view. [any; diagnostics] */
    int lastSaveViewTries() const { return mLastSaveViewTries.load(std::memory_order_relaxed); }
    /** Whether a parameter change made now skips its smoothing because a load or a value block is being
        applied (on any thread). [any] */
    bool setsImmediately() const { return mImmediateApplications.load(std::memory_order_acquire) > 0; }
    /** Writes the records of the pending complex parameters to destination (capacity bytes), with the data
        of the last text's view, and clears their marks; returns the bytes written. [main] Records that do not
        fit are left out; a parameter whose data was missing (logged) gets a record of zeros. */
    int writeComplexParameters(uint8_t* destination, int capacity);
    /** Produces the preset text piece by piece: report is called once per piece with the piece and user.
        [main] Without a report procedure nothing is written (printed). Made from one view of the engine taken
        as it begins, as getSetting's. */
    using ReportProc = int (*)(KT_ParaMan* core, const char* piece, void* user);
    void createSetting(ReportProc report, void* user);
    int getReadPosition() const override { return mReadPosition; }
    void setReadPosition(int position) override { mReadPosition = position; }
    void setOptionLinesEnabled(bool enabled) { mOptionLines = enabled; }
    bool getOptionLinesEnabled() const { return mOptionLines; }

    // Script access (KT_IScriptParams): what the preset script reaches through dotted names -------------

    /** Number of modules of the engine. [main] */
    int getNumModules() override;
    /** The module's full name ("Delay: Delay"), or null. [main] */
    const char* getModuleName(int module) override;
    /** Whether the module takes part in rendering; false for an unknown module. [main] */
    bool isModuleActive(int module) override;
    /** The module's own parameter count, -1 for an unknown module. [main] */
    int getModuleNumParameters(int module) override;
    /** The global index of the module's first parameter, -1 for an unknown module. [main] */
    int getModuleParameterBase(int module) override;
    /** The index of the modulation source of that name, or -1 (also before the table is built). [main] */
    int findModSource(const char* name) override;
    /** Clears the preset reader's pending mark of a global index; unknown indices are ignored. [main] */
    void clearPendingMark(int index) override;
    /** The module hooks of data parameters, called with the name's segments after the parameter. [main]
        False when the module has no such value or method. */
    bool readNamedValue(int module, int indexInModule, const char* const* segments, int count, float* out) override;
    bool writeNamedValue(int module, int indexInModule, const char* const* segments, int count, float value) override;
    bool callNamedMethod(int module, int indexInModule, const char* const* segments, int count,
                         const float* arguments, int argumentCount) override;

    // Loads and value blocks being applied, on any thread: while one is, parameter changes (the audio thread's
    // included) skip their smoothing. A count rather than a flag each saves and puts back: a load finishing
    // on the main thread beside a program change on the audio thread would otherwise put back the other's
    // raised flag, and every later change would jump.
    std::atomic<int> mImmediateApplications { 0 };
    std::atomic<bool> mLoading { false };

private:
    friend class KT_PresetReader;
    struct MetaBuffer {
        char* text = nullptr;
        int capacity = 0;
    };

    int fixedBase() const { return mX + 3 * mX * mT + 2 + 5 * mC; }
    /** What the destructor frees: every buffer, the keyword manager and the scratch record. */
    void release();
    // Preset text (KT_ParaMan_PresetText.cpp, KT_ParaMan_PresetRead.cpp, KT_ParaMan_ValueBlock.cpp).
    bool ensureTextBuffer(size_t bytes);
    uint8_t* ensureBinaryBuffer(int level, size_t bytes);
    struct BinaryBuffer {
        uint8_t* data = nullptr;
        size_t capacity = 0;
    };
    /** Puts a block a reading held back as its level's buffer, freeing the one there. */
    void returnBinaryBuffer(int level, BinaryBuffer held);
    void releasePresetBuffers();
    const void* complexData(int index);
    /** Everything a reading writes into the instance, as it stands, and putting back what differs (values
        announced to the host), for a state read that must not leave anything changed: every parameter's
        value (data parameters' bytes), the lock and pending marks, the meta texts, the program (the
        engine's and the host's), the loaded revision, the outdated mark and the patch-named switch. */
    struct StateSnapshot {
        std::vector<float> values;
        std::vector<std::vector<uint8_t>> data;
        std::vector<uint32_t> marks; // the lock and pending bits of each parameter's flags
        std::string meta[7];
        int32_t program = 0;
        int32_t hostProgram = 0;
        int32_t loadedRevision = 0;
        float outdated = 0;
        int32_t patchNamed = 0;
    };
    StateSnapshot takeStateSnapshot();
    void restoreStateSnapshot(const StateSnapshot& snapshot);
    /** Runs read; when it answers false or throws, everything it changed is put back (the throw goes on). */
    bool readOrPutBack(const std::function<bool()>& read);
    void stopSmoothing();
    void restartSmoothing();
    void dumpState(const char* text, int length);
    /** What one preset text is made from, taken once as it begins: the steering values, every value and
        which modules are active. Reused (its storage kept) by the next text. [main] */
    struct SaveView {
        bool leaveOutInstance = false;
        int32_t selectedModule = 0;
        int32_t patchFormat = 1;
        int32_t compression = 0;
        int32_t program = 0;
        uint64_t valueBlocks = 0; // begun before the view was taken
        std::vector<float> values;
        std::vector<uint8_t> moduleActive; // by module index
        // The data blocks of the binary section, back to back; by parameter index, where a data parameter's
        // block starts, kNoData for every other parameter and kMissingData for one whose data was missing.
        std::vector<uint8_t> data;
        std::vector<int64_t> dataAt;
    };
    static constexpr int64_t kNoData = -1;
    static constexpr int64_t kMissingData = -2;
    /** Takes mSaveView, again until no value block was applied while it was taken; after a few tries the save
        holds value blocks back (mSaveReading) while it reads. */
    void takeSaveView(bool leaveOutInstance);
    /** Calls read until it ran with no value block applied meanwhile, as takeSaveView does; the number of
        blocks begun before the read that held, and in tries how many tries it took (a read, or a look refused
        while a block was being applied). Without waitForBlock it gives up (none) where it would wait for a
        block begun before it held blocks back. */
    template <class Read>
    std::optional<uint64_t> readSettled(const Read& read, bool waitForBlock, int& tries);
    /** One try of takeSaveView. */
    void readSaveView(bool leaveOutInstance);
    /** Open and close the bracket around applying a value block (setParameterChunk): any thread. The begin
        is refused (and leaves the word as it was) while a save reads. */
    bool beginValueBlock();
    void endValueBlock();
    /** Undoes a begin whose block applies nothing after all: the word goes back to what it was. */
    void cancelValueBlock();
    /** The value block itself, inside its bracket. */
    void applyParameterChunk(const void* chunk);
    void applyRecords(const uint8_t* records);
    /** The preset file name the last view holds, up to its terminator. */
    std::string_view viewPresetFile() const;
    /** Clears the pending marks of every data parameter. */
    void clearPendingData();
    /** The text of createSetting from mSaveView. */
    void writeSetting(ReportProc report, void* user);
    /** A core parameter's integer value at its fixed position, a change still waiting for the audio thread
        counted; stored is its storage word. */
    int32_t steeringValue(int position, const int32_t& stored) const;
    void countParameters();
    KT_AudioObject* rootModule();
    KT_AudioObject* moduleAt(int index);
    int countModules();
    bool isModuleInUse(int index);
    const char* moduleName(int index);
    void moduleSetParameter(int index, int indexInModule, float* value, float extra);
    void adjustForHost(int own, KT_parameter& p);
    void buildSources();
    void describeSelector(int j, KT_parameter& p);
    void buildPublishedTable();
    void setModSourceBit(int source, bool on);
    bool smoothingActive(int state) const;
    int currentTarget(int coordinate, int targetNumber) const;
    int ownModuleParameter(int index, int& indexInModule) const;
    void writeStorage(int index, const KT_parameter& p, float value);
    void moduleReaction(int index, KT_parameter& p, float value, float extra);
    bool smoothedChange(int index, KT_parameter& p, float value, bool immediate);
    void applyChange(int index, bool immediate, float value, float extra);
    void handOver(int index, bool immediate, float value);
    bool handedOverValue(int index, float& value) const;
    void settleHandedOver(int index);
    void takeStopRequest();
    void stopSmoothingNow();
    int findModuleIn(const char* name, int from, int to, bool loose);
    void releaseMeters();
    float sampleRate() const;

    KT_ParaManEngine* mEngine = nullptr;
    int mNumOwn = 0;
    KT_parameter* mScratch = nullptr;

    int32_t mC = 0, mN = 0, mNumPublished = 0, mS = 0, mX = 0, mT = 0, mM = 0;
    int32_t mFirstXYTarget = 0;
    KT_parameter* mParamsInfo = nullptr;
    int32_t mNumSources = 0;
    KT_ModSourceInfo* mSourceRecords = nullptr;
    int32_t mNumVCA = 0;
    KT_ModSourceInfo* mVCARecords = nullptr;
    KT_ProcessInfo* mInfo = nullptr;
    KT_ParamBlockHeader* mBlock = nullptr;
    bool mOwnBlock = false;

    // Changes handed to the audio thread. One slot per parameter holds the latest value (low 32 bits) with
    // the waiting and immediate marks (high bits), so the last writer wins and a reader sees a waiting value
    // until the audio thread has applied it; one bit per parameter in mHandOverWords tells the audio thread
    // which slots to look at. Sized once when the table is built.
    std::unique_ptr<std::atomic<uint64_t>[]> mHandOverSlots;
    std::unique_ptr<std::atomic<uint64_t>[]> mHandOverWords;
    int mHandOverWordCount = 0;
    // The thread running the per-block function; none (the default id) while no processing runs and from
    // a pause of the blocks to the next block, so that no later thread the system gives the same id counts
    // as it.
    std::atomic<std::thread::id> mAudioThread {};
    // Set from processingStarted to processingStopped: changes wait for a block even before the first one.
    std::atomic<bool> mProcessingActive { false };
    std::atomic<bool> mStopSmoothingRequested { false };
    // Set after a slot's bit: a block with nothing handed over looks at no word.
    std::atomic<bool> mHandOverAny { false };

    int32_t mSelectedModule = 0;
    int32_t mCurrentModule = -1;
    int32_t mPatchFormat = 1;
    int32_t mPatchCompression = 0;
    int32_t mPatchNamed = 0;
    int32_t mDoNotSaveInstance = 0;

    static constexpr int kMaxNesting = 8;
    char* mPresetText = nullptr;
    int mPresetTextCapacity = 0; // units of 4 bytes
    BinaryBuffer mBinary[kMaxNesting];
    int32_t mBinaryCount = 0;
    int32_t mChunkCount = 0;
    SaveView mSaveView;
    // Raised around applying a value block, so that a state view taken on another thread meanwhile is taken
    // again: the low half counts the blocks being applied (more than one thread may apply one), the high half
    // the blocks begun. A view counts when the word was the same before and after it with no block being
    // applied. Readers never wait for a lock and the writer, often the audio thread, never waits at all.
    static constexpr uint64_t kBlockApplying = 1;
    static constexpr uint64_t kBlockBegun = uint64_t(1) << 32;
    std::atomic<uint64_t> mValueBlocks { 0 };
    // Saves that gave up taking their view beside value blocks applied back to back and now read with the
    // blocks held back: a block that would begin meanwhile is refused (tryParameterChunk) and stays owed.
    std::atomic<int> mSaveReading { 0 };
    std::atomic<int> mLastSaveViewTries { 0 };
    std::string mSaveText; // the text of the last getSetting before it is laid into mPresetText
    int32_t mProgram = 0;
    int32_t mLoadedRevision = KT_CoreParams::kInitialRevision;
    std::atomic<int32_t> mNesting { -1 };

    int32_t mUseCounters[kNumUseCounters] {};
    int32_t mLastFoundModule = 0;
    int32_t mReadPosition = 0;

    char mPatchFolder[256] {};
    char mPatchFile[64] {};
    char mGuiFile[64] {};
    int32_t mGuiScale = 0, mGuiScaleSet = 0, mPage = 0, mPagesOn = 0, mMidiLearn = 0, mMidiType = 0;
    float mLED = 0;
    int32_t mMidiCommand[2] {};
    char mMidiA[256] {};
    char mMidiP[128] {};

    MetaBuffer mMeta[7];
    bool mOptionLines = false;

    float mCoordinates[KT_CoreParams::kMaxCoordinates] {};
    uint8_t mLevels[16] {};
    int32_t mGuiOpens = 0;
    int32_t mComplexQueue[kComplexQueueSize] {};
    int32_t mComplexCurrent = 0;
    int32_t mFindParameterCursor = 0;

    int mNumMeters = 0;
    int32_t* mMeterIndices = nullptr;
    float* mMeterValues = nullptr;
    // Set by the editor or the wrapper while the audio thread polls with them.
    std::atomic<int> mMeterInterval { kMeterPollDefault };
    int mMeterCounter = 0; // [audio]
    std::atomic<KT_ParameterChangeListener*> mMeterListener { nullptr };

    float mCPU = 0;
    float mOutdated = 0; // a meter: loads write it on their thread, the audio thread polls it (KT_Shared)
    char mDisplayFolder[256] {};
    int32_t mControlA = 2;
    int32_t mControlB = 11;

    KT_NameCell mPluginAPI {};
    KT_NameCell mArchitecture {};
    KT_NameCell mBranch {};
    KT_NameCell mHash {};
    std::vector<KT_NameCell> mControllerNames;
    ParamKeyWords* mKeyWords = nullptr;

    // What the selectors choose from, worked out from the source table.
    int32_t mCategoryFirst[16] {};
    int32_t mVCADefault = 0;
    int32_t mSourceDefault800000 = 0;
    uint32_t mMarked2Mask[4] {};

    int32_t* mSourceFirstSlots = nullptr;
    int32_t* mSourceWidths = nullptr;
    int32_t* mVCASources = nullptr;
};

template <class Claim>
bool KT_ParaMan::tryParameterChunk(const void* chunk, const Claim& claim)
{
    // A program's values go one by one (on the audio thread for a MIDI program change): a state taken meanwhile
    // on another thread takes its view again rather than hold some values of each program.
    if (!beginValueBlock())
        return false;
    if (!claim()) {
        cancelValueBlock();
        return false;
    }
    const KT_STD::ScopeExit ended([this] { endValueBlock(); });
    applyParameterChunk(chunk);
    return true;
}
