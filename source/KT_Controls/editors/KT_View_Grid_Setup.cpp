// The module grid's outward side: its properties, the client links with their setup lines and edit-menu
// entries, and the framework messages it follows.

#include "KT_View_Grid.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_ControlHelpers.h"
#include "KT_EditorControlSetup.h"
#include "KT_NumberText.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"
#include "KT_View_Rack.h"
#include "KT_View_StackedRack.h"

#include <cstring>
#include <iterator>

namespace {

// A name's index is the stored value, so the order must stay in step with the 0 to 2 range of
// "TextAlign": 1, its default, is "center".
constexpr char kAlignNames[][32] = { "left", "center", "right", "" };

// The cast holds only while ItemName is laid out exactly like a row of 32 chars. If either changes
// alone, a reader would step through the names at the wrong stride.
const KT_View_Property::ItemName* items(const char (*names)[32])
{
    return reinterpret_cast<const KT_View_Property::ItemName*>(names);
}

/** The modulator a modulation rack's child stands for, from the child's name: the last word, or the last
    two when the last is a single character ("Mod LFO 1" → "LFO 1"; "LFO 1" → "LFO"). */
std::string modulatorNameOf(const std::string& name)
{
    const size_t last = name.rfind(' ');
    if (last == std::string::npos)
        return name;
    // True unless exactly one character follows the last space. "Mod Envelope" has its space at 3
    // and is 12 long, so 5 differs from 12 and "Envelope" comes back.
    if (last + 2 != name.size())
        return name.substr(last + 1);
    // In "Mod LFO 1" the last space is at 7 and the one before at 3, which gives "LFO 1". With a
    // space at position 0, last - 1 would wrap round and search the whole name again, hence the
    // test.
    const size_t before = last > 0 ? name.rfind(' ', last - 1) : std::string::npos;
    if (before != std::string::npos)
        return name.substr(before + 1);
    return name.substr(0, last);
}

} // namespace

void KT_View_Grid::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_Grid>, int(sizeof(KT_View_Grid)), 200,
        100, 0x1700, 1);
}

// Each record holds the address of a field of this grid, so the records must not outlive it. The
// odd spelling "ModuleWitdh" is part of the stored format: outputProperties writes the same
// string, and the two must stay identical.
int KT_View_Grid::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // "DistanceH" and "DistanceV" take their starting values as defaults, so a grid at 8 and 6 writes
    // nothing and reads back the same.
    const P own[] = {
        propertyRecord("Multiselection", P::kBool, &multiselection, 0, 1, 0, 1),
        propertyRecord("ModuleWitdh", P::kFloat, &moduleWidth, 0, 999, 0, 1),
        propertyRecord("ModuleHeight", P::kFloat, &moduleHeight, 0, 999, 0, 1),
        propertyRecord("PinHeight", P::kFloat, &pinHeight, 0, 999, 0, 1),
        propertyRecord("PinWidth", P::kFloat, &pinWidth, 0, 999, 0, 1),
        propertyRecord("PinDistance", P::kFloat, &pinDistance, 0, 999, 0, 1),
        propertyRecord("DistanceH", P::kFloat, &distanceH, 0, 999, 8, 1),
        propertyRecord("DistanceV", P::kFloat, &distanceV, 0, 999, 6, 1),
        propertyRecord("MarginH", P::kFloat, &marginH, 0, 999, 0, 1),
        propertyRecord("MarginV", P::kFloat, &marginV, 0, 999, 0, 1),
        propertyRecord("TextFontSize", P::kFloat, &textFontSize, 0, 999, 0, 1),
        propertyRecord("TextAlign", P::kInt, &textAlign, 0, 2, 1, 1, items(kAlignNames)),
        propertyRecord("NumberWidth", P::kFloat, &numberWidth, 0, 999, 0, 1),
        propertyRecord("NumberFontSize", P::kFloat, &numberFontSize, 0, 999, 0, 1),
        propertyRecord("Is Effect", P::kBool, &isEffect, 0, 1, 0, 1),
        propertyRecord("Target Frame Size", P::kFloat, &targetFrameSize, 0, 10, 1, 0.1f),
    };
    return copyProperties(records, capacity, own, int(std::size(own)));
}

