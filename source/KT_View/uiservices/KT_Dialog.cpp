#include "KT_Dialog.h"

#include "KT_Log.h"

namespace KT_Dialog {

namespace {

std::map<const void*, Presenter*>& presenters()
{
    static std::map<const void*, Presenter*> map;
    return map;
}

} // namespace

void setPresenter(const void* viewMan, Presenter* presenter)
{
    if (presenter)
        presenters()[viewMan] = presenter;
    else
        presenters().erase(viewMan);
}

bool showDialog(const void* viewMan, const char* name, Callback callback, const Values& arguments)
{
    const auto at = presenters().find(viewMan);
    if (at == presenters().end()) {
        debugPrint("KT_Dialog::showDialog: nothing shows dialog %s", name ? name : "");
        return false;
    }
    at->second->presentDialog(name ? name : "", callback, arguments);
    return true;
}

namespace {
Answerer& answerer()
{
    static Answerer instance;
    return instance;
}
} // namespace

void setAnswerer(Answerer a) { answerer() = std::move(a); }

int showMessageBox(const std::string& title, const std::string& text, int buttons, int style)
{
    debugPrint("message box \"%s\": %s", title.c_str(), text.c_str());
    if (answerer())
        return answerer()(title, text, buttons, style);
    return buttons & -buttons;
}

} // namespace KT_Dialog
