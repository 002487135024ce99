// Writes the seed corpus of every fuzz target: what the project's own writers
// produce (engine states, wrapper states, property lists, encoded binary
// blocks, assignment lines, a PNG), the states with a second binary section the
// host tests load, plus a few hand-written lines of the text formats that have
// no writer here. Usage: kt_fuzz_seeds <corpus folder>; each
// target gets a sub-folder of its own name.
#include "FuzzAAXController.h"
#include "FuzzBinaryPlist.h"
#include "FuzzClapHost.h"
#include "FuzzSupport.h"

#include "AAX_CEffectParameters.h"
#include "AAX_Description.h"
#include "AudioComponent.h"
#include "CFArray.h"
#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFPropertyList.h"
#include "ClapExtensions.h"
#include "ClapFactories.h"
#include "DamagedStates.h"
#include "KT_AAX_Describe.h"
#include "KT_BinaryChunk.h"
#include "KT_CLAP_Entry.h"
#include "KT_FileArchive.h"
#include "KT_MIDIAssign.h"
#include "KT_ParaMan.h"
#include "KT_StateEnvelope.h"
#include "KT_VST_edit.h"
#include "NKS_File.h"
#include "KT_parameter.h"
#include "KinetoneAU.h"

#include <boost/filesystem.hpp>
#include <png.h>

#include "KT_UnorderedSpline.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// Seeds written so far for each target. seed() raises the count before it uses it, so a target's
// files are seed_1, seed_2 and so on, and main prints the counts in name order at the end.
std::map<std::string, int> gCount;
// The corpus folder from the command line. main sets it before it calls the first writer, since
// seed() and pngSeed() build their paths on it.
fs::path gRoot;

