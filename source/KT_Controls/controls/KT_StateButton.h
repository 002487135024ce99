#pragma once
// An owner-driven button: a rectangle with a caption whose look comes from a
// table of states. It has no click logic of its own: presses, drags, releases,
// context clicks and keys go to its owner's delegates, which decide which state
// it shows next. An optional progress delegate turns it into a progress bar and
// an optional painter replaces its drawing. Main thread only.

#include "KT_FontControl.h"
#include "KT_Layout_ResizePolicy.h"
#include "KT_StringProvider.h"
#include "KT_UserDataMixIn.h"

#include <functional>
#include <string>
#include <vector>

class KT_View_KeyDelegate;
class KT_View_MenuDelegate;
class KT_View_MouseDelegate;
class KT_View_ProgressDelegate;

namespace KT_StateButton {

/** One look: graphic 0 (background, or the icon in icon mode); colours background, frame, text,
    progress. Shared objects of the view manager, not owned. */
struct State {
    static constexpr int kBackground = 0;
    static constexpr int kFrame = 1;
    static constexpr int kText = 2;
    static constexpr int kProgress = 3;
    std::vector<KT_Graphic*> graphics = std::vector<KT_Graphic*>(1, nullptr);
    std::vector<KT_Colour*> colours = std::vector<KT_Colour*>(4, nullptr);
};

class Control : public KT_FontControl,
                public KT_UserDataMixIn,
                public KT_Layout::ResizeSetable,
                public KT_StringProvider {
public:
    static constexpr const char* kTypeName = "StateButton";
    static constexpr int kDefaultWidth = 26;
    static constexpr int kDefaultHeight = 12;
    /** The info display's text: a string provider, or null to clear it. */
    static constexpr int kMessageInfoDisplay = 62;
    static constexpr const char* kInfoDisplayKey = "InfoDisplay";
    static constexpr int kIconMode = 1;

    /** One empty state, state 0 current, no caption. [main] */
    Control(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~Control() override;
    /** Binds the creator to the "StateButton" type of the registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** On messages 202 and 75 each unset menu, mouse and progress delegate becomes the parent when the
        parent implements it; then the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The font control's records, then the four resize records. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    void doubleClick(vec2 point, int modifiers) override;
    /** A context click goes to the menu delegate first; else the mouse delegate answers. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** To the mouse delegate; what it does not take goes to the parent. [main] */
    void mouseWheel(float amount, int modifiers) override;
    /** Broadcasts the info-display text when the user data holds one; true. [main] */
    bool mouseEnter(vec2 point) override;
    void mouseExit() override;
    bool handleKeyEvent(int code, int modifiers) override;
    bool acceptsKeyFocus() override { return keyDelegate != nullptr; }
    /** Within the clip: the custom painter, or background graphic, background or progress, frame, icon and
        caption of the current state. [main] */
    void draw(KT_Context* context) override;
    /** The "InfoDisplay" text of the user data; empty without one. [main] */
    std::string getString() override;

    /** Resizes the table (new states empty); a current state beyond it becomes 0. No redraw. [main] */
    void setNumStates(int count);
    int getNumStates() const { return int(states.size()); }
    /** Indices outside the table are ignored. No redraw; the owner redraws. [main] */
    void setState(int state);
    int getState() const { return currentState; }
    void setStateColour(int state, int index, KT_Colour* colour);
    void setStateGraphic(int state, int index, KT_Graphic* graphic);
    /** The state's graphic at index; null outside the table. [main] */
    KT_Graphic* getStateGraphic(int state, int index) const
    {
        if (state < 0 || state >= getNumStates() || index < 0 || size_t(index) >= states[size_t(state)].graphics.size())
            return nullptr;
        return states[size_t(state)].graphics[size_t(index)];
    }
    /** Width: both margins and the caption's width raised to a whole number, plus the height in icon
        mode. [main] */
    void sizeToText(KT_Context* context);

    KT_View_MenuDelegate* menuDelegate = nullptr;
    KT_View_MouseDelegate* mouseDelegate = nullptr;
    KT_View_ProgressDelegate* progressDelegate = nullptr;
    KT_View_KeyDelegate* keyDelegate = nullptr;
    std::string text;
    float marginX = 0;
    float marginY = 0;
    int displayMode = 0;
    std::function<void(Control*, KT_Context*)> customDraw;

private:
    /** Clears the info display when the user data holds a text. */
    void clearInfoDisplay();

    int currentState = 0;
    std::vector<State> states = std::vector<State>(1);
};

} // namespace KT_StateButton
