#pragma once
// Dialogs the editor shows by name (KT_ViewMan::showDialog). A dialog gets a
// map of argument texts keyed by element and property name ("NameText") and,
// when it closes, answers with the pressed button's name and a map of results
// keyed the same way. The described dialogs come with the dialog layer; here
// are the types and the message box. Main thread only.

#include <functional>
#include <map>
#include <string>

namespace KT_Dialog {

using Values = std::map<std::string, std::string>;
/** (pressed button, results). */
using Callback = std::function<void(const std::string& button, const Values& results)>;

/** Button masks and styles of message boxes. */
constexpr int kButtonOk = 1;
constexpr int kStyleInformational = 0;
constexpr int kStyleCritical = 4;

/** Answers a message box (title, text, button mask, style) with the pressed button's bit, or 0 while the box
    stays open; until drawn message boxes exist, tests script the answer. */
using Answerer = std::function<int(const std::string& title, const std::string& text, int buttons, int style)>;

/** Sets the answerer; an empty one restores the default. [main] */
void setAnswerer(Answerer answerer);
/** Shows a message box and returns the pressed button's bit: drawn over the editor opened last, else answered
    by the answerer, else the mask's safe answer (Cancel, else No, else OK), logged. The answerer is asked when
    the box opens and, while it answers 0, again after each slice of a nested run loop on the calling thread's
    loop in the event-tracking mode: timers of the default mode (the editor's view timer, so its tick is not
    re-entered) wait, common-mode timers (the engine's) go on. [main] */
int showMessageBox(const std::string& title, const std::string& text, int buttons, int style);
/** Whether a message box is up on this thread (its nested loop running). [main] */
bool isMessageBoxOpen();

} // namespace KT_Dialog