// Files are numbered by call order, so a second run overwrites the same names, and a call put in
// the middle shifts the names of that target's later seeds. The text may hold zero bytes: it is
// written by its length. A file that can't be opened still uses up its number.
void seed(const std::string& target, const std::string& bytes)
{
    const fs::path folder = gRoot / target;
    fs::create_directories(folder);
    const fs::path file = folder / ("seed_" + std::to_string(++gCount[target]));
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Copies the engine's text into a string of its own, so a caller can change the engine and still
// hold the earlier state. Null text or a length of zero or less gives an empty string.
std::string stateOf(Brindlesky_AudioMan& engine, const char* header)
{
    int length = 0;
    const char* text = engine.getStateInfo(length, true, header);
    return text && length > 0 ? std::string(text, size_t(length)) : std::string();
}

// Copies of a state with a second binary section behind its own, as a damaged file or two texts joined hold them.
std::vector<std::string> twoSections(const std::string& state)
{
    std::vector<std::string> joined;
    for (const kt_test::TwoSections& copy : kt_test::twoSectionStates(state))
        joined.push_back(copy.bytes);
    return joined;
}

// Shifts the bytes out low end first, so the result is the same on a host of either byte order.
std::string le32(uint32_t v)
{
    const char bytes[4] = { char(v), char(v >> 8), char(v >> 16), char(v >> 24) };
    // The length is given because most values hold zero bytes: le32(8) is 08 00 00 00, and a
    // string built from the pointer alone would stop after the first byte.
    return std::string(bytes, 4);
}

// The tree stays the caller's. The data object made here is released here, after its bytes have
// been copied out. A tree that can't be written as XML gives an empty string.
std::string xmlOf(CFPropertyListRef tree)
{
    CFDataRef data = CFPropertyListCreateData(nullptr, tree, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (!data)
        return {};
    std::string out(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
    CFRelease(data);
    return out;
}

// The engine in three states: defaults, some values moved, and meta texts set.
std::vector<std::string> engineStates(Brindlesky_AudioMan& engine)
{
    // Taken before any value is moved, so this is the default state only as long as nothing has
    // changed the engine earlier. That is why main runs presetSeeds() first.
    std::vector<std::string> states { stateOf(engine, nullptr) };
    // Moves each third parameter to 30 percent of its range: with min 2 and max 12 it becomes 5.
    // Indexes without a description and kinds above kKindContinuous2 are left alone. The moved
    // values stay in the engine for the seed functions that run later.
    for (int i = 0; i < engine.getNumParameters(false); i += 3) {
        const KT_parameter* p = engine.getParamInfo(i);
        if (p && p->kind() <= KT_parameter::kKindContinuous2)
            engine.setParameterValue(i, false, p->min + 0.3f * (p->max - p->min));
    }
    states.push_back(stateOf(engine, nullptr));
    states.push_back(stateOf(engine, "#pgm=Seed Program"));
    return states;
}

// An NKS file as the project writes it, with a page of controls and the state.
std::string nksFileOf(const std::string& state)
{
    // The writer works on a path, so the file goes through the fuzz home folder and is read back
    // from there. Each call uses the same path, which is why the bytes are fetched before
    // returning.
    NKS_Data data;
    data.setSoundInfoString(&SoundInfoChunkProperty::kName, "Seed");
    data.setSoundInfoString(&SoundInfoChunkProperty::kVendor, "y-zo");
    data.setSoundInfoString(&SoundInfoChunkProperty::kDeviceType, "FX");
    data.setSoundInfoString(&SoundInfoChunkProperty::kComment, "A comment\n\nand its usage");
    data.addBankChainEntry("Brindlesky");
    data.addBankChainEntry("Factory");
    data.addTypeWithSubType("Delay", "Tape");
    data.addType("Synth Misc");
    data.addMode("Warm");
    data.controllerAssignments.addPage();
    data.controllerAssignments.getSlot(0, 0).setStringValue(&ParameterAssignmetChunkProperty::kSection, "Delay");
    data.controllerAssignments.getSlot(0, 0).setIntValue(&ParameterAssignmetChunkProperty::kId, 3);
    data.controllerAssignments.getSlot(0, 0).setBoolValue(&ParameterAssignmetChunkProperty::kVflag, false);
    data.pluginInfo.setIntValue(&PluginInfoChunkProperty::kVSTMagic, int32_t(fourCC("yVrn")));
    data.setPluginState(state.data(), state.size());
    const fs::path path = fs::path(kt_fuzz::home()) / "seed.nksf";
    NKS_RiffFile riff = NKS_File::createRiff();
    NKS_File::createMissingChunks(riff.get());
    NKS_File(riff.get(), &data).write(path.string());
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        // fread gives 0 at the end of the file as well as on an error, so the loop ends either way
        // and keeps what it has read.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Each seed starts with a selector byte: 0 in front of a whole file, 1 to 3 in front of a single
// map. The engine still holds the values that engineStates() moved.
void nksSeeds(Brindlesky_AudioMan& engine)
{
    const std::string file = nksFileOf(stateOf(engine, nullptr));
    // The zero selector is built by count, since a "\0" literal would convert to an empty string
    // and the selector would be lost.
    seed("fuzz_nks_file", std::string(1, '\0') + file);
    seed("fuzz_nks_file", std::string(1, '\0') + nksFileOf("short state"));
    // The maps alone, cut from the file behind their chunk headers and version words.
    for (const auto& [selector, id] : { std::pair<char, const char*> { '\1', "NISI" }, { '\2', "NICA" }, { '\3', "PLID" } }) {
        // Finds the first place where the chunk's four letters occur; the size follows at +4, the
        // version word at +8 and the map itself at +12. A file without the chunk, or one that ends
        // before +12, gives no seed for that map.
        const size_t at = file.find(id);
        if (at == std::string::npos || at + 12 > file.size())
            continue;
        // Puts the size together from its two low bytes, low one first: 2C 01 gives 300. The size
        // counts the version word too, so 4 is taken off and 296 bytes are cut from +12 on.
        const uint32_t length = uint32_t(uint8_t(file[at + 4])) | uint32_t(uint8_t(file[at + 5])) << 8;
        seed("fuzz_nks_file", std::string(1, selector) + file.substr(at + 12, length - 4));
    }
}

// Spreads the same engine states over the targets that read preset text, each in the wrapping that
// target expects. It must be the first user of the engine, because engineStates() takes its first
// state as the default one.
void presetSeeds(Brindlesky_AudioMan& engine)
{
    const std::vector<std::string> states = engineStates(engine);
    for (const std::string& state : states) {
        seed("fuzz_preset_text", state);
        seed("fuzz_value_block", state);
        // The head of the state is enough for this target; a state shorter than 2048 bytes is
        // passed whole, as substr() stops at the end.
        seed("fuzz_meta_block", state.substr(0, 2048));
        seed("fuzz_state_envelope", state);
        seed("fuzz_vst3_state", state);
        // The first byte tells the target which file format follows: 0, 1, 2 and 4 are used here.
        seed("fuzz_load_preset", std::string(1, '\0') + state);                           // .z2i
        seed("fuzz_load_preset", std::string(1, '\1') + std::string(60, '\0') + state);   // .fxp
        seed("fuzz_load_preset", std::string(1, '\2') + nksFileOf(state)); // .nksf
        CFMutableDictionaryRef preset = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                  &kCFTypeDictionaryValueCallBacks);
        // The dictionary retains the data object when it is stored, so both are released after the
        // XML has been written. The CFSTR constants are not released.
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(state.data()), CFIndex(state.size()));
        CFDictionarySetValue(preset, CFSTR("KT_STATE"), data);
        CFDictionarySetValue(preset, CFSTR("name"), CFSTR("Seed"));
        seed("fuzz_load_preset", std::string(1, '\4') + xmlOf(preset)); // .aupreset
        CFRelease(data);
        CFRelease(preset);
    }
    // Only the default state is doubled, which keeps the number of seeds down while each kind of
    // joined text is still there once for each of these targets.
    for (const std::string& joined : twoSections(states.front())) {
        seed("fuzz_preset_text", joined);
        seed("fuzz_value_block", joined);
        seed("fuzz_vst3_state", joined);
        seed("fuzz_load_preset", std::string(1, '\0') + joined);
    }
    // Read from the engine again after engineStates() has moved values, so it differs from
    // states.front().
    const std::string state = stateOf(engine, nullptr);
    // Wrappers of the envelope the VST 3 reader searches through.
    seed("fuzz_state_envelope", "VstW" + le32(8) + le32(1) + le32(0) + state);
    // The state starts at byte 160 here (4 + 4 + 4 + 148) and at byte 60 in the FPCh form below (4
    // + 4 + 4 + 48). In the VstW form above it starts at byte 16.
    seed("fuzz_state_envelope", "CcnK" + le32(0) + "FBCh" + std::string(148, '\0') + state);
    seed("fuzz_state_envelope", "CcnK" + le32(0) + "FPCh" + std::string(48, '\0') + state);
    // The plainest wrapper: the length of the state in four bytes, then the state itself at byte
    // 4.
    seed("fuzz_state_envelope", le32(uint32_t(state.size())) + state);
    seed("fuzz_vst3_state", "VstW" + le32(8) + le32(1) + le32(0) + state);
    seed("fuzz_vst3_state", "CcnK" + le32(0) + "FBCh" + std::string(148, '\0') + state);
    seed("fuzz_script", "Delay.Time = Delay.Time * 3; ?>\n");
    // Runs a loop with a declared counter: f goes from 0.5 through 1, 2 and 4 to 8 before it is
    // assigned.
    seed("fuzz_script", "int i; float f = 0.5; for (i = 0; i < 4; i = i + 1) { f = f * 2; } Delay.Mix = f; ?>");
    // Covers a function that calls itself: f(4) is 4 * 3 * 2 * 1 = 24.
    seed("fuzz_script", "int f(int x) { if (x > 1) { return x * f(x - 1); } return 1; } Delay.Regen = f(4); ?>");
    seed("fuzz_meta_block", "/*@Meta\nBank:\n'Factory'\nAuthor:\n'Someone'\nCategories:\n'Delay: Tape, Dub'\n"
                            "Favourites:\n'3'\n@Meta*/\n");
    // The mark is in lower case here, and the byte 0x8E on its own is not valid UTF-8. The quote
    // right after it also ends the hex escape; a hex digit in that place would be taken into it.
    seed("fuzz_meta_block", "/*@meta\nDescription:\n'caf\x8e'\n*/\n");
    // Older unescaped lists: an apostrophe in a tag, a list spanning lines, a last tag ending in a backslash;
    // values on the key's line, escaped quotes beside an empty line.
    seed("fuzz_meta_block", "/*@Meta\n\nCategories:\n'Delay:80's,\nDelay:Tape\\'\n\nAuthor:\n'Ann'\n\n"
                            "Features:\n'Arp,\\nGate'\n\n*/\n");
    seed("fuzz_meta_block", "/*@Meta\nAuthor: 'O\\'Neil'\nUsage:\n'x\\'\n\nmore'\n\nBank:\n'It's'\n*/\n");
    // Edited by hand: a blank or a tab behind a closing quote, the end mark right behind one, a value not closed
    // before the end mark; the body behind the block follows.
    const size_t blockEnd = state.find("*/");
    // Cuts off the state's own meta block: the text from just behind the first end mark on. A
    // state without an end mark is used whole, on a new line. Each hand-written block below then
    // stands in front of a real preset body.
    const std::string body = blockEnd == std::string::npos ? "\n" + state : state.substr(blockEnd + 2);
    for (const char* block : { "/*@Meta\n\nCategories:\n'Delay:80's' \n\nAuthor:\n'Ann'\t\n\nFeatures:\n'Warm'*/",
                               "/*@Meta\n\nAuthor:\n'Ann'\n\nCategories:\n'Delay:Tape\n*/",
                               // As earlier builds wrote a typed end mark inside a text and a list, and a hand
                               // edit leaving a value open with one inside its line.
                               "/*@Meta\n\nDescription:\n'Dub echo */ tape'\n\nCategories:\n'Delay:Dub */ Tape'\n\n*/",
                               "/*@Meta\n\nAuthor:\n'Ann'\n\nFeatures:\n'Warm */",
                               // Earlier builds' typed tag ending in an apostrophe before a typed end mark, and
                               // many of them on one line.
                               "/*@Meta\n\nCategories:\n'Delay:Tape' */ Dub'\n\nFeatures:\n'Rock'*/ Dub'\n\n"
                               "Character:\n'Dark'\n\n*/",
                               "/*@Meta\n\nAuthor:\n'Ann'\n\nFeatures:\n'a' */ b'*/ c' */ d' */ e' */" }) {
        seed("fuzz_meta_block", block + body);
        seed("fuzz_preset_text", block + body);
    }
}

void binarySeeds()
{
    // Complex-parameter records as the preset writer lays them out: tag, size, two header words, data.
    std::string records;
    // Three records with 8, 12 and 16 data bytes, filled with a, b and c. With 16 header bytes
    // each they take 24 + 28 + 32 = 84 bytes.
    for (int r = 0; r < 3; ++r) {
        std::string data(size_t(8 + 4 * r), char('a' + r));
        records += "cbMA" + le32(uint32_t(data.size())) + le32(uint32_t(r)) + le32(0) + data;
    }
    // Sixteen zero bytes, as long as one record header, close the block and bring it to 100 bytes.
    records += std::string(16, '\0');
    // The encoder writes into a buffer of the largest size it may need and returns the length it
    // used; only that part goes into the seed.
    std::vector<char> text(binaryChunkEncodedBound(records.size()), '\0');
    const int n = encodeBinaryChunk(text.data(), reinterpret_cast<const uint8_t*>(records.data()), int(records.size()));
    const uint16_t expected = uint16_t(records.size());
    // The decoded length goes in front in two bytes, low one first: 100 gives 64 00 in hex. Two
    // bytes hold at most 65535, so a larger block would not fit this prefix.
    const std::string prefix { char(expected & 0xFF), char(expected >> 8) };
    seed("fuzz_binary_chunk", prefix + std::string(text.data(), size_t(n)));
    const std::string zeros(64, '\0');
    std::vector<char> zeroText(binaryChunkEncodedBound(zeros.size()), '\0');
    const int z = encodeBinaryChunk(zeroText.data(), reinterpret_cast<const uint8_t*>(zeros.data()), 64);
    // The braces matter: they make a string of the two bytes 64 and 0, while parentheses would ask
    // for 64 zero characters.
    seed("fuzz_binary_chunk", std::string { char(64), char(0) } + std::string(zeroText.data(), size_t(z)));
}

void plistSeeds()
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    const int32_t type = 0x61756d66;
    // The fraction keeps this number from being written as an integer.
    const double rate = 48000.5;
    // Zero, 0xFF and the two markup characters can't stand in XML as they are, so the writer has
    // to encode them.
    const UInt8 bytes[] = { 0, 1, 2, 0xFF, '<', '&' };
    CFNumberRef t = CFNumberCreate(nullptr, kCFNumberSInt32Type, &type);
    CFNumberRef r = CFNumberCreate(nullptr, kCFNumberDoubleType, &rate);
    CFDataRef d = CFDataCreate(nullptr, bytes, sizeof bytes);
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(a, kCFBooleanFalse);
    // The markup characters must be escaped in XML, which makes the reader undo the escapes.
    CFArrayAppendValue(a, CFSTR("A<b>&"));
    CFDictionarySetValue(dict, CFSTR("type"), t);
    CFDictionarySetValue(dict, CFSTR("rate"), r);
    CFDictionarySetValue(dict, CFSTR("data"), d);
    CFDictionarySetValue(dict, CFSTR("list"), a);
    seed("fuzz_plist", xmlOf(dict));
    seed("fuzz_plist", xmlOf(a));
    // The binary form: { "k": true } with one-byte offsets and references.
    const char binary[] = "bplist00\xD1\x01\x02\x51k\x09\x08\x0B\x0D"
                          "\0\0\0\0\0\0\x01\x01"
                          "\0\0\0\0\0\0\0\x03"
                          "\0\0\0\0\0\0\0\0"
                          "\0\0\0\0\0\0\0\x0E";
    // The length is passed because the bytes hold zeros; the 1 taken off is the zero that the
    // compiler puts behind the literal.
    seed("fuzz_plist", std::string(binary, sizeof binary - 1));
    // The dictionary in the binary form, and an array that holds it and its list again (shared objects).
    seed("fuzz_plist", kt_fuzz::BinaryPlistWriter::write(dict));
    CFMutableArrayRef shared = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(shared, dict);
    CFArrayAppendValue(shared, a);
    CFArrayAppendValue(shared, dict);
    seed("fuzz_plist", kt_fuzz::BinaryPlistWriter::write(shared));
    // One release for each object created above. The containers hold their own references, so the
    // order of the releases does not matter, but all of them must come after the last write.
    for (CFTypeRef o : { CFTypeRef(t), CFTypeRef(r), CFTypeRef(d), CFTypeRef(a), CFTypeRef(dict), CFTypeRef(shared) })
        CFRelease(o);
}

// Makes an instance straight from the factory and saves its class info as XML. The state is handed
// over with ownership and released here, and the unit is disposed of whether or not it gave a
// state.
void auSeeds()
{
    const AudioComponentDescription effect { kAudioUnitType_MusicEffect, fourCharCode("yVrn"), fourCharCode("ZEvA"),
                                             0, 0 };
    AudioUnit unit = nullptr;
    if (AudioComponentInstanceNewWithFactory(&KinetoneAUFactory, &effect, &unit) != noErr || !unit)
        return;
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size) == noErr
        && state) {
        const std::string xml = xmlOf(state);
        seed("fuzz_au_state", xml);
        seed("fuzz_plist", xml);
        CFRelease(state);
    }
    AudioComponentInstanceDispose(unit);
}

