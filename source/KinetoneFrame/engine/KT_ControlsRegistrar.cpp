#include "KT_ControlsRegistrar.h"

#include "KT_Log.h"

#include <cstring>
#include <mutex>

namespace {
std::mutex sRegistrarMutex;
KT_ControlsRegistrarHook sCreateHook = nullptr;
std::unique_ptr<KT_View_ControlsRegistrar> sRegistrar;
} // namespace

void KT_View_ControlsRegistrar::registerControlType(const KT_ControlTypeRecord& type, int instanceSize, int flag)
{
    const char* name = type.name ? type.name : "";
    if (findControlType(name)) {
        debugPrint("warning: control type already registered (call will be ignored. This might be ok, if "
                   "multiple ui instances are initialized)");
        return;
    }
    mEntries.push_back({ name, type.defaultWidth, type.defaultHeight, type.create, instanceSize, flag });
}

const KT_View_ControlsRegistrar::Entry* KT_View_ControlsRegistrar::findControlType(const char* name) const
{
    for (const Entry& entry : mEntries) {
        if (name && entry.name == name)
            return &entry;
    }
    return nullptr;
}

void setControlsRegistrarCreateHook(KT_ControlsRegistrarHook hook)
{
    std::lock_guard<std::mutex> lock(sRegistrarMutex);
    sCreateHook = hook;
}

KT_View_ControlsRegistrar* getControlsRegistrar()
{
    std::lock_guard<std::mutex> lock(sRegistrarMutex);
    if (!sRegistrar) {
        sRegistrar = std::make_unique<KT_View_ControlsRegistrar>();
        if (sCreateHook)
            sCreateHook(sRegistrar.get());
    }
    return sRegistrar.get();
}
