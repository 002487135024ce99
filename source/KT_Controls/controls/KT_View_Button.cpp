/*
 * Turns clicks, parameter changes and messages from a master into one displayed number,
 * mStateValues[kValue], from which drawing, the value hint and the client pane take their state. A
 * press sends its target through ParameterValueSet; setParameterValue stores what arrives at port
 * 0, broadcasts it if the button is a master and lets the pane follow. A slave writes to its
 * master's parameter instead and copies the master's value back on a message or when drawn. The
 * push release and the check for a closed pane run in timer(), which mouseDown switches on.
 */
#include "KT_View_Button.h"
#include "KT_Console.h"

#include "KT_MenuPortNames.h"
#include "KT_ViewDelegates.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DisplayRecord.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_NumberText.h"
#include "KT_ValueToString.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Pane.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kIntegerKinds[] = { KT_parameter::kKindInteger };
constexpr int32_t kContextMenuKinds[] = { 0x804 };
// The row index is the port number tested in the methods below: 0 carries the state, 1 receives a
// copy of the click's target. The constructor states the number of rows by hand, so a new row
// needs a new count there.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Button Value", 1, kIntegerKinds },
    { 1, "Mirror Value", 1, kIntegerKinds },
    { 2, "Context Menu", 1, kContextMenuKinds },
};
// Each name has a 32-byte cell, so 31 characters at most. The order has to match the enum below,
// which indexes mColours; a name inserted in only one of the two would shift the later colours.
// The graphics follow the same scheme.
constexpr char kColourNames[][32] = { "Background", "Border", "Text", "BackgroundHilite", "TextHilite" };
enum Colour { kBackground, kBorder, kText, kBackgroundHilite, kTextHilite };
constexpr char kGraphicNames[][32] = { "ButtonBackground", "ButtonForeGround", "ButtonONGraphic", "ButtonOFFGraphic" };
enum Graphic { kGraphicBackground, kGraphicForeground, kGraphicOn, kGraphicOff };
// A slave's click records no undo step for parameters with these flags.
constexpr uint32_t kNoUndoFlags = 0x20000000u | 0x40000000u;
// These are the low 16 bits of a menu id; the high bits select the setting. For example 0x640005
// (kMenuPushOnly) is command 5 with value 100, and 0x10010 (kMenuValueToString) is command 16 with
// value 1.
constexpr int kCommandSetting = 5;
constexpr int kCommandAttach = 16;

bool isCalled(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

// Taking the array by reference admits only buffers of exactly kTextCell bytes, so the size passed
// on always fits. A null text is passed on as an empty one.
void copyText(char (&cell)[KT_View_Button::kTextCell], const char* text)
{
    KT_ViewMan::copyEnteredText(cell, KT_View_Button::kTextCell, text ? text : "");
}

KT_ViewControl* findInTree(KT_ViewMan* viewMan, const char* name)
{
    // Gives null without a view manager, a root or a name, and also when the object found is not a
    // view control. Callers narrow the result with a dynamic_cast of their own, which passes null
    // through.
    KT_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    return root && name ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, name)) : nullptr;
}

} // namespace

KT_View_Button::KT_View_Button(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Button>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 3;
    d.portDescriptors = kPorts;
    d.numColours = 5;
    d.colourNames = kColourNames;
    d.numGraphics = 4;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

KT_View_Button::~KT_View_Button()
{
    // mouseDown makes the button a timer client and nothing else here ends that, so it must end
    // before the object goes.
    if (isTimerClient())
        setTimerClient(false);
}

KT_View_Pane* KT_View_Button::getClientPane() const { return mClientPane.get(); }

void KT_View_Button::setClientPane(KT_View_Pane* pane) { mClientPane.reset(pane); }

void KT_View_Button::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Button>, int(sizeof(KT_View_Button)), 26,
        12, 0x1700, 0);
}

