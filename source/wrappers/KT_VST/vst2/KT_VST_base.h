#pragma once
// The VST 2 face of the plug-in: one effect object per host instance. It owns
// the product engine of the instance (created, named after the host, engaged
// and called back through the engine's host callback), negotiates buses and
// speaker arrangements, answers the identity queries, maps the host's blocks,
// transport and MIDI onto the engine's process record and render, shows the
// engine's published parameters as 0..1 values with names and display texts,
// keeps one program name, and hands the engine's state to the host as the
// program chunk.

#include "AudioEffectX.h"
#include "KT_EditorNoticeQueue.h"
#include "KT_TimerWork.h"
#include "KT_VST_HostEdits.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class KT_AudioMan;
class KT_Base_View_Interface;
struct KT_PluginDefinition;
struct KT_parameter;

/** Seconds on some steady clock; only differences are used. */
using KT_VST_Clock = double (*)();
/** Makes the engine of a new instance for a plug-in code. */
using KT_VST_EngineFactory = KT_AudioMan* (*)(int32_t pluginCode);

class KT_VST_base : public AudioEffectX {
public:
    /** Host indices from this one on address the engine's full parameter list (index - 10000). */
    static constexpr VstInt32 kAllParametersBase = 10000;
    /** The host texts are bounded to this many bytes with the terminator (names, displays, labels). */
    static constexpr int kHostTextSize = 24;
    static constexpr int kProgramNameSize = 64;
    /** A restore within this many seconds of construction is the host's initial restore. */
    static constexpr double kInitialRestoreSeconds = 1.5;

    /** Builds the instance: unique ID from the definition table, engine created, named, engaged, buses and
        arrangements negotiated, suspended, host callback registered. [main] Throws when the engine cannot
        be built (the entry turns that into a null answer). */
    explicit KT_VST_base(audioMasterCallback audioMaster);
    /** The last instance saves the MIDI settings; disengages and deletes the engine, frees the arrangements;
        the last instance of the module also stops the private message thread. [main] Never throws. */
    ~KT_VST_base() override;

    /** Every opcode but the processing ones (events, start and stop of processing) runs under the module
        lock, apart from the engine's timer work; once the lock is let go, a call off the host's processing
        thread sends what the host is owed (oweHost). [main] */
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // Lifecycle. [main] ------------------------------------------------------------------------------------
    /** The host's close before it deletes the effect: the timer work stops and the engine's host callback is
        unhooked, so no timer call reaches the object while its destructors take it apart. [main] */
    void close() override;
    void suspend() override;
    void resume() override;
    /** Stores the rate and hands it to the engine's process record, then resets the engine; a rate that is
        not a positive number is logged and kept from the engine. [main] */
    void setSampleRate(float rate) override;
    VstInt32 startProcess() override;
    VstInt32 stopProcess() override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
    bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override;
    void inputConnected(VstInt32 index, bool state) override;

    // Identity. [main]
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;
    VstInt32 canDo(char* text) override;

    // Processing. [audio]
    /** Maps the host's buffers and transport onto the engine's process record and renders the block; a block
        shorter than one sample or a missing engine leaves the buffers untouched. Allocates nothing. */
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    /** The same body under the name the module exports besides the record's pointer. */
    void processReplacing16742(float** inputs, float** outputs, VstInt32 sampleFrames);
    /** The legacy accumulating call: logged once per process, answered by processReplacing. */
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    /** Queues the block's MIDI channel messages for the engine; other events are skipped. Answers 1. */
    VstInt32 processEvents(VstEvents* events) override;

    // Parameters and programs. [main] (set and get also [audio])
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void setProgramName(char* name) override;
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    /** Keeps at most 63 bytes of the name (whole letters) as the program name and owes the host a refresh.
        [main] */
    virtual void storeProgramName(const char* name);
    /** Keeps a different name as storeProgramName does and tells an open editor, but leaves the host
        alone: for what the host itself restores. [main] True when the name was a new one. */
    bool adoptProgramName(const char* name);

