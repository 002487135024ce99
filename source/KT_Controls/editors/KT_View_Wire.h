#pragma once
// Patch-cable jacks. A "Wire Out" jack is a cable source named "Wire@" plus a value text; a "Wire In"
// jack's port 0 is an integer source selector whose value names the source jack it is wired to (0: no
// wire). The wire itself is only that value. Colours and stacking (a cable drawn from another input
// jack's plug) live in two text parameters kept by one "Wire In" jack per view, the wire boss, bound on
// its ports 1 ("WireSeqText") and 2 ("WireColourText"):
//   sequence text   stacked>onto:stacked>onto:   (three-character base-62 wire identifiers)
//   colour text     the colour map's text form, identifier>colour number
// The jacks find each other by name and by broadcast messages; every pointer between them is a
// control reference that reads null once the other jack is gone. Main thread, except the cable
// cache's worker, which only touches a jack's cache and pending flag under the jack's mutex.

#include "KT_ViewControl.h"
#include "KT_WirePaint.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KT_View_WireIn;
class WireColourMap;

class KT_View_WireOut : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Wire Out";
    static constexpr int kMaxPoints = 128;
    enum ColourSlot { kRing = 0, kInner, kWire };

    /** Binds both jack types into the control registry. [main] */
    static void registerType();
    KT_View_WireOut(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_WireOut() override;

    const char* getTypeName() const override { return kTypeName; }
    /** Renamed after the module it is cloned for: "Wire@" and that module's full name. [main] */
    void reassignPorts(int moduleIndex, bool withSiblings) override;
    void doubleClick(vec2, int) override {}
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void drawOnTop(KT_Context* context) override;
    /** The dragged cable's point box when there is one, else the jack. [main] */
    void getBounds(KT_Rect& out) const override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    void setWireColour(KT_Colour* colour) { setColour(colour, kWire); }
    KT_Colour* getWireColour() const { return getColour(kWire); }
    /** Recomputes the dragged cable on request, then invalidates its area. [main] */
    void updateCable(bool recompute);
    int getColourIndex() const { return mColourIndex; }
    bool isMovingAllWires() const { return mMoveAllWires; }
    int getPointCount() const { return mPointCount; }

private:
    KT_Rect lineArea() const;

    bool mMoveAllWires = false;
    vec2 mCableStart {}, mCableEnd {};
    int mPointCount = 0;
    vec2 mPoints[kMaxPoints] {};
    int mColourIndex = 0;
};

class KT_View_WireIn : public KT_ViewControl, public KT_WireCacheOwner {
public:
    static constexpr const char* kTypeName = "Wire In";
    static constexpr int kMaxPoints = kWireJobPoints;
    static constexpr int kMaxSequenceLength = 10000;
    enum ColourSlot { kRing = 0, kInner, kOuter, kWire };
    enum Port { kWirePort = 0, kSequencePort, kColourPort };
    // Messages the jacks exchange.
    static constexpr int kMessageViewInitialized = 75;
    static constexpr int kMessageCountWires = 93;
    static constexpr int kMessageClaimWireBoss = 94;
    static constexpr int kMessageRegisterWire = 95;
    static constexpr int kMessageWireSourceMoved = 96;
    static constexpr int kMessageWirePlugMoved = 97;
    static constexpr int kMessagePreferencesChanged = 102;
    static constexpr int kMessageWindowDetached = 200;
    // Menu commands (low 16 bits of an item's id; the argument in the high 16).
    static constexpr int kCommandOptions = 5;
    static constexpr int kCommandSource = 27;

    /** One registered jack of the boss's list; an empty identifier marks a free entry. */
    struct WireEntry {
        char id[8] = {};
        KT_ControlRef<KT_View_WireIn> jack;
    };

