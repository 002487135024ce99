#pragma once
// Message boxes and the open-file panel: modal, they block the calling
// (main) thread in a nested run loop until answered. This is the one place
// that decides how a question reaches the user: an open editor attaches
// itself here and asks over its own view; a question asked for by nobody in
// particular goes to the editor opened last (a note, one button, is only
// logged). With no editor open a box gets
// its safe answer ("Cancel", else "No", else "Stop", else "Skip", else its
// single button), never the destructive one, and the panel chooses nothing,
// each logged with the question. An answerer set here stands in for the user
// (tests script it). Main thread only.

#include "KT_Dialog.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KT_Dialog {

/** Button masks: 1 "OK"; 3 "OK", "Cancel"; 12 "Yes", "No"; 14 "Yes", "No", "Cancel". Result bits: OK 1,
    Cancel 2, Yes 4, No 8. */
constexpr int kButtonCancel = 2;
constexpr int kButtonYes = 4;
constexpr int kButtonNo = 8;
/** Styles: 3 the alert's default (warning), 4 critical, anything else informational. */
constexpr int kStyleWarning = 3;
/** Added to a style: Return presses the box's safe answer ("Cancel", "No", "Stop", "Skip"), not its first
    button, and no button is the default when it offers none of these. For a question whose first answer
    destroys what is stored (an overwrite): a user who only confirms with Return keeps it. */
constexpr int kStyleSafeDefault = 0x100;

/** The filter of the open panel: extensions with their leading dot (".wav"); the description is not
    shown. */
struct FileFilter {
    std::string description;
    std::vector<std::string> extensions;
};

/** A box as it is shown. */
struct Alert {
    std::string title;
    std::string text;
    /** The labels as shown (translated where a locale was given), in order. */
    std::vector<std::string> buttons;
    int style = kStyleInformational;
    /** The mask of a box with a mask; 0 for a box with its caller's labels. */
    int mask = 0;
    /** The buttons' untranslated names (the keys of the labels), in order; empty when the labels are the
        names. */
    std::vector<std::string> names {};
    /** The index of the button Return presses, drawn as the default; -1 for none. */
    int defaultButton = 0;
};

/** The index of the button a box gets when nobody can be asked: "Cancel" where offered, else "No", else
    "Stop", else "Skip", else its only button; -1 when it offers none of these (nothing is done). [any] */
int safeAnswer(const Alert& alert);

/** How an open editor asks over its own view: ask draws the box and returns the pressed button's index;
    chooseFile runs the open panel over it. */
struct EditorAsker {
    std::function<int(const Alert& alert)> ask;
    std::function<std::optional<std::filesystem::path>(const std::string& message,
        const std::optional<FileFilter>& filter, const std::optional<std::filesystem::path>& startFolder)>
        chooseFile;
};
/** An editor opened (editor names it, for detaching): questions without an editor of their own are asked over
    the one attached last. [main] */
void attachEditor(const void* editor, EditorAsker asker);
/** The editor closed: it is asked no more. [main] */
void detachEditor(const void* editor);
/** How many editors are attached. [main] */
size_t attachedEditorCount();

/** Presses a button of an open box: its index, or -1 while the box stays open. */
using AlertAnswerer = std::function<int(const Alert& alert)>;
/** Sets the answerer; an empty one restores the default. [main] */
void setAlertAnswerer(AlertAnswerer answerer);

/** Shows a box and returns the index of the pressed button: a question drawn over the editor attached last,
    else answered by the answerer, else the safe answer (-1 when there is none). [main] */
int runAlert(const Alert& alert);
/** A box that has no editor to be drawn over: the answerer is asked when the box opens and, while it answers
    -1, after each slice of a nested run loop on the calling thread's loop in the event-tracking mode
    (default-mode timers, the editor's view timer, wait; common-mode timers, the engine's, go on); without an
    answerer the safe answer, logged. [main] */
int answerWithoutEditor(const Alert& alert);
/** runAlert for a box its caller draws: after each slice pressed gives the index the user pressed on it (-1
    while open) before the answerer is asked; without an answerer the loop runs until pressed. [main] */
int runAlert(const Alert& alert, const std::function<int()>& pressed);
/** Whether an answerer stands in for the user. [main] */
bool hasAlertAnswerer();

/** The labels and result bits of a mask; an unknown mask shows mask 1. [any] */
std::vector<std::pair<std::string, int>> buttonsOfMask(int mask);

/** The open panel as it is shown. */
struct OpenPanel {
    std::string message;
    std::filesystem::path folder;
    /** The sub-folders to open and the files the filter passes, sorted by name. */
    std::vector<std::filesystem::path> entries;
};
/** Answers an open panel: a path (a listed file, or a folder to open and list), or none to cancel. */
using OpenPanelAnswerer = std::function<std::optional<std::filesystem::path>(const OpenPanel& panel)>;
/** Sets the answerer; an empty one restores the default. [main] */
void setOpenPanelAnswerer(OpenPanelAnswerer answerer);
bool hasOpenPanelAnswerer();
/** Asks the panel answerer (none without one). [main] */
std::optional<std::filesystem::path> answerOpenPanel(const OpenPanel& panel);
/** The folder's entries as the panel lists them. [main] */
std::vector<std::filesystem::path> listOpenPanelEntries(const std::filesystem::path& folder,
    const std::optional<FileFilter>& filter);
/** Lets the user pick one file (not a folder) that passes the filter, starting in the folder (the home folder
    when none or not a directory), over the editor attached last; the chosen path, or none when cancelled.
    Without an editor: chooseFileWithoutEditor. [main] */
std::optional<std::filesystem::path> showOpenFileDialog(const std::string& message,
    const std::optional<FileFilter>& filter = std::nullopt,
    const std::optional<std::filesystem::path>& startFolder = std::nullopt);
/** The panel without an editor: the panel answerer picks, or nothing is chosen (logged). [main] */
std::optional<std::filesystem::path> chooseFileWithoutEditor(const std::string& message,
    const std::optional<FileFilter>& filter = std::nullopt,
    const std::optional<std::filesystem::path>& startFolder = std::nullopt);

} // namespace KT_Dialog
