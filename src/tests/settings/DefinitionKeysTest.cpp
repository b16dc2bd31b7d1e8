/*
 * Every setting key the engine reads must have a default value in the bundled base definition.
 *
 * The scan finds keys written as string literals directly in a read:
 *     settings.get<T>("key")     mesh.settings.get<std::vector<double>>("key")
 *     Settings::get<T>("key")    settings.has("key")    settings.getWithoutLimiting("key")
 * with any white space or line breaks inside the call. Write every read that way. A key that is
 * built at run time (for example from a prefix) is invisible to the scan: add it to
 * definitions/lamira_base.def.json by hand. Sources under src/tests/ are not scanned.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/StlFiles.h"

namespace lamira
{

namespace fs = std::filesystem;

static const fs::path source_dir = LAMIRA_SOURCE_DIR;

/// A read call, an optional template argument list (nested brackets allowed), then a literal key.
static const std::regex read_call("\\b(get|has|getWithoutLimiting)\\s*(<[^;(){}\"]*>)?\\s*\\(\\s*\"([^\"\\\\]*)\"");

/// Every key under a settings tree that carries a "default_value".
static void collectDefaults(const rapidjson::Value& tree, std::set<std::string>& keys)
{
    for (auto member = tree.MemberBegin(); member != tree.MemberEnd(); ++member)
    {
        if (!member->value.IsObject())
        {
            continue;
        }
        if (member->value.HasMember("default_value"))
        {
            // Categories are written by separate changes; a key defined twice gets two defaults.
            EXPECT_TRUE(keys.insert(member->name.GetString()).second)
                << "setting \"" << member->name.GetString() << "\" is defined more than once";
        }
        if (member->value.HasMember("children") && member->value["children"].IsObject())
        {
            collectDefaults(member->value["children"], keys);
        }
    }
}

static std::set<std::string> baseDefinitionKeys()
{
    const std::string text = test::readFile(source_dir / "definitions" / "lamira_base.def.json");
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << rapidjson::GetParseError_En(document.GetParseError());
    std::set<std::string> keys;
    if (!document.HasParseError() && document.IsObject() && document.HasMember("settings"))
    {
        collectDefaults(document["settings"], keys);
    }
    return keys;
}

/// Key -> first "file:line" that reads it.
static std::map<std::string, std::string> keysReadInSources()
{
    std::map<std::string, std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(source_dir / "src"))
    {
        const fs::path& path = entry.path();
        const std::string extension = path.extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
        {
            continue;
        }
        if (path.lexically_relative(source_dir / "src").begin()->string() == "tests")
        {
            continue;
        }
        const std::string content = test::readFile(path);
        for (auto match = std::sregex_iterator(content.begin(), content.end(), read_call);
             match != std::sregex_iterator(); ++match)
        {
            const size_t line = 1 + std::count(content.begin(), content.begin() + match->position(), '\n');
            keys.emplace((*match)[3].str(), path.lexically_relative(source_dir).string() + ":" + std::to_string(line));
        }
    }
    return keys;
}

TEST(DefinitionKeysTest, EveryKeyReadHasADefault)
{
    const std::set<std::string> defaults = baseDefinitionKeys();
    const std::map<std::string, std::string> read = keysReadInSources();
    EXPECT_FALSE(read.empty()) << "the scan found no setting reads at all";
    for (const auto& [key, where] : read)
    {
        EXPECT_TRUE(defaults.count(key)) << "setting \"" << key << "\" (read at " << where
                                         << ") has no default_value in definitions/lamira_base.def.json";
    }
}

TEST(DefinitionKeysTest, TheScanSeesEveryWayOfWritingARead)
{
    const std::map<std::string, std::string> samples = {
        {"settings.get<double>(\"a_key\")", "a_key"},
        {"mesh.settings.get<std::vector<AngleDegrees>>(\"infill_angles\")", "infill_angles"},
        {"Settings::get<coord_t>(\n        \"line_width\")", "line_width"},
        {"train.settings.get< ExtruderTrain& >( \"extruder\" )", "extruder"},
        {"settings.has(\"mesh_key\")", "mesh_key"},
        {"settings.getWithoutLimiting(\"limited\")", "limited"},
    };
    for (const auto& [code, key] : samples)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(code, match, read_call)) << code;
        EXPECT_EQ(match[3].str(), key) << code;
    }
    const std::string not_reads = "std::get<0>(pair); getenv(\"HOME\"); settings.add(\"key\", \"value\")";
    EXPECT_FALSE(std::regex_search(not_reads, read_call));
}

TEST(DefinitionKeysTest, DefinitionsFollowTheFileFormat)
{
    for (const std::string name : {"lamira_base.def.json", "lamira_base_extruder.def.json",
                                   "lamira_base_extruder_0.def.json", "lamira_sample_printer.def.json"})
    {
        const std::string text = test::readFile(source_dir / "definitions" / name);
        rapidjson::Document document;
        document.Parse(text.c_str());
        ASSERT_FALSE(document.HasParseError()) << name;
        ASSERT_TRUE(document.IsObject()) << name;
    }
    // Numbers are stored with 6 significant digits, so no integer default may reach 10^6.
    const std::regex big_integer("\"default_value\"\\s*:\\s*-?[0-9]{7,}");
    const std::string base = test::readFile(source_dir / "definitions" / "lamira_base.def.json");
    EXPECT_FALSE(std::regex_search(base, big_integer));
    const std::set<std::string> keys = baseDefinitionKeys();
    EXPECT_TRUE(keys.count("machine_extruder_count"));
}

} // namespace lamira
