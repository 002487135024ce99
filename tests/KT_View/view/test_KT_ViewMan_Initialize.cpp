// Starting an editor (preferences, gamma, GUI scale, the skin, the skin editor's start) and the image
// loader that runs beside the editor's tick.

#include "SetupFixture.h"

#include "KT_CG_Context.h"
#include "KT_CG_Graphic.h"
#include "KT_DataFolders.h"
#include "KT_FileArchive.h"
#include "KT_MessageBox.h"
#include "KT_PngGraphic.h"
#include "KT_Preferences.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class ViewStart : public SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        viewMan.reset(); // the views of these tests are opened by hand
        for (const char* folder : { "Images", "Fonts" })
            fs::create_directories(fs::path(home.path()) / folder);
        write("Brindle.txt", "CONTROL type='Pane' name='Main' bounds='20 30 300 200' parent='root'\n"
                             "CONTROL type='Label' name='x' bounds='250 190 100 20' parent='Main'\n");
    }
    std::unique_ptr<KT_Headless_ViewMan> makeView(KT_View_Interface* vi, bool editorEnabled = false)
    {
        auto view = std::make_unique<KT_Headless_ViewMan>(vi ? vi : viewInterface.get());
        KT_ProcessDescription d = info();
        d.editorEnabled = editorEnabled;
        view->setPluginInfo(d);
        view->setPath(KT_ViewMan::kPathScripts, scripts.string());
        view->setPath(KT_ViewMan::kPathImages, (fs::path(home.path()) / "Images").string());
        view->setPath(KT_ViewMan::kPathFonts, (fs::path(home.path()) / "Fonts").string());
        return view;
    }
    void setCore(const char* name, float value)
    {
        engine->setParameterValue(viewInterface->findParameter("PCore", name)->ParamID, false, value);
    }
    fs::path preferencesFile() const
    {
        return fs::path(home.path()) / ".local/share/y-zo/com.y-zo.Brindle.Preferences.txt";
    }
    static std::string readText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// The engine without a "GScSet" parameter.
class NoScaleSwitch : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    KT_parameter* findParameter(const char* module, const char* name) override
    {
        return std::string(name) == "GScSet" ? nullptr : KT_Headless_View_Interface::findParameter(module, name);
    }
};

} // namespace

TEST_F(ViewStart, TheGuiScaleComesFromTheInstanceOrFromThePreferences)
{
    struct Case {
        float scale;
        float own; // GScSet; negative: the engine has no such parameter
        const char* defaultSize;
        float expected;
    } cases[] = {
        { 0, 1, nullptr, 1.0f },
        { 10, 1, nullptr, 2.0f },
        { -5, 1, nullptr, 0.5f },
        { 3, 1, "150%", 1.3f },      // the instance's own scale wins
        { 3, 0, "150%", 1.5f },      // no own scale: the preference
        { 3, 0, "155%", 1.0f },      // an unknown name leaves the scale
        { 3, -1, "150%", 1.3f },     // no GScSet at all: GScale counts as the instance's own
    };
    NoScaleSwitch withoutSwitch(engine.get());
    for (const Case& c : cases) {
        fs::remove(preferencesFile()); // what the last view wrote would be read back
        setCore("GScale", c.scale);
        if (c.own >= 0)
            setCore("GScSet", c.own);
        auto view = makeView(c.own < 0 ? &withoutSwitch : nullptr);
        if (c.defaultSize)
            view->setPreference("AllViews", "DefaultUISize", c.defaultSize, 0, 1, false);
        KT_Rect rect { 0, 0, 800, 600 };
        view->initialize(rect);
        EXPECT_FLOAT_EQ(view->getGuiScale(), c.expected) << c.scale << " " << c.own;
        EXPECT_FLOAT_EQ(rect.w, 350 * c.expected); // the skin's extent at that scale
        EXPECT_FLOAT_EQ(rect.h, 210 * c.expected);
        view.reset();
    }
}

