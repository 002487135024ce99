/*
 * Keeps a process-wide table from class name to creator function and makes a fresh factory from it
 * on request. sFactoriesLock guards each lookup and change, while the creator itself runs
 * unlocked.
 */
#include "AUCocoaUIView.h"

#include <map>
#include <mutex>

namespace {

std::mutex sFactoriesLock;

std::map<std::string, AUCocoaUIFactoryCreator>& factories()
{
    // Built on first use, so a static initialiser in another source file can register a factory
    // whatever order the files are initialised in.
    static std::map<std::string, AUCocoaUIFactoryCreator> all;
    return all;
}

} // namespace

OSStatus AUCocoaUIRegisterFactory(const char* className, AUCocoaUIFactoryCreator creator)
{
    if (!className || !*className || !creator)
        return kAudio_ParamError;
    std::lock_guard<std::mutex> guard(sFactoriesLock);
    factories()[className] = creator;
    return noErr;
}

void AUCocoaUIUnregisterFactory(const char* className)
{
    if (!className)
        return;
    std::lock_guard<std::mutex> guard(sFactoriesLock);
    factories().erase(className);
}

std::unique_ptr<AUCocoaUIBase> AUCocoaUICreateFactory(const char* className)
{
    if (!className)
        return nullptr;
    AUCocoaUIFactoryCreator creator = nullptr;
    {
        std::lock_guard<std::mutex> guard(sFactoriesLock);
        const auto found = factories().find(className);
        if (found == factories().end())
            return nullptr;
        creator = found->second;
    }
    // Called outside the lock: a factory may register others while it is made.
    return creator();
}
