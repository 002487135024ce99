// The setup-script reader: one pass over the text, each line applied at once.

#include "KT_ViewMan.h"

#include "KT_Colour.h"
#include "KT_Cursor.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Preferences.h"
#include "KT_ScriptLine.h"
#include "KT_ShapeFactory.h"
#include "KT_ViewControl.h"
#include "KT_View_StackGraphic.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The reader's two references, shared by every view and by nested reads (an INCLUDE or THEME line resets
// them and the outer text goes on with what the inner one left). Main thread only.
KT_ViewControl* sLastControl = nullptr;
// This is the naming scope that findScriptTarget searches before the whole tree. A CONTROL line
// moves it to the new control's parent if that parent is a naming scope. A PROPERTY line moves it
// to the nearest scope at or above its target.
KT_ViewControl* sCurrentScope = nullptr;

// The readers below take a null result to mean that the attribute is absent, and decide for
// themselves whether the line can go on without it.
const char* text(KT_SetupLine& line, const char* name)
{
    return getSetupAttribute(line, name, KT_SetupValue::Text, nullptr);
}

// An absent attribute and a written 0 both give 0, so a caller cannot tell them apart.
int firstInteger(KT_SetupLine& line, const char* name)
{
    int count = 0;
    getSetupAttribute(line, name, KT_SetupValue::Integer, &count);
    return count > 0 ? line.integers[0] : 0;
}

// A null start gives null, so callers may pass mRoot before a tree exists. The cast also turns a
// found object that is not a control into null.
KT_ViewControl* findControl(KT_ViewControl* start, const char* name)
{
    return start ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(start, name)) : nullptr;
}

} // namespace

void KT_ViewMan::resetScriptReader()
{
    // Without a tree both references become null. The first CONTROL line then finds no parent and
    // its control becomes the root.
    sLastControl = mRoot;
    sCurrentScope = mRoot;
}

void KT_ViewMan::forgetScriptReader()
{
    // A view that goes must not leave the shared references pointing into its tree.
    sLastControl = nullptr;
    sCurrentScope = nullptr;
}

KT_Graphic* KT_ViewMan::createShapeGraphic(const char* type, int theme)
{
    return createGraphicByType(type, this, theme);
}

void KT_ViewMan::broadcastScriptLine(KT_SetupLine& line)
{
    // The record goes out by pointer and parseGuiScript refills it for the next line, so a
    // receiver that wants to keep anything from it must copy it during this call.
    sendMessage(0, kMessageScriptLine, line.tokenCount + 1, &line);
}

// Lines take effect in text order, so a name must be defined before a line that refers to it.
// Nested reads come back through this method with a record of their own, which leaves the outer
// line and position untouched.
void KT_ViewMan::parseGuiScript(const char* script, int length, bool editable)
{
    // The reset comes before the check for an empty script, so even an empty read leaves both
    // references at the root.
    resetScriptReader();
    if (!script || length <= 0)
        return;
    // One record for the whole read: the record is large and the reader allocates nothing per line.
    auto line = std::make_unique<KT_SetupLine>();
    int position = 0;
    while (position < length) {
        // readSetupLine returns the position where the next line starts, and the loop ends once
        // that reaches length.
        position = readSetupLine(position, script, length, *line);
        const char* keyword = line->keyword();
        // A line whose keyword starts with a dot is not handled here. It is offered to the control
        // tree as a message instead.
        if (keyword[0] == '.') {
            broadcastScriptLine(*line);
            continue;
        }
        // This skips a blank keyword (0) and ones that start with '*' (42), '/' (47) or a digit.
        // The cast keeps bytes from 0x80 up from turning negative; they go on to the comparisons
        // below and match nothing.
        if (static_cast<unsigned char>(keyword[0]) < 'A')
            continue;
        // Keywords are compared with case, and an unknown one is ignored without a log entry.
        // COLOUR and COL_ELEMENT share a reader: the character at index 3 is 'O' in the first and
        // '_' in the second, which sets the element argument.
        if (std::strcmp(keyword, "CONTROL") == 0)
            readControlLine(*line, editable);
        else if (std::strcmp(keyword, "PROPERTY") == 0)
            readPropertyLine(*line);
        else if (std::strcmp(keyword, "PARAMETER") == 0)
            readParameterLine(*line);
        else if (std::strcmp(keyword, "LISTENER") == 0)
            readListenerLine(*line);
        else if (std::strcmp(keyword, "COLOUR") == 0 || std::strcmp(keyword, "COL_ELEMENT") == 0)
            readColourLine(*line, editable, keyword[3] == '_');
        else if (std::strcmp(keyword, "GRAPHIC") == 0)
            readGraphicLine(*line, editable);
        else if (std::strcmp(keyword, "GR_PROPERTY") == 0)
            readGraphicPropertyLine(*line);
        else if (std::strcmp(keyword, "CURSOR") == 0)
            readCursorLine(*line);
        else if (std::strcmp(keyword, "DEFAULT") == 0)
            readDefaultLine(*line);
        else if (std::strcmp(keyword, "V_PROPERTY") == 0)
            setViewProperty(text(*line, "name"), firstInteger(*line, "id"), text(*line, "value"));
        else if (std::strcmp(keyword, "INCLUDE") == 0)
            readIncludeLine(*line);
        else if (std::strcmp(keyword, "ALTERNATIVE") == 0)
            readAlternativeLine(*line);
        else if (std::strcmp(keyword, "THEME") == 0)
            readThemeLine(*line);
    }
}

