#pragma once
// The graphics lab ("CompositeView"): one graphic of the GUI shown enlarged on
// a grey background, panned by dragging and zoomed by the wheel, with the
// colour under the pointer sampled into a hex text, and the graphic's six
// image adjustments driven through listener connections from ordinary
// controls (sliders). It steps through the editable graphics by name and
// shares the edit mode's current graphic with the other editors. The
// adjustment clipboard is one per process. Main thread only.

#include "KT_ViewControl.h"

#include <memory>

class KT_CompositeView : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "CompositeView";
    static constexpr int kNumListeners = 10;
    static constexpr int kFirstAdjustmentListener = 4;
    static constexpr double kZoomBase = 1.189207115002721; // 2 ^ (1/4)
    static constexpr float kMaxZoomExponent = 10;
    // Menu commands: kind 4 carries a graphic; kind 5's value is the sub-command.
    static constexpr int kCommandGraphic = 4;
    static constexpr int kCommandLab = 5;
    static constexpr int kSampleHex = 0;
    static constexpr int kCopyAdjustments = 2;
    static constexpr int kPasteAdjustments = 3;
    static constexpr int kResetAdjustments = 4;
    static constexpr int kSelectEditGraphic = 6;
    static constexpr int kSampleSizeBase = 1000;

    /** The process-wide adjustment clipboard: six values and whether a copy was made. */
    struct AdjustmentClipboard {
        float values[6] = {};
        bool valid = false;
    };
    static AdjustmentClipboard& adjustmentClipboard();

    /** Binds the type's creator to its registry row (128 x 128, flags 0). [main] */
    static void registerType();

    KT_CompositeView(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_CompositeView() override;

    const char* getTypeName() const override { return kTypeName; }
    void listenerValueChanged(int slot, const void* value) override;
    /** Zoom and pan back to the start; every path drawn again. */
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2, int) override {}
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2) override { return true; }
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    /** '+' and '-' step the one path drawn of an SVG graphic, Left and Right the graphic. */
    bool handleKeyEvent(int code, int modifiers) override;
    void timer() override {}
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void boundsChanged() override;

    /** Makes the graphic the edited one: sliders, label, zoom and pan, the shared edit graphic. [main] */
    void selectGraphic(KT_Graphic* graphic);
    void selectNextGraphic();
    void selectPreviousGraphic();
    /** Gives the feeding sliders their ranges and the edited graphic's effective values. [main] */
    void syncAdjustmentControls();
    /** The average colour of the disc of sampleSize pixels around the point into sampleText. [main] */
    void sampleColour(vec2 point);

    KT_Graphic* getEditedGraphic() const { return mGraphic; }
    float getZoomExponent() const { return zoomExponent; }
    float getZoom() const { return mZoom; }
    vec2 getPan() const { return mPan; }
    KT_Context* getPicture() const { return mOffscreen.get(); }
    /** The zoom as the view writes it: "<percent> %". */
    std::string zoomText() const;

    float zoomExponent = 0;
    char sampleText[32] = {};
    int sampleSize = 1;
    int drawOnePath = -1;

private:
    /** Editable graphics of the view's list, sorted by name ignoring case (descending when asked). */
    std::vector<KT_Graphic*> editableGraphics(bool descending) const;
    void stepGraphic(bool descending);
    bool openContextMenu(vec2 point);
    void dropRenderings();

    std::unique_ptr<KT_Context> mOffscreen;
    KT_Graphic* mGraphic = nullptr;
    float mDrawValue = 0;
    float mLevel = 0;
    vec2 mPan;
    float mZoom = 1;
    vec2 mLastPoint;
    // While the sliders are set from the graphic, their echo must not become the graphic's own values.
    bool mSyncing = false;
};
