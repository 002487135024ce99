#pragma once
// Dialogs the editor shows by name. A dialog gets a map of argument texts keyed
// by element and property name ("NameText") and, when it closes, answers with
// the pressed button's name and a map of results keyed the same way. Whoever
// shows a view manager's dialogs registers as its presenter (the window, or a
// scripted one in the headless editor); without a presenter a dialog is logged
// and never answers. The described dialog layouts come with the dialog layer.
// Main thread only.

#include <functional>
#include <map>
#include <string>

namespace KT_Dialog {

using Values = std::map<std::string, std::string>;
/** (pressed button, results). */
using Callback = std::function<void(const std::string& button, const Values& results)>;

class Presenter {
public:
    virtual ~Presenter() = default;
    /** Shows the dialog; the callback runs once when it closes (not at all when it is abandoned). */
    virtual void presentDialog(const std::string& name, const Callback& callback, const Values& arguments) = 0;
};

/** Makes presenter show the dialogs of that view manager (null: none any more). [main] */
void setPresenter(const void* viewMan, Presenter* presenter);
/** Shows the named dialog for the view manager through its presenter; logged when it has none. Whether a
    presenter took it. [main] */
bool showDialog(const void* viewMan, const char* name, Callback callback, const Values& arguments);

/** Button masks and styles of message boxes. */
constexpr int kButtonOk = 1;
constexpr int kStyleInformational = 0;
constexpr int kStyleCritical = 4;

/** Answers a message box (title, text, button mask, style) with the pressed button's bit, or 0 while the box
    stays open; until drawn message boxes exist, tests script the answer. */
using Answerer = std::function<int(const std::string& title, const std::string& text, int buttons, int style)>;

/** Sets the answerer; an empty one restores the default. [main] */
void setAnswerer(Answerer answerer);
/** Shows a message box and returns the pressed button's bit; the first button of the mask without an
    answerer. The answerer is asked when the box opens and, while it answers 0, again after each slice of a
    nested run loop on the calling thread's loop in the event-tracking mode: timers of the default mode (the
    editor's view timer, so its tick is not re-entered) wait, common-mode timers (the engine's) go on. [main] */
int showMessageBox(const std::string& title, const std::string& text, int buttons, int style);
/** Whether a message box is up on this thread (its nested loop running). [main] */
bool isMessageBoxOpen();

} // namespace KT_Dialog
