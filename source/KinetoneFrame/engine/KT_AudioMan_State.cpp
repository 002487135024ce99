// The engine's state: the core module's preset text handed to the host and
// read back from it, the cache for hosts that ask for the size before the
// bytes, and the current preset's name and folder kept in two core parameters.
//
// State requests may come from several non-audio threads at once (the host's
// and the editor bridge's): they take turns on the state mutex, and every
// caller of getStateInfo gets a copy of its own, so one request never rewrites
// the text another is still copying. Rendering takes no part in this lock; the
// two only see each other through the rendering and state-loading flags. The
// preset saver's instance flag belongs to the thread that holds it: only the
// texts that thread takes leave out the instance's parameters.
#include "KT_AudioMan.h"

#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ParaMan.h"
#include "KT_ScopeExit.h"
#include "KT_SharedValue.h"
#include "KT_Text.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr const char* kSourceFile = "source/KinetoneFrame/KT_AudioMan_State";
constexpr const char* kPresetExtensions = "z2i,aupreset,vstpreset,fxp,fxb,nksf,nksfx";

// A name that stands for no preset: empty, a lone dot or dot and one character, or anything starting "..".
bool isPlaceholderName(const char* name, size_t length)
{
    return length == 0 || (name[0] == '.' && length < 3) || (length >= 2 && name[0] == '.' && name[1] == '.');
}

void copyTerminated(char* buffer, int size, const char* text, size_t length)
{
    const size_t room = size_t(size - 1);
    const size_t n = std::min(length, room);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// A copy of the text of PCore's data parameter, bounded by its capacity; none without the parameter. A MIDI
// program change on the audio thread may rewrite the block meanwhile, so it is copied as that writer stores it
// (byte by byte, atomically); a text that must agree with a state comes from the state's own view instead.
std::optional<std::string> coreText(KT_AudioMan& engine, const char* parameter)
{
    const KT_parameter* p = engine.findParameter("PCore", parameter);
    if (!p)
        return std::nullopt;
    const void* data = engine.getParameterValueComplex(p->ParamID);
    if (!data)
        return std::string();
    std::string text(p->max > 0.0f ? size_t(p->max) : 0, '\0');
    KT_Shared::loadBytes(text.data(), data, text.size());
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

// The preset file name as hosts see it: "initialize" for none.
std::string presetFileNameOf(std::string name)
{
    return isPlaceholderName(name.c_str(), name.size()) ? std::string("initialize") : name;
}

// The preset's name: its file name without a preset extension, "initialize" for none.
std::string presetNameOf(std::string_view file)
{
    char name[256] {};
    std::memcpy(name, file.data(), std::min<size_t>(255, file.size()));
    KT_STD::removeExtension(name, kPresetExtensions);
    const size_t length = std::strlen(name);
    return isPlaceholderName(name, length) ? std::string("initialize") : std::string(name, length);
}

// The program a view holds: its preset file name and the program changes applied before it.
KT_AudioMan::ViewedProgram viewedProgramOf(std::string_view file, uint64_t programChanges)
{
    return { presetFileNameOf(std::string(file)), presetNameOf(file), programChanges };
}

} // namespace

const char* KT_AudioMan::getStateInfo(int& length, bool flag, const char* header)
{
    if (!header)
        return stateInfo(length, flag, nullptr);
    const std::string line(header);
    return stateInfo(length, flag, [&line](std::string_view, uint64_t) { return std::optional<std::string>(line); });
}

const char* KT_AudioMan::getStateInfo(int& length, bool flag, const ProgramLine& programLine)
{
    if (!programLine)
        return stateInfo(length, flag, nullptr);
    return stateInfo(length, flag, [&programLine](std::string_view file, uint64_t programChanges) {
        return std::optional<std::string>(programLine(viewedProgramOf(file, programChanges)));
    });
}

const char* KT_AudioMan::getStateInfo(int& length, bool flag, ViewedProgram& viewed)
{
    return stateInfo(length, flag, [&viewed](std::string_view file, uint64_t programChanges) {
        viewed = viewedProgramOf(file, programChanges);
        return std::optional<std::string>();
    });
}

const char* KT_AudioMan::stateInfo(int& length, bool flag,
                                   const std::function<std::optional<std::string>(std::string_view, uint64_t)>& leading)
{
    // Hosts ask for the state while their audio thread renders (Ardour does): normal, so only the log file hears.
    if (mRendering.load(std::memory_order_relaxed))
        debugPrint("ALERT getStateInfo INTERRUPTS RENDER");
    if (!mParaMan)
        throw std::runtime_error("ParameterInterface was NULL. Cannot get state info.");
    // One copy per thread: valid until this thread asks again, whatever other threads ask meanwhile.
    thread_local std::vector<char> copy;
    std::lock_guard<std::recursive_mutex> lock(mStateMutex);
    int n = 0;
    const char* text = mParaMan->getSetting(&n, flag, leading, holdsInstanceFlag());
    if (!text || n < 0)
        n = 0;
    copy.assign(text, text + n);
    copy.push_back('\0');
    length = n;
    return copy.data();
}

void KT_AudioMan::setInstanceFlag(bool on)
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(mInstanceFlagMutex);
    auto holder = std::find_if(mInstanceFlagHolders.begin(), mInstanceFlagHolders.end(),
                               [self](const auto& h) { return h.first == self; });
    if (on) {
        if (holder == mInstanceFlagHolders.end())
            mInstanceFlagHolders.emplace_back(self, 1);
        else
            ++holder->second;
        return;
    }
    if (holder == mInstanceFlagHolders.end()) {
        debugPrint(KT_LogLevel::warning, "KT_AudioMan::setInstanceFlag: cleared by a thread that did not set it");
        return;
    }
    if (--holder->second == 0)
        mInstanceFlagHolders.erase(holder);
}