// The least a host can answer: 2400, which stands for VST 2.4, when asked for the version and 0 to
// all other requests.
VstIntPtr vst2Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

void vst2Seeds()
{
    AEffect* e = KT_VST_pluginMain(vst2Host);
    if (!e)
        return;
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    // Asks for the bank chunk with index 0 and for the single-program chunk with index 1.
    for (VstInt32 isPreset : { 0, 1 }) {
        void* chunk = nullptr;
        const VstIntPtr size = e->dispatcher(e, effGetChunk, isPreset, 0, &chunk, 0.0f);
        if (chunk && size > 0) {
            // Copied at once, as the chunk's memory belongs to the plug-in and the next
            // effGetChunk may replace it.
            const std::string bytes(static_cast<const char*>(chunk), size_t(size));
            seed("fuzz_vst2_state", bytes);
            seed("fuzz_state_envelope", bytes);
            for (const std::string& joined : twoSections(bytes))
                seed("fuzz_vst2_state", joined);
        }
    }
    // The effect must not be used after this call, so the chunks have all been copied by now.
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

// Follows the order CLAP asks for: entry init, create, plug-in init, extensions, destroy, entry
// deinit. When the entry's init fails, the function returns without a deinit.
void clapSeeds()
{
    if (!KT_CLAP::entryTable().init("/plugins/Brindlesky.clap"))
        return;
    auto* factory = static_cast<const clap_plugin_factory_t*>(KT_CLAP::entryTable().get_factory(CLAP_PLUGIN_FACTORY_ID));
    const clap_plugin_t* plugin = factory ? factory->create_plugin(factory, kt_fuzz::clapHost(), "com.y-zo.Brindlesky") : nullptr;
    // Extensions may be asked for only after the plug-in's init has succeeded.
    if (plugin && plugin->init(plugin)) {
        auto* state = static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
        std::string saved;
        clap_ostream_t out {};
        out.ctx = &saved;
        // A lambda without captures, as the stream takes a plain function pointer; the target
        // string comes in through ctx. Returning the full size tells the plug-in that everything
        // was taken, so it has nothing to send again.
        out.write = [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
            static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(buffer), size_t(size));
            return int64_t(size);
        };
        if (state && state->save(plugin, &out)) {
            seed("fuzz_clap_state", saved);
            seed("fuzz_state_envelope", saved);
            for (const std::string& joined : twoSections(saved))
                seed("fuzz_clap_state", joined);
        }
    }
    // A plug-in whose init failed still has to be destroyed, so this stands outside the block
    // above.
    if (plugin)
        plugin->destroy(plugin);
    KT_CLAP::entryTable().deinit();
}

