// Interface identifiers as hosts compare them (16 bytes, Linux order) and the
// two string forms of FUID.
#include "FUID.h"
#include "IAudioProcessor.h"
#include "IBStream.h"
#include "IComponent.h"
#include "IEditController.h"
#include "IEvents.h"
#include "IMessage.h"
#include "IParameterChanges.h"
#include "IPlugView.h"
#include "IPluginFactory.h"
#include "IUnitInfo.h"
#include "NKS.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;

namespace {

// Packs the characters with the first in the highest byte: 79, 56, 72 and 6E give 0x7956726E.
constexpr uint32 kYVrn = (uint32('y') << 24) | (uint32('V') << 16) | (uint32('r') << 8) | uint32('n');

// Turns the 16 id bytes into upper-case pairs with single spaces between and none at the end, 47
// characters in all. The table texts must have exactly this form.
std::string hexOf(const char* bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        // char may be signed. Without the cast, a byte such as E8 would be negative and its
        // shifted value would index before the start of kHex; with it, the digits are 14 and 8.
        const auto b = static_cast<unsigned char>(bytes[i]);
        s += kHex[b >> 4];
        s += kHex[b & 0xF];
        if (i < 15)
            s += ' ';
    }
    return s;
}

// One row: the interface name for failure messages, its id, and the bytes expected in memory.
struct IidCase {
    const char* name;
    const char* iid;
    const char* memoryBytes;
};

// Name and id both come from the one argument I, so a failure message cannot name the wrong
// interface.
#define IID_CASE(I, bytes) IidCase{#I, I::iid, bytes}

