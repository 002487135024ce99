// Identity, engine properties, preferences and messages of the engine.
#include "KT_AudioMan.h"
#include "KT_Console.h"

#include "AudioPrefEnum.h"
#include "KT_AudioObject.h"
#include "KT_CustomParams.h"
#include "KT_DataFolders.h"
#include "KT_FourCC.h"
#include "KT_InstanceRecs.h"
#include "KT_InterComObject.h"
#include "KT_Log.h"
#include "KT_MIDIAssign.h"
#include "KT_ParaMan.h"
#include "KT_PluginDefinition.h"
#include "KT_PreferencesAudio.h"
#include "KT_ProcessInfo.h"
#include "KT_SharedValue.h"
#include "KT_parameter.h"

#include "PlatformProcessInfo.h"
#include "PlatformSysctl.h"

#include <boost/filesystem/operations.hpp>
#include <dlfcn.h>
#include <fmt/format.h>

#include <cstring>
#include <cstdio>
#include <string>

namespace {

// A null text is stored as an empty name. The last byte is set by hand because strncpy writes no
// terminator when the text fills the space it was given, so longer names are cut to kNameSize - 1
// characters.
void copyEngineName(char (&out)[KT_AudioMan::kNameSize], const char* text)
{
    std::strncpy(out, text ? text : "", KT_AudioMan::kNameSize - 1);
    out[KT_AudioMan::kNameSize - 1] = '\0';
}

// A key that can't be read gives 0, so the host report shows a zero in its place and still prints
// the rest.
int64_t sysctlNumber(const char* name)
{
    int64_t value = 0;
    return platform::sysctlByName(name, value) ? value : 0;
}

std::string sysctlText(const char* name)
{
    std::string value;
    if (!platform::sysctlByName(name, value))
        return {};
    return value.substr(0, 255); // the values are read into 256-byte texts
}

} // namespace

void KT_AudioMan::printHostReport()
{
    Dl_info info {};
    // dladdr looks up which loaded image holds an address. Since sysctlNumber is local to this
    // source, the path is that of the binary this code was linked into, not of the host
    // application that loaded it. A failed lookup prints an empty path.
    const char* path = dladdr(reinterpret_cast<void*>(&sysctlNumber), &info) && info.dli_fname ? info.dli_fname : "";
    // The finished text goes in as a "%s" argument, so a percent sign in a path or model name
    // isn't read as a conversion.
    debugPrint("%s", fmt::format("Path: '{}'", path).c_str());
    debugPrint("%s", fmt::format("MacOS: {}", platform::operatingSystemVersionString()).c_str());
    debugPrint("%s", fmt::format("CPU Vendor: '{}'\nCPU Type: '{}'\nCPU Architecture: '{}'\nBinary: '{} {}'\nMachine "
                                 "Model: '{}'\n",
                                 sysctlText("machdep.cpu.vendor"), sysctlText("machdep.cpu.brand_string"),
                                 sysctlText("hw.machine"), "x86", "64 bit", sysctlText("hw.model"))
                         .c_str());
    // Frequencies are divided as doubles, so 2600000000 prints as 2.6. Memory is divided as an
    // integer by 2^30, so 17179869184 bytes print as 16 and a fraction of a gigabyte is dropped.
    debugPrint("%s", fmt::format("Logical Cores: {}/{} Physical Cores: {}/{} Frequency: {}GHz (Range: {} to {}Ghz) "
                                 "RAM: {}GB\n",
                                 sysctlNumber("hw.logicalcpu"), sysctlNumber("hw.logicalcpu_max"),
                                 sysctlNumber("hw.physicalcpu"), sysctlNumber("hw.physicalcpu_max"),
                                 double(sysctlNumber("hw.cpufrequency")) / 1e9,
                                 double(sysctlNumber("hw.cpufrequency_min")) / 1e9,
                                 double(sysctlNumber("hw.cpufrequency_max")) / 1e9,
                                 sysctlNumber("hw.memsize") / (int64_t(1) << 30))
                         .c_str());
}

