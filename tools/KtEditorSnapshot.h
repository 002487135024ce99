#pragma once
// Opens the editor window on a skin folder (its Scripts, Images and Fonts, the
// setup script named after the plug-in's sub name) the way a host editor
// does, runs the view timer's tick a number of times and takes a screenshot
// of the window's pixels (off-screen: its bitmap; X11: its back buffer); a
// control may be clicked first (the preset browser's opener, say), and a
// question may be put over the editor (as the instance's message boxes are).
// kt_snapshot --editor and the golden test of the editor window share it.

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CG_Context.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_DialogAlerts.h"
#include "KT_DialogFrontEnd.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace KtEditorSnapshot {

struct Shot {
    std::unique_ptr<KT_CG_Context> context; // null when the editor could not be opened
    bool embedded = false;
    // Where the editor's view was opened: the backend asked for, else (no display for a window) off-screen, and
    // then nothing is captured.
    platform::HostView::Backend backend = platform::HostView::Backend::Offscreen;
};

/** The window's pixels in an off-screen context of the same size. */
inline std::unique_ptr<KT_CG_Context> capture(KT_CocoaEditorWindow& editor)
{
    platform::HostView& view = editor.view().platformView();
    const cg::Rect frame = view.frame();
    const int w = static_cast<int>(frame.w), h = static_cast<int>(frame.h);
    auto context = std::make_unique<KT_CG_Context>(w, h);
    const std::vector<uint8_t> pixels = view.pixels();
    const size_t row = size_t(w) * 4;
    if (pixels.size() < size_t(h) * row)
        return nullptr;
    auto* out = reinterpret_cast<uint8_t*>(context->getBitmap());
    for (int y = 0; y < h; ++y)
        std::memcpy(out + size_t(y) * size_t(context->getRowLength()) * 4, pixels.data() + size_t(y) * row, row);
    return context;
}

/** Clicks the named control in its middle, as a mouse press and release; false when there is none. [main] */
inline bool click(KT_CocoaEditorWindow& editor, const std::string& name)
{
    KT_ViewControl* root = editor.viewMan().getRootControl();
    auto* control = root ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, name.c_str())) : nullptr;
    if (!control)
        return false;
    const KT_Rect* b = control->getPosition();
    const vec2 middle { b->x + b->w / 2, b->y + b->h / 2 };
    control->mouseDown(middle, 0);
    control->mouseUp(middle, 0);
    return true;
}

/** Puts the question asked before a preset is saved over an existing one on the editor, drawn as every message
    box of the instance is while its editor is open; returns at once (nobody waits for the answer). [main] */
inline bool askOverwriteQuestion(KT_CocoaEditorWindow& editor)
{
    const std::vector<std::string> buttons { "Overwrite", "Cancel", "Backup and Save" };
    KT_Dialog::Alert alert { "File already exists",
        "There is already a preset file with the same name. You can overwrite the existing file or create a backup "
        "first.",
        buttons, 0, 0, buttons };
    // As the preset list asks it: Return keeps the existing file.
    alert.defaultButton = KT_Dialog::safeAnswer(alert);
    return KT_Dialog::showDialog(&editor.viewMan(), KT_Dialog::describeAlert(alert, buttons), alert.title, {}, {});
}

/** Opens the editor on the skin folder over the view interface, clicks the controls named in press (none,
    one or several separated by commas), with question puts the overwrite question over it, ticks and
    captures. No picture when the view could not be opened as the backend asked (a display that refuses a window
    gives an off-screen view, not the window's pixels). [main] */
inline Shot shoot(KT_View_Interface& viewInterface, const KT_ProcessDescription& info, const std::string& skinFolder,
    int ticks, platform::HostView::Backend backend, const std::string& press = {}, bool question = false)
{
    KT_CocoaEditorWindow::Options options;
    options.backend = backend;
    options.dataFolder = skinFolder;
    KT_CocoaEditorWindow editor(&viewInterface, nullptr, info, options);
    Shot shot;
    shot.embedded = editor.isEmbedded();
    shot.backend = editor.view().platformView().backend();
    if (!shot.embedded || shot.backend != backend)
        return shot;
    // Each of the comma-separated names is clicked after a tick, so a pane the one before opened is there.
    for (size_t at = 0; at < press.size();) {
        const size_t comma = std::min(press.find(',', at), press.size());
        editor.tick(1);
        if (!click(editor, press.substr(at, comma - at)))
            return shot;
        at = comma + 1;
    }
    if (question) {
        editor.tick(1);
        if (!askOverwriteQuestion(editor))
            return shot;
    }
    editor.tick(std::max(ticks, 1));
    shot.context = capture(editor);
    return shot;
}

} // namespace KtEditorSnapshot
