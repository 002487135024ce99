#pragma once
// The Audio Unit editor's factory: the unit's CocoaUI property names this class,
// and the host makes the editor view through it.

#include "AUCocoaUIView.h"

class KT_Brindlesky_CocoaViewFactoryAUv2 : public AUCocoaUIBase {
public:
    static constexpr const char* kClassName = "KT_Brindlesky_CocoaViewFactoryAUv2";

    /** Makes the class known to hosts under kClassName. [any] */
    static void registerFactory();

    unsigned interfaceVersion() override { return 0; }
    std::string description() override { return "y-zo Cocoa View"; }
    /** A 480 x 480 view set up for the unit; the editor then gives the view its own size, so the host's
        preferred size is not used. [main] Null (logged) when building it throws. */
    std::unique_ptr<AUCocoaUIView> uiViewForAudioUnit(AudioUnit unit, float preferredWidth,
        float preferredHeight) override;
};
