#pragma once
// What all engines of one plug-in code in this process share: their count, the
// published-parameter table, the MIDI programs and the audio preferences. A
// table of 32 records, one per plug-in code in use, created, counted and
// cleared on the main thread without a lock.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CustomParamTable;
class KT_PreferencesAudio;

/** One MIDI program: a preset file and the parameter state it gave. */
struct KT_MidiProgram {
    std::string path;
    char name[64];
    int32_t bank;
    int32_t program;
    void* state; // tracked copy of the preset target's parameter chunk
};

struct KT_InstanceRec {
    int32_t pluginCode = 0; // 0: free
    int32_t numInstances = 0;
    CustomParamTable* customParamTable = nullptr;
    std::vector<std::string> midiProgramFolder;
    // Switched whole by the building engine while others may read it (see KT_AudioMan::setMidiProgram).
    std::atomic<std::vector<KT_MidiProgram>*> midiPrograms { nullptr };
    KT_PreferencesAudio* preferences = nullptr;
};

namespace KT_InstanceRecs {

inline constexpr int kMaxRecords = 32;

/** The record of index 0 to 31, null outside. [main] */
KT_InstanceRec* at(int index);
/** The record of the plug-in code, null when no record has it (always for code 0). [main] */
KT_InstanceRec* find(int32_t pluginCode);
/** Counts one more instance of the code: its record, else the first free one (taken for the code with count
    1); null when all records belong to other codes. [main] */
KT_InstanceRec* addInstance(int32_t pluginCode);
/** Frees a program list with the states of its programs; null is ignored. [main] */
void freePrograms(std::vector<KT_MidiProgram>* programs);
/** Frees the record's MIDI programs (their states too) and empties its folder listing. [main] */
void clearPrograms(KT_InstanceRec& record);
/** Clears every record completely, destroying their preferences and tables; what unload does. [main] */
void clearAll();

} // namespace KT_InstanceRecs
