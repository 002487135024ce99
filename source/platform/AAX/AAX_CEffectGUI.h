#pragma once
// The editor side of an effect: the host hands it the effect parameters (in
// the same process) and, while a window is open, a view container that holds
// the host's native view. A subclass fills in the hooks; the base runs the
// order the host relies on: contents at Initialize, the container's set-up
// followed by one ParameterUpdated per parameter, and the teardown.

#include "AAX.h"

class AAX_CEffectParameters;

/** A size in view units: vertical (height) first, as the host reads it. */
struct AAX_Point {
    float vert = 0.0f;
    float horz = 0.0f;
};

/** What the host offers an open editor. */
class AAX_IViewContainer {
public:
    virtual ~AAX_IViewContainer() = default;
    /** The host's native view the editor embeds itself in (an X11 window id as a pointer, or an off-screen view). [main] */
    virtual void* GetPtr() = 0;
    /** Asks the host to size the editor's window. [main] */
    virtual AAX_Result SetViewSize(AAX_Point& size) = 0;
    /** Overwrites the word with the host's own view of the held modifier keys. [main] */
    virtual AAX_Result GetModifiers(uint32_t* modifiers) = 0;
    /** Offers a modifier-click on a parameter's control to the host. [main] */
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) = 0;
};

class AAX_CEffectGUI {
public:
    AAX_CEffectGUI() = default;
    virtual ~AAX_CEffectGUI() = default;
    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    /** Keeps the effect parameters and runs CreateViewContents; null answers AAX_ERROR_NULL_OBJECT. [main] */
    virtual AAX_Result Initialize(AAX_CEffectParameters* effectParameters);
    /** Takes down a remaining container, then forgets the effect parameters. [main] */
    virtual AAX_Result Uninitialize();
    /** With a container: replaces any earlier one, runs CreateViewContainer, then
     *  UpdateAllParameters. With none: runs DeleteViewContainer. [main] */
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container);
    /** The editor's size; the base leaves the point as it is. [main] */
    virtual AAX_Result GetViewSize(AAX_Point* size) const;
    /** A host parameter changed: bring its controls up to date. [main] */
    virtual AAX_Result ParameterUpdated(AAX_CParamID id);

    AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }
    /** The host's native view, or null without a container. [main] */
    void* GetViewContainerPtr() const { return mViewContainer ? mViewContainer->GetPtr() : nullptr; }
    AAX_CEffectParameters* GetEffectParameters() const { return mEffectParameters; }

protected:
    virtual void CreateViewContents() {}
    virtual void CreateViewContainer() {}
    virtual void DeleteViewContainer() {}
    /** ParameterUpdated for every parameter of the effect, in declaration order. [main] */
    virtual void UpdateAllParameters();

private:
    AAX_CEffectParameters* mEffectParameters = nullptr;
    AAX_IViewContainer* mViewContainer = nullptr;
};
