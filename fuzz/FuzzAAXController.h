#pragma once
// The smallest AAX controller the wrapper target and the seed writer drive the plug-in through: it accepts
// everything at 48 kHz.
#include "AAX_Host.h"

namespace kt_fuzz {

class AAXController : public AAX_IController {
public:
    AAX_Result GetSampleRate(float* rate) const override
    {
        *rate = 48000.0f;
        return AAX_SUCCESS;
    }
    AAX_Result SetSignalLatency(int32_t) override { return AAX_SUCCESS; }
    AAX_Result PostPacket(AAX_CFieldIndex, const void*, uint32_t) override { return AAX_SUCCESS; }
};

} // namespace kt_fuzz
