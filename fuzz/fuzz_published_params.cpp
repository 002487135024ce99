// The published-parameter file: lines that reorder and rename the parameters hosts see. Whatever the
// text says, the table stays a permutation of the published parameters.
#include "FuzzSupport.h"

#include "KT_CustomParams.h"

#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    const std::string text = kt_fuzz::text(data, size);
    CustomParamTable table;
    table.init(&engine);
    table.applyText(&engine, text.c_str());
    const int count = engine.getNumPublishedParameters(true);
    std::set<int> seen;
    for (int k = 0; k < count; ++k) {
        const int id = table.getInternalIDFromPublished(k);
        if (id < 0 || !seen.insert(id).second)
            std::abort();
    }
    return 0;
}
