// The editor's setup-script reader: damaged skins are read line by line into a
// headless editor (controls, colours, gradients, graphics, cursors, defaults,
// view properties, includes); nothing is written outside the line record and
// nothing read may crash or leak.
#include "FuzzHome.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ScriptLine.h"
#include "KT_View_Pane.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Editor {
    Editor()
    {
        kt_fuzz::home();
        engine.engage();
    }
    KT_HeadlessTestProduct engine;
    KT_Headless_View_Interface viewInterface { &engine };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Editor* editor = new Editor();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int length = int(text.size());

    // The tokenizer alone: every line moves on and every typed lookup stays in the record.
    for (int position = 0; position < length;) {
        KT_SetupLine line;
        const int next = readSetupLine(position, text.c_str(), length, line);
        if (next <= position || next > length)
            std::abort();
        position = next;
        for (const char* name : { "type", "bounds", "rgba", "id", "hotspot" })
            for (KT_SetupValue type : { KT_SetupValue::Text, KT_SetupValue::Integer, KT_SetupValue::Float, KT_SetupValue::Hex }) {
                int count = 0;
                getSetupAttribute(line, name, type, &count);
                if (count < 0 || count > KT_SetupLine::kMaxNumbers)
                    std::abort();
            }
    }

    // The whole reader, into a fresh view with a root pane and a root view.
    auto view = std::make_unique<KT_Headless_ViewMan>(&editor->viewInterface);
    view->registerBuiltinControls();
    const KT_Rect area { 0, 0, 400, 300 };
    auto* root = new KT_View_Pane(view.get(), &area);
    root->setName("editRootControl");
    view->addControl(root, nullptr);
    view->clearSetup();
    view->parseGuiScript(text.c_str(), length, size % 2 == 0);
    return 0;
}
