#include "KT_InterComObject.h"

#include "KT_AudioMan.h"
#include "KT_InstanceRecs.h"
#include "KT_InterComMessage.h"
#include "KT_Log.h"
#include "KT_PreferencesAudio.h"
#include "KT_parameter.h"

#include <cstring>
#include <memory>

namespace {

constexpr int kTypeText = 0x604;

KT_parameter makeDescription(const char* shortName, const char* longName, int type, float max, float def,
                             uint32_t flagBits)
{
    KT_parameter p(shortName, longName, type, 0, 0.0f, max, def);
    p.flags |= flagBits;
    return p;
}

} // namespace

KT_InterComObject::KT_InterComObject(KT_AudioMan* owner, const char* name, int capacity, int slotSize)
    : KT_AudioObject(owner, name)
    , ring(capacity, slotSize)
    , descriptions { makeDescription("iMSG", "intercom MSG", kTypeText, 1.0f, 1.0f, 0x8001180),
                     makeDescription("iMSGt", "MSG transmit", kTypeText, 1.0f, 1.0f, 0x8000180),
                     makeDescription("MSGqd", "messages queued", KT_parameter::kKindMeter, 100.0f, 0.0f, 0) }
{
    configure(0x108, 3, 0, 0, 0);
}

KT_InterComObject::~KT_InterComObject() = default;

const char* KT_InterComObject::getMessageSubject()
{
    return currentSubject;
}

const char* KT_InterComObject::getMessageText()
{
    return currentText;
}

bool KT_InterComObject::queueMessage(const char* addressees, const char* subject, const char* text)
{
    return ring.queue(addressees, subject, text);
}

KT_parameter* KT_InterComObject::getOwnParameterInfo(int index)
{
    if (index < 0 || index > kParamQueued)
        return nullptr;
    descriptions[index].max = index == kParamQueued ? float(ring.getCapacity()) : float(ring.getSlotSize() - 1);
    return &descriptions[index];
}

void* KT_InterComObject::getParameterPointer(int index)
{
    return index == kParamQueued ? ring.getCountPointer() : nullptr;
}

void* KT_InterComObject::getParameterData(int index)
{
    return index == kParamTransmit ? const_cast<char*>(ring.pop()) : nullptr;
}

void KT_InterComObject::setParameterComplex(int index, const void* data, int)
{
    if (index != kParamMessage || !data || ring.getSlotSize() <= 0)
        return;
    auto parts = std::make_unique<KT_InterCom::Parts>();
    const int count = parseInterComMessage(*parts, static_cast<const char*>(data), ring.getSlotSize());
    currentSubject = parts->subject;
    currentText = parts->text;

    int mask = 0;
    bool done[KT_InterCom::kMaxAddressees] {};
    for (int i = 0; i < count; ++i) {
        const int bit = KT_InterCom::kindBit(parts->addressees[i]);
        if (bit >= 0) {
            mask |= 1 << bit;
            done[i] = true;
        }
    }
    if (mask)
        sendMessage(mask, kMessageInterCom, 0, nullptr);

    for (int i = 0; i < count; ++i) {
        if (done[i])
            continue;
        const char* name = parts->addressees[i];
        if (KT_AudioObject* module = owner ? owner->findModule(name) : nullptr) {
            module->receiveCom(parts->subject, parts->text);
        } else if (std::strcmp(name, "Preferences") == 0) {
            KT_InstanceRec* record = owner ? owner->getInstanceRecord() : nullptr;
            if (record && record->preferences)
                record->preferences->receiveCom(parts->subject, parts->text, this, owner);
        } else {
            debugPrint(KT_LogLevel::warning, "KT_InterComObject::setParameterComplex addressee not found for name: \"%s\"", name);
        }
    }
    currentSubject = nullptr;
    currentText = nullptr;
}

void KT_InterComObject::resetState(KT_ProcessInfo*) { }
