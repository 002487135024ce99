#pragma once
// The editor's text control: a skin's caption, the attached name label of a
// control, the text line of a text parameter, and the multi-line panels of
// the preset views. Main thread only.

#include "KT_FontControl.h"
#include "KT_Layout_ResizePolicy.h"

#include <string>
#include <vector>

class KT_View_Label : public KT_FontControl, public KT_Layout::ResizeSetable {
public:
    static constexpr int kTextSize = 255;
    static constexpr int kShortTextLimit = 32;
    static constexpr int kDefaultWidth = 64;
    static constexpr int kDefaultHeight = 12;
    static constexpr int kCommand = 5;
    static constexpr const char* kTypeName = "Label";

    /** A label named and showing "Label <id>". [main] */
    KT_View_Label(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_Label() override;
    /** The registry's creator. [main] */
    static KT_GuiObject* create(void* viewMan, const float* bounds);

    const char* getTypeName() const override { return kTypeName; }
    /** The font control's records, clickThrough, text truncation, user edit, edit dialog name, then the
        resize records. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** A text parameter on port 0 sizes the text: above 32 bytes the label keeps a long-text buffer (without
        memory for it, its short text shows the text's beginning). */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 0's text becomes the label's text (long or short). [main] */
    void setParameterValue(int port, const void* value) override;
    /** Background graphic and colour, then the text: lines in multi-line mode, the long text as a block,
        else one line (left-truncated or, for a bound text too wide, cut with "..." at the end). [main] */
    void draw(KT_Context* context) override;
    /** The edit dialog: outside edit mode for a bound, user-editable label (its long text when it has
        one), in edit mode for its own text; "Edit" sends the typed text through port 0. [main] */
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** In edit mode '+' and '-' change the font size. [main] */
    bool handleKeyEvent(int code, int modifiers) override;
    /** A click-through label is not hit outside edit mode. [main] */
    KT_ViewControl* findControlAt(vec2 point, bool relative, KT_ViewControl* best) override;
    /** The base lines, the text of an unbound label and the set flags. [main] */
    void outputSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** The base copy; it takes the text, and the parent-label mark when it went to a new parent. [main] */
    KT_ViewControl* clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy) override;

    virtual bool isParentLabel() const { return mParentLabel; }
    virtual void setParentLabel(bool on) { mParentLabel = on; }
    virtual void setTextLocked(bool on) { mTextLocked = on; }
    virtual const char* getText() const { return mText; }
    /** Rebuilds the long text from the preset's six meta texts (description, usage, author, category,
        features, character), "- no information available -" when all are empty; nothing without the
        "MetaA" and "MetaCat" parameters. Without memory for its 4096 bytes the label has no long text until
        the next loaded preset. [main] */
    virtual void updateMetaDisplay();
    /** With the meta display: grows or shrinks the label and its parent towards the measured height by at
        most 16 per tick, leaving the timer chain with the last step. [main] */
    void timer() override;
    /** 'G' (a preset was loaded) refreshes the meta display; 'D' (in-place entry ended) sends the text
        of a bound label outside edit mode. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;

    /** Keeps at most 254 characters; the truncation cache and lines are rebuilt. [main] */
    void setText(const char* text);
    void setMultiLineText(const std::string& text);
    /** In multi-line mode with no lines yet: splits the text at line breaks and wraps each piece to the
        width, measured in the context. [main] */
    void layoutLines(KT_Context* context);
    const std::vector<std::string>& getLines() const { return mLines; }
    const char* getLongText() const { return mLongText; }
    int getTextCapacity() const { return mTextCapacity; }
    bool isLongText() const { return mTextCapacity > kShortTextLimit; }
    bool isClickThrough() const { return mClickThrough; }

    bool multiLine = false;
    float lineHeight = 0;

protected:
    void clearLayout();

    char mText[kTextSize] = {};
    std::string mMultiLineText;
    std::string mTruncatedText;
    std::vector<std::string> mLines;
    bool mUserEdit = true;
    bool mParentLabel = false;
    bool mTextLocked = false;
    bool mPassToParent = false;
    bool mMetaDisplay = false;
    bool mHasShadow = false;
    int mTextCapacity = 0;
    char* mLongText = nullptr;
    float mMeasuredHeight = 0;
    bool mClickThrough = false;
    bool mFitTextToRect = false;
    int32_t mTruncation = 0;
    char mEditDialogName[64] = {};

    friend class KT_ViewControl;
};
