#pragma once
// An editor without window over the small test engine (its "PCore" carries
// "PFile", "PFold" and "DFold"), a root view whose messages are recorded, a
// temporary preset folder, and preset lists whose loaders answer as told.

#include "KT_ArchiveJobs.h"
#include "KT_Dialog.h"
#include "KT_FileArchive.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_Object.h"
#include "KT_ObjectHost.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetQueries.h"
#include "KT_View_Pane.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace kt_test {

namespace fs = std::filesystem;

struct Message {
    int number;
    int value;
    void* data;
};

/** The names of the folder's children in order. */
inline std::vector<std::string> childNames(const PresetFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& child : folder.getChildren())
        names.push_back(child->getName());
    return names;
}

/** The names in a folder, sorted. */
inline std::vector<std::string> namesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Message boxes answered with OK (their first button) and remembered as "title|text".
class Boxes {
public:
    Boxes()
    {
        KT_Dialog::setAnswerer([this](const std::string& title, const std::string& text, int buttons, int) {
            shown.push_back(title + "|" + text);
            return buttons & -buttons;
        });
    }
    ~Boxes() { KT_Dialog::setAnswerer(nullptr); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
    std::vector<std::string> shown;
};

// Hears what the root view broadcasts.
class MessageRecorder : public KT_Object {
public:
    using KT_Object::KT_Object;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        messages.push_back({ message, value, data });
        KT_Object::receiveMessage(sender, message, value, data);
    }
    int count(int number, void* data = nullptr) const
    {
        int n = 0;
        for (const Message& m : messages)
            if (m.number == number && (!data || m.data == data))
                ++n;
        return n;
    }
    std::vector<int> numbers() const
    {
        std::vector<int> n;
        for (const Message& m : messages)
            n.push_back(m.number);
        return n;
    }
    std::vector<Message> messages;
};

// A list whose loaders answer as told and record what they were asked.
class TestList : public ModulePresetList {
public:
    using ModulePresetList::ModulePresetList;
    bool loaderAnswer = true;
    bool loaderThrows = false;
    bool loaderRunsOutOfMemory = false; // throws as the tracked allocator does: its text
    std::vector<std::string> loads;
    std::vector<int64_t> rewritten;
    std::vector<std::string> renamedFolders;
    std::vector<std::string> deletedFolders;

    bool renameFolder(PresetFolder* folder, const std::string& newName) override
    {
        renamedFolders.push_back(folder->getTreePath() + " -> " + newName);
        return true;
    }
    bool deleteFolder(PresetFolder* folder, bool) override
    {
        deletedFolders.push_back(folder->getTreePath());
        return true;
    }
    std::vector<std::string> metaDataCalls;
    int authorsSent = 0;
    bool assignNewMetaDataValue(int type, const std::vector<std::string>& paths, const std::string& value,
                                bool expand, bool ask) override
    {
        metaDataCalls.push_back("assign " + std::to_string(type) + " '" + value + "' " + std::to_string(paths.size())
                                + " paths" + (expand ? ", expand" : "") + (ask ? ", ask" : ""));
        return true;
    }
    bool renameMetaDataValue(int type, const std::string& oldValue, const std::string& newValue) override
    {
        metaDataCalls.push_back("rename " + std::to_string(type) + " " + oldValue + " -> " + newValue);
        return true;
    }
    bool setMetaDataForFiles(const std::vector<std::string>& paths, int type, const std::string& value) override
    {
        std::string call = "set " + std::to_string(type) + " '" + value + "'";
        for (const std::string& path : paths)
            call += " " + path;
        metaDataCalls.push_back(call);
        return true;
    }
    void sendAuthorToAudioMan() override { ++authorsSent; }
    bool removeTagFromPresets(const std::vector<const PresetListItem*>& rows, int64_t tagID, int mode) override
    {
        std::string call = "untag " + std::to_string(tagID) + " mode " + std::to_string(mode);
        for (const PresetListItem* row : rows)
            call += " " + row->getName();
        metaDataCalls.push_back(call);
        return true;
    }
    /** Whether the marks the folders ask for are only recorded (else the list's own call runs). */
    bool recordMarks = true;
    bool setFavouriteMarkForFiles(const std::vector<std::string>& paths, int mark) override
    {
        if (!recordMarks)
            return ModulePresetList::setFavouriteMarkForFiles(paths, mark);
        std::string call = "mark " + std::to_string(mark);
        for (const std::string& path : paths)
            call += " " + path;
        metaDataCalls.push_back(call);
        return true;
    }
    /** Whether the recorded rewrites also rewrite the files. */
    bool rewriteReally = false;
    /** The list's own rewrite, which the recording above replaces. */
    bool rewriteForReal(int64_t presetID) { return ModulePresetList::rewritePresetMetaData(presetID); }

protected:
    bool loadPluginPresetFile(const std::string& path) override { return load(path); }
    bool loadModulePresetFile(const std::string& path) override { return load(path); }
    bool loadTuningFile(const std::string& path) override { return load(path); }
    bool rewritePresetMetaData(int64_t presetID) override
    {
        rewritten.push_back(presetID);
        return rewriteReally ? ModulePresetList::rewritePresetMetaData(presetID) : true;
    }

private:
    bool load(const std::string& path)
    {
        loads.push_back(path);
        if (loaderThrows)
            throw std::runtime_error("broken");
        if (loaderRunsOutOfMemory)
            throw "Assert failed: \"raw != nullptr && \"Out of Memory?\"\"";
        return loaderAnswer;
    }
};

