#pragma once
// What the bundle's two Audio Unit classes (the effect KinetoneAU and the
// music device KinetoneMD) share: the one engine each instance owns and its
// start and end, the host callback, the sample-rate fields, the musical
// context of a block, the MIDI-to-engine mapping, the class-info state, the
// parameter id scheme and the properties beyond the SDK's (the Cocoa view,
// parameter texts, clump names, offline render and the private view records).
// Each class keeps one core and hands these operations to it.

#include "AUBase.h"
#include "KT_EditorNoticeQueue.h"

#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

class KT_AudioMan;
struct KT_ProcessDescription;
struct KT_parameter;

class KT_AUCore {
public:
    enum class Kind { Effect, MusicDevice };

    KT_AUCore(ausdk::AUBase& unit, Kind kind);
    KT_AUCore(const KT_AUCore&) = delete;
    KT_AUCore& operator=(const KT_AUCore&) = delete;

    /** Construction steps shared by both classes: "initialize" as the current preset, the engine for the
        component's sub-type, host callback, host and interface names, engage, and the published values
        mirrored into the SDK's parameter store. [main] Throws what the engine throws. */
    void createEngine(const char* pluginAPI);
    /** Records the creation time (the reference of the initial-restore window). [main] */
    void recordCreationTime();
    /** True within 1.5 s of the creation time: a restore now is the host's initial restore. [any] */
    bool isInitialRestore() const;
    /** Saves the MIDI settings when this is the product's last instance, disengages and deletes the engine;
        logs the two texts around it. [the constructing thread] Never throws. */
    void destroyEngine(const char* deletingText, const char* deletedText) noexcept;

    KT_AudioMan* audioMan() const { return mAudioMan; }
    /** The engine's description (null without an engine). [any] */
    KT_ProcessDescription* description() const;
    /** Sets the process record's sample rate, its inverse and the integer rate. [main] [audio] */
    void setSampleRate(double sampleRate);
    /** The unit was initialised and the host may render: parameter changes from any thread wait for the
        next block. [main, while no render runs] */
    void processingStarted();
    /** The host uninitialised the unit: no render runs until the next initialisation, so changes apply on
        their caller's thread again (those still waiting first). [main, while no render runs] */
    void processingStopped();

    // Rendering ---------------------------------------------------------------------------------------
    /** Fills the process record's transport from the host's callbacks (tempo 120 in 4/4 without them),
        the block length, and renders the engine. The loop fields only when writeCycle. [audio] */
    void renderWithMusicalContext(uint32_t frames, bool writeCycle) noexcept;

    // MIDI --------------------------------------------------------------------------------------------
    OSStatus startNote(MusicDeviceGroupID group, NoteInstanceID* outNoteID, UInt32 frame,
                       const MusicDeviceNoteParams& params);
    OSStatus stopNote(MusicDeviceGroupID group, NoteInstanceID noteID, UInt32 frame);
    OSStatus controlChange(UInt8 channel, UInt8 controller, UInt8 value, UInt32 frame);
    OSStatus pitchWheel(UInt8 channel, UInt8 lsb, UInt8 msb, UInt32 frame);
    OSStatus pressure(UInt8 channel, float key, UInt8 value, UInt32 frame);
    OSStatus programChange(UInt8 channel, UInt8 program);
    /** One engine event "all notes off" (type 8) on channel 0 at frame 0. [audio] */
    void allNotesOffEvent();

    // State and parameters ------------------------------------------------------------------------------
    OSStatus saveState(CFPropertyListRef* outData);
    OSStatus restoreState(CFPropertyListRef plist);
    OSStatus getParameterList(AudioUnitScope scope, AudioUnitParameterID* outList, UInt32& outCount);
    OSStatus getParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info);
    OSStatus getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element, float& value);
    OSStatus setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element, float value,
                          UInt32 bufferOffset);
    OSStatus getParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* outStrings);

    // Properties: an empty answer hands the request to the SDK. ---------------------------------------------
    std::optional<OSStatus> getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                            UInt32& outSize, bool& outWritable);
    std::optional<OSStatus> getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                        void* outData);
    std::optional<OSStatus> setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                        const void* data, UInt32 size);

    /** Makes a name the present preset and announces the current and the present preset. [main] */
    void presentPresetChanged(const char* name, std::optional<uint64_t> programChanges = std::nullopt);

    /** The engine's host callback (codes 1, 2 and 3; 11, the engine's tick, announces what other threads
        reported; others ignored). Codes 1 and 2 off the main thread (the one that engaged the engine) are
        queued for the next tick: listeners are only ever called on the main thread. [the engine's calling
        thread] */
    static void hostCallback(int32_t code, int32_t value, void* user);

private:
    /** Stores the name as the present preset (number -1) and announces both preset properties; it names the
        engine's program after programChanges program changes (none: as many as the engine has applied now).
        [main] */
    void setPresentPreset(CFStringRef name, std::optional<uint64_t> programChanges = std::nullopt);
    /** The parameter an id names (below 10000 the published list, from 10000 the full list), or null. */
    KT_parameter* describe(AudioUnitParameterID id);
    /** The full-list parameter i of a per-parameter property id, or null. */
    KT_parameter* fullParameter(uint32_t index);
    /** Size of the 200000 + i value (the block size for a data parameter, else 4). */
    static UInt32 valueSize(const KT_parameter& p);
    OSStatus setOfflineRender(const void* data, UInt32 size);
    /** Prepares the 100006 state, unless already prepared: a copy of the engine's state text. [main] */
    void prepareState();
    /** Announces a change of full-list parameter i to the unit's listeners. [main] */
    void announceParameter(int index);
    /** Makes the engine's preset name the present preset. [main] */
    void announcePreset();
    /** Announces what other threads reported since the last tick. [main] */
    void announceReports();

    ausdk::AUBase& mUnit;
    Kind mKind;
    KT_AudioMan* mAudioMan = nullptr;
    double mCreationTime = 0.0;
    // The 100006 state: copied out of the engine at the size query, so a later state request
    // (which reuses the engine's buffer) cannot make what the read delivers stale.
    std::vector<char> mPreparedState;
    bool mStatePrepared = false;
    std::thread::id mMainThread;
    // Reports of other threads (a parameter's index, a preset change), values read when announced.
    KT_EditorNoticeQueue mReports;
    // The engine's program changes when the present preset was last set here: a saved state whose own view
    // holds a later one is named after that program, not after the present preset. [main]
    uint64_t mPresetProgramChanges = 0;
};