void aaxSeeds()
{
    AAX_RecordedCollection collection;
    // Declared before the parameters object, so it is destroyed after it: Initialize() is given a
    // pointer to this controller.
    kt_fuzz::AAXController controller;
    if (GetEffectDescriptions(&collection) != AAX_SUCCESS || collection.effects.empty())
        return;
    // The collection stores its procedures as untyped pointers, so the creation procedure of the
    // first effect is cast back to its own type before it is called.
    auto create = reinterpret_cast<AAX_CCreateProc>(
        collection.effects[0].second->procPtr(AAX_eProcPtrID_Create_EffectParameters));
    std::unique_ptr<AAX_CEffectParameters> p(create ? static_cast<AAX_CEffectParameters*>(create()) : nullptr);
    if (!p || p->Initialize(&controller) != AAX_SUCCESS)
        return;
    void* privateData = nullptr;
    p->ResetFieldData(4, &privateData, sizeof privateData);
    uint32_t size = 0;
    if (p->GetChunkSize(AAX_FourCC("y-zo"), &size) == AAX_SUCCESS && size > 0) {
        // The size asked for covers the data alone, so room for the chunk header is added in
        // front. The seed leaves that header out and starts at the data.
        std::vector<unsigned char> bytes(AAX_kChunkHeaderSize + size, 0);
        if (p->GetChunk(AAX_FourCC("y-zo"), reinterpret_cast<AAX_SPlugInChunk*>(bytes.data())) == AAX_SUCCESS)
            seed("fuzz_aax_state", std::string(bytes.begin() + AAX_kChunkHeaderSize, bytes.end()));
    }
    p->Uninitialize();
}