// The control is created and named first, then attached under its parent, and last recorded as the
// reader's current control. A missing type, or a type createControl cannot make, ends the line
// before either reference changes.
void KT_ViewMan::readControlLine(KT_SetupLine& line, bool editable)
{
    const char* type = text(line, "type");
    if (!type)
        return;
    const std::string typeName = type;
    const char* nameText = text(line, "name");
    const std::string name = nameText ? nameText : "";
    int count = 0;
    getSetupAttribute(line, "bounds", KT_SetupValue::Float, &count);
    KT_Rect bounds { line.floats[0], line.floats[1], line.floats[2], line.floats[3] };
    // The rounded box is used for the log entry alone; the control gets the bounds as written. For
    // '10 20 100.5 50' the width becomes ceil(110.5) - 10 = 101, the sum is 0.5 and the line is
    // reported.
    if (count > 0) {
        const float x = std::floor(bounds.x);
        const float y = std::floor(bounds.y);
        const float w = std::ceil(bounds.x + bounds.w) - x;
        const float h = std::ceil(bounds.y + bounds.h) - y;
        const float off = (x - bounds.x) + (y - bounds.y) + (w - bounds.w) + (h - bounds.h);
        if (off != 0.0f) {
            debugPrint("Crazy Bounds - %s", name.c_str());
            bounds.print("Bounds");
        }
    }
    // Without a bounds attribute a null pointer is passed, which leaves the size to createControl.
    KT_ViewControl* control = createControl(typeName.c_str(), count > 0 ? &bounds : nullptr);
    if (!control)
        return;
    // Just the kEditMode bit is set or cleared; the other bits of the edit state are kept.
    if (editable) {
        control->setEditState(control->getEditState() | KT_ViewControl::kEditMode);
    } else {
        control->setEditFlags(false, true, false);
        control->setEditState(control->getEditState() & ~KT_ViewControl::kEditMode);
    }
    if (!name.empty())
        control->setName(name.c_str());
    int masks = 0;
    getSetupAttribute(line, "layerMask", KT_SetupValue::Hex, &masks);
    // An absent mask becomes -1, which has every bit set and equals a written 'ffffffff'.
    const int layerMask = masks > 0 ? static_cast<int>(line.hex[0]) : -1;

    const char* parentText = text(line, "parent");
    const std::string parentName = parentText ? parentText : "";
    KT_ViewControl* parent = nullptr;
    // The last control and its ancestors are tried before the whole tree, so if two panes share a
    // name, the one that encloses the current position in the script wins. A sibling of the last
    // control finds its parent at the second step of this walk.
    if (parentText) {
        for (KT_ViewControl* c = sLastControl; c && !parent; c = c->parentControl())
            if (parentName == c->getName())
                parent = c;
        if (!parent)
            parent = findControl(mRoot, parentName.c_str());
    }
    // A line without a parent attribute lands here too, as does the first control of an empty
    // tree. In that last case mRoot is null and the branch below makes the control the root.
    if (!parent) {
        debugPrint(KT_LogLevel::warning, "CONSISTENCY ERROR: Control %s wants parent %s, but couldn't find it", name.c_str(),
            parentName.c_str());
        parent = mRoot;
    } else if (parent->getViewManager() != this) {
        debugPrint("NOT SAME VIEWMAN - newParent->getViewMan() != this");
    }
    if (parent) {
        parent->addControl(control, layerMask, true);
        // A pane reads mask -1 as its current layer alone; a script line means every layer.
        control->setLayerMask(layerMask);
    } else {
        // No tree yet: the control becomes the root.
        control->setLayerMask(layerMask);
        addControl(control, nullptr);
    }
    // The next CONTROL line starts its parent search here, and findScriptTarget tries this control
    // first.
    sLastControl = control;
    // A parent that is no naming scope leaves the earlier scope in force.
    if (parent && parent->isNamingScope())
        sCurrentScope = parent;
}

