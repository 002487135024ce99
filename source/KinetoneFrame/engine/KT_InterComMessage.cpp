#include "KT_InterComMessage.h"

#include <cstring>

namespace KT_InterCom {

const char* const kKindNames[kNumKindNames] = {
    "AudioMan",    "AudioObject", "AudioCircuit", "AudioMetaProcess", "AudioModulator", "AudioMixer",
    "AudioEffect", "AudioProxy",  "ViewMan",      "ViewObject",       "ViewControl",    "ViewGraphic",
    "ViewColour",  "ViewSurface", "ViewFilter",   "ViewSceneObject",
};

int kindBit(const char* name)
{
    if (!name)
        return -1;
    for (int bit = 0; bit < kNumKindNames; ++bit)
        if (std::strcmp(name, kKindNames[bit]) == 0)
            return bit;
    return -1;
}

} // namespace KT_InterCom

namespace {

// Appends what fits of text at out[pos], keeping room for the terminator.
void append(char* out, int size, int& pos, const char* text)
{
    if (!text)
        return;
    for (; *text && pos < size - 1; ++text)
        out[pos++] = *text;
}

// A part being written: its buffer, its room and the characters written so far.
struct Output {
    char* buffer = nullptr;
    int size = 0;
    int length = 0;

    void put(char c)
    {
        if (buffer && length < size - 1) {
            buffer[length++] = c;
            buffer[length] = '\0';
        }
    }
};

} // namespace

int formatInterComMessage(char* buffer, int maxLength, const char* addressees, const char* subject,
                          const char* text)
{
    if (!buffer || maxLength < 1)
        return -1;
    int pos = 0;
    append(buffer, maxLength, pos, "\\@");
    append(buffer, maxLength, pos, addressees);
    append(buffer, maxLength, pos, "\\#");
    append(buffer, maxLength, pos, subject);
    append(buffer, maxLength, pos, "\\+");
    append(buffer, maxLength, pos, text);
    buffer[pos] = '\0';
    return pos;
}

int parseInterComMessage(KT_InterCom::Parts& parts, const char* message, int maxLength)
{
    using namespace KT_InterCom;
    std::memset(&parts, 0, sizeof parts);
    if (!message)
        return 0;

    Output out { parts.text, kTextSize, 0 };
    bool addresseeMode = false;
    auto openAddressee = [&] {
        if (parts.numAddressees < kMaxAddressees)
            out = Output { parts.addressees[parts.numAddressees++], kNameSize, 0 };
        else
            out = Output {}; // a ninth addressee and beyond are dropped
        addresseeMode = true;
    };

    for (int i = 0; i < maxLength && message[i] != '\0'; ++i) {
        const char c = message[i];
        const char next = i + 1 < maxLength ? message[i + 1] : '\0';
        if (c == '\\' && next == '#') {
            out = Output { parts.subject, kNameSize, 0 };
            addresseeMode = false;
            ++i;
        } else if (c == '\\' && next == '+') {
            out = Output { parts.text, kTextSize, 0 };
            addresseeMode = false;
            ++i;
        } else if (c == '\\' && next == '@') {
            openAddressee();
            ++i;
        } else if (c == ',' && addresseeMode) {
            openAddressee();
        } else {
            out.put(c);
        }
    }
    return parts.numAddressees;
}
