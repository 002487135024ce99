#pragma once
// A strip of equal segments ("LayerSelector"), one per layer of a client pane,
// that shows the layers' names, marks the current one and switches up to eight
// attached panes to the layer clicked. Bound to an integer parameter it stores
// the layer with the plug-in's state; without a pane it is a segmented switch
// for its parameter's value names. "Set as Default View" remembers the current
// layer as the preference "default" of the selector's name, restored when the
// editor opens. Panes are held as references that read as none once the pane
// is deleted. Main thread only.

#include "KT_ViewControl.h"

#include <array>
#include <string>
#include <vector>

class KT_View_LayerSelector : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "LayerSelector";
    static constexpr int kMaxPanes = 8;
    static constexpr int kMenuSkipSelected = 0x10005;
    static constexpr int kMenuVertical = 0x20005;
    static constexpr int kMenuScrolling = 0x30005;

    KT_View_LayerSelector(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "LayerSelector" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** 75 applies the stored default view (first opening, or always with alwaysSyncToPrefs) when no usable
        parameter is bound; 46 from pane 0 redraws. Then the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** "throughMidiLearn", "alwaysSyncToPrefs". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Port 0: range, default and value names of an integer parameter (a minimum and default of -1 count
        from 0). [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Shows the value: -1 of a remapped parameter restores the default view; the panes follow. [main] */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override { mouseDown(point, modifiers); }
    /** Selects the segment's layer (or value); a context click without a usable parameter opens the
        default-view menu. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    /** With scrolling on: the next or previous layer, wrapping at both ends. [main] */
    void mouseWheel(float amount, int modifiers) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** The base's lines, then the client panes and the set flags. [main] */
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** Selects the layer of pane 0 named so (through port 0); false without pane 0 or such a layer. */
    virtual bool selectEntryByName(const char* text);
    /** Attaches, replaces (index 1 to 7 with pane 0 present), detaches (an attached control, or all for
        null) a client pane. [main] */
    virtual void attachPane(KT_ViewControl* control, int index);
    virtual bool isThroughMidiLearn() const { return mThroughMidiLearn; }

    KT_ViewControl* getPane(int index) const { return mPanes[size_t(index)].get(); }
    using KT_ViewControl::getValueNames; // the base's forms stay callable beside this one
    const std::vector<std::string>& getValueNames() const { return mValueNames; }
    /** The segments' entry numbers in drawing order (the current one left out with skip selected). */
    std::vector<int> getEntries();
    /** The rectangle of the k-th segment drawn. [main] */
    KT_Rect getSegmentRect(int k);
    void setSkipSelected(bool on) { mSkipSelected = on; }
    void setVertical(bool on) { mVertical = on; }
    void setScrolling(bool on) { mScrolling = on; }
    bool isSkipSelected() const { return mSkipSelected; }
    bool isVertical() const { return mVertical; }
    bool isScrolling() const { return mScrolling; }

private:
    /** Entry count and current entry of the mode the selector is in. */
    int entryCount();
    int currentEntry();
    bool usableParameter();
    /** Every attached pane to the layer, and port 0 to its value. */
    void applyLayer(int layer);
    void storeDefaultView();

    float mMin = 0;
    float mMax = 16;
    float mDefault = 0;
    float mValue = 0;
    bool mMinusOneRemapped = false;
    bool mSkipSelected = false;
    bool mVertical = false;
    bool mScrolling = false;
    std::vector<std::string> mValueNames;
    std::array<KT_ControlRef<KT_ViewControl>, kMaxPanes> mPanes;
    bool mThroughMidiLearn = false;
    bool mAlwaysSyncToPrefs = false;
};
