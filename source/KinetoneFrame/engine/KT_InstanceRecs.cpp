#include "KT_InstanceRecs.h"

#include "KT_CustomParams.h"
#include "KT_MemoryRecord.h"
#include "KT_PreferencesAudio.h"

namespace {

struct Table {
    KT_InstanceRec records[KT_InstanceRecs::kMaxRecords];
    ~Table() { KT_InstanceRecs::clearAll(); }
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

namespace KT_InstanceRecs {

void freePrograms(std::vector<KT_MidiProgram>* programs)
{
    if (!programs)
        return;
    for (KT_MidiProgram& p : *programs)
        if (p.state)
            KT_STD::trackedFree(p.state, __FILE__, __LINE__);
    delete programs;
}

KT_InstanceRec* at(int index)
{
    return index >= 0 && index < kMaxRecords ? &table().records[index] : nullptr;
}

KT_InstanceRec* find(int32_t pluginCode)
{
    if (pluginCode == 0)
        return nullptr;
    for (KT_InstanceRec& r : table().records)
        if (r.pluginCode == pluginCode)
            return &r;
    return nullptr;
}

KT_InstanceRec* addInstance(int32_t pluginCode)
{
    if (KT_InstanceRec* r = find(pluginCode)) {
        ++r->numInstances;
        return r;
    }
    for (KT_InstanceRec& r : table().records) {
        if (r.pluginCode == 0) {
            r.pluginCode = pluginCode;
            r.numInstances = 1;
            return &r;
        }
    }
    return nullptr;
}

void clearPrograms(KT_InstanceRec& record)
{
    freePrograms(record.midiPrograms.exchange(nullptr));
    record.midiProgramFolder.clear();
}

void clearAll()
{
    for (KT_InstanceRec& r : table().records) {
        clearPrograms(r);
        if (r.preferences)
            KT_PreferencesAudio::destroy(r.preferences);
        delete r.customParamTable;
        r.pluginCode = 0;
        r.numInstances = 0;
        r.customParamTable = nullptr;
        r.preferences = nullptr;
    }
}

} // namespace KT_InstanceRecs