    // State. [main]
    /** The engine's state block (with the "#pgm=" program line unless isPreset); its size, 0 without an
        engine or when the engine cannot give its state (logged). */
    VstInt32 getChunk(void** data, bool isPreset) override;
    /** Hands a state block to the engine (initial restore within 1.5 s of construction); 1 when handled,
        also for blocks too short to hold a state (ignored); 0 without an engine. */
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    /** What the host may be owed: audioMasterIOChanged (the latency changed), audioMasterUpdateDisplay
        (hosts take it as a changed project), and audioMasterUpdateDisplay only if the program's name changed
        after the engine renamed its preset. */
    enum HostMark : uint32_t { kMarkIOChanged = 1, kMarkUpdateDisplay = 2, kMarkProgramRenamed = 4 };
    /** Owes the host the marks. Each goes out once, inside the host's next dispatcher call on a thread that is
        not its processing thread (the thread of its last processReplacing or effProcessEvents), unless that
        thread also made the instance (a host that processes on its main thread); never from the audio thread
        or a thread of ours. [any] */
    void oweHost(uint32_t marks) { owedHostMarks.fetch_or(marks, std::memory_order_acq_rel); }

    /** The editor's edits: a gesture's begin, a value (the effect takes it at once, as setParameterAutomated
        does) and a gesture's end. The host hears of them at once on its main thread or the thread that made
        the instance; an editor that runs on another thread of the host's (one it drives editor idle from)
        hands them to the host's next processing call, which sends them in order: a host that keeps such a
        thread for editors alone need not have prepared it for recording automation. Edits made while earlier
        ones still wait go behind them. [the editor's thread] */
    void editorBeginEdit(VstInt32 index) { editToHost({ KT_VST_HostEdits::kBegin, index, 0.0f }); }
    void editorSetParameter(VstInt32 index, float value);
    void editorEndEdit(VstInt32 index) { editToHost({ KT_VST_HostEdits::kEnd, index, 0.0f }); }
    /** Whether edits from the calling thread go to the host at once. [any] */
    bool hostTakesEditsHere() const;

    /** The engine's host callback for this effect. [the engine's calling thread] */
    virtual void audioManHostCallback(int32_t code, int32_t value);
    /** The plain function registered with the engine; forwards to the effect in user (nothing for null). */
    static void hostCallbackEntry(int32_t code, int32_t value, void* user);

    KT_AudioMan* getEngine() { return engine.get(); }
    /** The open editor's idle calls run the timer work (the private thread waits while they come). [main] */
    void editorTakesTimerWork() { timerWork.useEditorIdle(); }
    /** The editor closed: the private thread runs the work again. [main] */
    void editorGivesTimerWorkBack() { timerWork.leaveEditorLoop(); }
    /** The editor's bridge while it is open (null at close): engine changes reach it on the engine's tick. */
    KT_EditorNoticeQueue& getEditorNotices() { return editorNotices; }
    void setOpenEditorView(KT_Base_View_Interface* view)
    {
        openEditorView = view;
        editorNotices.open(view != nullptr);
    }
    /** Who runs the engine's timer work: the module's private thread. [main] */
    KT_TimerWork::Owner getTimerOwner() const { return timerWork.owner(); }
    /** The program's whole name (at most 63 bytes) as the host and the editor see it. [any but audio] */
    std::string getCurrentProgramName();
    bool isSurroundAware() const { return surroundAware; }

