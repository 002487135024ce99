#include "Brindlesky_Delay.h"

#include "Brindlesky_ModuleSupport.h"
#include "KT_AudioMan.h"
#include "KT_ModuleSlot.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"
#include "MTSClient.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

int32_t scopeIdentifier()
{
    const int r = std::rand();
    return r == -1 ? 0 : r;
}

} // namespace

Brindlesky_Delay::Brindlesky_Delay(KT_AudioMan* owner, const char* name)
    : KT_AudioObject(owner, name)
{
    for (KT_NameCell& cell : timeBaseNames)
        cell.text[0] = 0;
    std::memset(&syncScene, 0, sizeof syncScene);
    leftScope.identifier = scopeIdentifier();
    rightScope.identifier = scopeIdentifier();
    tapSnap = TapSnapList {};
    scopeConfig = ScopeConfig { 0.0f, 1.0f, 0.0f, 1.0f, 0, 0 };
    configure(kKindMidiEvents | kKindPerChannelGroup, kNumParameters, 1, 0, 0);
    for (int i = 0; i < kTimeBases; ++i)
        copyName(timeBaseNames[i].text, timeBases()[i].name);
    fillColorTable();
    tuningClient = MTS_RegisterClient();
}

Brindlesky_Delay::~Brindlesky_Delay()
{
    releaseLines();
    MTS_DeregisterClient(tuningClient);
}

void Brindlesky_Delay::buildLines()
{
    // A ring that cannot be allocated ends the build with no line left: the lines built before it go again.
    int built = 0;
    try {
        Brindlesky_forEachVoice<Voice>(this, [&built](Voice& v) {
            for (int i = 0; i < 2; ++i, ++built)
                new (v.lineStorage[i]) Brindlesky_StageLine();
        });
    } catch (...) {
        Brindlesky_forEachVoice<Voice>(this, [&built](Voice& v) {
            for (int i = 0; i < 2 && built > 0; ++i, --built)
                v.lines()[i].~Brindlesky_StageLine();
        });
        throw;
    }
    mLinesBuiltAt = paramStruct;
    mLinesBuilt = numVoices < 1 ? 1 : numVoices;
}

void Brindlesky_Delay::releaseLines()
{
    if (!mLinesBuiltAt || mLinesBuiltAt != paramStruct)
        return;
    // Voices copied from voice 0 share its rings; only the first owner frees them.
    const void* first = nullptr;
    int index = 0;
    Brindlesky_forEachVoice<Voice>(this, [&](Voice& v) {
        if (index++ >= mLinesBuilt)
            return;
        Brindlesky_StageLine* lines = v.lines();
        if (index > 1 && lines[0].stageRing.buffer() == first)
            return;
        if (index == 1)
            first = lines[0].stageRing.buffer();
        lines[1].~Brindlesky_StageLine();
        lines[0].~Brindlesky_StageLine();
    });
    mLinesBuiltAt = nullptr;
    mLinesBuilt = 0;
}

int Brindlesky_Delay::getParamStructSize()
{
    return sizeof(Voice);
}

int Brindlesky_Delay::getParamValuesSize()
{
    return sizeof(Values);
}

void Brindlesky_Delay::resetVoices()
{
    releaseLines();
    Brindlesky_forEachVoice<Voice>(this, [](Voice& v) {
        std::memset(static_cast<void*>(&v), 0, sizeof v);
        constructIO(v.io);
        Brindlesky_DelayCore::construct(v.core);
        v.firstBlock = true;
    });
    buildLines();
    if (mHeldNotes.capacity() < static_cast<size_t>(kHeldNoteCapacity)) {
        std::vector<int32_t> reserved;
        reserved.reserve(kHeldNoteCapacity);
        reserved.assign(mHeldNotes.begin(), mHeldNotes.end());
        mHeldNotes.swap(reserved);
    }
}

