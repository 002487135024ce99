/*
 * Keeps a local copy of the parameter records and answers lookups from it, by plain index or
 * through a table of published indexes. The order matters: allocateParameterCopy makes the room,
 * the caller fills it, and indexParameterCopy then reads the records to count them and build the
 * table.
 */
#include "KT_Remote_View_Interface.h"

#include <algorithm>
#include <cstring>

const KT_parameter* KT_Remote_View_Interface::getParamInfo(int index, bool published)
{
    if (!mParameters)
        return nullptr;
    if (published) {
        if (!mAutomationTable || index < 0 || index >= mNumAutomatable)
            return nullptr;
        // The entry is a plain record index and still has to pass the range check below.
        index = mAutomationTable[index];
    }
    if (index < 0 || index >= mNumParameters)
        return nullptr;
    // The copy holds the records byte for byte; a record is the fields and nothing else.
    return static_cast<const KT_parameter*>(&mParameters[size_t(index)]);
}

KT_parameterFields* KT_Remote_View_Interface::allocateParameterCopy(int n)
{
    releaseParameterCopy();
    if (n <= 0)
        return nullptr;
    mParameters = std::make_unique<KT_parameterFields[]>(size_t(n));
    std::memset(static_cast<void*>(mParameters.get()), 0, sizeof(KT_parameterFields) * size_t(n));
    mNumParameters = n;
    return mParameters.get();
}

const KT_parameter* KT_Remote_View_Interface::indexParameterCopy()
{
    const KT_parameter* candidate = nullptr;
    mNumAutomatable = 0;
    for (int i = 0; i < mNumParameters; ++i) {
        const KT_parameter& p = *getParamInfo(i, false);
        if (p.kind() == KT_parameter::kKindData)
            continue;
        if (p.flags & KT_parameter::kAutomatable)
            ++mNumAutomatable;
        // Ranges 0..10, 0..20 and 0..20 in that order leave the third; 5..30 after them would not
        // replace it, as it does not contain 0.
        if (p.kind() == KT_parameter::kKindInteger && (p.flags & KT_parameter::kModSource)
            && (!candidate || (p.min <= candidate->min && p.max >= candidate->max)))
            candidate = &p;
    }
    // The count has to be final here, which is why the table is filled in a second pass.
    allocateAutomationTable();
    for (int i = 0; i < mNumParameters && mAutomationTable; ++i) {
        const KT_parameter& p = *getParamInfo(i, false);
        if ((p.flags & KT_parameter::kAutomatable) && p.kind() != KT_parameter::kKindData && p.publishedIndex >= 0
            && p.publishedIndex < mNumAutomatable)
            mAutomationTable[p.publishedIndex] = i;
    }
    return candidate;
}

void KT_Remote_View_Interface::releaseParameterCopy()
{
    mParameters.reset();
    mNumParameters = 0;
    mNumAutomatable = 0;
    allocateAutomationTable(); // frees it: none for a count of 0
    mValueBuffer.clear();
    mValueBuffer.shrink_to_fit();
}

unsigned char* KT_Remote_View_Interface::valueBuffer(size_t size)
{
    // A larger request can move the buffer and each call zeroes it, so don't hold on to an earlier
    // pointer.
    if (mValueBuffer.size() < size)
        mValueBuffer.assign(size, 0);
    std::fill(mValueBuffer.begin(), mValueBuffer.end(), 0);
    return mValueBuffer.data();
}