/** Answers every question box with answer (read when asked), recording "title|text|button|..." in asked. */
inline void answerQuestions(std::vector<std::string>& asked, const std::string& answer)
{
    KT_FileArchive::setMessageBoxFunction([&asked, &answer](KT_ViewMan*, const std::string& title,
                                                            const std::string& text,
                                                            const std::vector<std::string>& buttons, int) {
        std::string line = title + "|" + text;
        for (const std::string& b : buttons)
            line += "|" + b;
        asked.push_back(line);
        return answer;
    });
}

/** The entry names of an archive, sorted; none when it cannot be read. */
inline std::vector<std::string> archiveEntries(const std::string& archive)
{
    std::unique_ptr<KT_FileArchive::Reader> reader = KT_FileArchive::createReader(archive);
    std::vector<std::string> names;
    if (reader && reader->load(archive))
        for (const auto& entry : reader->getEntries())
            names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

/** Names the running plug-in's product and sub-product, as files name their product. */
inline void setProduct(KT_ViewMan& viewMan, const char* main, const char* sub)
{
    KT_ProcessDescription info = viewMan.getPluginInfo();
    std::snprintf(info.main, sizeof info.main, "%s", main);
    std::snprintf(info.sub, sizeof info.sub, "%s", sub);
    viewMan.setPluginInfo(info);
}

// A virtual folder with rows of its own (favourites, tags...).
class FixedFolder : public PresetFolder {
public:
    FixedFolder(std::string name, std::vector<KT_Presets::PresetRecord> records)
        : PresetFolder(std::move(name))
        , mRecords(std::move(records))
    {
    }
    std::vector<PresetListItem> getPresets() override
    {
        std::vector<PresetListItem> rows;
        for (const KT_Presets::PresetRecord& record : mRecords)
            rows.emplace_back(std::make_unique<KT_Presets::PresetRecord>(record), this);
        return rows;
    }
    bool canBeDisplayRoot() const override { return true; }
    std::string getTypeName() const override { return "Fixed"; }
    std::vector<KT_Presets::PresetRecord> mRecords;
};

class PresetListTest : public testing::Test {
protected:
    TempHome home;
    fs::path presets = fs::path(home.path()) / "Presets";
    KT_HeadlessTestProduct engine;
    std::unique_ptr<KT_Headless_View_Interface> vi;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
    std::unique_ptr<MessageRecorder> recorder;

    void SetUp() override
    {
        engine.engage();
        useViewInterface(new KT_Headless_View_Interface(&engine));
        fs::create_directories(presets);
    }
    /** An editor over the given bridge to the engine (owned from here on), replacing the one before. */
    void useViewInterface(KT_Headless_View_Interface* bridge)
    {
        recorder.reset();
        viewMan.reset();
        vi.reset(bridge);
        viewMan = makeViewMan(vi.get());
        viewMan->addControl(new KT_View_Pane(viewMan.get(), nullptr), nullptr);
        recorder = std::make_unique<MessageRecorder>(viewMan->getObjectHost());
    }
    /** The editor over the bridge; a fixture may make one that records more. */
    virtual std::unique_ptr<KT_Headless_ViewMan> makeViewMan(KT_View_Interface* bridge)
    {
        return std::make_unique<KT_Headless_ViewMan>(bridge);
    }
    void TearDown() override
    {
        recorder.reset();
        viewMan.reset();
        vi.reset();
        engine.disengage();
    }
    static void write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string text(const char* name)
    {
        const KT_parameter* p = vi->findParameter("PCore", name);
        const auto* block = p ? static_cast<const char*>(vi->getParameterValue(p->ParamID)) : nullptr;
        return block ? std::string(block) : "(none)";
    }
    void setText(const char* name, const std::string& value) { vi->setStringParameterByName("PCore", name, value); }

    /** A list of the plug-in's presets over a tree without database: Local (with Bass and Keys) and User on disk,
        and a favourites folder holding the given rows. */
    std::unique_ptr<TestList> makeFileList(std::vector<KT_Presets::PresetRecord> favourites = {}, KT_ViewMan* editor = nullptr)
    {
        auto list = std::make_unique<TestList>(editor ? editor : viewMan.get(), "Presets", "main", 0);
        PresetRootFolder* root = list->createRootFolder();
        auto* local = static_cast<PresetFileFolder*>(
            root->addChild(std::make_unique<PresetFSFolder>("Local", (presets / "Local").string())));
        local->createDirectoryIfMissing();
        fs::create_directories(presets / "Local/Bass");
        fs::create_directories(presets / "Local/Keys");
        local->scanSubfolders();
        static_cast<PresetFileFolder*>(
            root->addChild(std::make_unique<PresetFSFolder>("User", (presets / "User").string())))
            ->createDirectoryIfMissing();
        root->addChild(std::make_unique<FixedFolder>("Favourites", std::move(favourites)));
        return list;
    }
};

} // namespace kt_test
