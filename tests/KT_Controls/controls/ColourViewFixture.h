#pragma once
// A headless editor with a colour view under a root pane, named colours made on
// demand, a control that notes the messages it hears and a channel slider that
// notes its binding (cloneable, as the edit mode's sliders are).

#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_ColourChannelSlider.h"
#include "KT_View_ColourView.h"

#include "ViewFixture.h"

#include <string>
#include <tuple>
#include <vector>

/** Notes every message (number, value, data) and whom it came from. */
class Recorder : public TestControl {
public:
    using TestControl::TestControl;
    void setParameterValue(int port, const void* value) override
    {
        shown.emplace_back(port, value ? *static_cast<const float*>(value) : -1.0f);
        TestControl::setParameterValue(port, value);
    }
    std::vector<std::pair<int, float>> shown;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        heardMessages.emplace_back(message, value, data);
        senders.push_back(sender);
        TestControl::receiveMessage(sender, message, value, data);
    }
    int count(int message) const
    {
        int n = 0;
        for (auto& [m, v, d] : heardMessages)
            n += m == message;
        return n;
    }
    std::vector<std::tuple<int, int, void*>> heardMessages;
    std::vector<KT_Object*> senders;
};

/** A channel slider: records what it was bound to. */
class TestSlider : public TestControl, public iColourChannelSlider {
public:
    TestSlider(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : TestControl(viewMan, bounds)
    {
        mCreator = [](void* view, const float* b) -> KT_GuiObject* {
            return new TestSlider(static_cast<KT_ViewMan*>(view), KT_Rect { b[0], b[1], b[2], b[3] });
        };
    }
    void setColourChannel(KT_ViewControl* o, KT_Colour* c, int ch) override
    {
        owner = o;
        colour = c;
        channel = ch;
        ++binds;
    }
    KT_ViewControl* owner = nullptr;
    KT_Colour* colour = nullptr;
    int channel = -1;
    int binds = 0;
};

/** Keeps the buffer of the last text entry, so a test can type into it. */
class TextEntryViewMan : public KT_Headless_ViewMan {
public:
    using KT_Headless_ViewMan::KT_Headless_ViewMan;
    void openTextInputPanel(KT_ViewControl* control, int size, char* buffer, void* data, int multiLine) override
    {
        entryBuffer = buffer;
        entrySize = size;
        KT_Headless_ViewMan::openTextInputPanel(control, size, buffer, data, multiLine);
    }
    char* entryBuffer = nullptr;
    int entrySize = 0;
};

class ColourViewFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_ColourView::registerType();
        ViewFixture::SetUp();
        auto* entries = new TextEntryViewMan(viewInterface.get());
        viewMan.reset(entries);
        textEntry = entries;
        // The editor's fixed colours: editable, immutable.
        for (auto [name, rgba] : { std::pair { "black", 0x000000ffu }, { "white", 0xffffffffu } })
            colour(name, rgba)->setEditFlags(true, true, false);
        root = make({ 0, 0, 800, 600 });
        view = place<KT_View_ColourView>({ 10, 10, 100, 100 }, root);
    }
    /** A registered colour of the view manager (0xRRGGBBAA). */
    KT_Colour* colour(const char* name, uint32_t rgba = 0x000000ff)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
    /** A registered gradient: element 0 the first value, one child per further value. */
    KT_Colour* gradient(const char* name, const std::vector<std::pair<uint32_t, float>>& elements)
    {
        KT_Colour* g = colour(name, elements[0].first);
        g->setLocation(elements[0].second);
        for (size_t i = 1; i < elements.size(); ++i) {
            auto* e = new KT_Colour(viewMan.get(), (std::string(name) + " e" + std::to_string(i)).c_str(),
                elements[i].first);
            g->add(e);
            e->setLocation(elements[i].second);
            e->isElement = true;
        }
        return g;
    }
    /** Connects a recorder's port 0 to the view's listener slot. */
    Recorder* connectSlot(int slot)
    {
        auto* provider = make<Recorder>({ 300, 300, 10, 10 }, root);
        view->setListener(slot, provider->getPort(0));
        return provider;
    }
    std::string clipboard() { return KT_Clipboard::processClipboard().getString(KT_Clipboard::kText).value_or(""); }
    /** Copies the text as the editor does: through its copy session, which also sets the general pasteboard
        and the change count the next paste compares (an earlier test's copy would otherwise be read back). */
    void setClipboard(const std::string& text)
    {
        KT_Clipboard::Item item;
        item.addString(text, KT_Clipboard::kText);
        KT::Copy::getClipboard(viewMan->createCopySession()).addItem(item);
    }
    /** The texts of the view's context menu at the point, choosing the entry with that text. */
    std::vector<std::string> contextMenu(vec2 point, const char* choose = nullptr, int modifiers = 2)
    {
        std::vector<std::string> texts;
        for (auto& [text, flags] : menuOf([&] { view->performContextMenu(point, modifiers); }, choose))
            texts.push_back(text);
        return texts;
    }

    KT_ViewControl* root = nullptr;
    KT_View_ColourView* view = nullptr;
    TextEntryViewMan* textEntry = nullptr;
};
