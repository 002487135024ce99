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

void showDialog(const void* viewMan, const char* name, Callback callback, const Values& arguments)
{
    const auto at = presenters().find(viewMan);
    if (at == presenters().end()) {
        debugPrint("KT_Dialog::showDialog: nothing shows dialog %s", name ? name : "");
        return;
    }
    at->second->presentDialog(name ? name : "", callback, arguments);
}

} // namespace KT_Dialog
