#pragma once
// The root of every engine's module tree: a circuit that also holds the
// instance's output level, the parameter randomiser trigger and four smoothed
// controller modulation sources (modulation wheel, pitch bend, controllers A
// and B), written into the modulation buffer before the active modules run.

#include "KT_CircuitObject.h"
#include "KT_ParaModPool.h"

#include <cstdint>
#include <vector>


class KT_MainLoopCircuit : public KT_CircuitObject {
public:
    static constexpr int kOwnParameters = 3;
    static constexpr int kControllers = 4;
    static constexpr float kSettled = 6.103888e-05f;

    /** The controller area of the state block, after the circuit's state. */
    struct Controllers {
        float target[kControllers];
        float current[kControllers];
        float slope[kControllers];
    };
    /** The main circuit's fields after the circuit's values. */
    struct OwnValues {
        float random;
        int32_t randomize;
        int32_t firstSection;
    };

    /** The root circuit ("main: Main Output", the engine's channel capacity, offset 0). [main] */
    KT_MainLoopCircuit(KT_AudioMan* owner, const char* name, int channels, int channelOffset);
    ~KT_MainLoopCircuit() override;

    /** Message 32 clears the controllers and their sections, then the circuit's handling. [audio] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    int getParamStructSize() override;
    int getParamValuesSize() override;
    KT_parameter* getOwnParameterInfo(int index) override;
    int getValueStrings(int index, const KT_NameCell** out) override;
    void* getParameterPointer(int index) override;
    /** "Randomize" set to 1 randomizes the tree by "Random" percent; circuit parameters go to the circuit.
        [main] [audio] */
    void setParameter(const int* index, float* value, int* extra) override;
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo* info) override;
    void getModSourceInfo(int source, KT_ModSourceInfo* out) override;
    void resetState(KT_ProcessInfo* info) override;
    /** Pitch bend, modulation wheel and controllers A and B set their controller's target. [audio] */
    void receiveMidiFields(int type, int id, int sampleOffset, float value1, float value2) override;

    virtual void setController(int type, int id, int sampleOffset, float value1, float value2);
    virtual int getNumOwnParameters();
    virtual void setProcessMode(int mode);
    /** The output level in percent (100 with unity output). [audio] */
    virtual float getOutputLevel();
    virtual void setUnityOutput(bool unity);
    /** The pool of host-modulation modulators the product fills (it does not own them). [any] */
    virtual KT_ParaModPool* getModulatorPool();

    Controllers* controllers() const;
    OwnValues* ownValues() const;

    float outputLevel = 0.0f;
    int processMode = 1;
    bool unityOutput = false;
    KT_ParaModPool* processorList;

private:
    static void processMain(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);
    static void processSimple(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);
    void smoothControllers(int start, int count, KT_ProcessInfo* info, bool keepSlope);
};
