/*
 * Drives a text field through whole entries, from the press or Return that opens one to the text
 * arriving in the engine. Answers are scripted on the view man, either by textChooser or, without
 * one, by the dialog chooser, and they arrive while the opening call is still running, so a test
 * must set them beforehand. Each ended entry goes to the delegate first and then to the bound
 * parameter. The tests compare the field's text, the engine's text and the delegate's record,
 * since these three can differ at a given moment.
 */
#include "KT_Colour.h"
#include "KT_BuiltinControls.h"
#include "KT_ControlsRegistrar.h"
#include "KT_Dialog.h"
#include "KT_RecordingContext.h"
#include "KT_View_TextInput.h"

#include "ViewFixture.h"

#include <algorithm>
#include <optional>

namespace {

/** Records each ended entry with the engine's text at that moment. */
class Owner : public KT_TextInputDelegate {
public:
    // The function is kept and called again at every end of an entry. The tests' lambdas refer to
    // the local field pointer, so they must not outlive the test body.
    explicit Owner(std::function<std::string()> engineText)
        : mEngineText(std::move(engineText))
    {
    }
    // Reads the engine's text inside the callback; read afterwards, it could no longer show
    // whether the parameter had been set before or after the delegate was told.
    void textInputDelegate_textEnded(KT_View_TextInput*, const std::string& text, bool cancelled) override
    {
        ended.push_back({ text, cancelled, mEngineText() });
    }
    struct Ended {
        std::string text;
        bool cancelled;
        std::string engineText;
    };
    std::vector<Ended> ended;

private:
    std::function<std::string()> mEngineText;
};

// Fixture for fields built directly on the view man. The registry test is the one that looks the
// type up by its name, which is why SetUp() registers it.
class TextInputs : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_TextInput::registerType();
        ViewFixture::SetUp();
    }
    // Makes a visible field of 120 by 14 with no parent. The edit state is set to 0 because
    // presses and Return open no entry in edit mode.
    KT_View_TextInput* field()
    {
        const KT_Rect bounds { 0, 0, 120, 14 };
        auto* f = new KT_View_TextInput(viewMan.get(), &bounds);
        viewMan->addControl(f, nullptr);
        f->setVisible(true, -1, false);
        f->setEditState(0);
        return f;
    }
    /** Every entry is answered with the text, or cancelled without one. */
    void answer(std::optional<std::string> text)
    {
        // The text is captured by value, as the chooser outlives this call. Each opening also
        // notes the buffer it started from, so an empty shownBuffers proves that no entry was
        // opened.
        viewMan->textChooser = [this, text](KT_ViewControl*, const char* buffer) {
            shownBuffers.emplace_back(buffer);
            return text;
        };
    }
    std::string engineText(KT_View_TextInput* f)
    {
        const void* value = f->getPortValue(0);
        // A null port value becomes "<unbound>", which keeps an unconnected field apart from one
        // bound to an empty text.
        return value ? static_cast<const char*>(value) : "<unbound>";
    }
    // Returns the first text call, or an empty string if there was none. The callers check for a
    // prefix, so a missing draw fails their test instead of passing unseen.
    static std::string drawnText(const KT_RecordingContext& context)
    {
        for (const std::string& call : context.calls())
            if (call.rfind("drawText", 0) == 0)
                return call;
        return "";
    }

    std::vector<std::string> shownBuffers;
};

} // namespace

TEST_F(TextInputs, TheRegistryCreatesFieldsWithTheHintProperty)
{
    KT_ControlTypeRecord* record = getControlsRegistrar()->findControlTypeInfo("TextInput");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->creator, &KT_BuiltinControls::create<KT_View_TextInput>);
    KT_View_TextInput* f = field();
    EXPECT_EQ(f->truncation, 1);
    KT_View_Property table[KT_View_Property::kTableSize];
    ASSERT_EQ(f->getProperties(table, KT_View_Property::kTableSize), 10);
    // The property is found by its position in the table, so inserting one ahead of it shifts this
    // index as well as the count of 10.
    EXPECT_STREQ(table[5].name, "empty string replace");
    EXPECT_EQ(table[5].capacity, KT_View_TextInput::kHintCapacity);
    f->setProperty("empty string replace", 0, "Search presets");
    EXPECT_STREQ(f->getHint(), "Search presets");
    f->setProperty("fitTextToRect", 0, "yes");
    EXPECT_NE(written([&](std::FILE* file) { f->outputSetup(file); }).find("name='fitTextToRect' id='0' value='yes'"),
        std::string::npos);
}

