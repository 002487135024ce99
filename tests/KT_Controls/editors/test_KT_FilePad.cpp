// The file pad: which port a path goes to, drops and pastes of WAV files (and what is refused), "Clear",
// paths too long for a port's data, and the colours it shows.

#include "KT_FilePad.h"

#include "KT_Clipboard.h"
#include "KT_RecordingContext.h"
#include "KT_parameter.h"

#include "PresetsFixture.h"
#include "ViewFixture.h"

#include <algorithm>
#include <map>

namespace {

/** Keeps what it sends as the ports' values, as the engine would answer. */
class Pad : public KT_FilePad {
public:
    Pad(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_FilePad(viewMan, &bounds)
    {
    }
    // Stands in for the base class without calling it, so nothing reaches the engine. The stored
    // value makes the port count as taken for the next choosePort.
    void ParameterValueSet(int port, const void* value) override
    {
        const char* text = static_cast<const char*>(value);
        sent.push_back({ port, text });
        values[port] = text;
    }
    // A port never sent to gives null, while a cleared one gives an empty text. The pointer holds
    // until that port's value changes.
    const void* getPortValue(int port) override
    {
        const auto it = values.find(port);
        return it == values.end() ? nullptr : it->second.c_str();
    }
    std::vector<std::pair<int, std::string>> sent;
    std::map<int, std::string> values;
};

using Sent = std::vector<std::pair<int, std::string>>;

// Only the path and its flavour are stored here; no file is needed on disk.
KT_Clipboard::Item wav(const char* path)
{
    KT_Clipboard::Item item;
    item.addFile(path, KT_Clipboard::kWav_Audio);
    return item;
}

class FilePads : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Drops need preset access: a "Presets" list with its database.
        viewMan.reset();
        // The base SetUp's interface has no preset list, so it is replaced, and the pad is made
        // last, on the new view manager.
        auto vi = std::make_unique<PresetsInterface>(engine.get());
        presetsInterface = vi.get();
        viewInterface = std::move(vi);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        presets = std::make_unique<PresetsList>(viewMan.get());
        presetsInterface->presets = presets.get();
        pad = make<Pad>({ 0, 0, 64, 64 });
    }
    void TearDown() override
    {
        // This clipboard is shared by the whole process; a file left in it would put "Paste" into
        // the next test's menu.
        KT_Clipboard::processClipboard().clear();
        // Goes while presets, which the interface still points to, is alive.
        viewMan.reset();
        presets.reset();
        ViewFixture::TearDown();
    }
    // The parameter's maximum serves as the port's data size, the limit a path has to fit.
    void bind(int port, float dataSize = 4096) { pad->getPort(port)->parameter = &params[port], params[port].max = dataSize; }
    // A fresh context for each call, so the list holds just this one drawing.
    std::vector<std::string> calls()
    {
        KT_RecordingContext context;
        pad->draw(&context);
        return context.calls();
    }
    // Looks for a whole recorded call, so the text must match exactly, numbers included.
    bool draws(const char* colour)
    {
        const auto c = calls();
        return std::find(c.begin(), c.end(), colour) != c.end();
    }

    // One parameter per port, with bind(i) using params[i]; a port not yet bound has none of
    // these.
    KT_parameter params[8] = {
        { "P1", "P1", 1540, 0, 0, 4096, 0 }, { "P2", "P2", 1540, 0, 0, 4096, 0 }, { "P3", "P3", 1540, 0, 0, 4096, 0 },
        { "P4", "P4", 1540, 0, 0, 4096, 0 }, { "P5", "P5", 1540, 0, 0, 4096, 0 }, { "P6", "P6", 1540, 0, 0, 4096, 0 },
        { "P7", "P7", 1540, 0, 0, 4096, 0 }, { "P8", "P8", 1540, 0, 0, 4096, 0 },
    };
    PresetsInterface* presetsInterface = nullptr;
    std::unique_ptr<PresetsList> presets;
    Pad* pad = nullptr;
};

TEST_F(FilePads, PathsGoToTheFirstEmptyBoundPortElseTheHighestBoundOne)
{
    EXPECT_EQ(pad->choosePort(), 0); // none bound
    bind(2);
    bind(5);
    EXPECT_EQ(pad->choosePort(), 2);
    pad->values[2] = "/a.wav";
    // Port 2 is taken now, so the next bound port without a path is chosen.
    EXPECT_EQ(pad->choosePort(), 5);
    pad->values[5] = "/b.wav";
    // With both taken, the highest bound port is chosen and its path would be replaced.
    EXPECT_EQ(pad->choosePort(), 5);
    pad->values[2] = "";
    EXPECT_EQ(pad->choosePort(), 2);
}

