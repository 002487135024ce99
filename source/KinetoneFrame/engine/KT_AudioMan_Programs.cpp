// Preset files and MIDI programs: loading one preset file of any supported
// kind, the program list built once per plug-in code from the "MIDI Programs"
// folder (bank 0 its files, banks 1, 2, ... its sub-folders), program changes
// that apply a kept copy of the parameter values without reading files, and
// the MIDI settings written to the maker's and the programs' folders.
#include "KT_AudioMan.h"

#include "KT_DataFolders.h"
#include "KT_FileView.h"
#include "KT_FilesystemSupport.h"
#include "KT_InstanceRecs.h"
#include "KT_Log.h"
#include "KT_MIDIAssign.h"
#include "KT_MemoryRecord.h"
#include "KT_ParaMan.h"
#include "KT_PresetFileState.h"
#include "KT_PreferencesAudio.h"
#include "KT_ScopeExit.h"
#include "KT_Text.h"
#include "KT_parameter.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr const char* kSourceFile = "source/KinetoneFrame/KT_AudioMan_Programs";
constexpr const char* kPresetExtensions = "z2i,aupreset,vstpreset,fxp,fxb,nksf,nksfx";

// Program changes in progress in the whole process; a rebuilt list frees the old one only at 0.
std::atomic<int> sProgramChangesInProgress { 0 };

struct ProgramChangeInProgress {
    ProgramChangeInProgress() { sProgramChangesInProgress.fetch_add(1); }
    ~ProgramChangeInProgress() { sProgramChangesInProgress.fetch_sub(1); }
};

std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

// The "MIDI Programs" folder beside the presets follows the presets' rule: the machine-wide one where this
// account may write it, else the user's.
KT_DataFolders::DomainFolders midiProgramsFolders(const KT_ProcessDescription& description, bool make)
{
    return KT_DataFolders::midiProgramsFolders(KT_DataFolders::nameCell(description.manufacturer),
                                               KT_DataFolders::nameCell(description.main),
                                               KT_DataFolders::nameCell(description.sub), make);
}

bool isFolder(const std::string& path)
{
    boost::system::error_code ec;
    return boost::filesystem::is_directory(path, ec);
}

} // namespace

bool KT_AudioMan::loadPreset(const std::string& path)
{
    debugPrint("%s", fmt::format("void KT_AudioMan::loadPreset({})", path).c_str());
    const auto fail = [&](const std::string& reason) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: Could not load preset at '{}' - {}", path, reason).c_str());
        return false;
    };
    const std::string extension = extensionOf(path);
    const bool z2i = extension == ".z2i";
    const bool fxp = extension == ".fxp";
    const bool nks = extension == ".nksf" || extension == ".nksfx";
    const bool aupreset = extension == ".aupreset";
    if (!z2i && !fxp && !nks && !aupreset)
        return fail("unsupported file type");
    try {
        if (isFolder(path))
            return fail("a folder");
        const KT_FileView::FileMap file(path);
        const uint8_t* bytes = file.begin();
        size_t size = size_t(file.size());
        if (!bytes || size == 0)
            return fail("empty or unreadable file");
        std::vector<uint8_t> extracted;
        if (fxp) {
            // A program file carries its state after the 60-byte program header.
            const auto state = KT_PresetFileState::fxpState(bytes, size);
            if (!state)
                return fail("file too short for a program header with a state");
            bytes = state->data;
            size = state->size;
        } else if (nks) {
            // The file's own plug-in id is not compared: a state is loaded whatever product wrote it.
            extracted = KT_PresetFileState::nksState(path);
        } else if (aupreset) {
            KT_PresetFileState::AUPreset preset = KT_PresetFileState::auPresetState(bytes, size);
            if (preset.status == KT_PresetFileState::AUPreset::kNotDecoded)
                return fail(preset.error.empty() ? std::string("unreadable property list") : preset.error);
            if (preset.status == KT_PresetFileState::AUPreset::kNoState)
                return fail("no KT_STATE in the property list");
            extracted = std::move(preset.state);
        }
        if (nks || aupreset) {
            if (extracted.empty())
                return fail("no plug-in state in the file");
            bytes = extracted.data();
            size = extracted.size();
        }
        if (size > size_t(INT_MAX))
            return fail("file too large");
        if (!setStateInfo(bytes, int(size), false))
            return false; // the reading logged why
    } catch (...) {
        return fail(KT_STD::currentExceptionText());
    }
    return true;
}

