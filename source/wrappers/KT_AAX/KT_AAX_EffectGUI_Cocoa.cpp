/*
 * Builds the editor when the host lends a container and takes it down when the container goes. The
 * view interface is made first, over the effect parameters, and the window is then built on a raw
 * pointer to it, so the interface has to outlive the window. Host parameter changes arrive in
 * ParameterUpdated and reach the controls through the view interface. The container, size and
 * update methods catch exceptions themselves, so none of theirs reaches the host.
 */
#include "KT_AAX_EffectGUI_Cocoa.h"

#include "Brindlesky_EditorControls.h"
#include "KT_AAX_Describe.h"
#include "KT_AAX_Parameters.h"
#include "KT_AAX_ViewInterface.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Log.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl.h"
#include "KT_parameter.h"

#include <cstdint>

KT_AAX_EffectGUI_Cocoa::KT_AAX_EffectGUI_Cocoa() = default;

KT_AAX_EffectGUI_Cocoa::~KT_AAX_EffectGUI_Cocoa()
{
    debugPrint("~KT_AAX_EffectGUI_Cocoa");
    // A host that drops the editor without removing its container still gets the editor taken down.
    if (mWindow || mViewInterface)
        KT_AAX_EffectGUI_Cocoa::DeleteViewContainer();
}

void KT_AAX_EffectGUI_Cocoa::CreateViewContents()
{
    debugPrint("Hello CreateViewContents");
}

void KT_AAX_EffectGUI_Cocoa::CreateViewContainer()
try {
    // A second create without a delete in between takes the old editor down first. Otherwise the
    // new view interface would replace the one the old window still points to.
    if (mWindow || mViewInterface)
        DeleteViewContainer();
    Brindlesky_registerEditorControls();
    mViewInterface = makeViewInterface();
    KT_ProcessDescription description {};
    mViewInterface->getProcessDescription(description);

    KT_CocoaEditorWindow::Options options;
    // Only the starting frame; the size told to the host is read back from the window below.
    options.frame = KT_Rect { 0, 0, 480, 480 };
    // The pointer's value is itself the window id, so it is converted to a number and never
    // dereferenced.
    if (void* parent = GetViewContainerPtr()) {
        options.backend = platform::HostView::Backend::X11;
        options.parentWindow = uint64_t(reinterpret_cast<uintptr_t>(parent));
    }
    mWindow = std::make_unique<KT_CocoaEditorWindow>(mViewInterface.get(), this, description, options);
    if (!mWindow->isEmbedded())
        debugPrint(KT_LogLevel::error, "KT_AAX_EffectGUI_Cocoa::CreateViewContainer: the editor could not enter the host's view");
    const KT_Rect& bounds = mWindow->guiBounds();
    mViewInterface->resizeHostView(bounds.w, bounds.h);
    mViewInterface->presentPresetChanged();
    mWindow->viewMan().handlePresetNameChanged();
} catch (...) {
    // Whatever was built before the exception stays in the members. The next create or the
    // destructor finds it, as both test the two pointers separately.
    KT_STD::logCurrentException("KT_AAX_EffectGUI_Cocoa::CreateViewContainer");
}

AAX_Result KT_AAX_EffectGUI_Cocoa::GetViewSize(AAX_Point* size) const
try {
    debugPrint("KT_AAX_EffectGUI_Cocoa::GetViewSize (AAX_Point * oViewSize ) const");
    if (!size)
        return AAX_SUCCESS;
    // The fallback is written first and replaced only when a root control with a position exists.
    size->vert = 300;
    size->horz = 300;
    const KT_ViewControl* root = mWindow ? mWindow->viewMan().getRootControl() : nullptr;
    if (const KT_Rect* frame = root ? root->getPosition() : nullptr) {
        size->vert = frame->h;
        size->horz = frame->w;
    }
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_EffectGUI_Cocoa::GetViewSize");
}

AAX_Result KT_AAX_EffectGUI_Cocoa::ParameterUpdated(AAX_CParamID id)
try {
    if (!mViewInterface)
        return AAX_SUCCESS;
    // The id carries the published index; from here on the parameter is addressed by its ParamID.
    const KT_parameter* p = mViewInterface->getParamInfo(KT_AAX_Parameters::parseParameterID(id), true);
    if (!p || p->kind() == KT_parameter::kKindMeter || (p->flags & KT_parameter::kInternal))
        return AAX_SUCCESS;
    if (const void* value = mViewInterface->getParameterValue(p->ParamID))
        mViewInterface->extern_setParameter(p->ParamID, value, false);
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_EffectGUI_Cocoa::ParameterUpdated");
}

std::unique_ptr<KT_AAX_ViewInterface> KT_AAX_EffectGUI_Cocoa::makeViewInterface()
{
    return std::make_unique<KT_AAX_ViewInterface>(GetEffectParameters(), this);
}

void KT_AAX_EffectGUI_Cocoa::DeleteViewContainer()
try {
    debugPrint("KT_AAX_EffectGUI_Cocoa::DeleteViewContainer");
    // The window goes first (the view leaves the host's view, then the view manager is torn down), the
    // view interface last: its destructor unregisters it from the effect.
    mWindow.reset();
    mViewInterface.reset();
    debugPrint("/KT_AAX_EffectGUI_Cocoa::DeleteViewContainer");
} catch (...) {
    KT_STD::logCurrentException("KT_AAX_EffectGUI_Cocoa::DeleteViewContainer");
}