void KT_View_Button::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    KT_ViewControl::receiveMessage(sender, message, value, data);
    if (message == kMessagePreferencesChanged) {
        if (mPorts[0].parameter && mClientPane)
            followValueWithPane();
    } else if (message == kMessageMasterValue && sender && sender == static_cast<KT_Object*>(mMaster.get())) {
        // Masters share one message code, so the sender is compared with this button's own master;
        // the null test keeps a missing sender from matching a missing master. The value travels
        // as an int, which suits the integer parameters of port 0. Only the display changes: the
        // parameter belongs to the master.
        mStateValues[kValue] = float(value);
        invalidate();
    }
}

int KT_View_Button::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // A slave usually has no parameter to take a range from, so the limits of its on value come
    // from the master's minimum and maximum.
    const std::array<float, 5>& range = mMaster ? mMaster->mStateValues : mStateValues;
    const KT_View_Property own[] = {
        P::make("isMaster", P::kBool, &mIsMaster, 0, 1, 0),
        P::make("onValue", P::kFloat, &mStateValues[kOnValue], range[kOff], range[kMaximum], 1),
    };
    // Returns the number of records written, not the number available: a null array gives 0, and a
    // capacity of 1 gives only "isMaster".
    int count = 0;
    for (const KT_View_Property& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

void KT_View_Button::connectParameterPort(int port, KT_parameter* parameter)
{
    // Copied only at this moment and only if port 0 already has a converter, so port 0 has to be
    // set up before port 1 for the mirror to format alike.
    if (port == 1 && parameter && mPorts[0].converter)
        mPorts[1].converter = mPorts[0].converter;
    if (port == 0 && parameter) {
        // From here on "off" means the parameter's minimum, not 0. The on value is left alone, as
        // it is a setting of the button.
        mStateValues[kOff] = parameter->min;
        mStateValues[kMaximum] = parameter->max;
        mStateValues[kDefault] = parameter->defaultValue;
        const KT_ValueToString::Converter* converter = mPorts[0].converter;
        // Value names come from the parameter only while no specific converter is chosen; with
        // one, the list keeps its earlier content.
        if (!converter || converter->getName() == "generic")
            mValueNames = knobValueNames(mView, parameter);
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_Button::setParameterValue(int port, const void* value)
{
    if (port != 0)
        return;
    // A null value keeps the stored number, yet the base, the slaves and the pane are still told
    // about it.
    if (value)
        mStateValues[kValue] = *static_cast<const float*>(value);
    KT_ViewControl::setParameterValue(port, value);
    // Sent after the new value is stored, so slaves receive the current number and not the
    // previous one.
    if (mIsMaster)
        sendMessage(0, kMessageMasterValue, int(mStateValues[kValue]), nullptr);
    if (mClientPane)
        followValueWithPane();
}

void KT_View_Button::followValueWithPane()
{
    KT_View_Pane* pane = mClientPane.get();
    if (!pane)
        return;
    pane->invalidate();
    // Any nonzero value opens the pane, whereas isOn() asks for the exact on value: with an on
    // value of 2, a value of 1 shows the pane while the button is drawn off.
    const bool show = mStateValues[kValue] != 0;
    pane->showPane(show, -1);
    // Removing the pane before adding it again moves its entry instead of leaving the old position
    // in the list.
    if (show && pane->getZOrder() != 0 && mView) {
        mView->removeOnTop(pane);
        mView->setOnTop(pane, true, true);
    }
}

void KT_View_Button::showValueHint(int port, const void*)
{
    if (port == 0)
        showValueHint();
}

void KT_View_Button::showValueHint()
{
    KT_parameter* p = mPorts[0].parameter;
    // With a converter but no value names there is nothing this method could show as text, so it
    // leaves the display record untouched.
    if (!p || (mPorts[0].converter && mValueNames.empty()) || !mView)
        return;
    KT_DisplayRecord* record = mView->getDisplayRecord(0);
    KT_View_Interface* vi = mView->getViewInterface();
    if (!record)
        return;
    record->source = vi ? vi->getModuleInfo(p->moduleIndex) : nullptr;
    record->setName(p->longName);
    // Names are counted from the parameter's minimum: with a minimum of 2, a value of 4 gives
    // index 2, the third name. An index outside the list still publishes the parameter name, but
    // sets no value text.
    const float index = std::trunc(mStateValues[kValue] - p->min);
    if (index >= 0 && index < float(mValueNames.size()))
        record->setValue(mValueNames[size_t(index)].c_str());
    mView->commitDisplayRecord(0, 1);
}

void KT_View_Button::setState(int index)
{
    if (index < 0 || index > kOnValue)
        return;
    // Changes the displayed value without writing the parameter. Index kValue copies the value
    // onto itself and so merely repaints and shows the hint.
    mStateValues[kValue] = mStateValues[size_t(index)];
    invalidate();
    showValueHint();
}

void KT_View_Button::setButtonAction(int32_t actionCode, const char* text, bool pushOnly)
{
    copyText(mOnText, text);
    copyText(mOffText, text);
    mPushOnly = pushOnly ? 1 : 0;
    mActionCode = actionCode;
}

void KT_View_Button::sendOff()
{
    const float off = mStateValues[kOff];
    // Goes through the parameter, so that what is bound to it learns of the release as well.
    ParameterValueSet(0, &off);
    showValueHint();
}

bool KT_View_Button::mouseDown(vec2 point, int modifiers)
{
    // The delegate is asked before anything else. Once its answer has kTaken set, the press ends
    // here and kAnswer becomes the return value; otherwise the normal handling goes on.
    if (mMenuDelegate) {
        const int answer = mMenuDelegate->menuDelegate_performMenu(this, point, modifiers);
        if (answer & KT_View_MenuDelegate::kTaken)
            return (answer & KT_View_MenuDelegate::kAnswer) != 0;
    }
    if ((modifiers & kModControl) && mPorts[0].parameter && mView) {
        KT_Menu::Menu menu(mView);
        addMIDIandLockMenuToMenu(&menu);
        return mView->showMenuAt(point, modifiers, std::move(menu)) != 0;
    }
    if (mIsMaster)
        sendMessage(0, kMessageMasterValue, int(mStateValues[kOnValue]), nullptr);

    if (KT_View_Button* master = mMaster.get()) {
        // The undo step is built for the master and has to be added before the write below, while
        // the old value is still in place. Flagged parameters, meters and the kinds excluded here
        // change without one.
        KT_parameter* p = master->mPorts[0].parameter;
        if (p && !(p->flags & kNoUndoFlags) && p->kind() < 6 && p->kind() != KT_parameter::kKindMeter && mView)
            mView->addUndo(new KT_ViewControl_ParameterUndoPort(mView, "Change Parameter", 0, master));
        // A slave always selects its own on value and never toggles, which gives the radio
        // behaviour: with slaves for 0, 1 and 2, pressing the third sets 2, and pressing it again
        // leaves 2. The return skips the toggle, the action code and the button actions.
        master->sendMessage(0, kMessageMasterValue, int(mStateValues[kOnValue]), nullptr);
        master->ParameterValueSet(0, &mStateValues[kOnValue]);
        master->showValueHint();
        invalidate();
        return false;
    }

    // Anything other than the on value counts as off. With a minimum of 0 and an on value of 2, a
    // value of 1 goes to 2, and 2 goes to 0.
    const float target = mStateValues[kValue] != mStateValues[kOnValue] ? mStateValues[kOnValue] : mStateValues[kOff];
    if (mPorts[1].parameter)
        ParameterValueSet(1, &target);
    ParameterValueSet(0, &target);
    showValueHint();

    if (KT_View_Pane* pane = mClientPane.get()) {
        // From here the pane's actual visibility decides the displayed value, not the target just
        // sent; draw() applies the same rule.
        mStateValues[kValue] = pane->isVisible(false) ? 1.0f : 0.0f;
        followValueWithPane();
    }

    // Link and web codes end the press here, so neither button actions nor push timing apply to
    // them. Other nonzero codes are performed and then fall through to both.
    if (mActionCode == kActionLink) {
        if (mView)
            mView->performAction(mActionCode, mOnText);
        return false;
    }
    if (mActionCode == kActionWeb)
        return performContextMenu(point, modifiers) != 0;
    if (mActionCode != 0 && mView)
        mView->performAction(mActionCode, nullptr);

    performButtonActions(mView);

    if (mPushOnly) {
        debugPrint("KT_View_Button::mouseDown PushOnly");
        // Counts the ticks the button still has to stay on; the sign tells whether the mouse is
        // down (positive) or already released (negative).
        mPushCountdown = kPushTicks;
        setTimerClient(true);
        return true;
    }
    // Lets timer() notice that the pane was closed by other means and reset the button.
    if (mClientPane)
        setTimerClient(true);
    return false;
}

void KT_View_Button::mouseUp(vec2, int)
{
    if (!mPushOnly)
        return;
    // An early release flips the sign and leaves the off to timer(). Released after one tick, the
    // count goes from 2 to -2 and off follows two ticks later, three in total. At 0 the minimum
    // time has passed and off is sent at once.
    if (mPushCountdown > 0)
        mPushCountdown = -mPushCountdown;
    else
        sendOff();
}

void KT_View_Button::doubleClick(vec2 point, int modifiers)
{
    // The second click of a fast pair counts as a full press; a push button is also released here,
    // so that it does not stay on.
    mouseDown(point, modifiers);
    if (mPushOnly)
        mouseUp(point, modifiers);
}

bool KT_View_Button::mouseEnter(vec2)
{
    KT_parameter* p = mPorts[0].parameter;
    if (p && (p->flags & KT_parameter::kHidden))
        return false;
    showValueHint();
    return true;
}

void KT_View_Button::timer()
{
    // While the mouse is held the count stops at 0 and the button stays on. On the negative side,
    // off is sent exactly once, on the tick that reaches 0.
    if (mPushCountdown > 0) {
        --mPushCountdown;
    } else if (mPushCountdown < 0 && ++mPushCountdown == 0) {
        sendOff();
    }
    // draw() sets this flag when it sees the pane visible, so a pane that has not yet been drawn
    // as open cannot trigger the reset. Clearing it makes the reset happen once per opening.
    if (mPaneShown) {
        KT_View_Pane* pane = mClientPane.get();
        if (!pane || !pane->isVisible(false)) {
            debugPrint("resetting button state because client pane is null / not visible");
            mStateValues[kValue] = 0;
            invalidate();
            mPaneShown = false;
        }
    }
}

void KT_View_Button::draw(KT_Context* context)
{
    // Drawing also synchronises the state, and does so before the context test, so it happens even
    // with a null context. A master is read after the pane and therefore overrides it.
    if (KT_View_Pane* pane = mClientPane.get()) {
        if (pane->isVisible(false)) {
            mStateValues[kValue] = 1;
            mPaneShown = true;
        } else {
            mStateValues[kValue] = 0;
        }
    }
    if (KT_View_Button* master = mMaster.get())
        mStateValues[kValue] = master->mStateValues[kValue];
    if (!context)
        return;
    const bool on = isOn();
    const KT_Rect& b = mBounds;
    if (KT_Graphic* g = mGraphics[kGraphicBackground])
        g->draw(context, b, 1);
    if (KT_Graphic* g = mGraphics[kGraphicForeground])
        g->draw(context, b, on ? 1.0f : 0.0f);
    if (KT_Graphic* g = mGraphics[kGraphicOn]; g && on)
        g->draw(context, b, 1);
    if (KT_Graphic* g = mGraphics[kGraphicOff]; g && !on)
        g->draw(context, b, 1);
    // The highlight colour is optional: without it, the on state uses the normal background. The
    // fill comes after the graphics and lies over them.
    KT_Colour* fill = on && mColours[kBackgroundHilite] ? mColours[kBackgroundHilite] : mColours[kBackground];
    if (fill) {
        context->setColour(fill);
        context->fillRect(b);
    }
    if (KT_Colour* border = mColours[kBorder]) {
        context->setColour(border);
        // A one-pixel line is centred on its path, so the half-pixel inset keeps it sharp and
        // inside. With x 10 and width 20 the path runs from 10.5 to 29.5 and covers 10 to 30.
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 1);
    }
    if (mColours[kText]) {
        context->setFontSize(mFontSize);
        context->setColour(on && mColours[kTextHilite] ? mColours[kTextHilite] : mColours[kText]);
        const KT_Rect textRect { b.x, b.y + mTextOffsetY, b.w, b.h };
        context->drawText(on ? mOnText : mOffText, &textRect, mTextAlignH, mTextAlignV);
    }
}

KT_ViewControl* KT_View_Button::clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy)
{
    KT_ViewControl* made = KT_ViewControl::clone(withSiblings, parent, dx, dy);
    // Done after the base has made the copy, so it overrides any flag or master taken over from
    // this button. Two masters for one group would both broadcast.
    if (auto* copy = dynamic_cast<KT_View_Button*>(made); copy && mIsMaster) {
        copy->mIsMaster = false;
        copy->mMaster.reset(this);
    }
    return made;
}

void KT_View_Button::copySettingsTo(KT_ViewControl* target)
{
    KT_ViewControl::copySettingsTo(target);
    auto* copy = dynamic_cast<KT_View_Button*>(target);
    if (!copy)
        return;
    // Of the five state values only the on value is a setting; off, maximum and default come from
    // the parameter when one is connected.
    copy->mStateValues[kOnValue] = mStateValues[kOnValue];
    std::memcpy(copy->mOnText, mOnText, sizeof mOnText);
    std::memcpy(copy->mOffText, mOffText, sizeof mOffText);
    copy->mTextAlignH = mTextAlignH;
    copy->mTextAlignV = mTextAlignV;
    copy->mFontSize = mFontSize;
    copy->mTextOffsetY = mTextOffsetY;
    copy->mPushOnly = mPushOnly;
    copy->mActionCode = mActionCode;
    copy->mClientPane = mClientPane;
    copy->mIsMaster = mIsMaster;
    copy->mMaster = mMaster;
}

void KT_View_Button::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (!file)
        return;
    if (KT_View_Pane* pane = mClientPane.get())
        std::fprintf(file, "\nPROPERTY control='%s' name='clientpane' id='1' value='%s'", getName(), pane->getName());
    if (KT_View_Button* master = mMaster.get())
        std::fprintf(file, "\nPROPERTY control='%s' name='master' id='1' value='%s'", getName(), master->getName());
    // Written as hexadecimal without a prefix, the form setProperty reads back: the link action
    // appears as 5F6C6E6B.
    if (mActionCode != 0)
        std::fprintf(file, "\nPROPERTY control='%s' name='ActionID' id='1' value='%X'", getName(),
            static_cast<unsigned>(mActionCode));
    if (mPushOnly)
        std::fprintf(file, "\nPROPERTY control='%s' name='PushOnly' id='1' value='Yes'", getName());
    if (mFontSize != kDefaultFontSize)
        std::fprintf(file, "\nPROPERTY control='%s' name='FontSize' id='0' value='%s'", getName(),
            KT_STD::DecimalText(mFontSize, 2).c_str());
    writeButtonActions(file, mView);
}