// The bytes are written out by hand in memory order and not derived from the ids, so a changed
// word or byte order fails. A new interface needs one row here to be covered by both table tests.
const IidCase kIids[] = {
    IID_CASE(FUnknown, "00 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46"),
    IID_CASE(IPluginBase, "22 88 8D DB 15 6E 45 AE 83 58 B3 48 08 19 06 25"),
    IID_CASE(IPluginFactory, "7A 4D 81 1C 52 11 4A 1F AE D9 D2 EE 0B 43 BF 9F"),
    IID_CASE(IPluginFactory2, "00 07 B6 50 F2 4B 4C 0B A4 64 ED B9 F0 0B 2A BB"),
    IID_CASE(IPluginFactory3, "45 55 A2 AB C1 23 4E 57 9B 12 29 10 36 87 89 31"),
    IID_CASE(IBStream, "C3 BF 6E A2 30 99 47 52 9B 6B F9 90 1E E3 3E 9B"),
    IID_CASE(ISizeableStream, "04 F9 54 9E E0 2F 4E 6E 87 E8 6A 87 47 F4 E1 7F"),
    IID_CASE(Vst::IComponent, "E8 31 FF 31 F2 D5 43 01 92 8E BB EE 25 69 78 02"),
    IID_CASE(Vst::IAudioProcessor, "42 04 3F 99 B7 DA 45 3C A5 69 E7 9D 9A AE C3 3D"),
    IID_CASE(Vst::IProcessContextRequirements, "2A 65 43 03 EF 76 4E 3D 95 B5 FE 83 73 0E F6 D0"),
    IID_CASE(Vst::IAudioPresentationLatency, "30 9E CE 78 EB 7D 4F AE 8B 22 25 D9 09 FD 08 B6"),
    IID_CASE(Vst::IEditController, "DC D7 BB E3 77 42 44 8D A8 74 AA CC 97 9C 75 9E"),
    IID_CASE(Vst::IEditController2, "7F 4E FE 59 F3 20 49 67 AC 27 A3 AE AF B6 30 38"),
    IID_CASE(Vst::IMidiMapping, "DF 0F F9 F7 49 B7 46 69 B6 3A B7 32 7A DB F5 E5"),
    IID_CASE(Vst::IUnitInfo, "3D 4B D6 B5 91 3A 4F D2 A8 86 E7 68 A5 EB 92 C1"),
    IID_CASE(Vst::IConnectionPoint, "70 A4 15 6F 6E 6E 40 26 98 91 48 BF AA 60 D8 D1"),
    IID_CASE(Vst::IMessage, "93 6F 03 3B C6 C0 47 DB BB 08 82 F8 13 C1 E6 13"),
    IID_CASE(Vst::IAttributeList, "1E 5F 0A EB CC 7F 45 33 A2 54 40 11 38 AD 5E E4"),
    IID_CASE(Vst::IStreamAttributes, "D6 CE 2F FC EF AF 4B 8C 9E 74 F1 BB 12 DA 44 B4"),
    IID_CASE(Vst::IHostApplication, "58 E5 95 CC DB 2D 49 69 8B 6A AF 8C 36 A6 64 E5"),
    IID_CASE(Vst::IComponentHandler, "93 A0 BE A3 0B D0 45 DB 8E 89 0B 0C C1 E4 6A C6"),
    IID_CASE(Vst::IComponentHandler2, "F0 40 B4 B3 A3 60 45 EC AB CD C0 45 B4 D5 A2 CC"),
    IID_CASE(Vst::IUnitHandler, "4B 51 47 F8 46 54 48 6B 8D AB 30 BA 16 3A 3C 56"),
    IID_CASE(Vst::IParameterChanges, "A4 77 96 63 0B B6 4A 56 B4 43 84 A8 46 6F EB 9D"),
    IID_CASE(Vst::IParamValueQueue, "01 26 3A 18 ED 07 4F 6F 98 C9 D3 56 46 86 F9 BA"),
    IID_CASE(Vst::IEventList, "3A 2C 42 14 34 63 49 FE B2 C4 F3 97 B9 69 5A 44"),
    IID_CASE(IPlugView, "5B C3 25 07 D0 60 49 EA A6 15 1B 52 2B 75 5B 29"),
    IID_CASE(IPlugFrame, "36 7F AF 01 AF A9 46 93 8D 4D A2 A0 ED 08 82 A3"),
    IID_CASE(IPlugViewContentScaleSupport, "65 ED 96 90 8A C4 45 25 8A AD EF 7A 72 EA 70 3F"),
    IID_CASE(Linux::IEventHandler, "56 1E 65 C9 13 A0 49 6F 81 3A 2C 35 65 4D 79 83"),
    IID_CASE(Linux::ITimerHandler, "10 BD D9 4F 41 42 47 74 82 1F AD 8F EC A7 2C A9"),
    IID_CASE(Linux::IRunLoop, "18 C3 53 66 97 76 4F 1A 9C 5B 83 85 7A 87 13 89"),
    IID_CASE(nks::INKS1Plugin, "4E 93 AF 45 A4 90 4C 68 BF 41 B5 35 44 30 28 AE"),
    IID_CASE(nks::INKSMetadataPlugin, "5F 2E 16 75 46 C2 4B 61 87 68 44 87 53 E4 FD 07"),
    IID_CASE(nks::INKSHost, "66 CE 02 22 EF 12 48 67 A2 9B 88 E1 F6 56 5E 61"),
};

} // namespace

TEST(VST3Identifiers, EveryInterfaceIdHasItsLinuxMemoryBytes)
{
    for (const IidCase& c : kIids)
        EXPECT_EQ(hexOf(c.iid), c.memoryBytes) << c.name;
}

TEST(VST3Identifiers, NoTwoInterfacesShareAnId)
{
    // j starts after i, so each pair is compared once and no row with itself, which would always
    // match.
    for (size_t i = 0; i < std::size(kIids); ++i)
        for (size_t j = i + 1; j < std::size(kIids); ++j)
            EXPECT_FALSE(FUnknownPrivate::iidEqual(kIids[i].iid, kIids[j].iid)) << kIids[i].name << kIids[j].name;
}

