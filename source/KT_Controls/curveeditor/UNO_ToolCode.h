#pragma once
// Every command of the curve editor is a tool code: palette items, context-menu
// entries, keys, tool modes and one-shot operations all name their command by one.

namespace ToolCode {

enum Code : int {
    Nothing = 0, Edit, Shapes, Morph, PreviousCurve, NextCurve, GridSnapXY, GridSnapX, GridSnapY, GX, GY,
    SqueezeTrimStop, Help, Settings, Spacer, Listen, EaseIn, EaseOut, MorphStrategy, EditGuide, Guide1, Guide2,
    Guide3, Select, HSelect, MoveXY, MoveX, MoveY, MorphVector, AddPoints, Mold, L, S, Q, Handles, Scale,
    Multiply, WarpLinear, WarpExpo, WarpCubic, Rotate, Pinch, Paint, PointSplit, ExpoForm, Simplify, Tension,
    StepEdit, Copy, CopySVG, Paste, FlipX, FlipY, Delete, SelectSimilar, SelectAll, InvertSelection,
    ExpandSelectionL, ExpandSelectionR, MoveSelectionL, MoveSelectionR, SinOMatic, LineUp, DistributeX, ForceGrid,
    CleanUp, MaxTo, MinTo, ScaleBelow, ScaleAbove, CutAbove, CutBelow, PrintTo, CurveToGuide, GuideToCurve,
    AddFitting, Shape01, Shape02, Shape03, Shape04, Shape05, Shape06, Shape07, Shape08, Shape09, Shape10, Shape11,
    Shape12, ShapeAutoFlip, GridMoveY, GridStep, MorphType, MorphEaseOut, MorphEaseIn, Lsharp, Lpointy, Ssharp,
    Beautify, ArrowTool, CurvatureSelect, ConstraintXY, ShapeFlipX, ShapeFlipY, CloseShapeLeft, CloseShapeRight,
    HandleRotate, ImportToggle, ImportTolerance, ImportOptimizeEnds, ImportOptimizePhase, ImportMaxNumPoints,
    ImportReticulator, ImportMaxNumFrames, ImportFrameSelector, ImportMetaData, ImportDo, AnalysisPrecision,
    Dissimilarity, PitchOrAll, HarmonicGrid, Add1, Add4, Double, Half, SetLoopStart, SetLoopEnd,
    SetLoopToSelection, ExportWav,
    Count
};

/** The code's name for log texts and default palette names; "" for a code outside 0..127. [any] */
const char* name(int code);

} // namespace ToolCode
