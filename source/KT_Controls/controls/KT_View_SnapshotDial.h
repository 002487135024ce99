#pragma once
// A dial over N parameter snapshots: its value runs from 0 to N around the
// circle (336 units a turn), a click on the ring picks the snapshot the
// editor's controls show and edit (they re-bind their ports to that
// snapshot's copies of the parameters, message 69), and the ring menu copies,
// pastes and interpolates whole snapshots. The snapshot parameters are a table
// of up to 64 entries, each a parameter of snapshot 0 and its copy in
// snapshot 1, whose distance is the stride between snapshots. Main thread only.

#include "KT_ViewControl.h"

#include <array>

class KT_View_SnapshotDial : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "SnapshotDial";
    static constexpr int kMaxEntries = 64;
    /** Units of one turn. */
    static constexpr float kTurn = 336;
    enum Port { kValue, kMeter, kEditSnapshot };
    enum Colour { kBackground, kBorder, kValueColour };
    enum Graphic { kGraphicBackground, kGraphicValue, kSelectCirc, kDialCirc, kDialHighlite, kDialDownlite, kDialMeter };

    struct Entry {
        int base = -1;  // the parameter in snapshot 0
        int alias = -1; // the same parameter in snapshot 1
        int stride() const { return alias - base; }
    };

    KT_View_SnapshotDial(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "SnapshotDial" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** Port 0 takes the snapshot count from its parameter's maximum. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** The stored value (port 0) or meter (any other port). [main] */
    const void* getPortValue(int port) override;
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    /** Follows the meter and applies a pending edit snapshot from port 2. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    bool hasRoundFocus() const override { return true; }
    /** The base lines, then one "s_parameter" line per entry and "s_offset" for its alias. [main] */
    void outputSetup(std::FILE* file) override;
    /** "s_parameter" and "s_offset" ("module:parameter", ids 0 ... 63) fill the table; then the base. */
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** Makes s the edited snapshot: the controls re-bind to its parameters; nothing when it already is. */
    void selectEditSnapshot(int s);
    /** The ring position at the point, or -1 in the inner area. [main] */
    int ringPosition(vec2 point) const;
    /** The value wrapped into 0 ... 336 units and back (both ends included). [main] */
    float wrapValue(float value) const;
    /** Copies the menu snapshot's parameters into the scrapbook. [main] */
    void copySnapshot(int snapshot);
    /** Sets the snapshot's parameters from the scrapbook (nothing before a copy). [main] */
    void pasteSnapshot(int snapshot);
    /** Makes the snapshots strictly between from and to (counting upward, wrapping) linear steps between
        them; clockwise only selects the log line. [main] */
    void interpolate(int from, int to, bool clockwise);
    /** Appends a parameter to the table; false (logged) when it is full. [main] */
    bool addEntry(int parameterId);
    /** Removes an entry: the last one takes its place. [main] */
    void removeEntry(int index);
    /** Sets an entry's alias and logs how its stride fits the others'. [main] */
    void setAlias(int index, int parameterId);

    using KT_ViewControl::getValue; // the base's forms stay callable beside this one
    float getValue() const { return mValue; }
    float getSnapshotCount() const { return mCount; }
    int getEditSnapshot() const { return mEditSnapshot; }
    int getPartner() const { return mPartner; }
    void setPartner(int partner) { mPartner = partner; }
    bool isAutoSelect() const { return mAutoSelect != 0; }
    void setAutoSelect(bool on) { mAutoSelect = on ? 1 : 0; }
    int getEntryCount() const { return mEntryCount; }
    const Entry& getEntry(int index) const { return mEntries[size_t(index)]; }

private:
    /** trunc(N), at least 1, so positions and wraps never divide by zero. */
    int wholeCount() const;
    /** The parameter id of the entry in the snapshot when it exists and is of kind 0 ... 3, else -1. */
    int snapshotParameter(const Entry& entry, int snapshot) const;
    float currentValue(int id) const;
    void setValue(int id, float value);
    void addUndoFor(int id);
    using KT_ViewControl::moveTo; // the base's forms stay callable beside this one
    void moveTo(float units);
    void showRingMenu(vec2 point, int s);
    void showInnerMenu(vec2 point);

    float mCount = 8;
    float mValue = 0;
    float mMeter = 0;
    int mEditSnapshot = 0;
    int mRequested = -1;
    int mAutoSelect = 1;
    int mMenuSnapshot = 0;
    int mPartner = 0;
    int mEntryCount = 0;
    std::array<Entry, kMaxEntries> mEntries {};
    std::array<float, kMaxEntries> mScrapbook {};
    bool mScrapbookFilled = false;
    float mLastMouseY = 0;
};
