#pragma once
// A temporary folder holding a tag definition file, a mapping file and the
// tags database built from them, and a preset database connection that
// attaches it as "tagsDB" the way the preset database does.

#include "KT_Sqlite.h"
#include "KT_Tags.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kt_test {

class TagsFixture : public testing::Test {
protected:
    TempHome home;
    std::string folder = home.path() + "/Scripts";
    std::string definitionPath = folder + "/Brindlesky_Presets.tags";
    std::string tagsPath = definitionPath + "db";
    std::string mappingPath = folder + "/Brindlesky.nksmap";

    TagsFixture() { std::filesystem::create_directories(folder); }

    static void write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    /** Sets a file's time to now plus the given seconds (nothing for a missing file). */
    static void age(const std::string& path, int seconds)
    {
        std::error_code ec;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now()
                                                   + std::chrono::seconds(seconds), ec);
    }

    /** Runs "SELECT ..." on the tags database and gives each row's columns joined by "|". */
    std::vector<std::string> rows(const std::string& sql) const
    {
        KT_Sqlite::Database db(tagsPath);
        KT_Sqlite::Statement statement(db, sql);
        std::vector<std::string> result;
        while (statement.step() == KT_Sqlite::kRow) {
            std::string line;
            for (int i = 0; i < statement.columnCount(); ++i) {
                if (i > 0)
                    line += "|";
                line += statement.isNull(i) ? "NULL" : statement.getString(i);
            }
            result.push_back(line);
        }
        return result;
    }

    /** Loads the tags database into a fresh description through a preset database connection. */
    void load(KT_Tags::Description& description) const
    {
        KT_Sqlite::Database presets(home.path() + "/presets.db");
        KT_Sqlite::attachDatabase(presets, tagsPath, "tagsDB");
        KT_Tags::loadDatabase(description, presets);
    }

    /** Builds with the definition text (and mapping text when given) from scratch. */
    bool build(const std::string& definitions, const std::string* mapping = nullptr)
    {
        write(definitionPath, definitions);
        if (mapping)
            write(mappingPath, *mapping);
        return KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath);
    }
};

} // namespace kt_test
