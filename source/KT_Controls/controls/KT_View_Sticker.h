#pragma once
// A note the user keeps on the editor: a short (or, for a larger text block,
// wrapped) text over a background picture chosen from the frames of a
// multi-frame graphic. Text, picture name and position live in the engine's
// sticker module through four ports, so they travel with the plug-in's state;
// the user edits the text in a dialog (double click), picks the picture from
// the context menu or with the wheel and, when the sticker is movable, drags it
// inside its pane. Main thread only.

#include "KT_FontControl.h"

#include <cstddef>
#include <string>

class KT_Graphic;
class KT_MultiFrameGraphic;

class KT_View_Sticker : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "Sticker";
    enum { kPortText = 0, kPortImageName, kPortX, kPortY, kNumPorts };
    enum { kGraphicBackground = 0, kGraphicFallback = 1 };
    static constexpr int kShortText = 32;
    static constexpr int kImageName = 64;
    static constexpr int kMaxFrames = 32;
    static constexpr int kMenuText = 96;
    static constexpr int kDialogTitle = 64;
    static constexpr int kContextClick = 2;
    static constexpr int kCommandSetting = 5;
    enum { kSettingMovable = 1, kSettingTextEditable, kSettingImageCustomisable, kSettingAlignLeft,
        kSettingAlignCentre, kSettingAlignRight };
    /** The view manager's end of a text entry into the control, and a redraw request. */
    static constexpr int kMessageTextEntered = 'D';
    static constexpr int kMessageRedraw = 'G';

    KT_View_Sticker(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Frees the long text. [main] */
    ~KT_View_Sticker() override;
    /** Binds the creator to the "Sticker" type the product registers. [main] */
    static void registerType();

    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The font records and "Text Offset X", "Text Offset Y", "Text Editable", "Movable", "Image
        Customizable", "edit dialog name". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 0 takes the text block's capacity: a long text buffer once it exceeds 32 bytes. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Engine to control: text, picture name (choosing the frame) and position. [main] */
    void setParameterValue(int port, const void* value) override;
    /** The text dialog. [main] */
    void doubleClick(vec2 point, int modifiers) override;
    /** A context click opens the picture menu; else a movable sticker takes the drag anchor. True. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** Steps to the next picture that loads. [main] */
    void mouseWheel(float amount, int modifiers) override;
    /** In edit mode '+' and '-' change the font size. [main] */
    bool handleKeyEvent(int code, int modifiers) override;
    /** Places the sticker from the engine's position (inside its pane), shows it and stops. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** A movable sticker not placed yet stays hidden when its siblings are shown. [main] */
    void setVisible(bool visible, int layers, bool withSiblings) override;
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** The picture menu: one entry per PNG frame, then "Open custom folder.. " when customisable. [main] */
    int performContextMenu(vec2 point, int modifiers);

    /** The text shown: the long text above a capacity of 32, else the short text. [main] */
    const char* getText() const { return mTextCapacity > kShortText && mLongText ? mLongText : mShortText; }
    int getTextCapacity() const { return mTextCapacity; }
    int getFrameIndex() const { return mFrameIndex; }
    bool isPositioned() const { return mPositioned; }
    bool isMovable() const { return mMovable; }
    /** The picture's menu name: a leading digit run with its "_" and the extension dropped. [any] */
    static std::string displayName(const char* fileName);

private:
    /** The background as a multi-frame graphic; null when slot 0 holds none or another kind. */
    KT_MultiFrameGraphic* frames() const;
    /** The file name of a frame (PNG frames only); empty otherwise. */
    static const char* frameFileName(KT_Graphic* frame);
    /** Sends the picture's file name (a 64-byte block) to the engine. */
    void sendImageName(const char* name);
    /** Sends the text: the long text, or the short text cut to the capacity less one. */
    void sendText();
    void selectFrame(int index);
    void openPictureFolder();
    /** The parent's position when it is a pane; else none. */
    const KT_Rect* paneBounds() const;
    using KT_ViewControl::moveTo; // the base's forms stay callable beside this one
    void moveTo(float x, float y);

    char mShortText[kShortText] = {};
    int mTextCapacity = 0;
    char* mLongText = nullptr;
    size_t mLongTextSize = 0;
    int mFrameIndex = 0;
    int mFrameCount = 0;
    KT_Graphic* mLastBackground = nullptr;
    bool mMovable = false;
    bool mImageCustomisable = false;
    bool mTextEditable = false;
    float mTextOffsetX = 0;
    float mTextOffsetY = 0;
    bool mPositioned = false;
    char mMenuTexts[kMaxFrames][kMenuText] = {};
    char mDialogTitle[kDialogTitle] = {};
};