void KT_View_Button::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (isCalled(name, "clientpane")) {
        // Only a pane can be opened and closed; another kind of control under that name counts as missing.
        auto* pane = dynamic_cast<KT_View_Pane*>(findInTree(mView, value));
        if (!pane)
            KT_STD::consolePrintf("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(), value ? value : "");
        // An unknown name also clears the pane attached before. The lookup needs the pane to be in
        // the control tree already when this property is set.
        mClientPane.reset(pane);
    } else if (isCalled(name, "master")) {
        auto* master = dynamic_cast<KT_View_Button*>(findInTree(mView, value));
        if (!master)
            KT_STD::consolePrintf("WOOOPS... %s wants master %s, but it doesn't exist...\n", getName(), value ? value : "");
        // A button naming itself gets no master; otherwise each press would take the slave branch
        // and it could never be switched off by clicking.
        mMaster.reset(master == this ? nullptr : master);
    } else if (isCalled(name, "ActionID")) {
        unsigned code = 0;
        if (value && std::sscanf(value, "%X", &code) == 1)
            mActionCode = static_cast<int32_t>(code);
    } else if (isCalled(name, "PushOnly")) {
        mPushOnly = isCalled(value, "Yes") ? 1 : 0;
    } else if (isCalled(name, "buttonAction")) {
        setButtonActionProperty(mView, value);
    } else if (isCalled(name, "FontSize")) {
        // The size of the on and off texts, so a skin's switches can match its other texts.
        float size = 0;
        // Sizes from 4 to 96 inclusive are accepted; unreadable or other values leave the current
        // size in place.
        if (value && KT_STD::scanDecimal(value, size) && size >= 4 && size <= 96)
            mFontSize = size;
    }
}