void KT_View_Grid::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (!file)
        return;
    // A grid starts with the sizes at -1 (sized when the view is initialised); 0 is the table's default,
    // which the writer leaves out, so a stored 0 would come back as -1. Write both always.
    for (const auto& [name, value] : { std::pair { "ModuleWitdh", moduleWidth }, { "ModuleHeight", moduleHeight } })
        if (value == 0)
            std::fprintf(file, "\nPROPERTY control='%s' name='%s' id='0' value='%s'", getName(), name,
                KT_STD::DecimalText(0.0, 2).c_str());
    // A client is stored by its name, which linkClient looks up again on loading. An unset link
    // writes no line.
    auto line = [&](const char* property, KT_ViewControl* client) {
        if (client)
            std::fprintf(file, "\nPROPERTY control='%s' name='%s' id='1' value='%s'", getName(), property,
                client->getName());
    };
    // Both kinds of rack share the one property "clientRack", since linkClient tells them apart by
    // the type of the object it finds. If both links are set, the plain rack is the one written.
    line("clientRack", clientRack ? static_cast<KT_ViewControl*>(clientRack.get()) : clientStackedRack.get());
    line("clientPane", clientPane.get());
    line("clientModRack", clientModRack.get());
    line("clientModuleSelector", clientModuleSelector.get());
    line("clientGroups", clientGroups.get());
}

// The base class sees every property first, and the name is then tried as a client link. The
// result of linkClient is ignored because most names are ordinary properties; a null value becomes
// "" so the lookup always gets a string.
void KT_View_Grid::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name)
        linkClient(name, value ? value : "");
}

// Returns true when the name is one of the client properties, even if the wanted object was not
// found, and false for other names. The client is looked up from the root control, so it must
// already be in the tree when the property is set.
bool KT_View_Grid::linkClient(const char* name, const char* value)
{
    KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
    KT_GuiObject* found = root ? KT_GuiObject::findByName(root, value) : nullptr;
    auto woops = [this, value](const char* what) {
        KT_STD::consolePrintf("WOOOPS... %s wants %s %s, but it doesn't exist...\n", getName(), what, value);
    };
    if (std::strcmp(name, "clientRack") == 0) {
        // The cast of a null pointer gives null, so a missing object and one of the wrong type end
        // in the same last branch, which clears both rack links.
        if (auto* rack = dynamic_cast<KT_View_Rack*>(found)) {
            clientRack.reset(rack);
        } else if (auto* stacked = dynamic_cast<KT_View_StackedRack*>(found)) {
            // The plain rack has to go, as outputProperties prefers it and would otherwise save
            // the old link.
            clientRack.reset();
            clientStackedRack.reset(stacked);
        } else {
            clientRack.reset();
            clientStackedRack.reset();
            woops("clientrack");
            // Leaves before commit(), so a failed link is reported but not committed.
            return true;
        }
        commit();
    } else if (std::strcmp(name, "clientPane") == 0) {
        auto* pane = dynamic_cast<KT_ViewControl*>(found);
        clientPane.reset(pane);
        if (!pane) {
            woops("clientpane");
            return true;
        }
        commit();
    } else if (std::strcmp(name, "clientModRack") == 0) {
        auto* stacked = dynamic_cast<KT_View_StackedRack*>(found);
        clientModRack.reset(stacked);
        if (!stacked) {
            woops("client modulation rack");
            return true;
        }
        commit();
    } else if (std::strcmp(name, "clientModuleSelector") == 0) {
        auto* selector = dynamic_cast<KT_View_ModuleSelector*>(found);
        clientModuleSelector.reset(selector);
        // The selector calls back through its delegate, so linking has to work in both directions.
        if (selector)
            selector->delegate = this;
        else
            woops("module selector");
    } else if (std::strcmp(name, "clientGroups") == 0) {
        auto* groups = dynamic_cast<KT_View_Groups::Control*>(found);
        clientGroups.reset(groups);
        if (groups)
            groups->delegate = this;
        else
            woops("groups");
    } else {
        return false;
    }
    return true;
}

bool KT_View_Grid::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // False makes the base class add its entries to the menu already begun here. The caller's own
    // flag is kept for endEditMenu, which closes what beginEditMenu opened.
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    struct Request {
        const char* title;
        const char* typeName;
        KT_ViewControl* current;
        int command;
    };
    // Most entries share one command, because handleMenuItem can tell the link from the type of
    // the chosen control. The modulation rack needs its own: it is a StackedRack too, and would be
    // taken for the main one.
    const Request requests[] = {
        { "Attach Rack", "Rack", clientRack.get(), kCommandAttach },
        { "Attach StackedRack", "StackedRack", clientStackedRack.get(), kCommandAttach },
        { "Attach Pane", nullptr, clientPane.get(), kCommandAttach },
        { "Attach Modulation StackedRack", "StackedRack", clientModRack.get(), kCommandAttachModRack },
        { "Attach Module Selector", KT_View_ModuleSelector::kTypeName, clientModuleSelector.get(), kCommandAttach },
        { "Attach Groups View", KT_View_Groups::Control::kTypeName, clientGroups.get(), kCommandAttach },
    };
    for (const Request& r : requests) {
        const int sub = mView->addSubMenu(0, r.title, nullptr, false);
        // An entry without a type name asks for a menu of layers instead of a menu of controls of
        // one type.
        if (!r.typeName) {
            sendMessage(kFlagControl, kMessageLayerMenu, sub, r.current);
            continue;
        }
        KT_TypeMenuRequest request {};
        // The request starts zeroed and one byte is held back, so the name stays terminated even
        // when it is cut short.
        std::strncpy(request.typeName, r.typeName, sizeof request.typeName - 1);
        request.current = r.current;
        request.command = r.command;
        // The request lives on this stack frame, so the receiver must be finished with it when
        // sendMessage returns.
        sendMessage(kFlagControl, kMessageTypeMenu, sub, &request);
    }
    return endEditMenu(ownMenu);
}