// The search goes from narrow to wide: the last control, then the current scope if inScope is set,
// then the whole tree. With duplicate names, the control just created therefore gets the lines
// that follow it.
KT_ViewControl* KT_ViewMan::findScriptTarget(const char* name, bool inScope)
{
    if (sLastControl && std::strcmp(sLastControl->getName(), name) == 0)
        return sLastControl;
    if (inScope)
        if (KT_ViewControl* found = findControl(sCurrentScope, name))
            return found;
    return findControl(mRoot, name);
}

void KT_ViewMan::readPropertyLine(KT_SetupLine& line)
{
    const char* controlName = text(line, "control");
    if (!controlName)
        return;
    KT_ViewControl* target = findScriptTarget(controlName, true);
    if (!target)
        return;
    // The target becomes the last control, so a CONTROL line after this one looks for its parent
    // from here.
    sLastControl = target;
    sCurrentScope = mRoot;
    // The walk starts at the target itself, so a target that is a naming scope becomes the current
    // scope. If none is found on the way up, the root stays the scope.
    for (KT_ViewControl* c = target; c; c = c->parentControl()) {
        if (c->isNamingScope()) {
            sCurrentScope = c;
            break;
        }
    }
    const int id = firstInteger(line, "id");
    const char* name = text(line, "name");
    const char* value = text(line, "value");
    target->setProperty(name, id, value);
}

void KT_ViewMan::readParameterLine(KT_SetupLine& line)
{
    const char* controlName = text(line, "control");
    if (!controlName)
        return;
    // PARAMETER lines skip the scope step and leave both references as they are, unlike PROPERTY
    // lines.
    KT_ViewControl* target = findScriptTarget(controlName, false);
    if (!target)
        return;
    const char* valueString = text(line, "valuestring");
    // The value 'generic' means the same as no valuestring at all.
    if (valueString && std::strcmp(valueString, "generic") == 0)
        valueString = nullptr;
    target->connectParameter(text(line, "port"), text(line, "module"), text(line, "parameter"), valueString);
}

// Both controls are looked up from the root and must already exist, so a LISTENER line has to come
// after the CONTROL lines of both ends. If a control or port is missing, the line has no effect.
void KT_ViewMan::readListenerLine(KT_SetupLine& line)
{
    const char* controlName = text(line, "control");
    const char* otherName = text(line, "listento");
    KT_ViewControl* control = controlName ? findControl(mRoot, controlName) : nullptr;
    KT_ViewControl* other = otherName ? findControl(mRoot, otherName) : nullptr;
    if (!control || !other)
        return;
    const char* port = text(line, "port");
    const char* extPort = text(line, "extport");
    const int slot = port ? control->findListener(port) : -1;
    KT_ViewControlPort* provider = extPort ? other->findPort(extPort) : nullptr;
    if (slot >= 0 && provider)
        control->setListener(slot, provider);
}