// The code is stored first because getInstanceRecord() finds the record by it, and with it the
// preferences. An unknown code is still registered as an instance; only the bus layout in the
// description keeps its former values.
void KT_AudioMan::setPluginID(int32_t code)
{
    pluginCode = code;
    KT_InstanceRecs::addInstance(code);
    const KT_PluginDefinition* definition = findPluginDefinition(code);
    if (!definition) {
        debugPrint(KT_LogLevel::warning, "ALERT! No plug-in definition for Plug-In ID %X", code);
        return;
    }
    description.inputBusses = uint32_t(definition->inputBusses);
    description.outputBusses = uint32_t(definition->outputBusses);
    description.channelsPerBusMax = uint32_t(definition->channelsPerBusMax);
    description.channelsPerBusMin = uint32_t(definition->channelsPerBusMin);
}

// Looked up afresh on each call through the plug-in code, so engines with the same code reach the
// same record. The result can be null, and callers check for that.
KT_InstanceRec* KT_AudioMan::getInstanceRecord()
{
    return KT_InstanceRecs::find(pluginCode);
}

int KT_AudioMan::getNumInstances()
{
    const KT_InstanceRec* record = getInstanceRecord();
    return record ? record->numInstances : 0;
}

void KT_AudioMan::setHostName(const char* name)
{
    debugPrint("Hostname: '%s'", name ? name : "");
    copyEngineName(hostName, name);
    // The comparison is exact and runs on the stored, possibly shortened name: "Cubase" matches,
    // "Cubase 12" does not. The mask is replaced, not added to, so for these hosts the timer work
    // no longer calls idle() on every tick or every 20th; a pending latency change waits there for
    // a reset or a transport change.
    if (std::strcmp(hostName, "Cubase") == 0 || std::strcmp(hostName, "Nuendo") == 0) {
        debugPrint("Cubase/Nuendo safe reporting activated");
        reportMask = kReportAfterReset | kReportAfterTransport;
    }
    if (std::strcmp(hostName, "Bitwig Studio") == 0)
        notBitwig = false;
}

void KT_AudioMan::setPluginAPI(const char* name)
{
    debugPrint("Plugin API: '%s'", name ? name : "");
    copyEngineName(pluginAPI, name);
}

// An index out of range is ignored. Otherwise the side effect of the property runs first and the
// value is stored at the end, even for properties that have no side effect.
void KT_AudioMan::setEngineProperty(int index, int value)
{
    if (index < 0 || index >= kNumEngineProperties)
        return;
    switch (index) {
    case kPropertyEditorEnable:
        // This can only switch the editor on; any value but 1 leaves the description as it is.
        if (value == 1)
            description.editorEnabled = true;
        break;
    case kPropertyBaseLatency:
        // Stored ahead of the common store below because setLatency() reads this property to
        // decide on the 16 extra samples. With latencySet at 64, switching from 0 to 1 makes the
        // described latency 80. latencySet itself stays at 64, so repeating the call doesn't add
        // 16 again.
        engineProperties[index] = value;
        setLatency(latencySet);
        break;
    case kPropertyListParameters:
        printParameterList();
        break;
    case kPropertyMidiSmoothing:
        if (processInfo)
            KT_Shared::store(processInfo->midiControlSmoothing, int32_t(value)); // the render loop reads it
        break;
    default:
        break;
    }
    engineProperties[index] = value;
}

// An index out of range reads as 0, which a caller can't tell from a property set to 0.
int KT_AudioMan::getEngineProperty(int index)
{
    return index >= 0 && index < kNumEngineProperties ? engineProperties[index].load() : 0;
}

// The record's preferences turn the two texts into an entry; a missing record, missing preferences
// or no match all end in the log with nothing changed. A match is passed on as a number to its
// engine property, if it has one.
void KT_AudioMan::setPreference(const char* name, const char* value)
{
    const KT_InstanceRec* record = getInstanceRecord();
    AudioPrefEnum* preference = record && record->preferences ? record->preferences->setPreference(name, value)
                                                              : nullptr;
    if (!preference) {
        debugPrint("KT_AudioMan::setPreference called but didn't find matching preference value for \"%s\"",
                   value ? value : "");
        debugPrint("KT_AudioMan setPreference called but didn't find matching preference for \"%s\"",
                   name ? name : "");
        return;
    }
    // A negative id marks a preference with no engine property behind it; it only reaches
    // preferenceChanged().
    if (preference->getEnginePropertyId() >= 0)
        setEngineProperty(preference->getEnginePropertyId(), preference->value);
    preferenceChanged(preference);
}

AudioPrefEnum* KT_AudioMan::getPreference(const char* name)
{
    const KT_InstanceRec* record = getInstanceRecord();
    if (!record)
        return nullptr;
    if (!record->preferences) {
        debugPrint("instanceRec->preferences == nullptr");
        return nullptr;
    }
    return record->preferences->findPreference(name);
}

