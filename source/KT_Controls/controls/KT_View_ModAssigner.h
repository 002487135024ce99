#pragma once
// A small control that stands for one modulation source. A press shows every
// control the source modulates (message 29 to the modulated controls, which
// register as its clients); dragging a beam onto a control and releasing there
// assigns the source to it, through a free matrix slot ("MM" modules) when the
// control takes a matrix assignment. Its context menu removes modulations.
// While it highlights, its timer watches the matrix and refreshes the depth of
// its clients. Main thread only.

#include "KT_FontControl.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class KT_View_ModClient;
struct KT_parameter;

class KT_View_ModAssigner : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "ModAssigner";
    static constexpr int kDefaultWidth = 64;
    static constexpr int kDefaultHeight = 12;
    static constexpr int kMaxClients = 100;
    /** A press on the editor's background (the root view's broadcast). */
    static constexpr int kMessageBackgroundPress = 78;
    /** Command 5 of the UI editor's menu: value 1 picks the source (item data: its name), 2 edits the text. */
    static constexpr int kCommandEdit = 5;
    static constexpr int kItemSource = 0x10005;
    static constexpr int kItemDisplayText = 0x20005;
    enum Colour : int { kColourBackground = 0, kColourText, kColourTextHilite, kColourMod, kColourBeamHighlight };
    enum Graphic : int { kGraphicBackground = 0, kGraphicForeground, kGraphicHighlight };

    KT_View_ModAssigner(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Its clients forget it. [main] */
    ~KT_View_ModAssigner() override;
    /** The registry's creator. [main] */
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator to the "ModAssigner" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** 78 ends the highlight; 68 redraws; 29 from another sender ends it or, for this source, starts it. */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The font control's records, then "Display Text", "mouseOverAlign", "showMatrix". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    void doubleClick(vec2, int) override {}
    /** A context press highlights and opens the "remove modulation" menu (false); else starts the beam. */
    bool mouseDown(vec2 point, int modifiers) override;
    /** The beam follows the pointer; the control under it is asked whether it takes the source. [main] */
    void mouseDrag(vec2 point, int modifiers) override;
    /** Drops the source on the target found by the drag, then highlights again. [main] */
    void mouseUp(vec2 point, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    void mouseExit() override;
    /** While highlighting: rebuilds the highlight when the matrix changed and redraws clients whose depth
        changed. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** The target's frame, the beam and the cross hair at the pointer. [main] */
    void drawOnTop(KT_Context* context) override;
    /** The beam rectangle (the on-top list repaints it). [main] */
    void getBounds(KT_Rect& out) const override { out = mBeamRect; }
    /** The base's lines, then the "ModSource" line when a source is set. [main] */
    void outputSetup(std::FILE* file) override;
    /** The font control's handling; "ModSource" sets the source (cut to 31 characters). [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** The font items, "Display Text" and one tickable item per modulation source. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** Spans pointer and beam origin (grown by 3), the pointer's 16-pixel surround and the target's frame;
        with reset also the assigner and replacing the rectangle, else added to it. [main] */
    virtual void updateBeamRect(bool reset);
    /** A 3-pixel line in the modulation colour under a 1-pixel one in the highlight colour. [main] */
    virtual void drawBeamLine(KT_Context* context, vec2 from, vec2 to);
    /** Four ticks and a circle around the point, small or large. [main] */
    virtual void drawCrosshair(KT_Context* context, bool small, vec2 point);

    /** Clears every highlight, then announces each destination of this source's slots. [main] */
    void highlightTargets();
    /** A hash of the Dest values of this source's slots, in wrapping 32-bit arithmetic; 0 without. [main] */
    uint32_t computeAssignmentSignature();
    /** The Dest parameter a new assignment goes to: a free destination of a slot already carrying the source
        (depth reset), else destination 1 of the first free slot (reset and given the source); null. [main] */
    KT_parameter* findFreeMatrixTarget();
    /** Via 0, both Dests -1, both Depths 0 on the named slot (those present). [main] */
    void resetMatrixSlot(const char* slotModuleName);
    /** Writes the target into a free Dest (undoable) and reveals the controls bound to it; logs and changes
        nothing without a free slot. [main] */
    void connectAMatrix(KT_parameter* target);
    /** The "remove modulation" menu of this source's assignments. [main] */
    void displayContextMenu(vec2 point, int modifiers);

    /** Registers a control that shows this assigner's highlight; only the first 100 are refreshed by the
        timer. Whether it got into those. [main] */
    bool addClient(KT_View_ModClient* client);
    /** A client going away leaves the list. [main] */
    void removeClient(KT_View_ModClient* client);
    /** The clients the timer refreshes (at most 100). [main] */
    int getClientCount() const { return int(std::min<size_t>(mClients.size(), kMaxClients)); }
    KT_View_ModClient* getClient(int i) const
    {
        return i >= 0 && i < getClientCount() ? mClients[size_t(i)] : nullptr;
    }
    /** The index of the source name (looked up again while 0 or below; 0 when not found). [main] */
    int resolveSourceIndex();
    int getSourceIndex() const { return mSourceIndex; }
    const char* getSourceName() const { return mSourceName; }
    const char* getDisplayText() const { return mDisplayText; }
    bool isHighlighting() const { return mHighlighting; }
    bool isHovering() const { return mHover; }
    bool showsMatrix() const { return mShowMatrix; }
    int getMouseOverAlign() const { return mMouseOverAlign; }
    KT_ViewControl* getDropTarget() const { return mDropTarget; }
    bool acceptsModulation() const { return mAcceptsModulation; }
    bool acceptsMeta() const { return mAcceptsMeta; }
    /** The hover cross hair's centre for the current alignment. [main] */
    vec2 crosshairCentre() const;
    /** "ModColour", else the view manager's "ModMatrixBeamOver", else "orange". [main] */
    KT_Colour* modulationColour() const;
    /** "BeamHighlight", else "ModColour", else "ModMatrixBeamOver", else "white". [main] */
    KT_Colour* highlightColour() const;

private:
    /** Every "MM" slot with a Source and a Dest in use, in module order: (slot name, d1, d2). */
    template <typename Visit>
    void forEachUsedSlot(Visit&& visit);
    void revealControlsBoundTo(int parameterId);

    bool mShowMatrix = true;
    vec2 mPointer;
    vec2 mBeamOrigin;
    KT_ViewControl* mDropTarget = nullptr;
    KT_Rect mBeamRect;
    bool mAcceptsModulation = false;
    bool mAcceptsMeta = false;
    char mDisplayText[32] = {};
    char mSourceName[32] = {};
    int32_t mMouseOverAlign = 1;
    uint8_t mOverlayState[3] = {};
    uint32_t mSignature = 0;
    int mSourceIndex = -1;
    bool mHighlighting = false;
    bool mHover = false;
    // Every registered client, so that none keeps a pointer to a deleted assigner; the timer reads the
    // first kMaxClients.
    std::vector<KT_View_ModClient*> mClients;
};
