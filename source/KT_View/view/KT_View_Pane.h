#pragma once
// The container that holds a skin's controls, in its least form: the four
// colour slots, a number of named layers (the "Attach Pane" menu offers panes
// with several), the hideOnInit switch a setup sets, and painting through an
// off-screen bitmap of its own ("useOffscreen") so that image-filter children
// can rewrite what was drawn before them. Its drawing, layer switching, cache,
// surfaces and menus come with the pane control itself. Main thread only.

#include "KT_ViewControl.h"

#include <memory>
#include <string>

class KT_View_Pane : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Pane";
    static constexpr int kMaxLayers = 32;
    static constexpr int kDefaultSize = 200;

    /** A pane with the bounds, named "Pane <id>". [main] */
    KT_View_Pane(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_Pane() override;
    /** The registry's creator. [main] */
    static KT_GuiObject* create(void* viewMan, const float* bounds);

    const char* getTypeName() const override { return kTypeName; }
    /** Sets the number of layers (1 to 32). [main] */
    void setNumLayers(int count) { mNumLayers = static_cast<uint8_t>(count < 1 ? 1 : count > kMaxLayers ? kMaxLayers : count); }
    /** "layer" names layer id; "hideOnInit" and "useOffscreen" take "YES" or "NO"; the rest as the base. */
    void setProperty(const char* name, int id, const char* value) override;
    /** The colour slots as the base writes them, then the layer names. [main] */
    void outputSetup(std::FILE* file) override;
    const char* getLayerName(int layer) override;
    bool isHiddenOnInit() const { return mHideOnInit; }

    /** Switches painting through the pane's own off-screen bitmap; its context is made at the next paint or
        bounds change. [main] */
    void setUseOffscreen(bool on);
    bool usesOffscreen() const { return mUseOffscreen; }
    /** The off-screen context (the pane's size at the GUI scale, origin at the pane's corner) while the pane
        renders off screen; else null. [main] */
    KT_Context* getOffScreenContext() override;
    /** Keeps the off-screen context at the pane's size and position. [main] */
    void boundsChanged() override;
    /** Off screen and outside edit mode: the children paint into the pane's bitmap, which is composited onto
        the context after the last image-filter or light child (the rest paint directly onto the context),
        or after all of them; otherwise as the base. [main] */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;

    /** The UI editor's transform and array settings, kept by the editor's root pane. */
    struct EditTransform {
        int arrayCount = 0;
        int offsetX = 0;
        int offsetY = 0;
        int scaleX = 100; // percent
        int scaleY = 100;
    };
    EditTransform& getEditTransform() { return mEditTransform; }

private:
    std::string mLayerNames[kMaxLayers];
    void fitOffscreen();
    void paintOffscreen(KT_Context* context, bool drawSelf, bool drawOverlays);

    bool mHideOnInit = false;
    bool mUseOffscreen = false;
    std::unique_ptr<KT_Context> mOffscreen;
    EditTransform mEditTransform;
};

/** The control named "root" that holds a loaded skin; the reader resolves names in it first. */
class KT_RootView : public KT_ViewControl {
public:
    KT_RootView(KT_ViewMan* viewMan, const KT_Rect* bounds);
    const char* getTypeName() const override { return "RootView"; }
    bool isNamingScope() const override { return true; }
    /** The selected controls below it, as the editor's selection counts them: one inside a selected
        control is not counted again. */
    int getEditSelectionCount() const;
};
