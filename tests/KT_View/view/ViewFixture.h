#pragma once
// A headless editor over the test engine, and a small control with a value port
// (integers, floats, references), a second port for floats, two colour slots, a
// graphic slot and a listener slot.

#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ViewControl.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TestControl : public KT_ViewControl {
public:
    static constexpr int32_t kValueKinds[] = { 0, 1, 5, 4 };
    static constexpr int32_t kFloatKinds[] = { 1, 2 };
    static constexpr KT_PortDescriptor kPorts[] = {
        { 0, "Value", 4, kValueKinds },
        { 1, "Other", 2, kFloatKinds },
    };
    static constexpr KT_PortDescriptor kListenerSlots[] = { { 0, "Follow", 2, kFloatKinds } };
    static constexpr char kColours[][32] = { "Back", "Fore" };
    static constexpr char kGraphics[][32] = { "Face" };

    TestControl(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
        setDefaultName("Test");
        KT_ControlClassDescriptor d;
        d.numPorts = 2;
        d.portDescriptors = kPorts;
        d.numListeners = 1;
        d.listenerDescriptors = kListenerSlots;
        d.numColours = 2;
        d.colourNames = kColours;
        d.numGraphics = 1;
        d.graphicNames = kGraphics;
        initSlots(d);
    }
    const char* getTypeName() const override { return "Test"; }
    bool mouseDown(vec2, int) override
    {
        start = getValue(0);
        return acceptClick;
    }
    // One unit per pixel upwards.
    void mouseDrag(vec2 point, int) override
    {
        const float v = start + (mMouseDownPoint.y - point.y);
        ParameterValueSet(0, &v);
    }
    void listenerValueChanged(int slot, const void* value) override
    {
        heard.push_back({ slot, *static_cast<const float*>(value) });
    }
    KT_MenuTable* getValueNames(int) override { return valueNames; }

    float start = 0;
    bool acceptClick = true;
    std::vector<std::pair<int, float>> heard;
    KT_MenuTable* valueNames = nullptr;
};

/** Names the values of "Int" from a list; values past its end keep their numbers. */
class NamingInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    KT_ValueToString::Result getValueString(int index, const KT_ValueToString::Value* value, int flags) override
    {
        const KT_parameter* p = findParameter("Test", "Int");
        if (p && index == p->ParamID && value && value->intValue >= 0 && value->intValue < int(names.size()))
            return KT_ValueToString::Result(names[size_t(value->intValue)].c_str(), "");
        return KT_Headless_View_Interface::getValueString(index, value, flags);
    }
    std::vector<std::string> names;
};

/** A test control of that class the UI editor can copy: its creator makes another one. */
template <class Base = TestControl>
class Copyable : public Base {
public:
    Copyable(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : Base(viewMan, bounds)
    {
        this->mCreator = [](void* view, const float* b) -> KT_GuiObject* {
            return new Copyable(static_cast<KT_ViewMan*>(view), KT_Rect { b[0], b[1], b[2], b[3] });
        };
    }
};

/** The control counting the values it sends through ports 0 and 1 (odd ports count as 1). */
template <class Control>
class SendCounting : public Control {
public:
    using Control::Control;
    void ParameterValueSet(int port, const void* value) override
    {
        sent[port & 1]++;
        Control::ParameterValueSet(port, value);
    }
    int sent[2] {};
};

/** What the writer puts into a file. */
inline std::string written(const std::function<void(std::FILE*)>& write)
{
    std::FILE* file = std::tmpfile();
    write(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override { startWith(std::make_unique<KT_HeadlessTestProduct>()); }
    /** Engages the engine and builds the headless editor's interface and view manager over it. */
    void startWith(std::unique_ptr<KT_HeadlessTestProduct> product)
    {
        engine = std::move(product);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    void TearDown() override
    {
        viewMan.reset();
        viewInterface.reset();
        engine->disengage();
    }

    /** A visible control out of edit mode, added to the parent (or as a root control). */
    template <class C = TestControl>
    C* make(const KT_Rect& bounds, KT_ViewControl* parent = nullptr)
    {
        auto* control = new C(viewMan.get(), bounds);
        if (parent)
            parent->addControl(control, -1, false);
        else
            viewMan->addControl(control, nullptr);
        control->setVisible(true, -1, false);
        control->setEditState(0);
        return control;
    }
    /** A control whose constructor takes a bounds pointer, visible, out of edit mode, in the parent. */
    template <class C>
    C* place(const KT_Rect& bounds, KT_ViewControl* parent)
    {
        auto* control = new C(viewMan.get(), &bounds);
        parent->addControl(control, -1, false);
        control->setVisible(true, -1, false);
        control->setEditState(0);
        return control;
    }
    /** The texts and flags of every entry of the menus that pop up during the call (submenus included);
        the first entry with the text to choose is chosen, else none. */
    std::vector<std::pair<std::string, int>> menuOf(const std::function<void()>& open, const char* choose = nullptr)
    {
        std::vector<std::pair<std::string, int>> entries;
        viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
            int chosen = -1;
            for (size_t i = 0; i < items.size(); ++i) {
                entries.emplace_back(items[i].text ? items[i].text : "", items[i].flags);
                if (chosen < 0 && choose && items[i].text && std::strcmp(items[i].text, choose) == 0)
                    chosen = int(i);
            }
            return chosen;
        });
        open();
        viewMan->setMenuChooser({});
        return entries;
    }
    KT_parameter* param(const char* name) { return viewInterface->findParameter("Test", name); }
    float engineValue(const char* name) { return engine->getParameterValue(param(name)->ParamID, false); }

    TempHome home;
    std::unique_ptr<KT_HeadlessTestProduct> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
};
