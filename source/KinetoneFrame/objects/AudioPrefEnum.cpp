#include "AudioPrefEnum.h"

#include "KT_MidiControllerNames.h"

#include <cstring>

AudioPrefEnum::AudioPrefEnum(const std::string& name, int memberValue)
    : SmartEnum(name)
    , value(memberValue)
{
}

AudioPrefEnum::~AudioPrefEnum() = default;

AudioPrefEnum* AudioPrefEnum::findByName(const char* name)
{
    return static_cast<AudioPrefEnum*>(SmartEnum::findByName(name));
}

template <class Derived>
AudioPrefEnum* ControllerDefaultPrefEnum<Derived>::findByName(const char* name)
{
    // The editor stores its controller menu's text, which calls no controller "None"; every other
    // name must match exactly ("CC 9 " keeps its blank).
    if (name && std::strcmp(name, "None") == 0)
        name = "none";
    return AudioPrefEnum::findByName(name);
}

template <class Derived>
std::vector<AudioPrefEnum::MemberSpec> ControllerDefaultPrefEnum<Derived>::controllerMembers()
{
    std::vector<AudioPrefEnum::MemberSpec> specs { { "none", 0 } };
    for (const MidiControllerName& controller : getMidiControllerList())
        specs.push_back({ controller.name, controller.number });
    return specs;
}

template class ControllerDefaultPrefEnum<ControlADefaultCC>;
template class ControllerDefaultPrefEnum<ControlBDefaultCC>;