void assignmentSeeds(Brindlesky_AudioMan& engine)
{
    std::string text;
    const int count = engine.getNumPublishedParameters(true);
    // At most six lines, fewer when fewer parameters are published. The remainders mix the fields:
    // k = 4 gives channel 1, controller 24, controller type 0 and no page binding.
    for (int k = 0; k < count && k < 6; ++k) {
        MidiAssignMap::Assign entry {};
        entry.channel = uint8_t(k % 3);
        entry.controller = uint8_t(20 + k);
        // k counts published parameters while an assignment holds the internal index, so it is
        // translated here.
        entry.parameter = engine.getInternalIndex(k);
        entry.controllerType = uint8_t(k % 4);
        entry.pageBound = uint8_t(k & 1);
        text += MidiAssignMap::printAssign(entry, &engine) + "\n";
    }
    seed("fuzz_midi_assign", text);
    seed("fuzz_midi_assign", "0:7=none, none, 0, Encoder64, Yes //no parameter\n2:200=Delay:Regen, fine, 0, Encoder64, No\n");
    seed("fuzz_published_params", "0:Delay:Mix \"Mix\"\n1:Delay:Regen \"Feedback\"\n");
    seed("fuzz_preferences", "V_PROPERTY name='Author' id='0' value='Someone'\n"
                             "V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:YES'\n"
                             "V_PROPERTY name='Preference' id='7' value='MainView:Scale:100%'\n");
    {
        // The longer author line, a record of the empty type, a long line that is not the author's, and an author
        // that fits its line only as long as it is not escaped.
        std::string escaped;
        // Alternates the two escapes, colon first: 200 pairs make 400 characters on the line.
        for (int i = 0; i < 200; ++i)
            escaped += i % 2 ? "\\e" : "\\:";
        seed("fuzz_preferences", "V_PROPERTY name='Author' id='0' value='" + escaped + "'\n"
                                 "V_PROPERTY name='Preference' id='2' value='\\0::x'\n"
                                 "V_PROPERTY name='Preference' id='3' value='T:K:" + std::string(400, 'v') + "'\n"
                                 "V_PROPERTY name='Author' id='0' value='" + std::string(600, 'a') + "'\n");
        // Two hundred bare colons take 200 characters, but 400 once each is written as a backslash
        // and a colon.
        seed("fuzz_preferences", "V_PROPERTY name='Author' id='0' value='" + std::string(200, ':') + "'\n");
    }
    seed("fuzz_setup_script", "KNOB name='Time' id='3 4' value='0.5'\nLABEL name=Mix x=10 y=20\n\nPANE name='Main'\n");
    // Has one or more records of many kinds. Parents come before what refers to them: ramp before
    // ramp2, Stack before the cursor, Main before R and R before L. Keep that order when adding
    // records, or the later ones name something not yet read.
    seed("fuzz_setup_reader",
        "COLOUR name='back' rgba='202020ff'\nCOLOUR name='ramp' rgba='ff0000ff'\n"
        "COL_ELEMENT name='ramp2' parent='ramp' rgba='0000ffff' location='0.500000'\n"
        "GRAPHIC name='Stack' path='8' type='stack'\nGRAPHIC name='Dot' path='1' type='circ'\n"
        "CURSOR name='Hand' graphic='Stack' hotspot='3.00, 4.00' size='16.00, 16.00'\n"
        "/* controls */\nCONTROL type='Pane' name='Main' bounds='0.00 0.00 300.00 200.00' parent='root' layerMask='ffffffff'\n"
        "PROPERTY control='Main' name='colours' id='0' value='back'\nPROPERTY control='Main' name='layer' id='1' value='Two'\n"
        "CONTROL type='Rack' name='R' parent='Main'\nCONTROL type='Label' name='L' bounds='10.5 0 64 12' parent='R'\n"
        "PROPERTY control='L' name='font' id='0' value='Sans'\nPARAMETER control='L' port='Value' module='Test' parameter='Float'\n"
        "LISTENER control='L' port='x' listento='Main' extport='LayerMem'\n"
        "DEFAULT type='AllViews' property='Skin' id='0' value='Dark'\nV_PROPERTY name='ObjectInstance' id='0' value='3'\n"
        ".dot line\nINCLUDE filename='Other.txt'\nALTERNATIVE filename='Alt.txt' name='Alt'\nTHEME name='Alt'\n");
}

