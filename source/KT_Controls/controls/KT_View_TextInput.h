#pragma once
// A one-line editable text field. It shows its text (or, while that is empty,
// its hint), and a click or Return opens the view manager's text entry over
// it. When the entry ends the field takes the text, tells its owner's delegate
// and sends the text to a bound text parameter. Main thread only.

#include "KT_FontControl.h"
#include "KT_Layout_ResizePolicy.h"

#include <string>

class KT_View_TextInput;

/** Told after every entry, before the bound parameter is updated. */
class KT_TextInputDelegate {
public:
    virtual void textInputDelegate_textEnded(KT_View_TextInput* control, const std::string& text, bool cancelled) = 0;

protected:
    ~KT_TextInputDelegate() = default;
};

class KT_View_TextInput : public KT_FontControl, public KT_Layout::ResizeSetable {
public:
    static constexpr const char* kTypeName = "TextInput";
    /** Bytes of the entry's buffer, the terminator included. */
    static constexpr int kTextCapacity = 256;
    static constexpr int kHintCapacity = 64;
    static constexpr int kMessageEntryEnded = 68;
    static constexpr int kMessagePresetLoaded = 71;

    /** A field named "TextInput <id>", empty, without hint, truncating from the left. [main] */
    KT_View_TextInput(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_TextInput() override;
    /** Binds the creator to the "TextInput" type of the registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** Message 68 ends an entry (value 1: cancelled); 71 re-reads a bound text; others go to the base. */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The font control's records, "text truncation", "empty string replace", the resize records. */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Port 0: the parameter's text becomes the field's. [main] */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2, int) override {}
    /** Outside edit mode opens an entry; never captures the press. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    /** In edit mode '+' and '-' change the font size; outside it Return opens an entry. [main] */
    bool handleKeyEvent(int code, int modifiers) override;
    bool acceptsKeyFocus() override { return true; }
    /** Background, then the text or the hint (nothing while editing). [main] */
    void draw(KT_Context* context) override;
    /** "empty string replace": the hint is re-read and redrawn. [main] */
    void propertyChanged(const char* name) override;
    /** The base lines and fitTextToRect when set; the text is not written. [main] */
    void outputSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;

    /** Stores the text (at most 255 bytes) and redraws. [main] */
    void setText(const std::string& text);
    void clearText() { setText(std::string()); }
    const std::string& getText() const { return text; }
    const char* getHint() const { return mEmptyText; }
    bool isEditing() const { return editing; }
    /** The text drawn: the text, or the hint while the text is empty, truncated to the limit. [main] */
    std::string displayText(KT_Context* context);

    KT_TextInputDelegate* delegate = nullptr;
    bool fitTextToRect = false;
    int32_t truncation = 1;

private:
    /** Opens the view manager's entry over the field with the text's own storage as buffer. */
    void startEntry();
    /** After the text changed from outside an entry: redraw and, after an entry, take key focus again. */
    void textChanged();

    std::string text;
    std::string truncatedText;
    char mEmptyText[kHintCapacity] = {};
    std::string truncatedEmptyText;
    float measuredHeight = 0;
    bool editing = false;
    bool restoreKeyFocus = false;
};
