#include "KT_AudioMan.h"

#include "KT_AudioObject.h"
#include "KT_InstanceRecs.h"
#include "KT_InterComObject.h"
#include "KT_Log.h"
#include "KT_ObjectHost.h"
#include "KT_PluginDefinition.h"
#include "KT_PreferencesAudio.h"
#include "KT_ProcessInfo.h"

#include "PlatformClock.h"
#include "PlatformRunLoop.h"

#include <cstring>

KT_AudioMan::KT_AudioMan()
{
    flags = kFlagAudioManager;
}

KT_AudioMan::KT_AudioMan(KT_ObjectHost* objectHost, int channels, int voices)
    : KT_Object(objectHost)
{
    if (!objectHost)
        printHostReport();
    lastTickNs = platform::absoluteTime();
    channelCapacity = channels;
    numVoices = voices;
    flags = kFlagAudioManager;
    if (!objectHost) {
        ownHost = new KT_ObjectHost(256);
        ownHost->setHostName("AudioHost");
        setHost(ownHost);
    }
}

KT_AudioMan::~KT_AudioMan()
{
    if (!closing)
        disengage();
    // The main circuit owns every module of the tree, the message module included.
    delete mainCircuit;
    mainCircuit = nullptr;
    interCom = nullptr;
    if (KT_InstanceRec* record = getInstanceRecord()) {
        if (--record->numInstances <= 0) {
            record->numInstances = 0;
            debugPrint("KT_InstanceRecs[ i ].preferences == NULL: %d", record->preferences == nullptr ? 1 : 0);
            KT_InstanceRecs::clearPrograms(*record);
            // The published-parameter table belongs to the parameter layer that creates it.
            record->customParamTable = nullptr;
        }
    }
    if (ownHost) {
        ownHost->removeObject(this);
        delete ownHost;
        ownHost = nullptr;
    }
}

const char* KT_AudioMan::getName() const
{
    return "AudioMan";
}

void KT_AudioMan::circuitRoutingChanged(KT_CircuitObject*, int, int) { }

KT_ProcessInfo* KT_AudioMan::getProcessInfo()
{
    return processInfo;
}

KT_parameter* KT_AudioMan::getParamInfo(int, bool)
{
    return nullptr;
}

int KT_AudioMan::findParameterIndex(int, int)
{
    return -1;
}

void KT_AudioMan::setParameterValue(int, bool, float) { }

float KT_AudioMan::getParameterValue(int, bool)
{
    return 0.0f;
}

KT_AudioObject* KT_AudioMan::getModule(int)
{
    return nullptr;
}

float KT_AudioMan::randomInRange(float low, float high)
{
    // Two multiply-with-carry generators; the shifts propagate the sign of the 32-bit state.
    const int32_t z = static_cast<int32_t>(randomZ);
    const int32_t w = static_cast<int32_t>(randomW);
    randomZ = 36969u * (randomZ & 0xffffu) + static_cast<uint32_t>(z >> 16);
    randomW = 18000u * (randomW & 0xffffu) + static_cast<uint32_t>(w >> 16);
    const uint32_t r = (randomZ << 16) + randomW;
    const uint32_t bits = 0x3f800000u | (r & 0x7fffffu);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return low + (f - 1.0f) * (high - low);
}