TEST_F(FilePads, TwoDroppedFilesGoToTwoPortsAndTextsAreNotAllowed)
{
    bind(0);
    bind(1);
    KT_DragDrop::Session session;
    session.getClipboard().addItem(KT_Clipboard::Item().addString("hello", KT_Clipboard::kText));
    KT_DragDrop::DropFeedback feedback = pad->dragUpdated(&session);
    EXPECT_EQ(feedback.text, "Not Allowed");
    EXPECT_TRUE(draws("setColourRGBA 1 0 0 1"));
    // Leaving drops the red; with no path loaded the pad draws black again.
    pad->dragExited(&session);
    EXPECT_TRUE(draws("setColourRGBA 0 0 0 1"));
    {
        LogCapture log;
        EXPECT_FALSE(pad->handleDrop(&session));
        EXPECT_NE(log.take().find("No Wav files in clipboard..."), std::string::npos);
    }

    session.getClipboard().clear();
    session.getClipboard().addItem(wav("/s/kick.wav"));
    session.getClipboard().addItem(wav("/s/snare.wav"));
    feedback = pad->dragUpdated(&session);
    EXPECT_EQ(feedback.text, "Load Sample");
    EXPECT_TRUE(draws("setColourRGBA 0 1 0 1"));
    presets->ready = false; // preset access blocked: refused silently
    EXPECT_FALSE(pad->handleDrop(&session));
    EXPECT_TRUE(pad->sent.empty());
    presets->ready = true;
    LogCapture log;
    EXPECT_TRUE(pad->handleDrop(&session));
    EXPECT_NE(log.take().find("Drop: /s/snare.wav"), std::string::npos);
    // The first path fills port 0 through the pad's stored values, which is why the second finds
    // port 1.
    EXPECT_EQ(pad->sent, (Sent { { 0, "/s/kick.wav" }, { 1, "/s/snare.wav" } }));
    EXPECT_FALSE(pad->isHovering());
    // Grey because a path is loaded and the hover colour has ended with the drop.
    EXPECT_TRUE(draws("setColourRGBA 0.7 0.7 0.7 1"));
}

TEST_F(FilePads, APathThatDoesNotFitItsPortIsRefusedWhole)
{
    bind(0, 4096);
    // 5000 characters against a data size of 4096.
    const std::string longPath = "/" + std::string(4999, 'x');
    LogCapture log;
    EXPECT_FALSE(pad->handOn(longPath));
    EXPECT_NE(log.take().find("does not fit port 0"), std::string::npos);
    // Nothing is sent at all, not even a shortened path, which would name another file.
    EXPECT_TRUE(pad->sent.empty());
    EXPECT_TRUE(pad->getPathText().empty());
    // One that fits goes whole, beyond the 510 characters of old.
    const std::string path = "/" + std::string(1000, 'y') + ".wav";
    // 1 + 1000 + 4 = 1005 characters, well under 4096.
    EXPECT_TRUE(pad->handOn(path));
    ASSERT_EQ(pad->sent.size(), 1u);
    EXPECT_EQ(pad->sent[0].second, path);
}

TEST_F(FilePads, ClearSendsEmptyTextsToAllEightPorts)
{
    bind(3);
    pad->handOn("/s/kick.wav");
    // Forgets the path just sent to port 3, so the count below covers clear() alone.
    pad->sent.clear();
    pad->clear();
    ASSERT_EQ(pad->sent.size(), 8u);
    // In port order, and to the seven unbound ports as well.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pad->sent[size_t(i)], (std::pair<int, std::string> { i, "" }));
    EXPECT_TRUE(draws("setColourRGBA 0 0 0 1"));
}

TEST_F(FilePads, NineCharactersDrawBlackAndTenGrey)
{
    pad->handOn("/abcd.wav"); // 9
    EXPECT_TRUE(draws("setColourRGBA 0 0 0 1"));
    // No port is bound, so both paths go to port 0 and this one replaces the first.
    pad->handOn("/abcde.wav"); // 10
    EXPECT_TRUE(draws("setColourRGBA 0.7 0.7 0.7 1"));
}

TEST_F(FilePads, PasteHandsOnTheFilesPathAndTheMenuOffersItOnlyForWavFiles)
{
    // With an empty clipboard "Clear" is the first entry; once a WAV file is there, "Paste" comes
    // before it.
    auto entries = menuOf([&] { pad->mouseDown({ 5, 5 }, 0); });
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].first, "Clear");
    KT_Clipboard::processClipboard().addItem(wav("/s/hat.wav"));
    LogCapture log;
    entries = menuOf([&] { pad->mouseDown({ 5, 5 }, 0); }, "Paste");
    EXPECT_EQ(entries[0].first, "Paste");
    EXPECT_NE(log.take().find("Paste: /s/hat.wav"), std::string::npos);
    EXPECT_EQ(pad->sent, (Sent { { 0, "/s/hat.wav" } }));
    menuOf([&] { pad->mouseDown({ 5, 5 }, 0); }, "Clear");
    // One path from the paste plus eight empty texts from "Clear".
    EXPECT_EQ(pad->sent.size(), 9u);
}

} // namespace