void tagSeeds()
{
    // A definition file and a mapping file as the product ships them, split at a form feed.
    const std::string definitions = "Favourites: 5\nCategoriesHidden:\n'Bass/Basses: Synth Bass, Sub Bass/Deep,\n"
                                    " Lead: Mono, Poly'\nFeatures:\n'Arp/Arpeggio, Gate, Mono'\nCharacter:\n"
                                    "'Warm, Cold'\n";
    // The first line ends in CR LF and the others in LF, so both line ends are read. The names to
    // be mapped match the definitions above, for example Bass with Synth Bass.
    const std::string mapping = "Synth\r\nNKSVersion=1.5\n// comment\n"
                                "Category, 'Bass', 'Synth Bass', 'Bass', 'Synth'\n"
                                "MonoCategory, 'Lead', 'Mono', 'Synth Lead', 'Classic Mono'\n"
                                "Feature, 'Arp', 'Arpeggiated'\nCharacter, 'Warm', 'Analog'\n"
                                "CategoryMode, 'Lead', 'Mono', 'Lead'\nType, 'Bass', ''\nMode, 'Huge'\n";
    seed("fuzz_tags", definitions + "\f" + mapping);
    // Without a form feed the target removes its mapping file, so this seed builds the tags from
    // the definitions alone.
    seed("fuzz_tags", definitions);
    // A search line, then after a form feed a predefined-searches file.
    seed("fuzz_preset_search", "piano name:\"soft pad\" OR author=jo* #Keys:any #Character:Warm\f{\"predefinedSearches\": "
                               "[{\"id\": \"keys\", \"name\": \"All Keys\", \"search\": \"#Keys:any\"}]}");
    // Brings together brackets, NOT, both wildcards, an open quote, the LIKE characters % and _, a
    // backslash and a two-byte UTF-8 letter. It has no form feed, so no searches file follows.
    seed("fuzz_preset_search", "(a OR NOT b) name=x*y? '%_\\ \xC3\xA9");
}