bool KT_AudioMan::holdsInstanceFlag()
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(mInstanceFlagMutex);
    return std::any_of(mInstanceFlagHolders.begin(), mInstanceFlagHolders.end(),
                       [self](const auto& h) { return h.first == self; });
}

int KT_AudioMan::prepareStateInfo(const char* header)
{
    std::lock_guard<std::recursive_mutex> lock(mStateMutex);
    if (mStateCachePhase != 0)
        debugPrint("stateInfoCachePhase not 0 during prepare");
    // Nothing is cached until the new text is; the old block stays until the new one exists.
    mStateCacheLength = 0;
    mStateCachePhase = 0;
    int length = 0;
    const char* text = getStateInfo(length, true, header);
    mStateCache = static_cast<char*>(KT_STD::trackedReplace(mStateCache, size_t(length) + 1, 16, kSourceFile, __LINE__));
    std::memcpy(mStateCache, text, size_t(length));
    mStateCache[length] = '\0';
    mStateCacheLength = length;
    mStateCachePhase = 1;
    return length;
}

const char* KT_AudioMan::fetchStateInfo(int& length)
{
    std::lock_guard<std::recursive_mutex> lock(mStateMutex);
    if (mStateCachePhase != 1)
        debugPrint("stateInfoCachePhase not 1 during fetch");
    if (mStateCache && mStateCacheLength != 0) {
        length = mStateCacheLength;
        mStateCachePhase = 0;
        return mStateCache;
    }
    debugPrint("stateInfoCache was empty during fetchStateInfo");
    length = 0;
    return nullptr;
}

bool KT_AudioMan::setStateInfo(const void* bytes, int length, bool initialRestore)
{
    return loadStateText(bytes, length, initialRestore, false);
}

bool KT_AudioMan::restoreHostState(const void* bytes, int length, bool initialRestore)
{
    return loadStateText(bytes, length, initialRestore, true);
}

