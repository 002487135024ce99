/*
 * Checks that a dialog reaches the presenter registered for the view manager it is shown for, and
 * what happens when there is none. The addresses of plain ints serve as view managers, and the
 * recording presenter calls back before showDialog returns, so the answer can be read on the next
 * line.
 */
#include "KT_Dialog.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recorder : public KT_Dialog::Presenter {
public:
    void presentDialog(const std::string& name, const KT_Dialog::Callback& callback,
        const KT_Dialog::Values& arguments) override
    {
        shown.push_back(name);
        // The arguments come back as the results, so "NameText" given as "x" makes the answer
        // "OK:x".
        callback("OK", arguments);
    }
    std::vector<std::string> shown;
};

} // namespace

TEST(KT_Dialog, EachViewManagerHasItsOwnPresenter)
{
    Recorder first, second;
    int a = 0, b = 0, c = 0;
    KT_Dialog::setPresenter(&a, &first);
    KT_Dialog::setPresenter(&b, &second);
    std::string answer;
    KT_Dialog::showDialog(&a, "One", [&](const std::string& button, const KT_Dialog::Values& results) {
        answer = button + ":" + results.at("NameText");
    }, { { "NameText", "x" } });
    EXPECT_EQ(answer, "OK:x");
    EXPECT_EQ(first.shown, std::vector<std::string> { "One" });
    EXPECT_TRUE(second.shown.empty());

    // Without a presenter the dialog is logged and never answers.
    KT_Dialog::setPresenter(&a, nullptr);
    answer.clear();
    LogCapture log;
    KT_Dialog::showDialog(&a, "Two", [&](const std::string&, const KT_Dialog::Values&) { answer = "called"; }, {});
    KT_Dialog::showDialog(&c, "Three", {}, {});
    const std::string text = log.take();
    EXPECT_NE(text.find("nothing shows dialog Two"), std::string::npos);
    EXPECT_NE(text.find("nothing shows dialog Three"), std::string::npos);
    EXPECT_TRUE(answer.empty());
    // Both presenters are locals, so b's registration is cleared before they go; a's went above.
    KT_Dialog::setPresenter(&b, nullptr);
}
