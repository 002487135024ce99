#pragma once
// The base of the controls that the modulation matrix can drive (knob,
// slider): it takes the depth parameter a modulation assigner announces
// (message 29), draws the modulated range and a matrix spot, and lets the
// user change, wheel or reset the depth on that spot. Main thread only.

#include "KT_ViewControl.h"

#include <memory>

class KT_View_ModAssigner;
namespace KT_Menu {
class Menu;
}

class KT_View_ModClient : public KT_ViewControl {
public:
    /** The broadcast between assigners and modulated controls: (-1, null) clears, (parameter id, depth
        parameter) announces a target, (source index, null) asks the assigner of that source. */
    static constexpr int kMessageModulation = 29;
    static constexpr int kMessageClass = 2048;
    /** A linking control builds its edit menu: (submenu, its linked control) asks modulated controls to
        offer themselves; the choice comes back with command 16. */
    static constexpr int kMessageLinkMenu = 191;
    static constexpr int kCommandLink = 16;

    KT_View_ModClient(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Leaves the client list of its assigner. [main] */
    ~KT_View_ModClient() override;

    /** Message 29's announcement (an announcing assigner takes the control as a client) and clear forms,
        then the base; message 191 lists the control in the link menu (not when marked for disposal). [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** "MatrixSpot X", "MatrixSpot Y", "MatrixSpot Radius", "MatrixSpot Active": 4. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The base's gesture; with a depth parameter shown it is touched too, under a "Change Mod Depth" record. */
    void beginWheelGesture() override;
    void endWheelGesture() override;
    /** The modulation range while a depth parameter is shown, then the base's lock indicator. [main] */
    void drawPostOverlay(KT_Context* context) override;
    /** Outside edit mode a modulated control answers a point on its spot itself. [main] */
    KT_ViewControl* findControlAt(vec2 point, bool relative, KT_ViewControl* best) override;
    /** Draws the modulated part of the range; empty here. depth: the depth parameter's value. [main] */
    virtual void drawModulationRange(KT_Context* context, float depth, bool half, KT_Colour* colour,
        KT_Colour* highlightColour);

    /** Whether the point lies within the active radius of the spot centre (whole pixels). [main] */
    bool MC_isOnMatrixSpot(vec2 point) const;
    /** The name other views use for the spot test. [main] */
    bool hitsModulationHandle(vec2 point) const { return MC_isOnMatrixSpot(point); }
    /** A filled circle at the spot while visible with a depth parameter. [main] */
    void MC_drawMatrixSpot(KT_Context* context);
    /** Starts a depth drag on the spot; whether the press was taken. [main] */
    bool MC_beginDepthDrag(vec2 point, int modifiers);
    /** One step of a running depth drag (1 per pixel, 0.01 fine); whether a drag runs. [main] */
    bool MC_adjustMatrixParameter(vec2 point);
    bool MC_endDepthDrag();
    /** A wheel step over the spot (view manager's last pointer position); whether it was taken. [main] */
    bool MC_adjustDepthByWheel(float delta, int modifiers);
    /** A double click on the spot resets the depth to its default; whether it was taken. [main] */
    bool MC_resetDepth(vec2 point);

    /** "remove modulation": one action per matrix destination modulating the parameter (source name, slot
        and destination number) that clears it and reveals the controls bound to its Dest parameter; null
        for a null parameter or when nothing modulates it. [main] */
    std::unique_ptr<KT_Menu::Menu> MC_createMenu(KT_parameter* parameter);

    /** Whether a modulation source is assigned to this control: a matrix slot's depth is shown on it. */
    bool isModulated() const { return mDepthParameter != nullptr; }
    KT_parameter* getDepthParameter() const { return mDepthParameter; }
    void setDepthParameter(KT_parameter* depth) { mDepthParameter = depth; }
    float getCachedDepth() const { return mCachedDepth; }
    void setCachedDepth(float depth) { mCachedDepth = depth; }
    vec2 getSpotCentre() const;
    KT_View_ModAssigner* getAssigner() const { return mAssigner; }
    /** The assigner going away: the control forgets it when it is that one. [main] */
    void forgetAssigner(KT_View_ModAssigner* assigner);
    /** The assigner's colours; without one "ModMatrixBeamOver", else "orange", for both. [main] */
    KT_Colour* modulationColour() const;
    KT_Colour* highlightColour() const;
    /** The editor's "ModMatrixBeamOver" colour, else the fallback colour; null without an editor. [main] */
    static KT_Colour* beamOverColour(KT_ViewMan* viewMan, const char* fallback);

protected:
    bool spotIsLive() const { return isVisible(true) && mDepthParameter; }
    float depthValue() const;
    void sendDepth(float value);

    KT_parameter* mDepthParameter = nullptr;
    KT_View_ModAssigner* mAssigner = nullptr;
    float mSpotX = 90;
    float mSpotY = 10;
    float mSpotRadius = 8;
    float mActiveRadius = 10;
    vec2 mDepthLastPoint;
    bool mDepthDragging = false;
    bool mDepthFine = false;
    float mCachedDepth = 0;
    int mTouchedDepthId = -1;
};