void KT_ViewMan::readColourLine(KT_SetupLine& line, bool editable, bool element)
{
    const char* nameText = text(line, "name");
    KT_Colour* parent = nullptr;
    // An element needs a parent colour that was defined earlier; otherwise the line is dropped.
    if (element) {
        const char* parentName = text(line, "parent");
        parent = parentName ? findColour(parentName) : nullptr;
        if (!parent)
            return;
    }
    int count = 0;
    getSetupAttribute(line, "rgba", KT_SetupValue::Hex, &count);
    const uint32_t rgba = count > 0 ? line.hex[0] : 0;
    // A fully transparent black cannot be defined by a script: rgba 0 reads as absent.
    if (!nameText || rgba == 0)
        return;
    const std::string name = nameText;
    // A name that is already known keeps its colour object and changes just the value, so whatever
    // refers to that object follows the new colour. Its parent and edit flags stay as they were.
    KT_Colour* colour = findColour(name.c_str());
    if (!colour) {
        colour = new KT_Colour(this, name.c_str(), rgba);
        // A new element hangs under its parent colour, while a plain colour goes into the view's
        // own list.
        if (element) {
            colour->setHost(mObjectHost);
            parent->add(colour);
        } else {
            addColour(colour);
        }
        if (!editable)
            colour->setEditFlags(true, true, false);
    } else {
        colour->setRGBA(rgba);
    }
    if (element)
        colour->isElement = true;
    int locations = 0;
    getSetupAttribute(line, "location", KT_SetupValue::Float, &locations);
    if (locations > 0)
        colour->setLocation(line.floats[0]);
}

void KT_ViewMan::readGraphicLine(KT_SetupLine& line, bool editable)
{
    const char* typeText = text(line, "type");
    if (!typeText)
        return;
    const std::string type = typeText;
    const char* nameText = text(line, "name");
    const std::string name = nameText ? nameText : "";
    const int path = firstInteger(line, "path");
    KT_Graphic* graphic = findGraphicInTheme(name.c_str());
    // A 'png' graphic is not created from a script line. If one with this name exists, the line
    // just sets its edit flags.
    if (!graphic && type != "png") {
        graphic = createShapeGraphic(type.c_str(), mThemeIndex);
        // The type 'stack' is made here when the shape factory returns nothing for it.
        if (!graphic && type == "stack")
            graphic = new KT_View_StackGraphic(this, mThemeIndex);
        if (graphic) {
            graphic->setName(name.c_str());
            addGraphic(graphic);
            graphic->setPathIndex(path);
        }
    }
    // These flags also reach a graphic that existed before, whose type and path index the line
    // leaves alone.
    if (graphic)
        graphic->setEditFlags(editable, !editable, false);
}

void KT_ViewMan::readGraphicPropertyLine(KT_SetupLine& line)
{
    const char* graphicName = text(line, "graphic");
    // The graphic must have been defined before this line, or the property is dropped.
    KT_Graphic* graphic = graphicName ? findGraphicInTheme(graphicName) : nullptr;
    if (!graphic)
        return;
    const int id = firstInteger(line, "id");
    graphic->setProperty(text(line, "name"), id, text(line, "value"));
}

void KT_ViewMan::readCursorLine(KT_SetupLine& line)
{
    const char* name = text(line, "name");
    int hotspots = 0;
    getSetupAttribute(line, "hotspot", KT_SetupValue::Float, &hotspots);
    if (!name || hotspots == 0)
        return;
    // The hotspot is copied out before size is read, because both attributes arrive in line.floats
    // and the second would overwrite the first. A single number gives x, and y becomes 0.
    const vec2 hotspot { line.floats[0], hotspots > 1 ? line.floats[1] : 0.0f };
    const std::string cursorName = name;
    const char* graphicName = text(line, "graphic");
    KT_Graphic* graphic = graphicName ? findGraphicInTheme(graphicName) : nullptr;
    int sizes = 0;
    getSetupAttribute(line, "size", KT_SetupValue::Float, &sizes);
    const vec2 size = sizes > 0 ? vec2 { line.floats[0], sizes > 1 ? line.floats[1] : 0.0f } : vec2 { 0, 0 };
    // The last argument tells the cursor whether a size was given, since 0 by 0 stands in for a
    // missing one.
    addCursor(KT_Cursor(cursorName, graphic, hotspot, size, sizes > 0));
}