void Brindlesky_Delay::init()
{
    const Values* p = values();
    const bool built = mLinesBuiltAt && mLinesBuiltAt == paramStruct;
    Brindlesky_forEachVoice<Voice>(this, [p, built](Voice& v) {
        v.resetRequest = false;
        const float L = v.ringLength;
        const float tapL = p ? p->TapL : 100.0f;
        const float tapR = p ? p->TapR : 100.0f;
        v.tapSmoothing = KT_vec4(1.0f + (L - 2.0f) * 0.01f * tapL, 1.0f + (L - 2.0f) * 0.01f * tapR, 0.0f, 0.0f);
        clearIO(v.io);
        if (built) {
            v.lines()[0].clear();
            v.lines()[1].clear();
        }
        Brindlesky_DelayCore::clearFilters(v.core);
        v.io.inputFade = v.io.outputFade = 1.0;
        v.bypassState = p && p->Bypass != 0 ? kBypassed : kActive;
        v.firstBlock = true;
        v.colourPosition = p ? (p->Colour - 1.0f) * 0.25f : 0.5f;
        v.saturation = p ? p->Sat * 0.01f : 0.5f;
    });
    lastNote = 60;
}

void Brindlesky_Delay::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    KT_AudioObject::receiveMessage(sender, message, value, data);
    if (message == kMixMessage && value >= 1 && value <= kLastMixRevision)
        rewriteMixForRevision(value);
}

void Brindlesky_Delay::rewriteMixForRevision(int)
{
    const KT_parameter* mix = getEngineParameterInfo(kMix);
    // A locked parameter keeps its value over preset loads.
    if (!mix || (mix->flags & KT_parameter::kLocked))
        return;
    // The inverse of the current mix law, so an old preset keeps the wet share it was saved with.
    const double m = getParameterValue(kMix) * 0.01f;
    const double shaped = m < 0.5 ? 0.5 * std::pow(2.0 * m, 0.7072) : 1.0 - 0.5 * std::pow(2.0 * (1.0 - m), 0.7072);
    setParameterValue(kMix, static_cast<float>(shaped) * 100.0f, true);
}

void Brindlesky_Delay::setParameter(const int* index, float* value, int*)
{
    if (!index || !value)
        return;
    Voice* v = voice0();
    switch (*index) {
    case kNoteCtr:
        lastNote = 60;
        break;
    case kBypass:
    case kPanic:
        if (v && std::floor(*value + 0.5f) > 0.5f)
            v->bypassState = kFadingOut;
        break;
    case kHQ:
        if (v)
            v->resetRequest = true;
        break;
    default:
        break;
    }
}

void Brindlesky_Delay::finishPanic()
{
    if (panicEnded.exchange(false, std::memory_order_acquire))
        setParameterValue(kPanic, 0.0f, true);
}

KT_ProcessFunction Brindlesky_Delay::getProcessFunction(KT_ProcessInfo*)
{
    return &Brindlesky_Delay::processBlock;
}

void Brindlesky_Delay::receiveMidiFields(int type, int, int, float value1, float value2)
{
    handleNote(type, value1, value2);
}

void Brindlesky_Delay::handleNote(int type, float key, float velocity)
{
    if (type != 0)
        return;
    const int note = static_cast<int>(std::floor(key + 0.5f));
    if (std::floor(velocity + 0.5f) > 0.0f) {
        addHeldNote(note);
        return;
    }
    for (auto it = mHeldNotes.begin(); it != mHeldNotes.end(); ++it) {
        if (*it == note) {
            mHeldNotes.erase(it);
            return;
        }
    }
}

void Brindlesky_Delay::addHeldNote(int note)
{
    // Before resetVoices the list has no room, and the audio thread must not allocate.
    if (mHeldNotes.capacity() == 0)
        return;
    if (mHeldNotes.size() < mHeldNotes.capacity())
        mHeldNotes.push_back(note);
    else
        mHeldNotes.back() = note;
}

bool Brindlesky_Delay::updateLatency()
{
    const Values* p = values();
    const int hq = p ? p->HQ : 0;
    int n = 1 << (hq < 0 ? 0 : (hq > 2 ? 2 : hq));
    const KT_ProcessInfo* info = owner ? owner->getProcessInfo() : nullptr;
    const float rate = info ? info->sampleRate : 0.0f;
    if (rate > 80000.0f)
        n /= 2;
    if (rate > 160000.0f)
        n /= 2;
    if (n < 1)
        n = 1;
    const int samples = static_cast<int>(3.0 * std::log2(static_cast<double>(n)));
    if (samples == lastLatency)
        return false;
    lastLatency = samples;
    latency = samples;
    if (owner)
        owner->setLatency(samples);
    return true;
}
