/*
 * Answers tuning questions from a library that is loaded at run time. The first registration loads
 * it, and every client then points to the same function table. A fake master, when installed, is
 * asked before that table.
 */
#include "MTSClient.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace {

// What the tuning library exports (our own names; see README.md).
using HasMasterFn = bool (*)();
using RetuningFn = double (*)(int note, int channel);

struct TuningLibrary {
    void* handle = nullptr;
    HasMasterFn hasMaster = nullptr;
    RetuningFn retuning = nullptr;
};

std::once_flag sLoadOnce;
TuningLibrary sLibrary;

double sFakeRetuning[128];
std::atomic<bool> sFakeMaster { false };

const TuningLibrary& library()
{
    // A failed load also uses up the once flag, so it is not tried again and the table stays null.
    std::call_once(sLoadOnce, [] {
        void* handle = dlopen("libMTS.so", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        auto hasMaster = reinterpret_cast<HasMasterFn>(dlsym(handle, "MTSLib_HasMaster"));
        auto retuning = reinterpret_cast<RetuningFn>(dlsym(handle, "MTSLib_RetuningInSemitones"));
        // Both functions are kept or neither, so later code tests hasMaster alone before it calls
        // retuning.
        if (!hasMaster || !retuning) {
            dlclose(handle);
            return;
        }
        sLibrary = { handle, hasMaster, retuning };
    });
    return sLibrary;
}

} // namespace

struct MTSClient {
    const TuningLibrary* library;
};

MTSClient* MTS_RegisterClient()
{
    // Loading happens here, so the query functions only follow a stored pointer.
    return new MTSClient { &library() };
}

void MTS_DeregisterClient(MTSClient* client)
{
    delete client;
}

bool MTS_HasMaster(MTSClient* client)
{
    if (!client)
        return false;
    if (sFakeMaster.load(std::memory_order_acquire))
        return true;
    return client->library->hasMaster && client->library->hasMaster();
}

double MTS_RetuningInSemitones(MTSClient* client, char midinote, char midichannel)
{
    // Plain char may be signed or unsigned. The cast turns 128 to 255 into negative values, which
    // the range test rejects, and keeps channel -1 as -1.
    const int note = static_cast<signed char>(midinote);
    if (!client || note < 0 || note > 127)
        return 0.0;
    if (sFakeMaster.load(std::memory_order_acquire))
        return sFakeRetuning[note];
    if (client->library->hasMaster && client->library->hasMaster())
        return client->library->retuning(note, static_cast<signed char>(midichannel));
    return 0.0;
}

namespace platform {

void setFakeTuningMaster(const double* retuningPerNote)
{
    if (!retuningPerNote) {
        sFakeMaster.store(false, std::memory_order_release);
        return;
    }
    for (int i = 0; i < 128; ++i)
        sFakeRetuning[i] = retuningPerNote[i];
    // The flag is set after the table is filled; this release store pairs with the acquire loads,
    // so a reader that sees it also sees the values.
    sFakeMaster.store(true, std::memory_order_release);
}

} // namespace platform
