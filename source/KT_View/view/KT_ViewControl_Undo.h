#pragma once
// The undo records of the control base: a parameter value by record or by a
// control's port, a control's bounds, a control's removal from the tree, and
// the whole plug-in state. Records name controls by KT_ControlRef: a control
// deleted outside undo (a skin reload, a pane rebuilt) turns the record's
// steps on it into nothing rather than into a dangling pointer.

#include "KT_Rect.h"
#include "KT_UndoObject.h"
#include "KT_ViewControl.h"

#include <cstdint>
#include <string>
#include <vector>

class KT_ViewMan;
struct KT_parameter;

/** A parameter value; numeric kinds keep one float, data blocks a tracked copy of the block. */
class KT_ViewControl_ParameterUndo : public KT_UndoObject {
public:
    /** Captures the value before (the view interface's current value). [main] */
    KT_ViewControl_ParameterUndo(KT_ViewMan* viewMan, const char* name, KT_parameter* parameter,
        KT_ViewControl* control);
    ~KT_ViewControl_ParameterUndo() override;
    bool finish() override;
    void undo() override;
    void redo() override;

protected:
    KT_ViewControl_ParameterUndo(KT_ViewMan* viewMan, const char* name, KT_ViewControl* control);
    /** The parameter the record speaks of now. */
    virtual KT_parameter* parameter() const { return mParameter; }
    /** The numeric value after the change. */
    virtual float currentValue() const;
    void captureBefore();
    void apply(bool before);

    KT_ViewMan* mView = nullptr;
    KT_parameter* mParameter = nullptr;
    KT_ControlRef<KT_ViewControl> mControl;
    float mBefore = 0;
    float mAfter = 0;
    uint8_t* mBlockBefore = nullptr;
    uint8_t* mBlockAfter = nullptr;
    int mBlockLength = 0;
};

/** A parameter value addressed by a control's port; nothing to undo once the control is gone. */
class KT_ViewControl_ParameterUndoPort : public KT_ViewControl_ParameterUndo {
public:
    KT_ViewControl_ParameterUndoPort(KT_ViewMan* viewMan, const char* name, int port, KT_ViewControl* control);
    int getPortIndex() const { return mPort; }

protected:
    KT_parameter* parameter() const override;
    /** The port's cached value, as the control received it. */
    float currentValue() const override;
    int mPort = 0;
};

/** A control's bounds before and after a move or a resize. */
class KT_ViewControl_BoundsUndo : public KT_UndoObject {
public:
    KT_ViewControl_BoundsUndo(const char* name, KT_ViewControl* control, bool resize);
    bool finish() override;
    void undo() override;
    void redo() override;

private:
    void restore(const KT_Rect& box);
    KT_ControlRef<KT_ViewControl> mControl;
    KT_Rect mBefore;
    KT_Rect mAfter;
    bool mResize = false;
};

/** A control's removal from the tree; a done record owns the control. */
class KT_ViewControl_DeleteUndo : public KT_UndoObject {
public:
    KT_ViewControl_DeleteUndo(const char* name, KT_ViewControl* control);
    /** Destroys the control when the deletion is in effect. */
    ~KT_ViewControl_DeleteUndo() override;
    /** Unlinks and marks the control; always true. */
    bool finish() override;
    void undo() override;
    void redo() override;

private:
    KT_ControlRef<KT_ViewControl> mControl;
    KT_ControlRef<KT_ViewControl> mParent;
    KT_ControlRef<KT_ViewControl> mPrevious;
    bool mHadParent = false;
};

/** The whole plug-in state of the "Presets" list before and after. */
class KT_ViewControl_StateUndo : public KT_UndoObject {
public:
    struct Snapshot {
        std::vector<uint8_t> state;
        std::string folderPath;
        std::string presetName;
        std::string presetExtension;
    };
    KT_ViewControl_StateUndo(KT_ViewMan* viewMan, const char* name, void* owner);
    virtual void captureState(Snapshot& snapshot);
    /** Captures the state after; true when it is not empty. */
    bool finish() override;
    void undo() override;
    void redo() override;
    const Snapshot& before() const { return mBefore; }

private:
    void apply(const Snapshot& snapshot);
    KT_ViewMan* mView = nullptr;
    void* mOwner = nullptr;
    Snapshot mBefore;
    Snapshot mAfter;
};