// Called last by setPreference(), when the engine property already holds the new value.
void KT_AudioMan::preferenceChanged(AudioPrefEnum*) { }

// The order matters: what the record shares is prepared first, then the preferences are applied,
// then the parameter table, then the state is reloaded, and the start-up preset comes last, on top
// of all that.
void KT_AudioMan::loadPreferences()
{
    if (std::strcmp(description.sub, "KT_Plugin") == 0)
        return;
    debugPrint("loadPreferences() - %s", description.sub);
    KT_InstanceRec* record = getInstanceRecord();
    KT_PreferencesAudio* preferences = record ? record->preferences : nullptr;
    KT_ParaMan* core = getParaMan();
    const bool placeholderCode = pluginCode == fourCC("0000");

    // Shared data is set up only while a single instance is counted. A table the record already
    // holds is kept, and the new one is handed over only after it is initialised and
    // cross-referenced. Later instances find it in the record and just apply it below.
    if (record && record->numInstances == 1) {
        createMidiPrograms();
        if (!record->customParamTable && core) {
            auto* table = new CustomParamTable;
            table->init(this);
            table->createCrossReference(this, &description);
            record->customParamTable = table;
        }
        const std::string path = getMidiAssignPath();
        debugPrint("getMidiAssignPath(): '%s'", path.c_str());
        if (!path.empty() && preferences && !placeholderCode)
            preferences->loadMidiAssignments(path, this);
    }

    // Every held preference once, so the engine properties follow what is stored.
    for (int i = 0; preferences && i < preferences->getNumPreferences(); ++i) {
        const AudioPrefEnum* p = preferences->getPreference(i);
        setPreference(p->getPreferenceName().c_str(), p->getName().c_str());
    }

    if (!record) {
        debugPrint("NO INSTANCE REC");
    } else if (record->customParamTable && core && !placeholderCode) {
        core->applyCustomParamTable(record->customParamTable);
    } else {
        debugPrint("NO CParamTable in INSTANCE REC");
    }
    reloadState();

    // The user's start-up preset: the one preset text whose option lines ("!") are honoured.
    if (const auto folder = SFindProductDirectory(1, 1, &description, kFolderCreate)) {
        const auto path = *folder / "default.z2i";
        boost::system::error_code ec;
        // With an error code passed in, a missing or unreadable file gives false instead of
        // throwing, and the preset is skipped.
        if (core && boost::filesystem::is_regular_file(path, ec)) {
            core->setOptionLinesEnabled(true);
            loadPreset(path.string());
            core->setOptionLinesEnabled(false);
        }
    }
}

void KT_AudioMan::setPluginInitState(const char*) { }

void KT_AudioMan::messageToInterCom(const char* addressees, const char* subject, const char* text)
{
    if (!interCom) {
        debugPrint(KT_LogLevel::warning, "KT_AudioMan::messageToInterCom can't send InterCom is NULL");
        return;
    }
    interCom->queueMessage(addressees, subject, text);
}

// Message 111 goes out only on a real change. The new mode is stored before sending, so the engine
// already holds it while receivers react.
void KT_AudioMan::setRenderMode(int mode)
{
    if (mode == renderMode)
        return;
    renderMode = mode;
    debugPrint("KT_Message_RenderModeChanged! %d", mode);
    sendMessage(0, 111, mode, nullptr);
}

