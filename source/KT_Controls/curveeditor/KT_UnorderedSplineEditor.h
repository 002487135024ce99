#pragma once
// The curve editor control ("UnoSplineWave"): shows and edits the curves of one
// engine module that publishes a "CurveMD" descriptor. It binds its nine ports
// to the parameters the descriptor names, keeps working copies of the edit
// curve, its morph target and three guides, lets one of three controllers
// (edit, shapes, morph) and their tools change them, and sends every changed
// curve back whole. Every command is a tool code: palette clicks, context-menu
// entries and keys end in handleToolCode. It also takes drops and pastes
// (numbers, SVG, curve text, scripts, WAV files), imports a recording as a set
// of curves and exports the module's curves as a wavetable file.
//
// Engine blocks, drops and WAV files are outside input: curve blocks are taken
// only whole after their tag and point count were checked, names from the
// descriptor only through the checked helpers, and dropped scripts run without
// a folder. Main thread only; no locks.

#include "KT_Cursor.h"
#include "KT_DragDrop.h"
#include "KT_PaletteClient.h"
#include "KT_UnorderedSpline.h"
#include "KT_View_RangeSlider.h"
#include "KT_ViewControl.h"
#include "KT_WavFile.h"
#include "UNO_CurveControllers.h"
#include "UNO_CurveModule.h"
#include "UNO_CurvePaste.h"
#include "UNO_Grid.h"
#include "UNO_MorphController.h"
#include "UNO_SelectionTools.h"
#include "UNO_ShapesController.h"

#include <functional>
#include <string>
#include <vector>

struct KT_ModuleInfo;
class KT_View_SVG;

