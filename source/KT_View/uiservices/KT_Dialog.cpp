#include "KT_Dialog.h"

#include "KT_Log.h"
#include "PlatformRunLoop.h"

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

namespace {
// Boxes open on this thread; a box opened from the nested loop of another stacks on it.
thread_local int openBoxes = 0;
// Long enough not to spin, short enough that a pressed button closes the box at once to the eye.
constexpr double kNestedSlice = 0.01;
} // namespace

int showMessageBox(const std::string& title, const std::string& text, int buttons, int style)
{
    debugPrint("message box \"%s\": %s", title.c_str(), text.c_str());
    if (!answerer())
        return buttons & -buttons;
    // A copy: the answerer may replace itself while the box is up.
    const Answerer answer = answerer();
    int pressed = answer(title, text, buttons, style);
    if (pressed)
        return pressed;
    struct Open {
        Open() { ++openBoxes; }
        ~Open() { --openBoxes; }
    } open;
    platform::RunLoop& loop = platform::RunLoop::current();
    while (!pressed) {
        loop.runFor(kNestedSlice, platform::RunLoopMode::EventTracking);
        pressed = answer(title, text, buttons, style);
    }
    return pressed;
}

bool isMessageBoxOpen() { return openBoxes > 0; }

} // namespace KT_Dialog