std::string KT_AudioMan::getMidiAssignPath()
{
    const auto path = MidiAssignMap::getFilePath(KT_DataFolders::nameCell(description.manufacturer),
                                                 KT_DataFolders::nameCell(description.main),
                                                 KT_DataFolders::nameCell(description.sub));
    return path ? path->string() : std::string();
}

void KT_AudioMan::saveMidiSettings()
{
    if (std::strcmp(description.sub, "KT_Plugin") == 0)
        return;
    mMidiSettingsDirty.store(false);
    KT_InstanceRec* record = getInstanceRecord();
    if (KT_PreferencesAudio* preferences = record ? record->preferences : nullptr) {
        const std::string path = getMidiAssignPath();
        if (!path.empty())
            MidiAssignMap::writeMidiAssignFile(path, preferences->getMidiAssignMap(), this);
        preferences->sendUpdateMessage(interCom);
    }

    const auto folder = midiProgramsFolders(description, true).writable();
    if (!folder)
        return;
    std::FILE* file = std::fopen((*folder / "Midi.Bank.Cache.txt").string().c_str(), "wb");
    if (!file) {
        debugPrint(KT_LogLevel::error, "Can't open midiBankCacheFile for writing");
        return;
    }
    debugPrint("WRITING midiBankCache");
    std::fputs("// Cache file that speeds up loading of MIDI Banks\n\n\n", file);
    std::fputs("#Banks: up to date\n", file);
    int bank = 0;
    for (const std::string& entry : record ? record->midiProgramFolder : std::vector<std::string>()) {
        if (!isFolder(entry))
            continue;
        std::fprintf(file, "Bank %d: %s (%d)\n", bank++, KT_STD::fileNameOf(entry.c_str()),
                     KT_FilesystemSupport::countEntries(entry, false));
    }
    std::fclose(file);
}

void KT_AudioMan::createMidiPrograms()
{
    debugPrint("void KT_AudioMan::createMidiPrograms()");
    if (!mParaMan)
        return;
    // Building the list loads every preset into this engine: its own state comes back afterwards.
    int length = 0;
    const char* text = getStateInfo(length, false, nullptr);
    const std::vector<char> saved(text, text + length);

    if (KT_InstanceRec* record = getInstanceRecord()) {
        // The list is this call's until it is switched in: a throw on the way frees it with its states.
        std::unique_ptr<std::vector<KT_MidiProgram>, void (*)(std::vector<KT_MidiProgram>*)> programs(
            new std::vector<KT_MidiProgram>, KT_InstanceRecs::freePrograms);
        record->midiProgramFolder.clear();
        if (const auto folder = midiProgramsFolders(description, false).readable()) {
            record->midiProgramFolder = KT_FilesystemSupport::list(*folder, 2, true, 1);
            const auto& listing = record->midiProgramFolder;
            if (listing.size() > 1 || (listing.size() == 1 && isFolder(listing.front()))) {
                createMidiBank(listing, 0, *programs);
                int bank = 1;
                for (const std::string& entry : listing) {
                    if (isFolder(entry))
                        createMidiBank(KT_FilesystemSupport::list(entry, 2, true, 1), bank++, *programs);
                }
            }
        }
        // Switch first, then wait until no program change still reads the old list, then free it.
        std::vector<KT_MidiProgram>* old = record->midiPrograms.exchange(programs.release());
        if (old) {
            while (sProgramChangesInProgress.load() != 0)
                std::this_thread::yield();
            KT_InstanceRecs::freePrograms(old);
        }
    }
    setStateInfo(saved.data(), int(saved.size()), false);
}

