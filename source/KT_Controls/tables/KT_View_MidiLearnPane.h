#pragma once
// The MIDI-learn overlay ("MidiLearnPane"): a pane the skin places over the
// controls to make learnable and shows while the user learns. It washes the
// editor with its "Background" colour, marks the assignment state of every
// learnable control below it, and turns a click into a learn command for that
// control's parameters (a double-click removes their assignments). Clicks on
// "throughMidiLearn" layer selectors and on racks go through. Main thread only.

#include "KT_View_Pane.h"

#include <cstdint>
#include <memory>
#include <vector>

class KT_Context;
struct KT_parameter;

/** What the view manager and the overlay's callers see of it. */
class KT_View_IMidiLearnPane {
public:
    virtual ~KT_View_IMidiLearnPane() = default;
    virtual void setPassThrough(bool on) = 0;
    virtual bool isPassThrough() const = 0;
};

class KT_View_MidiLearnPane : public KT_View_Pane, public KT_View_IMidiLearnPane {
public:
    static constexpr const char* kTypeName = "MidiLearnPane";
    static constexpr int kZOrder = 30;
    static constexpr int kMessageMidiAssignChanged = 192;
    static constexpr int kPollTicks = 25;
    static constexpr int kRedrawTicks = 30;

    KT_View_MidiLearnPane(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_MidiLearnPane() override;
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    void receiveCom(const char* subject, const char* text) override;
    /** Exactly one record: "clickThroughAlpha". */
    int getProperties(KT_View_Property* records, int capacity) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    /** The control a click went through to also gets the release. */
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void setVisible(bool visible, int layers, bool withSiblings) override;
    KT_ViewControl* findControlAt(vec2 point, bool relative, KT_ViewControl* best) override;
    void setPassThrough(bool on) override { mPassThrough = on; }
    bool isPassThrough() const override { return mPassThrough; }

    /** The visible controls below the overlay's z-order that a click at their centre reaches. */
    void rebuildLearnableControls();
    const std::vector<KT_ViewControl*>& getLearnableControls() const { return mLearnable; }
    /** Whether the control takes MIDI learn (a control link by its "isMidiLearnable" property). */
    static bool isLearnable(KT_ViewControl* control);
    /** A layer selector marked "throughMidiLearn". */
    static bool isThroughSelector(KT_ViewControl* control);
    int getRedrawCountdown() const { return mRedrawCountdown; }
    KT_ViewControl* getDragTarget() const { return mDragTarget; }
    float getClickThroughAlpha() const { return mClickThroughAlpha; }
    /** How often the wash was rendered into the cached bitmaps. */
    int getWashBuilds() const { return mWashBuilds; }
    void markDirty() { mDirty = true; }
    /** The cached wash (null before the first draw with a "Background" colour). */
    KT_Context* getWash() const { return mOverlay.get(); }

private:
    /** The control at the point with the overlay let through. */
    KT_ViewControl* controlAt(vec2 point);
    void reload(int version);

    int mLastFileVersion = -1;
    int mTimerCount = 0;
    std::vector<KT_ViewControl*> mLearnable;
    int mRedrawCountdown = 0;
    uint8_t mOverlayMemory[3] = {};
    KT_ViewControl* mDragTarget = nullptr;
    float mClickThroughAlpha = 0.5f;
    std::unique_ptr<KT_Context> mMask;
    std::unique_ptr<KT_Context> mOverlay;
    bool mDirty = true;
    int64_t mCachedArea = 0;
    float mCachedAlpha = -1;
    bool mPassThrough = false;
    int mWashBuilds = 0;
};
