#pragma once
// The AAX effect parameters of one plug-in instance: owns the instance's
// engine, mirrors its published parameters as host parameters (plus the host's
// master bypass), keeps both sides' values in step, reports latency, hands the
// engine to the render procedure through the algorithm context, and serves the
// state chunk, the editor's custom-data records and the host's notifications.
//
// A published engine parameter with published index k is the host parameter
// with the id k in lowercase hexadecimal. Published meters get no host
// parameter: their id stays unused and every other parameter keeps the id of
// its own published index, so host parameters are always found by id.

#include "AAX_CEffectParameters.h"
#include "KT_EditorNoticeQueue.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class Brindlesky_AudioMan;
class KT_AAX_ViewLink;
struct KT_PluginDefinition;
struct KT_parameter;

class KT_AAX_Parameters : public AAX_CEffectParameters {
public:
    /** The chunk id of the state chunk, 'y-zo'. */
    static const AAX_CTypeID kChunkID;
    /** The chunk's manufacturer id, 'ZEvA'. */
    static const AAX_CTypeID kManufacturerID;

    /** An instance for the definition record (null: record 0); no engine until EffectInit. [main] */
    explicit KT_AAX_Parameters(const KT_PluginDefinition* definition);
    /** Disengages and deletes an engine still alive. [main] */
    ~KT_AAX_Parameters() override;

    // Parameters and engine hook-up --------------------------------------------------------------------

    /** Creates the master bypass, the engine and one host parameter per published non-meter parameter,
        reports latency and creates the bypass delay lines. [main] Always AAX_SUCCESS. */
    AAX_Result EffectInit() override;
    /** Applies what still waited for a block, saves the MIDI settings when this is the last instance,
        disengages and deletes the engine. [main] */
    AAX_Result Uninitialize() override;
    /** The algorithm starts anew: what waited for the earlier one's blocks is applied, the sample rate
        written, the engine reset, and from here on parameter changes wait for the blocks; fills the
        private-data field (4) with the engine pointer. [main, while no render of this instance runs] No
        engine, another field or no controller answer -20025. */
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;
    /** The host's change of a parameter: the bypass is marked for the algorithm, others go to the engine.
        [main] Unknown ids answer AAX_ERROR_INVALID_PARAMETER_ID. */
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource source) override;
    /** Posts a changed bypass to field 0. [main] A failed post answers AAX_ERROR_NULL_OBJECT and retries
        next time. */
    AAX_Result GenerateCoefficients() override;
    /** The display text of a normalised value. [main] Unknown ids answer AAX_ERROR_INVALID_PARAMETER_ID. */
    AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_CString* text,
                                           int32_t maxLength) const override;
    /** The display text of the current value. [main] Unknown ids answer AAX_ERROR_INVALID_PARAMETER_ID. */
    AAX_Result GetParameterValueString(AAX_CParamID id, AAX_CString* text, int32_t maxLength) const override;
    /** Pushes every published engine value into its host parameter. [main] */
    void UpdateParametersInHost();

    /** The host id of a published parameter (its published index in lowercase hex), in a per-thread
        32-byte buffer valid until the thread's next call. [any] */
    static const char* formatParameterID(const KT_parameter* parameter);
    /** The id of published index k. [any] */
    static std::string parameterID(int publishedIndex);
    /** The leading hexadecimal digits of an id (either case) as a number; 0 for none, -1 for a number
        above the int range. [any] */
    static int parseParameterID(const char* id);

    /** The engine's host callback: code 1 (unless a host change is being passed on), 2 and 3. [any] */
    static void audioManHostCallback(int32_t code, int32_t value, void* user);
    /** Mirrors an engine-side change of parameter e (full list) to the host or the editor. [any] */
    void parameterChangedByEngine(int engineIndex);
    /** Tells the host controller the engine's latency. [main] */
    void reportLatency();

    // Chunk, custom data and notifications ---------------------------------------------------------------

    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    /** 'y-zo' for index 0; any other index answers AAX_ERROR_INVALID_CHUNK_INDEX. [main] */
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
    /** Prepares the state text and answers the data bytes the chunk needs: the text and its zero. [main] */
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const override;
    /** Fills the chunk with the text prepared by GetChunkSize. [main] A text larger than the size answered
        (or none prepared) writes only an empty chunk and answers AAX_ERROR_INVALID_ARGUMENT. */
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const override;
    /** Loads the chunk's text (initial restore after a session-opening notification) and refreshes every
        host parameter. [main] A negative size or no engine loads nothing and answers an error. */
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
    /** Equal while no host change of a non-bypass parameter came since the last SetChunk. [main] */
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const override;

    /** Reads a record for the editor. [main] A buffer smaller than the record, an unknown parameter index or
        no engine writes nothing and answers an error. */
    AAX_Result GetCustomData(AAX_CTypeID dataID, uint32_t size, void* data, uint32_t* written) const override;
    /** Writes a record from the editor. [main] Data smaller than the record, an unknown parameter index or
        no engine changes nothing and answers an error. */
    AAX_Result SetCustomData(AAX_CTypeID dataID, uint32_t size, const void* data) override;
    /** The size of a record; the size query of k_State takes a copy of the current state text. [main]
        Unknown ids answer 0. */
    uint32_t getPropertySize(AAX_CTypeID dataID);

    /** Logs the notification, passes it to the base and applies offline mode and the load context. [main] */
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) override;

    // Inspection --------------------------------------------------------------------------------------------

    Brindlesky_AudioMan* getAudioMan() const { return engine; }
    int32_t getLoadContext() const { return loadContext; }
    bool isBypassChanged() const { return bypassChanged; }
    KT_AAX_ViewLink* getViewLink() const { return viewLink; }
    const AAX_CString& getMasterBypassID() const { return masterBypassID; }

private:
    /** The host parameter of published index k, or null. */
    AAX_IParameter* hostParameter(int publishedIndex) const;
    /** Writes an engine value into a host parameter by the engine parameter's kind. */
    static void pushValue(AAX_IParameter* parameter, const KT_parameter* info, float value);
    /** The engine's index for a custom-data id that names a parameter; -1 when it names none. */
    int parameterForData(AAX_CTypeID dataID) const;
    /** Stores the state text in stateBlob (our own copy). */
    uint32_t keepState();
    /** Tells the registered editor of an engine change (code 1 with the engine index, or code 2): at once
        on the main thread, else queued for the main thread's next engine tick. [any] */
    void notifyView(int32_t code, int32_t engineIndex);
    /** Hands queued editor notices to the editor registered now. [main] */
    void deliverViewNotices();

    AAX_CString masterBypassID;
    bool bypassChanged = false;
    uint32_t pluginCode = 0;
    Brindlesky_AudioMan* engine = nullptr;
    int32_t changesSinceChunk = 0;
    // The state text of the last k_State size query, copied: the engine's buffer is reused by the engine's
    // next state request, the copy lives until the next size query.
    std::vector<char> stateBlob;
    bool stateKept = false;
    KT_AAX_ViewLink* viewLink = nullptr;
    // The editor is registered, used and dropped on the main thread only (the one that ran EffectInit and
    // ticks the engine); changes reported on other threads wait here (a full queue: one full refresh).
    std::thread::id mainThread;
    KT_EditorNoticeQueue viewNotices;
    int32_t loadContext = 0;
    bool hostSetGuard = false;
    // The data size GetChunkSize answered: GetChunk writes no more than that.
    mutable uint32_t chunkSizeAnswered = 0;
};
