#pragma once
// What the dialog layer needs of the editor that shows a dialog (the view
// manager implements it) and of the editor view the drawn dialog lies over.
// Main thread only.

#include "KT_Rect.h"

#include <memory>
#include <string>

namespace KT_FileArchive {
class Reader;
}

namespace KT_Dialog {

class Delegate;
struct DrawnBox;

/** The editor view a dialog box is drawn over. Frames use its own coordinates, origin bottom left. */
class DialogView {
public:
    virtual ~DialogView() = default;
    /** The view's frame in its superview (the host area of a dialog). [main] */
    virtual KT_Rect frame() const = 0;
    /** Puts the box on top of the editor (drawn from now on) and takes it off again. [main] */
    virtual void addDialogBox(DrawnBox& box) = 0;
    virtual void removeDialogBox(DrawnBox& box) = 0;
};

/** The editor a dialog belongs to. */
class Host {
public:
    virtual ~Host() = default;
    /** The text in the editor's locale (the key itself when it has none). [main] */
    virtual std::string translate(const char* key) = 0;
    /** Holds the builder of the dialog that is up and routes keys to it, destroying the one held before; the
        builder now held. [main] */
    virtual Delegate* setModalHandler(std::unique_ptr<Delegate> handler) = 0;
    /** Destroys the held builder and ends the modal state. [main] */
    virtual void releaseModalHandler() = 0;
    /** The loaded archive of the selected locale, whose "dialogs" folder holds the descriptions; null when
        there is none (logged by the locale). [main] */
    virtual std::unique_ptr<KT_FileArchive::Reader> getDialogReader();
    /** The editor view dialogs are drawn over; null while no editor window is open. [main] */
    virtual DialogView* getDialogView();
};

} // namespace KT_Dialog
