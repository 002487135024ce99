#pragma once
// The curve controllers' command side: the one-shot curve commands each
// controller keeps as function tools by tool code, how a tool code or a
// shortcut key runs one, and whether a code is usable. The controllers' mouse
// handling and drawing build on these classes. Main thread only.

#include "UNO_CurveDisplay.h"
#include "UNO_Edit.h"

#include <map>
#include <memory>

class Abstract_UNO_Grid;
class KT_ViewMan;
class UNO_Function_Tool;

class UNO_Curve_BaseController {
public:
    /** viewManager (may be null: commands then use sessions of their own) opens the clipboard sessions. */
    explicit UNO_Curve_BaseController(KT_ViewMan* viewManager);
    virtual ~UNO_Curve_BaseController();
    UNO_Curve_BaseController(const UNO_Curve_BaseController&) = delete;
    UNO_Curve_BaseController& operator=(const UNO_Curve_BaseController&) = delete;

    /** Registers the flips, copy, copy as SVG and paste; a later registration under a code replaces the tool. */
    virtual void setupToolChains();
    /** The operation step of a tool code: a code of 128 or more is accepted; a command's code (with act) runs
        it on the current curve, prepared from the last hit (contextParams, downPosition). False for an unknown
        code or without a current curve. */
    virtual bool handleToolCode(int code, bool act);
    /** For a command's code: prepares it as handleToolCode does and answers its condition. False for other
        codes below 128 and without a current curve. */
    virtual bool isToolCodeActive(int code, bool act);
    /** The curve the commands work on: the current display's curve. */
    virtual UnoSpline::Array* getCurrentCurve();

    /** Stores the tool under its code (replacing and deleting an earlier one); the stored tool. */
    UNO_Function_Tool* addOperation(int code, std::unique_ptr<UNO_Function_Tool> tool);
    UNO_Function_Tool* findOperation(int code) const;

    std::map<int, std::unique_ptr<UNO_Function_Tool>> operations;
    MouseParameters contextParams;           // the last hit test (right click)
    vec2 downPosition;                       // the last click in curve coordinates
    CurveDisplay* currentDisplay = nullptr;  // not owned
    char valueLabel[64] = {};                // display record: name
    char valueText[64] = {};                 // display record: value text
    Abstract_UNO_Grid* grid = nullptr;       // not owned; may be null
    KT_ViewMan* viewManager = nullptr;       // not owned

private:
    UNO_Function_Tool* prepare(int code);
};

class UNO_Curve_EditController : public UNO_Curve_BaseController {
public:
    explicit UNO_Curve_EditController(KT_ViewMan* viewManager);

    /** The base's commands, then the selection, point, length, loop, sine-shaping and guide commands. */
    void setupToolChains() override;
    /** The first command (in ascending code order) whose shortcut is the key with exactly these modifier bits
        runs on the edited curve: sorted and renumbered before and after, then sanitized. True when one ran. */
    bool handleKeyEvent(int key, int modifiers);
    /** The edited guide while guides are edited, else the current display's curve. */
    UnoSpline::Array* getCurrentCurve() override;
    /** What the guide operations change: the main curve while the guide is edited, else the current guide. */
    UnoSpline::Array* otherCurve();
    /** The context-menu text of a guide operation (it names the curve that changes); null for other codes. */
    const char* guideOperationText(int code) const;
    /** The shown guide at guideIndex (0..2); null when none. */
    UnoSpline::Array* currentGuide() const;

    bool editGuide = false;    // the guide is the edited curve
    bool guideVisible = false;
    int guideIndex = 0;
    UnoSpline::Array* guides[3] = {}; // not owned
};
