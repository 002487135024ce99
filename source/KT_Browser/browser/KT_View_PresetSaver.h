#pragma once
// The preset browser's small "save" field. Unbound ("MPreset" port free) it
// stands for the whole patch: a click opens the save dialog of the current
// patch format, a Command-click saves over the current preset and may step on,
// a Control-click opens the format menu. Bound to a module's preset-name text
// parameter it stands for that module: it shows the module's preset name,
// attaches the browser's folder tree and selector to the module, toggles its
// client pane and offers the module menu (copy and paste of the module's
// settings, also between plug-in instances of the process, save, reveal, load).
// In both modes it takes one dropped preset file of its list's kind and loads
// it. Main thread only, except the module settings clipboard (see below).

#include "KT_DragDrop.h"
#include "KT_ViewControl.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;
class PresetListItem;
struct KT_parameter;

/** Removes the control bytes a dialog field may carry (every byte below 32 but tab, line feed and carriage
    return, and 127; each logged as "illegal code %d. ignored because it's < 32"), keeps UTF-8 sequences, then
    trims white space at both ends. The result may be empty. [any] */
std::string cleanDialogName(const std::string& text);

/** Whether a cleaned name may become a preset file name in the selected folder: not ".", not "..", and
    without "/" or NUL. [any] */
bool isSafeSaveName(const std::string& name);

/** The module settings one saver copied, for the savers of every plug-in instance of the process. Editors of
    two instances may run on different threads, so every access goes through the record's mutex. */
class ModuleSettingsClipboard {
public:
    struct Content {
        /** The copying saver's module name in preset-folder form. */
        std::string module;
        std::string presetName;
        std::vector<uint8_t> state;
    };
    /** Replaces the content. [any] */
    static void store(Content content);
    /** A copy of the content; empty when nothing was copied. [any] */
    static std::optional<Content> load();
    /** Whether the content's module equals the preset-folder name byte for byte. [any] */
    static bool holdsModule(const std::string& presetFolderName);
    /** Forgets the content (tests). [any] */
    static void clear();
};

class KT_View_PresetSaver : public KT_ViewControl, public KT_DragDrop::Receiver {
public:
    static constexpr const char* kTypeName = "PresetSaver";
    enum Port : int { kPortPreset = 0, kPortFormat = 1, kPortLockable = 2 };
    enum ColourSlot : int { kBackground = 0, kBorder, kText, kBackgroundHilite, kTextHilite };
    /** The list that stands for the whole patch. */
    static constexpr const char* kPatchList = "Presets";

    /** A saver of the view manager with the bounds, in patch mode, named "PresetSaver <id>". [main] */
    KT_View_PresetSaver(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_PresetSaver() override;
    /** Binds the creator to the "PresetSaver" row of the registry (26 x 12, flags 0x1700, category 1). [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "openBrowserOption", "canCopyPaste", "canSave" (booleans, default YES). [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Port 0 with a parameter binds the module (module mode); every port then goes to the base. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 1 mirrors the patch format into the view interface; port 0 shows the text. [main] */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    /** Patch mode: format menu (Control), save over (Command), save dialog; module mode: see the module
        branch. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void draw(KT_Context* context) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** The base lines, then the "clientpane" line. [main] */
    void outputProperties(std::FILE* file) override;
    /** The base handling, then "clientpane" (the control of that name under the root, or none). [main] */
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    void addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers) override;

    // Drop target ------------------------------------------------------------------------------------
    /** Stores the refusing feedback as the session's entry feedback. [main] */
    void dragEntered(KT_DragDrop::Session* session) override;
    /** Accepts exactly one compatible preset path of a one-item clipboard with the generic operation. */
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session*) override {}
    /** Loads the one dropped file and sends its name to port 0; whether a file was loaded. [main] */
    bool handleDrop(KT_DragDrop::Session* session) override;

    // Patch mode -------------------------------------------------------------------------------------
    /** The format menu, then the tag pane entry; the menu's result. [main] */
    int presetOptionsMenu(vec2 point, int modifiers);
    /** The one-field dialog of the host's native format. [main] */
    void saveNativePatch();
    /** The four-field dialog (name, author, description, usage). [main] */
    void saveZ2IPatch();

    // Module mode ------------------------------------------------------------------------------------
    /** The module menu; its result. [main] */
    int moduleOptionsMenu(vec2 point, int modifiers);
    /** Puts the module's settings and its preset name on the module settings clipboard. [main] */
    void copy();
    /** Loads the clipboard's settings into the module (an undo step first) when they fit it. [main] */
    void paste();
    /** Whether the clipboard holds settings of a module with this module's preset folder. [main] */
    bool canPaste() const;
    /** The dialog that saves the module's settings under a name. [main] */
    void saveModule();
    /** Reveals the current module preset's file, else the module's preset folder. [main] */
    void showInFinder();
    /** Loads the row (an undo step first) and shows its name; the result of setPortText. [main] */
    bool loadModulePreset(const PresetListItem& row);
    /** Sends the text to the port's text parameter, cut at a whole UTF-8 character to fit the parameter's
        maximum less one byte (an empty text for a maximum of 0); false when the port is unbound. [main] */
    bool setPortText(int port, const std::string& text);

    // State a test, the selector or the browser reads --------------------------------------------------
    const std::string& getModuleName() const { return moduleName; }
    const std::string& getModuleShortName() const { return moduleShortName; }
    const std::string& getDisplayedName() const { return displayedName; }
    int getFormatIndex() const { return formatIndex; }
    KT_ViewControl* getClientPane() const { return clientPane.get(); }
    void setClientPane(KT_ViewControl* pane) { clientPane.reset(pane); }
    bool isModuleMode() const;
    /** What "Show in Finder" calls; the desktop's by default, tests record. */
    using RevealFunction = std::function<bool(const std::string& path)>;
    void setRevealFunction(RevealFunction reveal) { revealFunction = std::move(reveal); }

    bool openBrowserOption = true;
    bool canCopyPaste = true;
    bool canSave = true;

private:
    ModulePresetList* findList(const std::string& name) const;
    /** Binds the engine's "PCore" "PForm" to port 1 when it is free; whether port 1 is bound then. */
    bool bindFormatPort();
    int patchClick(int modifiers, ModulePresetList* list);
    int moduleClick(vec2 point, int modifiers);
    /** The save name refused with the list's message box when it could leave the selected folder. */
    static bool refuseUnsafeName(const ModulePresetList& list, const std::string& name);

    KT_ControlRef<KT_ViewControl> clientPane;
    std::string moduleName = kPatchList;
    std::string moduleShortName;
    std::string displayedName = ".!.";
    int32_t textAlignment = 1;
    int32_t textVAlignment = 1;
    float fontSize = 9.0f;
    float textOffset = -2.0f;
    int32_t formatIndex = 1;
    RevealFunction revealFunction;
};
