#pragma once
// A described dialog drawn over an empty editor view: a title, a name field
// with the focus, a check box, a scrolling text and two buttons, the default
// one filled; beside it a message box and the open panel drawn the same way.
// kt_snapshot --group dialogs draws the three, as the golden tests do.

#include "KT_CG_Context.h"
#include "KT_DialogAlerts.h"
#include "KT_DialogBuilder.h"
#include "KT_DialogDrawing.h"
#include "KT_DialogFrontEnd.h"
#include "KT_DialogHost.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace KtDialogSample {

constexpr int kWidth = 420;
constexpr int kHeight = 280;

/** An editor of the sample's size that holds the dialog and the box shown over it. */
class SampleHost : public KT_Dialog::Host, public KT_Dialog::DialogView {
public:
    std::unique_ptr<KT_Dialog::Delegate> held;
    KT_Dialog::DrawnBox* shown = nullptr;

    ~SampleHost() override { held.reset(); }
    std::string translate(const char* key) override { return key ? key : ""; }
    KT_Dialog::Delegate* setModalHandler(std::unique_ptr<KT_Dialog::Delegate> handler) override
    {
        held = std::move(handler);
        return held.get();
    }
    void releaseModalHandler() override { held.reset(); }
    KT_Dialog::DialogView* getDialogView() override { return this; }
    KT_Rect frame() const override { return { 0, 0, float(kWidth), float(kHeight) }; }
    void addDialogBox(KT_Dialog::DrawnBox& box) override { shown = &box; }
    void removeDialogBox(KT_Dialog::DrawnBox& box) override
    {
        if (shown == &box)
            shown = nullptr;
    }
};

inline const char* const kDescription = R"({
  "Type": "Dialog", "Text": "Save Preset", "Width": 360,
  "Controls": { "Type": "VStack", "Controls": [
    { "Type": "Label", "Text": "Save the current sound as:", "HAlign": "Leading" },
    { "Type": "TextInput", "Tag": "Name", "Text": "Warm Echoes", "MaxTextSize": 64 },
    { "Type": "CheckBox", "Tag": "Author", "Text": "Add my name as author", "Value": true },
    { "Type": "ScrollableText", "Text": "Saved into the folder User.\nTags stay as they are.", "Height": 44 },
    { "Type": "HStack", "Controls": [
      { "Type": "Spacer" },
      { "Type": "Button", "Text": "Cancel", "Action": "Cancel", "Width": 80 },
      { "Type": "Button", "Text": "Save", "Action": "OK", "Default": true, "Width": 80 } ] } ] } })";

/** Shows the sample dialog on the host. [main] */
inline void build(SampleHost& host)
{
    KT_Dialog::showDialog(&host, nlohmann::json::parse(kDescription), "Sample", {}, {});
}

/** Draws the host's box into a context of the sample's size (white behind it). [main] */
inline void draw(SampleHost& host, KT_CG_Context& context)
{
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(kWidth), float(kHeight) });
    if (host.shown && context.getPort())
        KT_Dialog::drawDialogBox(*host.shown, *context.getPort());
}

/** Shows a three-button message box on the host, as showMessageBox draws it. [main] */
inline void buildMessageBox(SampleHost& host)
{
    KT_Dialog::Alert alert { "Replace the preset?", "A preset named \"Warm Echoes\" exists.\nReplace it, or keep both?",
        { "Yes", "No", "Cancel" }, KT_Dialog::kStyleWarning, 14 };
    KT_Dialog::showDialog(&host, KT_Dialog::describeAlert(alert, alert.buttons), "Message box", {}, {});
}

/** Shows the open panel on a sound-set folder with a sub-folder and two files. [main] */
inline void buildOpenPanel(SampleHost& host)
{
    const std::filesystem::path folder = "/home/me/Sound Sets";
    const KT_Dialog::OpenPanel panel { "Choose a sound set", folder,
        { folder / "Factory", folder / "Tape Wobble.yzo-soundset", folder / "Warm Echoes.yzo-soundset" } };
    KT_Dialog::showOpenPanel(&host, panel, {});
}

constexpr int kGroupWidth = 3 * kWidth;

/** The dialog, the message box and the open panel side by side, in a context kGroupWidth x kHeight. [main] */
inline bool drawGroup(KT_CG_Context& context)
{
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(kGroupWidth), float(kHeight) });
    bool all = context.getPort() != nullptr;
    int column = 0;
    for (void (*build)(SampleHost&) : { &KtDialogSample::build, &buildMessageBox, &buildOpenPanel }) {
        SampleHost host;
        build(host);
        all = all && host.shown;
        if (host.shown && context.getPort()) {
            context.getPort()->saveGState();
            context.getPort()->translateCTM(column * kWidth, 0);
            KT_Dialog::drawDialogBox(*host.shown, *context.getPort());
            context.getPort()->restoreGState();
        }
        ++column;
    }
    return all;
}

} // namespace KtDialogSample
