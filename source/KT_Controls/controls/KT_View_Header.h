#pragma once
// The title row of a collapsible group: a caption and a disclosure triangle on
// the left or right, with one content control (as a rule a layout) below the
// row. A click on the triangle collapses the group to its title row or opens
// it; the surrounding layout is then marked and an owner told. Main thread only.

#include "KT_FontControl.h"
#include "KT_Layout.h"
#include "KT_UserDataMixIn.h"

#include <string>

class KT_EnflateListener;
class KT_View_KeyDelegate;
class KT_View_MenuDelegate;

class KT_View_Header : public KT_FontControl,
                       public KT_Layout::ResizeSetable,
                       public KT_Layout::ILayouter,
                       public KT_UserDataMixIn {
public:
    static constexpr const char* kTypeName = "Header";
    static constexpr int kTriangleNone = 0;
    static constexpr int kTriangleLeft = 1;
    static constexpr int kTriangleRight = 2;

    /** A header named "Header <id>", open, without triangle, truncating from the left. [main] */
    KT_View_Header(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_Header() override;
    /** Binds the creator to the "Header" type of the registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "text truncation", "render style", "triangle position", then the four resize records. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Lays out the content when it arranges, then fits the header to it; true. [main] */
    bool layout(KT_Context* context, const KT_Rect& clip) override;
    /** Moves the content under the title row, then lets it shift its own children. [main] */
    void shiftChildrenToOrigin() override;
    /** Empties the caption. [main] */
    virtual void clearText();

    void doubleClick(vec2, int) override {}
    /** A context click goes to the menu delegate first; a click in the triangle's square (edges inside)
        flips the group. Never captures the press. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    /** In edit mode '+' and '-' change the font size; else the key delegate hears the key. [main] */
    bool handleKeyEvent(int code, int modifiers) override;
    bool acceptsKeyFocus() override { return keyDelegate != nullptr; }
    /** Fits to the content, then background graphic and colour, caption, triangle and underline. [main] */
    void draw(KT_Context* context) override;
    void propertyChanged(const char*) override {}
    /** The font control's handling, then the caption and the older text records. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** The font control's entries and the three alignments, the current one ticked. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** The font control's items, then "align left", "align center" and "align right", the current one
        ticked. [main] */
    void addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers) override;

    /** Stores the caption; the truncated form is made anew at the next draw. [main] */
    /** The caption; a C string sets it too (the header keeps its own caption, not the base's label). */
    void setLabelText(const char* text) override { setLabelText(std::string(text ? text : "")); }
    void setLabelText(const std::string& text);
    const std::string& getLabelText() const { return labelText; }
    /** A change marks the parent layout and tells the listener; no redraw. [main] */
    void setCollapsed(bool on);
    bool isCollapsed() const { return collapsed; }
    /** Collapsed: the title row's height; open: the content placed under the row across the header's width,
        and the header as high as row and content. [main] */
    void fitToContent();

    float titleHeight = 16;
    int32_t truncation = 1;
    int32_t renderStyle = 0;
    int32_t trianglePosition = kTriangleNone;
    KT_EnflateListener* enflateListener = nullptr;
    KT_View_MenuDelegate* menuDelegate = nullptr;
    KT_View_KeyDelegate* keyDelegate = nullptr;

private:
    /** Marks the parent when it is a layout. */
    void markParentLayout();
    /** Moves the content to the row's lower left corner; a layout is marked. */
    void placeContent();
    KT_Colour* colourFor(int enabled, int disabled) const;
    KT_Graphic* graphicFor(int enabled, int disabled) const;

    std::string labelText;
    std::string truncatedText;
    bool collapsed = false;
};
