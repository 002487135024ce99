#pragma once
// The common part of the editor bridges that reach their plug-in through its
// private records (the Audio Unit and AAX editors): a byte copy of the
// parameter records, the automatable table built from it, and the value cell
// and buffer that hand out values. Main thread only.

#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <memory>
#include <vector>

class KT_Remote_View_Interface : public KT_View_Interface {
public:
    /** A published index goes through the automatable table; null outside the copy. [main] */
    const KT_parameter* getParamInfo(int index, bool published) override;
    int getNumParameters() override { return mNumParameters; }
    int getNumPublishedParameters(bool published) override { return published ? mNumAutomatable : mNumParameters; }
    /** The count of the fetched module records, never an engine's. [main] */
    int getNumModules() override { return mModuleCount; }

protected:
    /** Room for n zeroed records, which the caller fills; the old copy and tables go. [main] */
    KT_parameterFields* allocateParameterCopy(int n);
    /** Counts the automatable records (data blocks left out) and fills the automatable table. The count
        leaves data blocks out while published indexes may count them: an index the table cannot hold is not
        stored, so a host id outside the table finds no record. Answers the modulation-source candidate: the
        integer source selector whose range contains the others', the later one among equal ranges. [main] */
    const KT_parameter* indexParameterCopy();
    /** Frees the copy, the automatable table and the value buffer. [main] */
    void releaseParameterCopy();
    /** The value buffer, at least size bytes, zeroed. [main] */
    unsigned char* valueBuffer(size_t size);

    int mNumParameters = 0;
    float mValueCell = 0;

private:
    std::unique_ptr<KT_parameterFields[]> mParameters;
    std::vector<unsigned char> mValueBuffer;
};