class KT_UnorderedSplineEditor : public KT_ViewControl,
                                 public iRangeSliderClient,
                                 public iPaletteClient,
                                 public KT_DragDrop::Receiver,
                                 public KT_CursorProtocol {
public:
    static constexpr const char* kTypeName = "UnoSplineWave";
    static constexpr int kDefaultWidth = 256;
    static constexpr int kDefaultHeight = 64;
    static constexpr int kMaxPositions = 32;
    static constexpr int kEditMenuId = 0x7FFFFFFF;
    /** Menu entries that carry data: kind 5, sub-kind 1. */
    static constexpr int kDataItem = 5 | (1 << 16);
    static constexpr int kMaxHints = 10;
    static constexpr int kFrames = 101;
    static constexpr int kFrameSamples = 2048;
    enum Port : int {
        kPortDescriptor = 0,
        kPortPositions,
        kPortListenCurve,
        kPortEditCurve,
        kPortMorphTarget,
        kPortGuide1,
        kPortGuide2,
        kPortGuide3,
        kPortListenSwitch,
        kNumPorts
    };
    enum Colour : int {
        kColourBackground = 0, kColourBorder, kColourGrid, kColourLoop, kColourDot, kColourDotSelect,
        kColourDotShadow, kColourLine, kColourLineSelect, kColourLineHilite, kColourLineShadow, kColourKnots,
        kColourMorphVectors, kColourSelectRect, kColourToolTipText, kColourToolTipBG, kColourGuideCurve1,
        kColourGuideCurve2, kColourGuideCurve3, kColourGridThick, kColourGridLabel, kColourGridBand,
        kColourRegionBack, kColourRegionSelect, kColourRegionLine, kColourXMeter, kNumColours
    };
    enum Graphic : int { kGraphicShapeBG = 0, kGraphicSplineBG, kGraphicMorphBG, kGraphicLoopL, kGraphicLoopR, kNumGraphics };

    /** What the import tool codes set and a wave import reads. */
    struct ImportSettings {
        int32_t toleranceIndex = 4;
        int32_t maxPoints = 50;
        int32_t reticulator = 1; // 0 Match, 1 Smooth, 2 Linear
        bool optimizeEnds = false;
        bool optimizePhase = false;
        int32_t dissimilarity = 0;
        int32_t analysisPrecision = 2;
        int32_t maxNumFrames = 10;
        bool pitchOrAll = false;
        bool multiFrame = false;
    };
    /** The fitter's error bound by toleranceIndex. */
    static const float kTolerances[11];

    KT_UnorderedSplineEditor(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_UnorderedSplineEditor() override;
    /** Binds the creator to the "UnoSplineWave" row of the control-type registry. [main] */
    static void registerType();

    // --- control base ---
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Ports 3 and 4 are refused here (bindCurvePorts binds them); port 1 first takes the slot count from the
        parameter's size (at most 32). [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Engine to editor: a block is taken only whole and with its tag; refusals only log. [main] */
    void setParameterValue(int port, const void* value) override;
    bool acceptsDoubleClick() override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2) override { return true; }
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    bool handleKeyEvent(int code, int modifiers) override;
    /** A pending positions delivery, then the icon check on every eleventh tick. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    bool acceptsKeyFocus() override { return true; }
    /** The edit-mode menu with one entry per module that publishes "CurveMD". [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    // --- range slider client ---
    float getRangeMinimum() override { return 0.0f; }
    float getRangeMaximum() override { return 1.0f; }
    float getMinimumSpan() override { return 0.01f; }
    void rangeChanged(float from, float to) override { setVisibleRange(from, to); }
    void setVisibleRange(float from, float to);

    // --- palette client ---
    void setupPaletteItems() override;
    void paletteItemClicked(int id, int value, int modifiers) override { handleToolCode(id, value, modifiers); }
    bool paletteKeyEvent(int code, int modifiers) override { return handleKeyEvent(code, modifiers); }
    /** Performs a tool code (below 128); the palette is refreshed afterwards. [main] */
    void handleToolCode(int code, int value, int modifiers = 0);
    /** Whether a code can be used now (value 1: as a context-menu entry). [main] */
    bool isToolCodeActive(int code, int value);
    /** Sets the items' flags and values, then lets the current controller set those of its tools. [main] */
    void updatePaletteItems();
    /** The item of a tool code; null when none. */
    PaletteItem* findItem(int id);

    // --- cursors, drag and drop ---
    std::vector<std::string> getCursorNames() override;
    void dragEntered(KT_DragDrop::Session*) override {}
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session*) override {}
    bool handleDrop(KT_DragDrop::Session* session) override { return dropCurve(session); }
    /** Pastes the drop into the curve under the drop point; a WAV file shows the import items. [main] */
    bool dropCurve(KT_DragDrop::Session* session);
    /** The drop's work once it is allowed: the clipboard pasted into the curve at the point. [main] */
    bool dropClipboard(const KT_Clipboard::Clipboard& clipboard, vec2 point);

    // --- curves and ports ---
    void findCompatibleModules();
    void bindCurvePorts();
    void selectEditCurve(int index, bool notify);
    void sendCurves();
    std::vector<int> activeCurveIndices() const;
    /** The active slot after (before) k; -1 when none. */
    int nextActiveCurve(int k) const;
    int previousActiveCurve(int k) const;
    /** Lays the curves into the first slots, evenly from 0 to 100, and sends each. [main] */
    void setCurves(const std::vector<UnoSpline::Array>& curves, bool evenly);
    void sendPositions();

    // --- icons ---
    void updateIcons();
    void makeIcon(const UnoSpline::Array& curve, int itemId, int colourSlot);
    static bool curvesDiffer(const UnoSpline::Array& a, const UnoSpline::Array& b);

    // --- wave import and export ---
    /** Fits the loaded wave into target (the edit curve when null): one cycle up to 10,000 samples, else a
        set of curves cut by the wave analysis. [main] */
    void importWave(UnoSpline::Array* target);
    void wavefile_2_multiple(KT_WavFile& wave, UnoSpline::Array* target);
    /** The path of one cycle by the cycle rule. [any] */
    std::vector<vec2> cycleToPath(const float* samples, int count) const;
    /** The fit of a path by the import settings. [main] */
    UnoSpline::Array fitPath(const std::vector<vec2>& path) const;
    /** Writes the module's curve set as a 101-frame wavetable into the user's "Wavetables/Export" folder and
        tells the user; no active slot, a folder that cannot be made or a failed write shows "Wavetable Export
        failed" and writes nothing. Whether a file was written. [main] */
    bool exportWavetable();
    /** The 101 x 2,048 frames of the export; false (reason set) when there is nothing to export. [main] */
    bool renderWavetable(std::vector<float>& frames, std::string& reason);
    /** The current engine curve of a slot into out; false (out unchanged) when the slot has no parameter. */
    bool fetchSlotCurve(int slot, UnoSpline::Array& out) const;
    /** Shows a folder in the file manager ("Show Export Folder..."); tests put a recorder here. */
    static std::function<bool(const std::string&)> revealFunction;

    // --- geometry ---
    KT_Rect plotRect() const;
    UNO_Curve_BaseController* controller() const { return currentController; }

    // State (read by tests and the snapshot tool).
    UnoSpline::CurveModuleDescriptor moduleDescriptor;
    std::vector<const KT_ModuleInfo*> compatibleModules;
    UnoSpline::CurvePosition positions[kMaxPositions];
    int32_t numPositions = 2;
    UnoSpline::Array editCurve;
    UnoSpline::Array morphTarget;
    UnoSpline::Array guideCurves[3];
    std::vector<KT_View_SVG*> iconViews;
    UnoSpline::Array guideSnapshots[3];
    int32_t iconCountdown = 0;
    std::vector<UnoSpline::Array*> guides;
    int32_t editCurveIndex = 0;
    int32_t morphTargetIndex = 1;
    bool positionsChanged = false;
    UNO_SharedTools sharedTools;
    UNO_Grid_NormalizedAdjustable normalGrid;
    UNO_Grid_LogarithmicX logGrid;
    bool harmonicGridOn = false;
    UNO_Curve_EditController editController;
    UNO_Shapes_EditController shapesController;
    UNO_Curve_MorphController morphController;
    UNO_Curve_BaseController* currentController = nullptr;
    bool pendingToolCodeSet = false;
    int32_t pendingToolCode = 0;
    float visibleFrom = 0.0f;
    float visibleTo = 1.0f;

    // Drawing properties: the four insets, the fourteen copied into the controller, the mouse travel.
    float insets[4] = { 10, 10, 10, 10 };
    float drawProperties[14] = { 10, 2, 3, 8, 4, 90, 0, 0, 0, 0, 12, 0, 12, 6 };
    int32_t labelAlignment = 0;
    float mouseTravel = 200;

    // Input and hint state.
    vec2 downPoint;
    bool dragging = false;
    vec2 lastMovedPoint;
    vec2 hoverPoint;
    bool hovering = false;
    std::string hintTexts[kMaxHints];
    int32_t hintCount = 0;
    std::string lastHintText;
    std::string cursorName;

    bool helpOn = false;
    bool listenOn = false;
    bool loadShapeGraphics = true;
    bool importShown = false;
    bool waveLoaded = false;
    KT_WavFile loadedWave;
    ImportSettings importSettings;
    vec2 importPoint;

