#pragma once
// The engine index of the first continuous parameter without smoothing (or -1): a change of it is the
// modules' value at once, not at the end of a ramp, so a test can see when a change reaches the modules.
#include "KT_AudioMan.h"
#include "KT_ParaMan.h"
#include "KT_ParamBlock.h"
#include "KT_parameter.h"

namespace kt_test {

inline int firstUnsmoothedContinuous(KT_AudioMan& engine)
{
    KT_ParaMan* core = engine.getParaMan();
    if (!core || !core->getBlock())
        return -1;
    for (int i = 0; i < engine.getNumParameters(false); ++i) {
        const KT_parameter* p = engine.getParamInfo(i, false);
        if (p && p->kind() == KT_parameter::kKindContinuous && p->max > p->min
            && core->getBlock()->smoothingIndex[i] < 0)
            return i;
    }
    return -1;
}

} // namespace kt_test