TEST_F(ViewStart, GammaAndThePreferencesFileOfTheLastEditor)
{
    auto view = makeView(nullptr);
    KT_Rect rect { 0, 0, 800, 600 };
    view->initialize(rect);
    EXPECT_STREQ(view->getPreference("AllViews", "Graphics Gamma", 0), "neutral");
    EXPECT_EQ(view->getPreferenceKind("AllViews", "Graphics Gamma", 0), 1);
    EXPECT_EQ(view->getGraphicsGamma(), 2);
    EXPECT_STREQ(view->getPreference("AllViews", "KeyControl", 0), "NO"); // the listed defaults are stored
    EXPECT_TRUE(view->isImageLoadRequested());

    view->setPreference("AllViews", "KeyControl", "YES", 0, 1, false);
    view->setPreference("Odd", "a:b", "it's", 3, 0, false);
    view->setPreference("Font", "FontSize", "9", 0, 2, false); // a setup default: not in the file
    KT_ViewMan::setAuthor("Ann");
    fs::remove(preferencesFile());
    view.reset(); // the last editor of the plug-in closes
    const std::string file = readText(preferencesFile());
    EXPECT_EQ(file.rfind("V_PROPERTY name='Author' id='0' value='Ann'\n", 0), 0u) << file;
    EXPECT_NE(file.find("V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n"), std::string::npos);
    EXPECT_NE(file.find("V_PROPERTY name='Preference' id='3' value='Odd:a\\:b:it\\qs'\n"), std::string::npos);
    EXPECT_EQ(file.find("FontSize"), std::string::npos);

    // The next editor of the process reads them back.
    auto next = makeView(nullptr);
    next->initialize(rect);
    EXPECT_STREQ(next->getPreference("AllViews", "KeyControl", 0), "YES");
    EXPECT_STREQ(next->getPreference("Odd", "a:b", 3), "it's");
    EXPECT_STREQ(KT_ViewMan::getAuthor(), "Ann");
    KT_ViewMan::setAuthor("");
}

TEST_F(ViewStart, ASecondEditorNeitherReadsThePreferencesNorAsksForImages)
{
    auto first = makeView(nullptr);
    KT_Rect rect { 0, 0, 800, 600 };
    first->initialize(rect);
    EXPECT_EQ(first->getNumViewsOfPlugin(), 1);
    fs::create_directories(preferencesFile().parent_path());
    std::ofstream(preferencesFile()) << "V_PROPERTY name='Preference' id='0' value='X:Y:Z'\n";

    auto second = makeView(nullptr);
    second->initialize(rect);
    EXPECT_EQ(second->getNumViewsOfPlugin(), 2);
    EXPECT_EQ(second->getPreference("X", "Y", 0), nullptr); // not read again
    EXPECT_FALSE(second->isImageLoadRequested());
}

TEST_F(ViewStart, WithTheSkinEditorTheSkinIsEditableAndTheToolsHidden)
{
    write("EditorSetup.txt", "CONTROL type='Pane' name='Tools' bounds='0 0 40 40' parent='editRootControl'\n");
    setCore("EditorW", 1000);
    setCore("EditorH", 700);
    auto view = makeView(nullptr, true);
    KT_Rect rect { 0, 0, 800, 600 };
    view->initialize(rect);
    EXPECT_TRUE(view->isEditorMode());
    EXPECT_TRUE(view->isEditMode());
    EXPECT_EQ(rect.w, 1000); // the editor's size, not the skin's
    EXPECT_EQ(rect.h, 700);
    auto* tools = static_cast<KT_ViewControl*>(KT_GuiObject::findByName(view->getRootControl(), "Tools"));
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(tools->isVisible(true));
    auto* main = static_cast<KT_ViewControl*>(KT_GuiObject::findByName(view->getRootControl(), "Main"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getPosition()->x, 20); // not fitted
    EXPECT_TRUE(main->isEditModeOn());
}

// The image loader ---------------------------------------------------------------------------------

namespace {

// A PNG graphic whose "decoding" only marks it loaded; it records how many images its pass had loaded.
class FakePng : public KT_PngGraphic {
public:
    FakePng(KT_IViewServices* view, int index, std::atomic<int>& mostInPass, std::atomic<int>& passes)
        : KT_PngGraphic(view, ("image" + std::to_string(index) + ".png").c_str(), 0)
        , mMostInPass(mostInPass)
        , mPasses(passes)
    {
    }
    bool hasImage() const override { return mLoaded.load(); }
    bool ensureLoaded() override
    {
        loadIfNeeded();
        return false;
    }
    void loadIfNeeded() override { mLoaded = true; }
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override {}
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        const bool wasLoaded = hasImage();
        KT_PngGraphic::receiveMessage(sender, message, value, data);
        if (message != kMessagePreload || wasLoaded || !hasImage())
            return;
        const int count = *static_cast<int*>(data);
        if (count == 1)
            ++mPasses;
        for (int most = mMostInPass.load(); count > most && !mMostInPass.compare_exchange_weak(most, count);) {
        }
    }

private:
    std::atomic<bool> mLoaded { false };
    std::atomic<int>& mMostInPass;
    std::atomic<int>& mPasses;
};

class ImageLoader : public ViewFixture {};

} // namespace