// libpng writes into the open file itself, so this does not go through seed(). The name seed_1 is
// fixed and gCount knows nothing of it: a later seed() call for this target would start at 1 and
// overwrite the image.
void pngSeed()
{
    // A 3 x 2 RGBA image with transparent, half and opaque pixels.
    const fs::path file = gRoot / "fuzz_png";
    fs::create_directories(file);
    const std::string path = (file / "seed_1").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero. The
    // block is skipped and the cleanup below runs as it does after a good write.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, 3, 2, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Each row holds 3 pixels of 4 bytes, 12 in all. The fourth byte of each pixel is its
        // alpha: 0, 128 and 255 in the first row, 255, 64 and 0 in the second.
        uint8_t rows[2][12] = { { 255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255 },
                                { 10, 20, 30, 255, 200, 100, 50, 64, 255, 255, 255, 0 } };
        for (auto& row : rows)
            png_write_row(png, row);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

} // namespace

// SVG: a curve as the curve tools write it, and a small skin image with a gradient and transforms.
void svgSeeds()
{
    UnoSpline::Array curve;
    for (vec2 p : { vec2(0, 0), vec2(0.3f, 0.8f), vec2(0.6f, 0.2f), vec2(1, 1) }) {
        UnoSpline::Point point;
        point.x = p.x;
        point.y = p.y;
        curve.insertPoint(point, -1);
    }
    // The points are changed by index only after all four have been inserted, since an insertion
    // may move them.
    curve.Points[1].OV = { 0.1f, 0.9f };
    curve.Points[1].flags |= UnoSpline::PointFlag_Selected;
    curve.Points[2].flags |= UnoSpline::PointFlag_Selected;
    seed("fuzz_svg", UnoSpline::toSvg(curve, false, true, 100, 0));
    // The view box of 20 by 10 on a size of 40 by 20 scales by 2, so the circle's radius of 3
    // becomes 6 pixels. Its centre is the centre of the rotation and stays in place. The path
    // opens a second subpath after z, relative to the first one's start: 1 + 2 puts it at x = 3.
    seed("fuzz_svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 20 10'>"
                     "<defs><linearGradient id='g'><stop offset='0' stop-color='#f00'/>"
                     "<stop offset='1' style='stop-color:blue;stop-opacity:.5'/></linearGradient></defs>"
                     "<g id='morph-knob' transform='rotate(10 5 5)' style='fill:url(#g)'>"
                     "<path d='M1 1 h8 v8 z m2 0 q1 1 2 0 t2 0 a2 1 30 1 0 3 3'/>"
                     "<circle cx='5' cy='5' r='3'/><ellipse cx='5' cy='5' rx='2' ry='1'/></g>"
                     "<rect x='12' width='6' height='4' rx='1' stroke='rgb(0,128,255)' opacity='0.5'/>"
                     "<polyline points='12,6 14,8 16,6'/><polygon points='12,9 18,9 15,7'/>"
                     "<line x1='0' y1='10' x2='20' y2='0' display='none'/></svg>");
}

