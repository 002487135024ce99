#pragma once
// The editor's status field ("InfoDisplay"). At rest it shows the current
// preset's name large (the plug-in's name when none is loaded) with a faint
// marker while the engine runs in an older mode; while a control is hovered or
// edited it shows the parameter or edit information of the view manager's
// display records for a while; it shows messages other views hand to it and
// the progress of background jobs. Its click menu lists the "Presets" list's
// presets and "init"; with Ctrl it offers MIDI-learn settings, the channel
// layout with surround options and the compatibility mode. Preset files can be
// dropped on it, and it offers the button actions that reset the plug-in to
// its initial state. Main thread only.

#include "KT_DragDrop.h"
#include "KT_FontControl.h"
#include "View_ButtonAction.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KT_DisplayInfo {
class Progress;
}
namespace KT_Menu {
class Menu;
}
class KT_PresetListBase;

class KT_View_InfoDisplay : public KT_FontControl,
                            public View_AbstractButtonActionProvider,
                            public KT_DragDrop::Receiver {
public:
    static constexpr const char* kTypeName = "InfoDisplay";
    static constexpr int kMessageRecord = 61;
    static constexpr int kMessageText = 62;
    static constexpr int kMessageProgress = 63;
    static constexpr int kMessagePresetName = 64;
    static constexpr int kMessagePresetListChanging = 71;
    /** Ticks the hover view lasts after a record, and the guard after a preset change. */
    static constexpr int kHoverTicks = 100;
    static constexpr int kGuardTicks = 10;
    static constexpr int kPollTicks = 50;
    /** How long a finished job stays on screen. */
    static constexpr int64_t kFinishedHoldMicros = 5'999'999;
    /** Value texts of up to this many characters (grapheme clusters) are drawn big. */
    static constexpr size_t kBigValueLength = 13;
    static constexpr int kCommandSetting = 5;
    static constexpr int kChannelInfoValue = 100;
    static constexpr int kOwnMenuId = 0x7FFFFFFF;
    /** The exact init preset texts handed to the engine (the zero byte counts). */
    static constexpr const char* kInitText = "\n#cm=main\nBsOp=100.00\n \n";

    using Clock = std::function<std::chrono::microseconds()>;

    KT_View_InfoDisplay(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_InfoDisplay() override;
    /** Binds the creator to the "InfoDisplay" row of the control-type registry. [main] */
    static void registerType();

    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The font control's entries, then "bigFontScale", "topOffset", "bottomOffset" and "bigOffset". */
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 1: the learn modes' names; port 0: one "<value> mode" text per value, the last "(native)". */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }
    /** The click menu (nothing in edit mode); its answer. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    void mouseWheel(float, int) override {}
    /** Ends the hover view at once. */
    bool mouseEnter(vec2 point) override;
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** Becoming visible binds the unbound MIDI-learn ports and "PagesOn" by name. */
    void setVisible(bool visible, int layer, bool redraw) override;
    /** With the channel items on, the hit area reaches 12 units below the display. */
    KT_ViewControl* findControlAt(vec2 point, bool relative, KT_ViewControl* best) override;
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    void addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers) override;

    // Button actions -----------------------------------------------------------------------------------------
    const char* getProviderName() override { return getName(); }
    const char* getProviderType() override { return kTypeName; }

    // Drops --------------------------------------------------------------------------------------------------
    void dragEntered(KT_DragDrop::Session*) override {}
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session*) override {}
    bool handleDrop(KT_DragDrop::Session* session) override;

    /** Resets the plug-in to its initial state as one undo step: the init preset text as the "Presets"
        state, named "initialize.z2i" in "/", the engine told, the list's folders kept and its preset
        selection cleared. [main] */
    void initPluginState();
    /** The init preset text for the author (the short text for none), zero byte included. [any] */
    static std::string initText(const std::string& author);

    // State, for the editor and tests -----------------------------------------------------------------------
    /** Replaces the clock the finished-job hold reads (microseconds; the system clock by default). */
    void setClock(Clock clock) { mClock = std::move(clock); }
    int getHoverCountdown() const { return mHoverCountdown; }
    int getPresetChangeGuard() const { return mPresetChangeGuard; }
    int getRecordIndex() const { return mRecordIndex; }
    uint32_t getInfoDisplayType() const { return mInfoDisplayType; }
    bool hasChannelInfo() const { return mChannelInfo; }
    const std::string& getPresetName() const { return mPresetName; }
    const std::string& getMessageText() const { return mMessageText; }
    bool hasProgress() const { return mProgress != nullptr; }
    /** The progress view's first line: "<item>/<count>:<message>" for two items or more. */
    std::string progressLine() const;
    float getProgressPercent() const { return mProgressPercent; }
    /** Which view the next draw shows. */
    enum class View { Progress, Message, Hover, Idle };
    View currentView() const;
    /** The preset name's chosen size and vertical alignment (after the draw that chose them). */
    float getPresetNameSize() const { return mPresetNameSize; }
    int getPresetNameVAlign() const { return mPresetNameVAlign; }
    const std::vector<std::string>& getModeTexts() const { return mModeTexts; }

private:
    /** The plug-in's name from the view interface (empty while it has none). */
    void readPluginName();
    /** Whether the display record of the hover view has a source, a name, a value or an extra text. */
    bool hoverRecordSaysSomething() const;
    void addInitActions();
    KT_PresetListBase* presetList() const;
    int portInt(int port);
    float coreValue(const char* name, float missing);
    void setCore(const char* name, float value);
    void passOn(KT_Object* sender, int message, int value, void* data);
    void choosePresetNameSize(KT_Context* context, float width);
    void drawProgress(KT_Context* context, const KT_Rect& r);
    void drawHover(KT_Context* context, const KT_Rect& r);
    void drawIdle(KT_Context* context, const KT_Rect& r);
    bool addMidiMenu(KT_Menu::Menu& menu, bool ctx);
    bool addPresetRows(KT_Menu::Menu& menu);
    bool addChannelMenu(KT_Menu::Menu& menu);
    void addModeMenu(KT_Menu::Menu& menu, bool needsSeparator);
    std::chrono::microseconds now() const;

    char mPluginName[32] = {};
    std::string mPresetName;
    int32_t mHoverCountdown = kGuardTicks;
    int32_t mPresetChangeGuard = kGuardTicks;
    uint32_t mInfoDisplayType = 0xFFFF;
    int32_t mRecordIndex = 1;
    bool mChannelInfo = false;
    int32_t mModeMax = 0;
    int32_t mModeValue = 0;
    int32_t mPollCountdown = 0;
    std::vector<std::string> mModeTexts;
    std::vector<std::string> mLearnModeTexts;
    float mBigFontScale = 2.4f;
    float mTopOffset = 0.05f;
    float mBottomOffset = 0.5f;
    float mBigOffset = -0.1f;
    bool mPresetNameChanged = false;
    float mPresetNameSize = 0;
    float mPresetNameScale = 0; // the GUI size the name's size was chosen at
    int32_t mPresetNameVAlign = 0;
    std::string mMessageText;
    std::shared_ptr<KT_DisplayInfo::Progress> mProgress;
    std::chrono::microseconds mFinishedAt { 0 };
    bool mFinishSeen = false;
    std::string mProgressMessage;
    float mProgressPercent = 0;
    int32_t mProgressCount = 0;
    int32_t mProgressIndex = 0;
    Clock mClock;
};