TEST_F(ImageLoader, LoadsUsedImagesInPassesBesideTheTick)
{
    std::atomic<int> mostInPass { 0 }, passes { 0 };
    std::vector<FakePng*> images;
    for (int i = 0; i < 25; ++i) {
        auto* png = new FakePng(viewMan.get(), i, mostInPass, passes);
        png->markUsed(nullptr);
        viewMan->addGraphic(png);
        images.push_back(png);
    }
    viewMan->setPresetDatabaseReady(true);
    viewMan->requestImageLoad(true);
    const auto allLoaded = [&] {
        for (FakePng* png : images)
            if (!png->hasImage())
                return false;
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int tick = 0;
    bool started = false;
    // Ticks go on while the loader runs; graphics come and are reloaded meanwhile.
    while ((!allLoaded() || viewMan->isImageLoaderBusy()) && std::chrono::steady_clock::now() < deadline) {
        viewMan->update();
        started = started || viewMan->isImageLoaderBusy();
        if (++tick % 3 == 0)
            viewMan->addGraphic(new FakePng(viewMan.get(), 100 + tick, mostInPass, passes)); // unused: not loaded
        if (tick % 7 == 0)
            viewMan->setGraphicsGamma(tick % 2 ? 1 : 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(started);
    EXPECT_TRUE(allLoaded());
    EXPECT_FALSE(viewMan->isImageLoaderBusy());
    EXPECT_LE(mostInPass.load(), 10);
    EXPECT_GE(passes.load(), 3);
    EXPECT_FALSE(viewMan->isImageLoadRequested());
}

TEST_F(ImageLoader, ClosingTheViewStopsAWaitingLoader)
{
    std::atomic<int> mostInPass { 0 }, passes { 0 };
    auto* png = new FakePng(viewMan.get(), 0, mostInPass, passes);
    png->markUsed(nullptr);
    viewMan->addGraphic(png);
    viewMan->setPresetDatabaseReady(true);
    viewMan->requestImageLoad(false);
    viewMan->update();
    ASSERT_TRUE(viewMan->isImageLoaderBusy());
    viewMan.reset(); // most likely inside the loader's first pause: the loader ends and is joined
    EXPECT_EQ(mostInPass.load() <= 1, true);
}

// Real pictures: the loader thread decodes and publishes them while this thread, as the editor's main thread,
// ticks and draws every picture that has an image by now. Under ThreadSanitizer (the project's threaded run takes
// this suite) a draw that reads an image, or its size, not handed over with the image is reported.
TEST_F(ImageLoader, PicturesTheLoaderPublishesAreDrawnMeanwhile)
{
    const fs::path folder = fs::path(home.path()) / "Images";
    fs::create_directories(folder);
    constexpr int kSide = 6;
    std::vector<KT_CG_Graphic*> pictures;
    for (int i = 0; i < 24; ++i) {
        const std::string path = (folder / ("picture" + std::to_string(i) + ".png")).string();
        std::vector<uint8_t> opaque(kSide * kSide * 4, uint8_t(40 + 8 * i));
        for (size_t alpha = 3; alpha < opaque.size(); alpha += 4)
            opaque[alpha] = 255;
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = image.height = kSide;
        image.format = PNG_FORMAT_RGBA;
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr)) << path;
        auto* picture = new KT_CG_Graphic(viewMan.get(), platform::URL::fileURLWithPath(path, false), 0);
        picture->markUsed(nullptr);
        viewMan->addGraphic(picture);
        ASSERT_FALSE(picture->hasImage()); // every load is the loader's
        pictures.push_back(picture);
    }
    viewMan->setPresetDatabaseReady(true);
    viewMan->requestImageLoad(false);
    const auto loadedCount = [&] {
        size_t n = 0;
        for (KT_CG_Graphic* picture : pictures)
            n += picture->hasImage();
        return n;
    };
    KT_CG_Context context(kSide, kSide);
    const KT_Rect area { 0, 0, kSide, kSide };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((loadedCount() < pictures.size() || viewMan->isImageLoaderBusy()) && std::chrono::steady_clock::now() < deadline) {
        viewMan->update();
        for (KT_CG_Graphic* picture : pictures)
            if (picture->hasImage()) {
                picture->draw(&context, area, 0);
                EXPECT_EQ(picture->getWidth(), kSide);
            }
        std::this_thread::yield();
    }
    ASSERT_EQ(loadedCount(), pictures.size());
    EXPECT_FALSE(viewMan->isImageLoaderBusy());
    for (KT_CG_Graphic* picture : pictures) {
        KT_CG_Context fresh(kSide, kSide);
        picture->draw(&fresh, area, 0);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(fresh.getBitmap())[(kSide * 3 + 3) * 4 + 3], 255) << picture->getName();
        EXPECT_FALSE(picture->didLoadFail()) << picture->getName();
    }
}