void KT_ViewMan::readDefaultLine(KT_SetupLine& line)
{
    const char* type = text(line, "type");
    const char* property = text(line, "property");
    const char* value = text(line, "value");
    // Each missing attribute is logged before the return, so one read shows everything the line
    // lacks.
    if (!type)
        debugPrint("type NULL");
    if (!property)
        debugPrint("property NULL");
    if (!value)
        debugPrint("value NULL");
    if (!type || !property || !value)
        return;
    setPreference(type, property, value, firstInteger(line, "id"), 2, false);
}

void KT_ViewMan::setViewProperty(const char* name, int id, const char* value)
{
    if (!name)
        return;
    if (std::strcmp(name, "ObjectInstance") == 0) {
        // strtol gives 0 for text that does not start with a number, the same as for a missing
        // value.
        mObjectInstance = value ? static_cast<int>(std::strtol(value, nullptr, 10)) : 0;
    } else if (std::strcmp(name, "Author") == 0) {
        setAuthor(value);
    } else if (std::strcmp(name, "Preference") == 0 && value) {
        KT_Preferences::parsePreferenceValue(id, value, getPreferencesStorage());
    }
}

void KT_ViewMan::readIncludeLine(KT_SetupLine& line)
{
    const char* fileName = text(line, "filename");
    if (!fileName || !isSafeScriptName(fileName))
        return;
    // The included text is read completely before the outer script goes on. The name 'default' is
    // not a file name here: includeSetup resolves it through the engine and the preferences.
    includeSetup(std::string(fileName).c_str());
}

void KT_ViewMan::readAlternativeLine(KT_SetupLine& line)
{
    const char* fileName = text(line, "filename");
    const char* name = text(line, "name");
    if (!fileName || !name || !isSafeScriptName(fileName))
        return;
    // This registers the file under a name with theme index 0 and reads nothing. The file name
    // stays relative, and applyTheme later joins it to the Scripts folder.
    addScript(fileName, name, 0, false);
}

void KT_ViewMan::readThemeLine(KT_SetupLine& line)
{
    const char* name = text(line, "name");
    if (!name)
        return;
    const KT_ScriptRecord* script = findScript(name);
    if (!script) {
        debugPrint(KT_LogLevel::warning, "Script doesn't exist, can't load Theme");
        return;
    }
    // The nested read may register further scripts through ALTERNATIVE lines, so the values are
    // copied and do not depend on the list staying unchanged.
    const KT_ScriptRecord entry = *script;
    // The index is set before the script is read, because GRAPHIC lines create their graphics with
    // mThemeIndex.
    mThemeIndex = entry.themeIndex;
    // Entries with index 0 hold names relative to the Scripts folder, which includeSetup joins.
    // Theme entries from scanScripts hold the path found on disk and are loaded directly, as not
    // editable.
    if (entry.themeIndex == 0)
        includeSetup(entry.file.string().c_str());
    else
        loadSetup(entry.file.string(), 0, nullptr);
}

bool KT_ViewMan::isSafeScriptName(const char* fileName)
{
    // Setup files come from skins users download: a name must stay inside the Scripts folder.
    const std::filesystem::path path(fileName);
    bool safe = !path.is_absolute() && fileName[0] != '/' && fileName[0] != '\\';
    // Whole path elements are compared, so 'sub/../a.txt' is refused while 'a..b.txt' passes.
    for (const auto& element : path)
        if (element == "..")
            safe = false;
    // Where the backslash is no path separator, '..\a.txt' is one single element to the loop
    // above, so that spelling is tested on the raw text.
    if (std::strstr(fileName, "\\..") || std::strncmp(fileName, "..\\", 3) == 0)
        safe = false;
    if (!safe)
        debugPrint(KT_LogLevel::error, "ERROR: setup file name '%s' leaves the Scripts folder; not read", fileName);
    return safe;
}
