#pragma once
// The order strip of a multipoint editor: 16 small cells, each with a thumbnail
// of that point's wave, that follow and set the editor's selected point.
// Dragging with Option reorders points, with Command marks a range to morph,
// Option and Command together copy the selected point onto a cell, and the
// context menu morphs, duplicates or exchanges. All data stays with the
// attached editor (the client); the strip fetches one thumbnail per tick.
// Main thread only.

#include "KT_ViewControl.h"

#include <array>

class KT_View_Multipoint;

class KT_View_MultiOrder : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "MultiOrder";
    static constexpr int kPoints = 16;
    static constexpr int kThumbnail = 20;
    static constexpr int kMessageLayerChanged = 46;
    enum DragMode { kDragPlain = 0, kDragReorder = 1, kDragRange = 2 };
    enum Colour { kBackground, kBorder, kDot, kLine, kText, kSelectBorder, kTweenBorder };

    KT_View_MultiOrder(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "MultiOrder" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** Message 46 from the client selects its value as the point; then the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Keeps the binding; values change nothing. [main] */
    void setParameterValue(int, const void*) override {}
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** Cells glide, the highlight walks towards the selection, one flagged thumbnail is fetched. [main] */
    void timer() override;
    /** "Attach MultiPoint" choices of the edit menu; an item of 0 does nothing. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** Spreads the cells out again from the middle and flags every thumbnail, then the base. [main] */
    void setVisible(bool visible, int layers, bool withSiblings) override;
    void boundsChanged() override { layoutCells(); }
    /** The base lines, then the client's name ("clientmultipoint"). [main] */
    void outputProperties(std::FILE* file) override;
    /** The base first; "clientmultipoint" attaches the named multipoint editor. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** The base items, then the "Attach MultiPoint" submenu. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** The client's data of the point changed: its thumbnail is fetched again (0 ... 15, else ignored). */
    void markPoint(int index);
    /** The client's selection (0 ... 15, else ignored). [main] */
    void setSelectedPoint(int index);
    /** Detaches from the old client, attaches to the new one (null: none), flags every thumbnail. [main] */
    void setClient(KT_View_Multipoint* client);
    KT_View_Multipoint* getClient() const;

    int getSelectedPoint() const { return mSelected; }
    int getHighlight() const { return mHighlight; }
    int getDropSlot() const { return mDropSlot; }
    int getDragMode() const { return mDragMode; }
    const KT_Rect& getCell(int index) const { return mCells[size_t(index)]; }
    float getThumbnail(int index, int k) const { return mThumbnails[size_t(index)][size_t(k)]; }
    bool isFlagged(int index) const { return mRefresh[size_t(index)] != 0; }
    using KT_ViewControl::getPosition; // the base's forms stay callable beside this one
    float getPosition(int index) const { return mPositions[size_t(index)]; }
    float getTarget(int index) const { return mTargets[size_t(index)]; }
    /** The cell whose rectangle holds the point, edges included; -1 when none. [main] */
    int cellAt(vec2 point) const;

private:
    void layoutCell(int index);
    void layoutCells();
    void flag(int index);
    void flagAll();
    void flagBetween(int a, int b);
    void resetPositions();
    void showPointMenu(vec2 point);

    std::array<float, kPoints> mPositions {};
    std::array<float, kPoints> mTargets {};
    std::array<KT_Rect, kPoints> mCells {};
    std::array<std::array<float, kThumbnail>, kPoints> mThumbnails {};
    std::array<int, kPoints> mRefresh {};
    int mPending = 0;
    int mSelected = 0;
    int mHighlight = 0;
    int mCountdown = 0;
    int mDragMode = kDragPlain;
    int mDropSlot = 0;
    int mMenuPoint = -1;
    vec2 mLastMouse;
    KT_ControlRef<KT_View_Multipoint> mClient;
};