bool KT_View_Grid::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // Index 0 means that nothing was chosen; the call still counts as handled.
    if (!chosenIndex)
        return true;
    if (menuTag == 0)
        return handleSlotCommand(item);
    // Only the low 16 bits of the id hold the command: an id of 0x30005 gives command 5.
    const int command = item ? item->id & 0xFFFF : 0;
    if (menuTag != kEditMenuTag || !item || (command != kCommandAttach && command != kCommandAttachModRack))
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    // The data must have been stored as a KT_ViewControl pointer, since a cast from void* cannot
    // adjust the address of another base class.
    auto* control = static_cast<KT_ViewControl*>(item->data);
    const std::string type = control && control->getTypeName() ? control->getTypeName() : "";
    if (command == kCommandAttachModRack) {
        if (type == "StackedRack")
            clientModRack.reset(dynamic_cast<KT_View_StackedRack*>(control));
    } else if (!control) {
        // The shared command does not say which submenu an entry without a control came from, so
        // the groups, both racks and the pane are released together. The selector and modulation
        // rack links stay.
        clientGroups.reset();
        clientRack.reset();
        clientStackedRack.reset();
        clientPane.reset();
    } else if (type == "Rack") {
        clientRack.reset(dynamic_cast<KT_View_Rack*>(control));
        // The main rack is of one kind or the other, so choosing one kind releases the other.
        clientStackedRack.reset();
    } else if (type == "StackedRack") {
        clientRack.reset();
        clientStackedRack.reset(dynamic_cast<KT_View_StackedRack*>(control));
    } else if (type == "Pane") {
        clientPane.reset(control);
    } else if (type == KT_View_ModuleSelector::kTypeName) {
        clientModuleSelector.reset(dynamic_cast<KT_View_ModuleSelector*>(control));
    } else if (type == KT_View_Groups::Control::kTypeName) {
        clientGroups.reset(dynamic_cast<KT_View_Groups::Control*>(control));
    }
    invalidate();
    return true;
}

void KT_View_Grid::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case kMessageLayerShown:
        if (KT_View_StackedRack* mod = clientModRack.get())
            mod->relayoutIfMisplaced();
        break;
    case kMessagePresetChanged:
        clearSelection();
        groupHighlight.reset();
        break;
    case kMessageViewInitialized:
        // A negative width means that no size was loaded, so one is worked out from the bounds.
        // With 4 lanes, a width of 400, no margin and a distance of 8, it is (400 - 32) / 4 = 92,
        // and the pin distance is then 23. Loaded sizes are left alone.
        if (moduleWidth < 0) {
            const float lanes = float(grid.numLanes);
            const float slots = float(grid.numSlots);
            // An empty grid keeps its height: there is no slot to share it.
            moduleWidth = lanes > 0 ? (mBounds.w - 2 * marginH - distanceH * lanes) / lanes : moduleWidth;
            if (slots > 0)
                moduleHeight = (mBounds.h - 2 * marginV - distanceV * slots) / slots;
            pinDistance = moduleWidth * 0.25f;
            // Set after the divisions above, which therefore use the margins as they were before.
            marginH = marginV = 4;
        }
        // The order of the rack's children becomes the order of the modulator names, so moving a
        // child in the rack moves its modulator here too.
        if (KT_View_StackedRack* mod = clientModRack.get())
            for (KT_ViewControl* c = mod->firstChildControl(); c; c = c->nextControl())
                modulatorViewOrder.push_back(modulatorNameOf(c->getName()));
        break;
    case kMessageModulesChanged:
        updateClients(currentLane);
        break;
    default:
        break;
    }
    // The base class gets every message, including those handled above, and gets it after the grid
    // has acted.
    KT_ViewControl::receiveMessage(sender, message, value, data);
}