void KT_View_Button::addOldActionsEditMenu(KT_Menu::Menu* menu)
{
    if (!menu)
        return;
    for (const KT_ViewMan::ActionRecord& entry : KT_ViewMan::getBuiltinActions()) {
        const int32_t code = entry.code;
        // The name is a fixed-size cell that need not end in a zero byte, hence the bounded
        // length. The code is captured by value, but the button through this, so it must outlive
        // the menu.
        menu->addAction(std::string(entry.name, strnlen(entry.name, sizeof entry.name)), true,
            [this, code] { mActionCode = code; });
    }
}

void KT_View_Button::addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers)
{
    KT_ViewControl::addEditMenuItems(menu, point, modifiers);
    if (!menu)
        return;
    menu->addSeparator();
    menu->addAction("Push Only", [this] { mPushOnly = mPushOnly ? 0 : 1; })->setChecked(mPushOnly != 0);
    menu->addSeparator();
    addAttachPaneActions(this, menu, [this](KT_View_Pane* pane) { mClientPane.reset(pane); }, mClientPane.get());
    menu->addSeparator();
    addOldActionsEditMenu(menu);
    menu->addSeparator();
    addButtonActionsMenu(menu, mView);
    menu->addSeparator();
    addValueToStringEditMenu(menu);
}