TEST_F(TextInputs, ACommitReachesTheDelegateAndThenTheBoundParameter)
{
    KT_View_TextInput* f = field();
    f->connectParameterPort(0, param("Text"));
    Owner owner([&] { return engineText(f); });
    f->delegate = &owner;
    // Changes the field alone: the engine's text is still empty when the delegate is called below.
    f->setText("Old");
    answer(std::string("Warm tape"));
    EXPECT_FALSE(f->mouseDown({ 5, 5 }, 0)) << "the press is not captured";
    EXPECT_EQ(shownBuffers, std::vector<std::string> { "Old" }) << "the entry starts from the text";
    ASSERT_EQ(owner.ended.size(), 1u);
    EXPECT_EQ(owner.ended[0].text, "Warm tape");
    EXPECT_FALSE(owner.ended[0].cancelled);
    EXPECT_EQ(owner.ended[0].engineText, "") << "the delegate hears first";
    EXPECT_EQ(engineText(f), "Warm tape");
    EXPECT_EQ(f->getText(), "Warm tape");
    EXPECT_FALSE(f->isEditing());
}

TEST_F(TextInputs, ACancelKeepsTheOldTextAndStillSendsIt)
{
    KT_View_TextInput* f = field();
    f->connectParameterPort(0, param("Text"));
    Owner owner([&] { return engineText(f); });
    f->delegate = &owner;
    f->setText("Old");
    answer(std::nullopt);
    EXPECT_TRUE(f->handleKeyEvent(13, 0)) << "Return opens an entry";
    ASSERT_EQ(owner.ended.size(), 1u);
    EXPECT_TRUE(owner.ended[0].cancelled);
    EXPECT_EQ(owner.ended[0].text, "Old");
    EXPECT_EQ(f->getText(), "Old");
    // The parameter was empty before, so finding "Old" here proves that a cancelled entry also
    // writes the field's text to the engine.
    EXPECT_EQ(engineText(f), "Old");

    // An entry that never ends keeps the field editing; a stray end message changes nothing.
    viewMan->textChooser = nullptr;
    f->mouseDown({ 5, 5 }, 0);
    EXPECT_TRUE(f->isEditing());
    // Ends the open entry by hand, as the view man would. The same message once more finds no
    // entry open and must not tell the delegate again: one end from the cancel and one from here
    // make 2.
    f->receiveMessage(viewMan.get(), KT_View_TextInput::kMessageEntryEnded, 1, nullptr);
    EXPECT_FALSE(f->isEditing());
    f->receiveMessage(viewMan.get(), KT_View_TextInput::kMessageEntryEnded, 0, nullptr);
    EXPECT_EQ(owner.ended.size(), 2u);
}

TEST_F(TextInputs, AnUnboundFieldKeepsWholeCharactersWithinItsBuffer)
{
    KT_View_TextInput* f = field();
    Owner owner([&] { return engineText(f); });
    f->delegate = &owner;
    // 254 ASCII bytes then a two-byte character: 256 bytes, one too many for the buffer.
    answer(std::string(254, 'a') + "\xc3\xa9");
    f->mouseDown({ 5, 5 }, 0);
    // The buffer holds 255 bytes and a terminator. Cutting the 256 bytes at 255 would leave half
    // of the last character, so both of its bytes go and 254 remain.
    EXPECT_EQ(f->getText(), std::string(254, 'a'));
    ASSERT_EQ(owner.ended.size(), 1u);
    EXPECT_EQ(owner.ended[0].engineText, "<unbound>");
    f->setText(std::string(400, 'b'));
    // With single-byte characters the full 255 bytes are used.
    EXPECT_EQ(f->getText().size(), 255u);
}

TEST_F(TextInputs, KeysOpenEntriesOnlyOutsideEditMode)
{
    KT_View_TextInput* f = field();
    answer(std::string("x"));
    const float size = f->getFontSize();
    EXPECT_FALSE(f->handleKeyEvent('+', 0));
    EXPECT_EQ(f->getFontSize(), size);
    EXPECT_FALSE(f->handleKeyEvent('a', 0));
    EXPECT_TRUE(shownBuffers.empty());
    f->setEditState(KT_ViewControl::kEditMode);
    // The same key is refused above and accepted here; the edit state alone makes the difference,
    // and one press adds 1 to the font size.
    EXPECT_TRUE(f->handleKeyEvent('+', 0));
    EXPECT_EQ(f->getFontSize(), size + 1);
    EXPECT_FALSE(f->mouseDown({ 5, 5 }, 0));
    EXPECT_FALSE(f->handleKeyEvent(13, 0));
    EXPECT_TRUE(shownBuffers.empty()) << "no entry in edit mode";
    EXPECT_TRUE(f->acceptsKeyFocus());
}

