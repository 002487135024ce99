#pragma once
// Editors whose window the host has hidden: it keeps them, unseen, and goes on
// calling their timer. Nothing that waits for the user is drawn over a hidden
// editor, since its nested loop would wait inside the host's own callback where
// nothing can show the window again: the editor counts as closed for
// questions (its own get no box, those by nobody in particular go elsewhere),
// and the archive job's questions and reports and the engine's messages wait
// until it is shown again. Main thread only.

class KT_ViewMan;

namespace KT_HiddenEditors {

/** The host hid the editor's window or showed it again; shown, an editor that was open when hidden is open
    again (one closed meanwhile stays closed). [main] */
void setHidden(KT_ViewMan& viewMan, bool hidden);
/** Whether the host hid the editor. [main] */
bool isHidden(const KT_ViewMan* viewMan);
/** The editor is torn down: it is forgotten. [main] */
void forget(const KT_ViewMan* viewMan);

} // namespace KT_HiddenEditors