TEST(VST3Identifiers, FUIDWordsAreStoredMostSignificantByteFirst)
{
    // 'yVrn' as the fourth word: bytes 12..15 read the four characters in order.
    const FUID uid(0x11223344, 0x55667788, 0x99AABBCC, kYVrn);
    EXPECT_EQ(uid.data[0], 0x11);
    // Byte 11 is the last of the third word, 0x99AABBCC. The cast is needed where char is signed,
    // as CC would otherwise compare as -52.
    EXPECT_EQ(static_cast<unsigned char>(uid.data[11]), 0xCC);
    EXPECT_EQ(std::string(uid.data + 12, 4), "yVrn");
    EXPECT_EQ(uid.getLong1(), 0x11223344u);
    EXPECT_EQ(uid.getLong4(), 0x7956726Eu);
    EXPECT_TRUE(uid.isValid());
    EXPECT_FALSE(FUID().isValid());

    TUID bytes;
    // The id goes out to raw bytes and back, and is then compared both as an FUID and directly
    // with the bytes.
    uid.toTUID(bytes);
    EXPECT_EQ(FUID(bytes), uid);
    EXPECT_TRUE(uid == bytes);
    EXPECT_NE(FUID(Vst::IComponent::iid), uid);
}

TEST(VST3Identifiers, StringFormsReadLikeTheWordsOnLinux)
{
    const FUID component(Vst::IComponent::iid);
    // 32 digits and the terminator.
    char plain[33];
    component.toString(plain);
    EXPECT_STREQ(plain, "E831FF31F2D54301928EBBEE25697802");
    // 32 digits, four dashes, two braces and the terminator.
    char registry[39];
    component.toRegistryString(registry);
    EXPECT_STREQ(registry, "{E831FF31-F2D5-4301-928E-BBEE25697802}");

    // The dashes do not fall on word borders: the second word splits into 0102-0304, and the third
    // gives A1B2 before the last dash and C3D4 after it.
    const FUID classId(0x0A0B0C0D, 0x01020304, 0xA1B2C3D4, kYVrn);
    classId.toRegistryString(registry);
    EXPECT_STREQ(registry, "{0A0B0C0D-0102-0304-A1B2-C3D47956726E}");

    FUID back;
    // Lower-case digits are accepted, although toString writes upper case.
    EXPECT_TRUE(back.fromString("e831ff31f2d54301928ebbee25697802"));
    EXPECT_EQ(back, component);
    FUID fromRegistry;
    // registry still holds the text of classId, the last one written to it.
    EXPECT_TRUE(fromRegistry.fromRegistryString(registry));
    EXPECT_EQ(fromRegistry, classId);
}

TEST(VST3Identifiers, MalformedStringsLeaveTheIdUnchanged)
{
    const FUID original(1, 2, 3, 4);
    // Wrong lengths, a bad digit, a missing brace and a wrong separator. Two rows go wrong only at
    // the last digit, so a parser that stores bytes as it reads would leave a half-changed id.
    const char* bad[] = {
        "",
        "E831FF31F2D54301928EBBEE2569780",   // 31 digits
        "E831FF31F2D54301928EBBEE256978020", // 33 digits
        "E831FF31F2D54301928EBBEE2569780G",
        "{E831FF31-F2D5-4301-928E-BBEE25697802",
        "{E831FF31+F2D5-4301-928E-BBEE25697802}",
        "{E831FF31-F2D5-4301-928E-BBEE2569780Z}",
    };
    for (const char* text : bad) {
        FUID uid = original;
        // Both parsers get every text. A row malformed for one form is also wrong for the other,
        // as the plain form has no braces and the registry form needs them.
        EXPECT_FALSE(uid.fromString(text)) << text;
        EXPECT_FALSE(uid.fromRegistryString(text)) << text;
        EXPECT_EQ(uid, original) << text;
    }
    FUID uid = original;
    EXPECT_FALSE(uid.fromString(nullptr));
    EXPECT_FALSE(uid.fromRegistryString(nullptr));
}
