#include "KT_Brindlesky_CocoaViewFactoryAUv2.h"

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_Log.h"

void KT_Brindlesky_CocoaViewFactoryAUv2::registerFactory()
{
    AUCocoaUIRegisterFactory(kClassName,
        []() -> std::unique_ptr<AUCocoaUIBase> { return std::make_unique<KT_Brindlesky_CocoaViewFactoryAUv2>(); });
}

std::unique_ptr<AUCocoaUIView> KT_Brindlesky_CocoaViewFactoryAUv2::uiViewForAudioUnit(AudioUnit unit, float, float)
{
    using View = std::unique_ptr<AUCocoaUIView>;
    return KT_STD::answerCatchingExceptions("KT_Brindlesky_CocoaViewFactoryAUv2::uiViewForAudioUnit", View(),
        [&]() -> View {
            // A host's parent is an X11 window; without a display the view falls back to an off-screen one.
            auto view = std::make_unique<KT_Brindlesky_CocoaViewAUv2>(KT_Rect { 0, 0, 480, 480 },
                platform::HostView::Backend::X11);
            view->setAU(unit);
            return view;
        });
}