void KT_AudioMan::createMidiBank(const std::vector<std::string>& paths, int bank, std::vector<KT_MidiProgram>& programs)
{
    debugPrint("void KT_AudioMan::createMidiBank()");
    auto* target = dynamic_cast<KT_ParaMan*>(mPresetTarget);
    const KT_parameter* folders[2] = { findParameter("PCore", "PFold"), findParameter("PCore", "DFold") };
    int number = 0;
    for (const std::string& path : paths) {
        const std::string extension = extensionOf(path);
        if (isFolder(path) || (extension != ".z2i" && extension != ".fxp"))
            continue;
        const int program = number++;
        // A file that does not load keeps its number but must not store what the engine holds.
        if (!loadPreset(path))
            continue;
        for (const KT_parameter* p : folders) {
            if (!p)
                continue;
            const int capacity = p->max >= 1.0f ? int(p->max) : 1;
            std::vector<char> text(size_t(capacity), '\0');
            std::memcpy(text.data(), path.data(), std::min(path.size(), size_t(capacity - 1)));
            setParameterValueComplex(p->ParamID, text.data(), capacity);
        }
        char name[256];
        std::snprintf(name, sizeof name, "%d:%d %s", bank, program, KT_STD::fileNameOf(path.c_str()));
        setPresetName(name);
        KT_STD::removeExtension(name, kPresetExtensions);

        int chunkLength = 0;
        const void* chunk = target ? target->getParameterChunk(&chunkLength) : nullptr;
        if (!chunk || chunkLength <= 0)
            continue;
        KT_MidiProgram record {};
        record.path = path;
        std::memcpy(record.name, name, strnlen(name, 62)); // at most 62 characters, zero-filled behind
        record.bank = bank;
        record.program = program;
        // Listed before its state is allocated, so that the list frees the state whatever throws.
        void*& state = programs.emplace_back(std::move(record)).state;
        state = KT_STD::trackedAlloc(size_t(chunkLength) + 4, 16, kSourceFile, __LINE__);
        std::memcpy(state, chunk, size_t(chunkLength));
        std::memset(static_cast<uint8_t*>(state) + chunkLength, 0, 4);
    }
}

namespace {

const KT_MidiProgram* findProgram(const std::vector<KT_MidiProgram>& programs, int bank, int program)
{
    for (const KT_MidiProgram& p : programs) {
        if (p.bank == bank && p.program == program)
            return &p;
    }
    return nullptr;
}

uint64_t owedWord(int bank, int program)
{
    return (uint64_t(uint32_t(bank)) << 32) | (uint32_t(program) + 1u);
}

} // namespace

template <class Claim>
bool KT_AudioMan::applyProgram(KT_ParaMan& target, const KT_MidiProgram& program, const Claim& claim)
{
    // Muted once the block is this change's to apply, before its first value, until the fade after the last. A
    // block refused or overtaken touches nothing: the fade stays as a load or later change meanwhile set it.
    bool muted = false;
    const KT_STD::ScopeExit unmuted([&] {
        if (muted)
            endMute();
    });
    const auto claimAndMute = [&] {
        if (!claim())
            return false;
        beginMute();
        muted = true;
        return true;
    };
    return target.tryParameterChunk(program.state, claimAndMute);
}

bool KT_AudioMan::setMidiProgram(int program, char* name)
{
    const ProgramChangeInProgress inProgress;
    KT_InstanceRec* record = getInstanceRecord();
    const std::vector<KT_MidiProgram>* programs = record ? record->midiPrograms.load() : nullptr;
    auto* target = dynamic_cast<KT_ParaMan*>(mPresetTarget);
    if (!programs || !target)
        return false;
    const int bank = mMidiBank;
    const KT_MidiProgram* found = findProgram(*programs, bank, program);
    if (!found)
        return false;
    if (name) {
        std::strncpy(name, found->name, 63);
        name[63] = '\0';
    }
    // Each program's block holds every value, so this change makes any owed before it needless: applied, it
    // drops the owed one as it begins; held back by a save, it takes the owed one's place. Nobody waits.
    if (!applyProgram(*target, *found, [this] { mOwedProgram.store(0, std::memory_order_release); return true; }))
        mOwedProgram.store(owedWord(bank, program), std::memory_order_release);
    return true;
}

void KT_AudioMan::applyOwedProgram()
{
    uint64_t owed = mOwedProgram.load(std::memory_order_acquire);
    if (owed == 0)
        return;
    const ProgramChangeInProgress inProgress;
    KT_InstanceRec* record = getInstanceRecord();
    const std::vector<KT_MidiProgram>* programs = record ? record->midiPrograms.load() : nullptr;
    auto* target = dynamic_cast<KT_ParaMan*>(mPresetTarget);
    if (!target)
        return;
    const int bank = int(int32_t(uint32_t(owed >> 32)));
    const int program = int(uint32_t(owed)) - 1;
    const KT_MidiProgram* found = programs ? findProgram(*programs, bank, program) : nullptr;
    if (!found) {
        if (mOwedProgram.compare_exchange_strong(owed, 0, std::memory_order_acq_rel))
            debugPrint(KT_LogLevel::warning, "KT_AudioMan: owed program %d:%d is no longer listed", bank, program);
        return;
    }
    // Taken only inside its begun block: a load, a restore or a later change that came first leaves nothing to
    // take, and one that comes after the take is later than this block.
    applyProgram(*target, *found,
                 [&] { return mOwedProgram.compare_exchange_strong(owed, 0, std::memory_order_acq_rel); });
}
