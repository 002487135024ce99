#include "KT_Brindlesky_CocoaViewFactoryAUv2.h"

#include "KT_Brindlesky_CocoaViewAUv2.h"

void KT_Brindlesky_CocoaViewFactoryAUv2::registerFactory()
{
    AUCocoaUIRegisterFactory(kClassName,
        []() -> std::unique_ptr<AUCocoaUIBase> { return std::make_unique<KT_Brindlesky_CocoaViewFactoryAUv2>(); });
}

std::unique_ptr<AUCocoaUIView> KT_Brindlesky_CocoaViewFactoryAUv2::uiViewForAudioUnit(AudioUnit unit, float, float)
{
    auto view = std::make_unique<KT_Brindlesky_CocoaViewAUv2>(KT_Rect { 0, 0, 480, 480 });
    view->setAU(unit);
    return view;
}