private:
    void buildPaletteItems();
    PaletteItem& addItem(int code, int kind, int group, const char* name = nullptr);
    void attachCurrent();
    void switchController(UNO_Curve_BaseController* next);
    void updateValueDisplay();
    void openCurveGesture();
    /** The parameter of a (module, name) pair of descriptor fields; null when either is not a name. */
    KT_parameter* findDescriptorParameter(const char* module, size_t moduleSize, const char* name,
                                          size_t nameSize) const;
    KT_parameter* findCurveParameter(int slot) const;
    void connectIfDifferent(int port, KT_parameter* parameter);
    /** The palette item's stack is shown with item; the item is clicked. */
    bool clickStackItem(int code);
    void showExportFailure(const std::string& text);
    void clearImport();

    std::vector<uint8_t> mPositionsBlock; // the positions block as the engine holds it, sent whole
};

/** Reaches back into the editor for what a plain paste cannot do: scripts that make several curves and WAV
    files. The editor makes one for each drop. */
class Standard_UNO_Edit_QZM_Handler : public UNO_Edit_QZM_Handler {
public:
    explicit Standard_UNO_Edit_QZM_Handler(KT_UnorderedSplineEditor* editor) : mEditor(editor) {}
    /** Runs the script without a folder; one curve is pasted into target, several become the curve set. */
    bool importScript(const char* text, UnoSpline::Array& target) override;
    /** Loads the file into the editor and imports it into target; false (import state cleared) when it does not
        read ("Can't load wavefile") or the import failed. */
    bool importWav(const char* path, UnoSpline::Array& target) override;

private:
    KT_UnorderedSplineEditor* mEditor;
};
