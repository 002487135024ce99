// How questions reach the user: while the editor view is open every message
// box, archive-job question and open panel of this instance is drawn over it;
// the archive jobs' hooks stay installed while any editor is open and each
// question goes to the editor of the instance that asks.

#include "KT_ViewMan.h"

#include "KT_ArchiveJobs.h"
#include "KT_DialogAlerts.h"
#include "KT_DialogFrontEnd.h"
#include "KT_MessageBox.h"

namespace {

// Editors open in this process: the jobs' hooks are installed with the first and removed with the last.
int sOpenEditors = 0;

void installArchiveHooks()
{
    KT_FileArchive::setMessageBoxFunction([](KT_ViewMan* viewMan, const std::string& message,
                                              const std::string& informative, const std::vector<std::string>& buttons,
                                              int style) {
        return KT_Dialog::showMessageBoxWithButtons(viewMan, { message, 1 }, { informative, 0 }, buttons, style);
    });
    KT_FileArchive::setTranslateFunction([](KT_ViewMan* viewMan, const std::string& text) {
        return viewMan ? viewMan->translate(text.c_str()) : text;
    });
}

void removeArchiveHooks()
{
    KT_FileArchive::setMessageBoxFunction(nullptr);
    KT_FileArchive::setTranslateFunction(nullptr);
}

} // namespace

void KT_ViewMan::editorOpened()
{
    if (mEditorOpen)
        return;
    mEditorOpen = true;
    if (sOpenEditors++ == 0)
        installArchiveHooks();
    KT_Dialog::Host* host = this;
    KT_Dialog::attachEditor(this,
        { [host](const KT_Dialog::Alert& alert) {
             std::vector<std::string> actions = alert.names.empty() ? alert.buttons : alert.names;
             return KT_Dialog::runDrawnAlert(host, alert, actions);
         },
            [host](const std::string& message, const std::optional<KT_Dialog::FileFilter>& filter,
                const std::optional<std::filesystem::path>& startFolder) {
                return KT_Dialog::showOpenFileDialog(host, message, filter, startFolder);
            } });
}

void KT_ViewMan::editorClosed()
{
    if (!mEditorOpen)
        return;
    mEditorOpen = false;
    KT_Dialog::detachEditor(this);
    if (--sOpenEditors == 0)
        removeArchiveHooks();
}
