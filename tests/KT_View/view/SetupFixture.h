#pragma once
// A headless editor prepared as initialisation leaves it: built-in colours and
// types, the root pane "editRootControl" and the empty root view "root"; with a
// Scripts folder in the temporary home.

#include "KT_View_Pane.h"

#include "ViewFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

class SetupFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        SetUp2();
    }
    /** Prepares the current view as SetUp does. */
    void SetUp2()
    {
        viewMan->setPluginInfo(info());
        viewMan->registerBuiltinControls();
        const KT_Rect area { 0, 0, 1000, 600 };
        auto* root = new KT_View_Pane(viewMan.get(), &area);
        root->setName("editRootControl");
        viewMan->addControl(root, nullptr);
        viewMan->clearSetup();
        scripts = std::filesystem::path(home.path()) / "Scripts";
        std::filesystem::create_directories(scripts);
        viewMan->setPath(KT_ViewMan::kPathScripts, scripts.string());
    }
    static KT_ProcessDescription info()
    {
        KT_ProcessDescription d;
        std::snprintf(d.sub, sizeof d.sub, "Brindle");
        d.editorEnabled = false; // a plug-in opens its skin, not the skin editor
        return d;
    }
    void parse(const std::string& text, bool editable = true)
    {
        viewMan->parseGuiScript(text.c_str(), static_cast<int>(text.size()), editable);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path p = scripts / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    KT_ViewControl* find(const char* name)
    {
        return dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(viewMan->getRootControl(), name));
    }
    static std::string logged(const std::function<void()>& work)
    {
        LogCapture log;
        work();
        return log.take();
    }
    KT_ViewControl* rootView() { return viewMan->getEditRoot(); }

    std::filesystem::path scripts;
};