bool KT_AudioMan::loadStateText(const void* bytes, int length, bool initialRestore, bool whole)
{
    std::lock_guard<std::recursive_mutex> lock(mStateMutex);
    // A program change a save held back is older than this load: it must not be applied over it.
    mOwedProgram.store(0, std::memory_order_release);
    // The render loop mutes from here until the load is over, however it ends.
    beginMute();
    const KT_STD::ScopeExit loadOver([this] {
        mStateLoading.store(false);
        endMute();
    });
    if (mStateLoading.exchange(true))
        debugPrint(KT_LogLevel::warning, "ALERT: setStateInfo interrupts setStateInfo");
    if (mRendering.load(std::memory_order_relaxed))
        debugPrint("ALERT PRESET INTERRUPTS RENDER"); // a host's load beside its audio thread: normal

    // The reader gets a zero-terminated copy; a negative length or missing bytes load nothing.
    const int n = bytes && length > 0 ? length : 0;
    if (!bytes && length > 0)
        debugPrint(KT_LogLevel::warning, "ALERT! KT_AudioMan::setStateInfo without data (%d bytes)", length);
    bool loaded = false;
    try {
        std::vector<char> text(size_t(n) + 1, '\0');
        if (n > 0)
            std::memcpy(text.data(), bytes, size_t(n));
        if (mParaMan && whole) {
            loaded = mParaMan->readHostState(text.data(), n, initialRestore ? 1 : 0);
        } else if (mParaMan) {
            loaded = mParaMan->readSetting(text.data(), n, initialRestore ? 1 : 0) == 0;
        }
    } catch (...) {
        debugPrint(KT_LogLevel::error, "ERROR: KT_AudioMan::setStateInfo - %s", KT_STD::currentExceptionText());
        loaded = false;
    }
    return loaded;
}

void KT_AudioMan::importStateInfo(const void*)
{
    debugPrint("Call to deprecated method KT_AudioMan::importStateInfo()");
}

void KT_AudioMan::getPresetName(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    const auto text = coreText(*this, "PFile");
    if (!text)
        return;
    const std::string name = presetNameOf(*text);
    copyTerminated(buffer, size, name.data(), name.size());
}

std::optional<std::string> KT_AudioMan::settledPresetName(uint64_t& programChanges)
{
    programChanges = 0;
    if (!mParaMan || !findParameter("PCore", "PFile"))
        return std::string("initialize");
    std::string file;
    if (!mParaMan->settledPresetFile(file, programChanges))
        return std::nullopt;
    return presetNameOf(file);
}

void KT_AudioMan::setPresetName(const char* name)
{
    const KT_parameter* p = findParameter("PCore", "PFile");
    if (!p)
        return;
    const int capacity = p->max >= 1.0f ? int(p->max) : 1;
    std::vector<char> buffer(size_t(capacity), '\0');
    if (name)
        copyTerminated(buffer.data(), capacity, name, std::strlen(name));
    KT_STD::removeExtension(buffer.data(), kPresetExtensions);
    setParameterValueComplex(p->ParamID, buffer.data(), capacity);
}

void KT_AudioMan::getPresetFolder(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    if (const auto text = coreText(*this, "PFold"))
        copyTerminated(buffer, size, text->data(), text->size());
}

std::string KT_AudioMan::getPresetFileName()
{
    return presetFileNameOf(coreText(*this, "PFile").value_or(std::string()));
}

void KT_AudioMan::setPresetFileName(const std::string& name)
{
    const KT_parameter* p = findParameter("PCore", "PFile");
    if (!p)
        return;
    // The core module takes a text with its terminator; a name too long for the parameter is cut.
    const int capacity = p->max >= 1.0f ? int(p->max) : 1;
    std::vector<char> buffer(size_t(capacity), '\0');
    copyTerminated(buffer.data(), capacity, name.data(), strnlen(name.data(), name.size()));
    setParameterValueComplex(p->ParamID, buffer.data(), capacity);
}

void KT_AudioMan::reloadState()
{
    if (!mParaMan)
        return;
    int length = 0;
    const char* text = getStateInfo(length, false, nullptr);
    setStateInfo(text, length, true); // it reads from a copy of its own
}