TEST_F(TextInputs, AnEmptyFieldShowsItsHintInTheHintColour)
{
    KT_View_TextInput* f = field();
    // Without a vertical offset the text rectangle equals the field's bounds, which the expected
    // "0 0 120 14" relies on.
    f->setFontVOffset(0);
    f->setProperty("empty string replace", 0, "Search");
    auto* hint = new KT_Colour(viewMan.get(), "hint", 0x80808080);
    viewMan->addColour(hint);
    // Slot 4 holds the hint's colour. Its channels of 0x80 are 128 / 255 = 0.501961 in the
    // recorded call.
    f->setColour(hint, 4);
    KT_RecordingContext drawn;
    f->draw(&drawn);
    EXPECT_EQ(drawnText(drawn).rfind("drawText 'Search' 0 0 120 14", 0), 0u) << drawnText(drawn);
    const auto grey = std::find(drawn.calls().begin(), drawn.calls().end(), "setColourRGBA 0.501961 0.501961 0.501961 0.501961");
    EXPECT_NE(grey, drawn.calls().end());

    f->setText("Tape");
    drawn.clearCalls();
    f->draw(&drawn);
    EXPECT_EQ(drawnText(drawn).rfind("drawText 'Tape'", 0), 0u);

    // While an entry is open the field draws no text.
    f->mouseDown({ 1, 1 }, 0);
    ASSERT_TRUE(f->isEditing());
    drawn.clearCalls();
    f->draw(&drawn);
    EXPECT_EQ(drawnText(drawn).rfind("drawText ''", 0), 0u);
}

TEST_F(TextInputs, ABoundFieldFollowsThePresetLoad)
{
    KT_View_TextInput* f = field();
    f->connectParameterPort(0, param("Text"));
    f->setParameterValue(0, "Night drive");
    EXPECT_EQ(f->getText(), "Night drive");
    answer(std::string("Saved"));
    f->mouseDown({ 1, 1 }, 0);
    ASSERT_EQ(engineText(f), "Saved");
    // Puts the field out of step with the engine on purpose; the preset message must then fetch
    // "Saved" from the bound parameter again.
    f->setText("local");
    f->receiveMessage(viewMan.get(), KT_View_TextInput::kMessagePresetLoaded, 0, nullptr);
    EXPECT_EQ(f->getText(), "Saved");
}

TEST_F(TextInputs, WithoutAWindowTheTextInputDialogAnswersTheEntry)
{
    KT_View_TextInput* f = field();
    f->connectParameterPort(0, param("Text"));
    Owner owner([&] { return engineText(f); });
    f->delegate = &owner;
    f->setText("Old");
    viewMan->textChooser = nullptr;
    // The cases build on each other: the cancelled one expects "Dry", the text the first one left
    // behind, and not what was typed into its dialog.
    struct Case {
        const char* button;
        std::string typed;
        std::string text;
        bool cancelled;
    } cases[] = {
        { "OK", "Dry", "Dry", false },
        { "Cancel", "Ignored", "Dry", true },
        // 254 bytes and a two-byte character do not fit below 256: the character is left out whole.
        { "OK", std::string(254, 'a') + "\xc3\xa9", std::string(254, 'a'), false },
    };
    for (const Case& c : cases) {
        viewMan->setDialogChooser([&](const std::string&, const KT_Dialog::Values&) {
            return std::make_pair(std::string(c.button), KT_Dialog::Values { { "NameText", c.typed } });
        });
        // Taken before the press, because the dialog is answered during it and the field's text
        // may have changed by the time it returns.
        const std::string before = f->getText();
        f->mouseDown({ 5, 5 }, 0);
        EXPECT_EQ(viewMan->lastDialogName, "KT_View.TextInput");
        EXPECT_EQ(viewMan->lastDialogArguments["NameText"], before);
        EXPECT_EQ(viewMan->lastDialogArguments["NameSize"], "256");
        EXPECT_EQ(f->getText(), c.text) << c.button;
        ASSERT_FALSE(owner.ended.empty());
        EXPECT_EQ(owner.ended.back().cancelled, c.cancelled) << c.button;
        EXPECT_FALSE(f->isEditing());
    }

    // Nothing to show the dialog: the entry ends at once instead of waiting for ever.
    viewMan->scriptsDialogs = false;
    const size_t told = owner.ended.size();
    f->mouseDown({ 5, 5 }, 0);
    EXPECT_FALSE(f->isEditing());
    ASSERT_EQ(owner.ended.size(), told + 1);
    EXPECT_TRUE(owner.ended.back().cancelled);
    viewMan->scriptsDialogs = true;
}