// A sound set written by the project's own zip writer, its manifest and an install record.
void soundSetSeeds()
{
    // The same text is used twice, as a JSON seed and as config.json in the archive below. The raw
    // literals join without line breaks.
    const std::string manifest = R"({"type":"yzo-soundset","manufacturer":"y-zo","main_product":"Brindlesky",)"
                                 R"("sub_product":["Brindlesky"],"min_product_version":"1.2.3","title":"Seed Set",)"
                                 R"("author":"Someone","revision":3,"install_nks_content":"1"})";
    seed("fuzz_sound_set_json", manifest);
    seed("fuzz_sound_set_json", R"({"type":"yzo-locale","language":"de","revision":1})");
    // An install record with a start and a later finish. The target reads every input both as a
    // manifest and as a record, so no selector is needed.
    seed("fuzz_sound_set_json", "{\n    \"LastInstallDateFinished\": 160,\n    \"LastInstallDateStarted\": 100,\n"
                                "    \"title\": \"Seed Set\"\n}");
    const fs::path file = fs::path(kt_fuzz::home()) / "seed.yzo-soundset";
    const std::string preset = "a preset's text", empty;
    auto writer = KT_FileArchive::createWriter(KT_FileArchive::SoundSet);
    // The JSON seeds are already written here, so a failure costs only the archive seed.
    if (!writer || !writer->create(file))
        return;
    writer->addBuffer("config.json", manifest.data(), manifest.size(), false);
    writer->addDirectory("Presets");
    writer->addDirectory("Presets/Brindlesky");
    writer->addBuffer("Presets/Brindlesky/a.z2i", preset.data(), preset.size(), false);
    writer->addBuffer("Presets/Brindlesky/empty.z2i", empty.data(), empty.size(), false);
    // This file has no directory entry of its own, unlike the presets above, so the archive holds
    // both cases. The entry before it covers a file of length zero.
    writer->addBuffer("NKS Previews/Brindlesky/a.nksf.ogg", preset.data(), preset.size(), false);
    // A zip file ends with its central directory, so it can be read back only after the close has
    // succeeded.
    if (!writer->close())
        return;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        std::string bytes;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
        seed("fuzz_sound_set", bytes);
    }
}

// The wavetable target's first byte picks the reader: 0 a script (run into one frame), 1 curve text, 2 a WAV file.
void wavetableSeeds()
{
    // The target takes the reader from the byte modulo 3 and the number of frames from 1 + byte /
    // 3 % 4. A 0 therefore runs the script into one frame, and a 3 would run it into two.
    seed("fuzz_wavetable", std::string(1, '\0') +
                               "NumFrames = 4\nWave Value='sin(2*pi*phase)' Blend=add Direction=bw\n"
                               "Spectrum Lowest=1 Highest=40 Value='1/index'\nNormalize Metric=ptp Base=All\n");
    seed("fuzz_wavetable", std::string(1, '\1') + "Curve ID = 1 MorphType='point by point'\nPX XY = '0/0'\n"
                                                  "PX XY = '3F800000/3F800000'\n");
    // A mono 16-bit WAV file of eight samples.
    std::string wav = "RIFF" + le32(36 + 16) + "WAVEfmt " + le32(16);
    // PCM with one channel; 44100 samples a second of 2 bytes each make 88200 bytes a second, then
    // 2 bytes a frame and 16 bits. The lengths are given because the literals hold zero bytes. The
    // RIFF size above counts all that follows it: 4 + 24 + 8 + 16 = 52.
    wav += std::string("\x01\x00\x01\x00", 4) + le32(44100) + le32(88200) + std::string("\x02\x00\x10\x00", 4);
    wav += "data" + le32(16);
    // Writes the low byte first: sample i is i * 8 * 256 + i * 16 = i * 2064, a rising line from 0
    // to 14448.
    for (int i = 0; i < 8; ++i)
        wav += std::string(1, char(i * 16)) + std::string(1, char(i * 8));
    seed("fuzz_wavetable", std::string(1, '\2') + wav);
}

int main(int argc, char** argv)
{
    // Wants exactly one argument; with any other number it prints the usage and ends with status 2
    // before anything is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kt_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    gRoot = argv[1];
    // One engine is shared by the functions that take it, and changes made by one are seen by the
    // next. presetSeeds() must stay first, as it needs the default values; the AU, VST 2, CLAP and
    // AAX functions make instances of their own.
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    presetSeeds(engine);
    binarySeeds();
    plistSeeds();
    auSeeds();
    vst2Seeds();
    clapSeeds();
    aaxSeeds();
    assignmentSeeds(engine);
    pngSeed();
    tagSeeds();
    soundSetSeeds();
    svgSeeds();
    nksSeeds(engine);
    wavetableSeeds();
    for (const auto& [target, count] : gCount)
        std::printf("%s: %d seeds\n", target.c_str(), count);
    return 0;
}
