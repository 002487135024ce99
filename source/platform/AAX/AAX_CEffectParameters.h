#pragma once
// The effect-parameters base: what the host calls on an instance's control
// side (initialisation, parameters, chunks, custom data, notifications). A
// subclass overrides what it serves; the defaults answer as an effect that has
// nothing of its own.

#include "AAX.h"
#include "AAX_Host.h"
#include "AAX_Parameters.h"

class AAX_CEffectParameters {
public:
    AAX_CEffectParameters() = default;
    virtual ~AAX_CEffectParameters() = default;
    AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

    /** Keeps the controller and runs EffectInit; a null controller answers AAX_ERROR_NULL_OBJECT. [main] */
    virtual AAX_Result Initialize(AAX_IController* controller);
    /** Forgets the parameters and the controller. [main] */
    virtual AAX_Result Uninitialize();
    // GetChunkSize answers the bytes of the chunk's data area; the host hands GetChunk a chunk of
    // AAX_kChunkHeaderSize plus that many bytes.

    /** The subclass's own set-up once the controller is known. [main] */
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    /** Writes the host's private data of one algorithm field. [main] */
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const;
    /** The host's automation entry: hands the value on to UpdateParameterNormalizedValue. [main] */
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value);
    /** Applies a normalised value to the parameter; unknown ids answer AAX_ERROR_INVALID_PARAMETER_ID. [main] */
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource source);
    /** Sends changed coefficients to the algorithm. [main] */
    virtual AAX_Result GenerateCoefficients() { return AAX_SUCCESS; }
    /** Begins and ends a user's gesture on a parameter; unknown ids answer
     *  AAX_ERROR_INVALID_PARAMETER_ID, and a host without an automation delegate ignores them. [main] */
    virtual AAX_Result TouchParameter(AAX_CParamID id);
    virtual AAX_Result ReleaseParameter(AAX_CParamID id);
    virtual AAX_Result GetNumberOfParameters(int32_t* count) const;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const;
    virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_CString* text,
                                                   int32_t maxLength) const;
    virtual AAX_Result GetParameterValueString(AAX_CParamID id, AAX_CString* text, int32_t maxLength) const;
    /** The number of parameter changes so far. [main] */
    virtual AAX_Result GetNumberOfChanges(int32_t* changes) const;

    virtual AAX_Result GetNumberOfChunks(int32_t* count) const;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const;
    virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const;
    virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const;
    virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk);
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const;

    virtual AAX_Result GetCustomData(AAX_CTypeID dataID, uint32_t size, void* data, uint32_t* written) const;
    virtual AAX_Result SetCustomData(AAX_CTypeID dataID, uint32_t size, const void* data);

    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size);

    AAX_IController* Controller() const { return mController; }
    const AAX_CParameterManager& ParameterManager() const { return mParameterManager; }

protected:
    AAX_IController* mController = nullptr;
    AAX_CParameterManager mParameterManager;
    int32_t mNumPlugInChanges = 0;
};