bool KT_View_Button::performEditMenu(vec2 point, bool ownMenu)
{
    // When no menu could be begun, the request still counts as handled and nothing is added.
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, kMenuPushOnly, "Push Only", nullptr,
        KT_ViewMan::kFlagCheckable | (mPushOnly ? KT_ViewMan::kFlagChecked : 0), nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int panes = mView->addSubMenu(0, "Attach Pane", nullptr, false);
    sendMessage(kFlagControl, kMessageContainerMenu, panes, mClientPane.get());
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addActionMenuItems(0, kMenuActionCode);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    addButtonActionsMenuItems(mView, kMenuButtonAction);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    addValueToStringMenu(0, "Value To String", kMenuValueToString);
    return endEditMenu(ownMenu);
}

bool KT_View_Button::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (menuTag == kEditMenuTag && item && chosenIndex != 0) {
        // Splits the id: 0x20005 gives command 5 and value 2, a button action; 0x10005 gives value
        // 1, an action code. A new setting needs a value not used here.
        const int command = item->id & 0xFFFF;
        const int value = item->id >> 16;
        if (command == kCommandSetting && value == 1 && item->data)
            mActionCode = static_cast<const KT_ViewMan::ActionRecord*>(item->data)->code;
        else if (command == kCommandSetting && value == 2)
            toggleButtonAction(static_cast<View_ButtonAction*>(item->data), mView);
        else if (command == kCommandSetting && value == 100)
            mPushOnly = mPushOnly ? 0 : 1;
        else if (command == kCommandAttach) {
            // The data is an untyped pointer, so it must have been stored as a KT_ViewControl
            // pointer for this cast to hold; only then can the dynamic_cast test for a pane. Null
            // data detaches the pane.
            if (value == 0)
                mClientPane.reset(dynamic_cast<KT_View_Pane*>(static_cast<KT_ViewControl*>(item->data)));
            else
                mPorts[0].converter = static_cast<const KT_ValueToString::Converter*>(item->data);
            invalidate();
            return true;
        }
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
