#pragma once
// The message module "iCom" through which engine, editor and preference store
// exchange short text messages. The editor writes a whole message as the data
// of parameter "iMSG" and it is delivered at once inside the engine; the engine
// queues messages for the editor in a ring that the editor's poll reads through
// "MSGqd" (unread count) and "iMSGt" (next message).

#include "KT_AudioObject.h"
#include "KT_InterComRing.h"
#include "KT_parameter.h"

class KT_InterComObject : public KT_AudioObject {
public:
    static constexpr int kParamMessage = 0;  // "iMSG"
    static constexpr int kParamTransmit = 1; // "iMSGt"
    static constexpr int kParamQueued = 2;   // "MSGqd"

    /** A message module of capacity slots of slotSize bytes; kind bits 0x108, three parameters. [main] */
    KT_InterComObject(KT_AudioMan* owner, const char* name, int capacity, int slotSize);
    ~KT_InterComObject() override;

    /** The subject of the message being delivered; null outside a delivery. [the delivering thread] */
    virtual const char* getMessageSubject();
    /** The text of the message being delivered; null outside a delivery. [the delivering thread] */
    virtual const char* getMessageText();
    /** Queues a message for the editor. [any; takes the message lock] A full ring drops it (logged). */
    virtual bool queueMessage(const char* addressees, const char* subject, const char* text);

    int getParamStructSize() override { return 0; }
    int getParamValuesSize() override { return 0; }
    /** Descriptions 0-2 with their maxima taken from the ring (S − 1, S − 1, N). [any] */
    KT_parameter* getOwnParameterInfo(int index) override;
    /** The count for index 2; null otherwise. [any] */
    void* getParameterPointer(int index) override;
    /** For index 1 pops the next unread message, null when none; null for other indices. [the editor's poll] */
    void* getParameterData(int index) override;
    /** For index 0 delivers the data as a message of at most S characters; other indices do nothing.
        [main] */
    void setParameterComplex(int index, const void* data, int length) override;
    void resetState(KT_ProcessInfo* info) override;

    KT_InterComRing& getRing() { return ring; }

private:
    KT_InterComRing ring;
    KT_parameter descriptions[3];
    const char* currentSubject = nullptr;
    const char* currentText = nullptr;
};