    /** Replaces the clock of the initial-restore rule (null: the steady clock); for tests. [main] */
    static void setClock(KT_VST_Clock clock);
    /** Replaces the engine factory of new instances (null: the product engine); for tests. [main] */
    static void setEngineFactory(KT_VST_EngineFactory factory);
    /** The unique ID and instrument flag the definition table gives: record 0, or the first record named
        "BrindleskyANTICOLLIDE" before the table's end. [any] */
    static int32_t chooseUniqueID(const KT_PluginDefinition* table, int count, bool& isInstrument);
    /** The speaker-arrangement type for n channels per bus (1 to 10); kSpeakerArrUserDefined otherwise. */
    static VstInt32 arrangementTypeFor(int channels);

protected:
    /** Sends what the host is owed, audioMasterIOChanged first. [inside a host's call off its processing
        thread] */
    void sendOwedMarks();
    /** Sends the edit, or queues it for the host's next processing call (editorBeginEdit). [the editor's
        thread] */
    void editToHost(const KT_VST_HostEdits::Edit& edit);
    /** Sends an edit to the host as beginEdit, audioMasterAutomate or endEdit. */
    void sendEdit(const KT_VST_HostEdits::Edit& edit);
    /** Whether a host call on the calling thread may carry the owed marks. [any] */
    bool mayMarkHostHere() const;
    /** Remembers the calling thread as the host's processing thread. [audio] */
    void noteProcessingThread()
    {
        const std::thread::id here = std::this_thread::get_id();
        if (processingThread.load(std::memory_order_relaxed) != here)
            processingThread.store(here, std::memory_order_relaxed);
    }
    /** Construction from the engine on: create, name, engage, negotiate, register. [main] */
    void start(int32_t id);
    /** The description of a host index (published below 10000); null when the engine knows none. */
    KT_parameter* describe(VstInt32 index, bool& published, int& engineIndex);
    /** Re-makes an arrangement of channelsPerBusMax channels with its type. */
    void allocateTyped(VstSpeakerArrangement** arrangement, int channels, bool logWrongCount);
    void mapPlainStereo(float** inputs, float** outputs, int inputBusses);
    void mapByArrangement(float** inputs, float** outputs, int inputBusses);
    void readTransport(VstInt32 sampleFrames);
    static double now();

    /** The name a view of the engine holding presetName after programChanges program changes goes by: the
        given name unless the engine changed its program or renamed its preset since. [mNameMutex] */
    std::string nameForView(const std::string& presetName, uint64_t programChanges);
    /** The engine's preset name as settledPresetName reads it ("initialize" without an engine). */
    std::optional<std::string> enginePresetName(uint64_t& programChanges);
    /** Brings programName up to the engine as it is now; true when the name changed. [mNameMutex] */
    bool followEngine();
    /** Keeps name (cut to 63 bytes at a whole letter) as given, unless it is the current name; true when it
        was not. [any but audio] */
    bool giveProgramName(const char* name);
    /** The host's form of a name: at most 23 bytes, a longer one shortened with "...". */
    void hostFacingName(const std::string& name, char* text) const;

    // The program's name as the host and the editor last saw it (at most 63 bytes), and whether it was given
    // (by the host, the editor or a restored chunk) rather than taken from the engine, with the program
    // changes the engine had applied then. Once the engine applies a later program change or renames its
    // preset, the name is the engine's preset name again, so that a save's program line comes from the save's
    // own view. The audio thread never touches these: it only counts the engine's renames.
    std::mutex mNameMutex;
    char programName[kProgramNameSize] = "initialize";
    bool mNameGiven = false;
    uint64_t mNameProgramChanges = 0;
    uint32_t mEngineRenamesSeen = 0;
    std::atomic<uint32_t> mEngineRenames { 0 };
    VstSpeakerArrangement* plugInput = nullptr;
    VstSpeakerArrangement* plugOutput = nullptr;
    std::atomic<bool> surroundAware { false }; // set on the host's main thread, read by the process call
    std::atomic<int32_t> renderModeCheckPending { 0 };
    // HostMark bits not yet sent: set from any thread, sent inside a host's call off its processing thread.
    std::atomic<uint32_t> owedHostMarks { 0 };
    // The thread of the host's last processing call (none before the first), and the one that made the effect.
    std::atomic<std::thread::id> processingThread {};
    const std::thread::id makingThread = std::this_thread::get_id();
    bool isInstrument = false;
    double creationTime = 0.0;
    std::unique_ptr<KT_AudioMan> engine;
    int32_t keysParameterId = 0;
    uint8_t lastKeyBits[16] {};
    KT_TimerWork timerWork;
    // Edits of an editor on a thread the host takes none on, for its processing thread to send.
    KT_VST_HostEdits hostEdits;
    // Engine changes for the open editor from any thread, taken on the engine's tick.
    KT_EditorNoticeQueue editorNotices;
    KT_Base_View_Interface* openEditorView = nullptr;
};
