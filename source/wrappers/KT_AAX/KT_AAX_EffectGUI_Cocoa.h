#pragma once
// The AAX editor object the host creates for every editor it opens: while the
// host lends a view container it holds the editor's view inside the host's
// native view, its view interface and its view manager, tells the host the
// editor size and keeps the controls in step with the host's parameter
// changes. Main thread (the one that runs the editor).
//
// The host's native view is the parent X11 window id as a pointer; none (null)
// puts the editor into an off-screen window of its own.

#include "AAX_CEffectGUI.h"

#include <memory>

class KT_AAX_ViewInterface;
class KT_CocoaEditorWindow;

class KT_AAX_EffectGUI_Cocoa : public AAX_CEffectGUI {
public:
    KT_AAX_EffectGUI_Cocoa();
    ~KT_AAX_EffectGUI_Cocoa() override;

    /** 300 x 300 without an editor; else the root control's size (vert = height). Always AAX_SUCCESS. */
    AAX_Result GetViewSize(AAX_Point* size) const override;
    /** The controls of the host parameter read its value again; an id naming no parameter, a meter or an
        internal parameter is ignored. Always AAX_SUCCESS. [main] */
    AAX_Result ParameterUpdated(AAX_CParamID id) override;

    KT_AAX_ViewInterface* getViewInterface() const { return mViewInterface.get(); }
    /** The open editor window (view and view manager); null without a container. */
    KT_CocoaEditorWindow* getEditorWindow() const { return mWindow.get(); }

protected:
    void CreateViewContents() override;
    /** Builds the view interface, the view and the view manager, embeds the view in the host's native view
        and tells the host the editor size. [main] */
    void CreateViewContainer() override;
    /** Takes the editor down: view, view manager, then the view interface (which unregisters). [main] */
    void DeleteViewContainer() override;
    /** The editor's view interface over the effect parameters. [main] */
    virtual std::unique_ptr<KT_AAX_ViewInterface> makeViewInterface();

private:
    std::unique_ptr<KT_AAX_ViewInterface> mViewInterface;
    std::unique_ptr<KT_CocoaEditorWindow> mWindow;
};