// Reached through message 8. A sender of another type arrives here as null, has no subject and is
// dropped; a missing text is treated as empty.
void KT_AudioMan::handleInterCom(KT_InterComObject* sender)
{
    const char* subject = sender ? sender->getMessageSubject() : nullptr;
    const char* text = sender ? sender->getMessageText() : nullptr;
    if (!subject)
        return;
    if (!text)
        text = "";
    KT_InstanceRec* record = getInstanceRecord();
    const KT_PreferencesAudio* preferences = record ? record->preferences : nullptr;

    if (std::strcmp(subject, "COM_SET_AUDIO_PREF") == 0) {
        std::string name, value;
        if (KT_PreferencesAudio::decodeIntercomMessage(text, name, value))
            setPreference(name.c_str(), value.c_str());
    } else if (std::strcmp(subject, "COM_REQUEST_AUDIO_PREF") == 0) {
        std::string report;
        if (preferences && preferences->getPreferenceState(report, text))
            messageToInterCom("ViewMan", "COM_AUDIO_PREF_STATE_REPORT", report.c_str());
        else
            debugPrint("KT_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but didn't find matching "
                       "preference for message: %s",
                       text);
    } else if (std::strcmp(subject, "PRESET_CHANGED_VIA_GUI") == 0) {
        sendMessage(kFlagAudioModule, 91, 0, nullptr);
    } else if (std::strcmp(subject, "SET_PLUGIN_INIT_STATE") == 0) {
        // The engine takes the text itself first, through case 198, then passes it to the audio
        // modules. The cast only fits the void pointer of the message; receivers must not write to
        // the text.
        receiveMessage(this, 198, 0, const_cast<char*>(text));
        sendMessage(kFlagAudioModule, 198, 0, const_cast<char*>(text));
    } else if (std::strcmp(subject, "COM_VIEW_INITIALIZED") == 0) {
        const auto product = SFindProductDirectory(0, 0, &description, kFolderCreate);
        const auto maker = SFindProductDirectory(8, 0, &description, kFolderCreate);
        if (!product || !maker)
            messageToInterCom("ViewMan", "COM_WARNING_DIALOG",
                              "Plugin data could not be found. Did the Installation go wrong?");
    }
}

// Cases leave the switch with break, not return, so the base class gets every message too,
// including those handled here.
void KT_AudioMan::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case 8:
        handleInterCom(dynamic_cast<KT_InterComObject*>(sender));
        break;
    case 25:
        ++moduleCount;
        break;
    case 33:
        handleModuleMessage(data);
        break;
    case 66:
        handleModuleMessage(nullptr);
        break;
    case 83:
        // Tempo-synced modules start their cycle again from the current position.
        if (processInfo && processInfo->tempoSync) {
            processInfo->phaseAnchorQuarter = processInfo->currentQuarter;
            processInfo->wholeCycles = 0;
        }
        break;
    case 192:
        // Calls the host directly, not through notifyHost(), so it isn't held back when the engine
        // is not engaged.
        if (hostCallback)
            hostCallback(KT_HostCode::kMidiAssignChanged, 0, hostUser);
        break;
    case 198:
        setPluginInitState(static_cast<const char*>(data));
        break;
    default:
        break;
    }
    KT_Object::receiveMessage(sender, message, value, data);
}

void KT_AudioMan::handleModuleMessage(void*) { }

// Runs when the kPropertyListParameters property is set, whatever the value. Slots without a
// parameter or module are skipped, so the printed numbers can have gaps; a wrong published index
// is only reported and its line still printed.
void KT_AudioMan::printParameterList()
{
    const int count = getNumParameters(true);
    for (int i = 0; i < count; ++i) {
        const KT_parameter* p = getParamInfo(i, true);
        if (!p)
            continue;
        KT_AudioObject* module = getModule(p->moduleIndex);
        if (!module)
            continue;
        if (p->publishedIndex != i)
            debugPrint(KT_LogLevel::warning, "WRONG! %d != %d", p->publishedIndex, i);
        KT_STD::consolePrintf("%d: %s:%s:\"%s\"\t\t//%s->%s\n", i, module->getShortName(), p->shortName, p->longName,
                    module->getName(), p->longName);
    }
    KT_STD::consoleFlush();
}

float KT_AudioMan::randomInRange(float low, float high)
{
    // Two multiply-with-carry generators; the shifts propagate the sign of the 32-bit state.
    const int32_t z = static_cast<int32_t>(randomZ);
    const int32_t w = static_cast<int32_t>(randomW);
    // For a state of 0x80010000 the low half is 0 and the signed shift gives 0xffff8001, where an
    // unsigned one would give 0x8001, so changing the type changes the sequence. A state of 0
    // stays 0, so neither seed may be zero.
    randomZ = 36969u * (randomZ & 0xffffu) + static_cast<uint32_t>(z >> 16);
    randomW = 18000u * (randomW & 0xffffu) + static_cast<uint32_t>(w >> 16);
    const uint32_t r = (randomZ << 16) + randomW;
    // The low 23 random bits become the mantissa of a float with the exponent of 1.0, giving a
    // value from 1 to just below 2. Bits of 0x400000 make 1.5; less 1 that is 0.5, so a range of
    // -6 to 6 returns 0.
    const uint32_t bits = 0x3f800000u | (r & 0x7fffffu);
    float f;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&f, &bits, sizeof f);
    return low + (f - 1.0f) * (high - low);
}
