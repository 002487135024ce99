#pragma once
// What every graphical editor control does alike when it is made: the registry's creator and the class
// descriptor built from its port, colour and graphic tables. Main thread.

#include "KT_ViewControl.h"

#include <cstddef>

namespace KT_EditorControlSetup {

/** The registry creator of a control class constructed from (view manager, bounds). [main] */
template <class Control>
KT_GuiObject* create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new Control(static_cast<KT_ViewMan*>(viewMan), &rect);
}

/** The descriptor over the class's port, colour and graphic tables (no listeners). */
template <std::size_t Ports, std::size_t Colours, std::size_t Graphics>
KT_ControlClassDescriptor descriptor(const KT_PortDescriptor (&ports)[Ports], const char (&colours)[Colours][32],
    const char (&graphics)[Graphics][32])
{
    KT_ControlClassDescriptor d;
    d.numPorts = int32_t(Ports);
    d.portDescriptors = ports;
    d.numColours = int32_t(Colours);
    d.colourNames = colours;
    d.numGraphics = int32_t(Graphics);
    d.graphicNames = graphics;
    return d;
}

/** A timer client's descriptor over the class's tables (no listeners). */
template <std::size_t Ports, std::size_t Colours, std::size_t Graphics>
KT_ControlClassDescriptor timerClient(const KT_PortDescriptor (&ports)[Ports], const char (&colours)[Colours][32],
    const char (&graphics)[Graphics][32])
{
    KT_ControlClassDescriptor d = descriptor(ports, colours, graphics);
    d.timerClient = true;
    return d;
}

} // namespace KT_EditorControlSetup
