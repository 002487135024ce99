#pragma once
// Parameter changes of one block: one queue per parameter, each a
// piecewise-linear curve of (sample offset, normalized value) points whose
// last point holds the value at the end of the block.
#include "FUnknown.h"

namespace Steinberg::Vst {

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

    VST3_DECLARE_IID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

class IParameterChanges : public FUnknown {
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    /** The queue of parameter id (created when missing); index gets its position. Null when full. */
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

    VST3_DECLARE_IID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

} // namespace Steinberg::Vst