    KT_View_WireIn(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_WireIn() override;

    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    void connectParameterPort(int port, KT_parameter* parameter) override;
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void drawOnTop(KT_Context* context) override;
    void boundsChanged() override;
    /** Tests set the clock that tells a quick click (a colour change) from a long press. [main] */
    void setClock(std::function<std::chrono::steady_clock::time_point()> clock) { mClock = std::move(clock); }
    /** Raises at most one other cable that passes near this one's ends above it. [main] */
    void zOrderListChanged(KT_ViewControl** list) override;
    /** The cable's area when it has points, else the jack. [main] */
    void getBounds(KT_Rect& out) const override;
    /** The table's properties, then the commands "WireUp!" (source jack name) and "WireColor" (colour
        number; no value: forget the colour). [main] */
    void setProperty(const char* name, int id, const char* value) override;
    void getPreferences(std::vector<KT_PreferenceDeclaration>& declarations) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    // Wire operations
    /** One item per source value when there are 20 steps or fewer; the current value's item or 0. */
    int addSourceMenuItems();
    void setWireColour(KT_Colour* colour) { setColour(colour, kWire); }
    /** Gives the cable the next colour of the shared counter (or the boss map's, before sequencing). */
    void nextWireColour();
    /** Queues a shaded rendering of the cable (needs a colour and a source). [main] */
    void requestPaintWireJob();
    void updateCable(bool recompute);
    void invalidateCable();
    const vec2* getCablePoints(int& count) const
    {
        count = mPointCount;
        return mPoints;
    }

    // Boss operations
    /** Lets jacks stacked on changed follow it, rebuilds both texts and sends them. [main] */
    void rebuildWireSequence(KT_View_WireIn* changed);
    /** Records changed's colour (and its stacked jacks') and sends the colour text. [main] */
    void storeWireColour(KT_View_WireIn* changed);
    void notifyBossAboutWireColourRemoval(KT_View_WireIn* changed);
    /** The registered jack of that identifier; null when none. [main] */
    KT_View_WireIn* findWire(const char* id) const;
    /** Applies the colour map and the sequence text to every registered jack. [main] */
    void reSequenceWires();
    /** Disconnects stacked jacks whose chain does not reach a wired jack, as one undo step. [main] */
    void removeOrphanWires();

    // State for the editor, the boss and tests
    int getWireValue() const { return mValue; }
    KT_View_WireOut* getSource() const { return mSource.get(); }
    KT_View_WireIn* getChainedFrom() const { return mChainedFrom.get(); }
    KT_View_WireIn* getBoss() const { return mBoss.get(); }
    const char* getWireId() const { return mWireId; }
    int getColourIndex() const { return mColourIndex; }
    bool isSequenced() const { return mSequenced; }
    bool isSourceMissing() const { return mSourceMissing; }
    bool isResequencePending() const { return mResequencePending; }
    const std::vector<std::string>& getSourceNames() const { return mSourceNames; }
    const char* getSequenceText() const { return mSequenceText.empty() ? nullptr : mSequenceText.data(); }
    const char* getColourText() const { return mColourText.empty() ? nullptr : mColourText.data(); }
    const WireColourMap* getColourMap() const { return mColourMap.get(); }
    int getWireCount() const { return int(mWireList.size()); }

    /** Process-wide: the next colour choices and the seed of new jacks (tests fix them). */
    static void setWireColourCounter(int counter);
    static void setConstructionSeed(int64_t seed);
    static bool isWireGestureActive();

private:
    /** "WireC<n>" for colour number index (mod 6); null when the view has none. */
    KT_Colour* wireColour(int index) const;
    void setSource(KT_View_WireOut* source);
    void readPreferences(bool afterChange);
    void sendText(int port, const std::vector<char>& buffer);
    /** Fills the buffer with text when it fits with its terminator; else logs and keeps it. */
    bool storeText(std::vector<char>& buffer, const std::string& text, const char* what);
    void becomeBossOf(std::vector<WireEntry>* list, int count);
    void registerWith(KT_View_WireIn* boss, std::vector<WireEntry>* list);
    void claimBoss();
    void disconnect(bool withUndo);
    void onViewInitialized();
    void handlePlugMoved(KT_View_WireIn* sender, KT_View_WireIn* target);
    KT_Rect cableArea() const;
    bool visibleWithSource() const;
    void showContextMenu(vec2 point);
    void setOnTop(bool on);

    std::chrono::steady_clock::time_point now() const { return mClock ? mClock() : std::chrono::steady_clock::now(); }
    std::function<std::chrono::steady_clock::time_point()> mClock;
    std::optional<std::chrono::steady_clock::time_point> mLastMouseDown;
    std::vector<std::string> mSourceNames;
    int mValueMin = 0, mValueMax = 0, mValueDefault = 0;
    int mValue = 0;
    KT_ControlRef<KT_View_WireOut> mSource;
    KT_ControlRef<KT_View_WireIn> mChainedFrom;
    KT_ControlRef<KT_View_WireIn> mBoss;
    vec2 mCableStart {}, mCableEnd {};
    vec2 mPoints[kMaxPoints] {};
    char mWireId[4] = {};
    int mPointCount = 0;
    bool mSourceMissing = false;
    bool mDraggingPlug = false;
    bool mBeingDragged = false;
    // The boss's data.
    std::vector<WireEntry> mWireList;
    std::vector<char> mSequenceText;
    std::vector<char> mColourText;
    std::unique_ptr<WireColourMap> mColourMap;
    bool mResequencePending = false;
    int mColourIndex = 0;
    bool mSequenced = false;
};