TEST_F(ViewStart, ThePreferencesPaneIsLoadedOnceAndShown)
{
    auto view = makeView(nullptr);
    KT_Rect rect { 0, 0, 800, 600 };
    view->initialize(rect);
    // Without a preferences setup the pane cannot be shown.
    LogCapture log;
    EXPECT_FALSE(view->addPreferencesPane());
    EXPECT_NE(log.take().find("preferencesPane still not loaded!!"), std::string::npos);
    EXPECT_EQ(view->getErrorPane(), nullptr); // a missing menu file leaves the skin as it is
    EXPECT_NE(KT_GuiObject::findByName(view->getRootControl(), "Main"), nullptr);

    write("PreferencesMenu.txt",
        "CONTROL type='Pane' name='preferencesPane' bounds='0 0 100 80' parent='*placeholder*'\n");
    EXPECT_TRUE(view->addPreferencesPane());
    auto* pane = static_cast<KT_ViewControl*>(KT_GuiObject::findByName(view->getRootControl(), "preferencesPane"));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible(true));
    EXPECT_EQ(pane->parentControl(), view->getRootControl()); // no "MainPane": the root takes it
    pane->setVisible(false, -1, false);
    EXPECT_TRUE(view->addPreferencesPane()); // shown again, not read again
    EXPECT_EQ(pane, KT_GuiObject::findByName(view->getRootControl(), "preferencesPane"));
    EXPECT_TRUE(pane->isVisible(true));
}

TEST_F(ViewStart, TheLocaleTranslatesAndAMissingArchiveIsReportedThroughTheJobs)
{
    std::vector<std::string> titles;
    KT_Dialog::setAlertAnswerer([&](const KT_Dialog::Alert& alert) {
        titles.push_back(alert.title);
        return 0;
    });
    const auto errorBoxes = [&] { return std::count(titles.begin(), titles.end(), "Installation Error!"); };
    KT_Rect rect { 0, 0, 800, 600 };

    // No archive installed: the message waits in the editor's job list, once.
    auto view = makeView(nullptr);
    view->initialize(rect);
    EXPECT_EQ(errorBoxes(), 0) << "not before the jobs run";
    view->getJobs().runAll(view.get());
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(view->getDialogReader(), nullptr);
    view.reset();

    // The built archive installed: no message, translations and dialogs come from it.
    const KT_ProcessDescription d = info();
    const auto folder = SFindProductDirectory(23, 1, &d, kFolderCreate);
    ASSERT_TRUE(folder);
    fs::copy_file(KT_LOCALE_ARCHIVE, fs::path(folder->string()) / "en.yzo-locale");
    titles.clear();
    view = makeView(nullptr);
    view->initialize(rect);
    view->getJobs().runAll(view.get());
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_NE(view->getDialogReader(), nullptr);
    LogCapture log;
    EXPECT_EQ(view->translate("Name of the new bank:"), "Name of the new bank:");
    EXPECT_EQ(view->translate("Not a key"), "Not a key");
    EXPECT_NE(log.take().find("ERROR(KT_Locale): String 'Not a key' is not in string table of locale 'en'."),
        std::string::npos);
    KT_Dialog::setAlertAnswerer({});
}
