/*
 * Runs CommandLine::loadJSON on small definition files and checks what it leaves in the scene,
 * what it returns and what it logs. A test writes its files with define, passes a path to load and
 * compares the captured stderr text, the result, the global settings and the extruder trains. The
 * fixture's slice is registered as the application's current slice for the length of a test. The
 * search path comes from an environment variable, which belongs to the whole process, so SetUp
 * clears it before each test.
 */
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "Application.h"
#include "Slice.h"
#include "communication/CommandLine.h"
#include "tests/StlFiles.h"
#include "tests/TextSearch.h"

namespace lamira
{

/// A current job with extruder train 0 and a directory for definition files.
class DefinitionFilesTest : public testing::Test
{
  protected:
    Slice slice{1};
    CommandLine command_line{{"LamiraEngine", "slice"}};
    test::TemporaryDirectory directory;

    void SetUp() override
    {
        // A value set by an earlier test in the same process would survive into this one and let
        // files be found that should be missing.
        unsetenv("LAMIRA_ENGINE_SEARCH_PATH");
        // Train 0 exists before anything is loaded, so the train counts expected below include it:
        // two trains after keys "0" and "1", not three.
        slice.scene.ensureExtruderTrains(1);
        Application::getInstance().current_slice = &slice;
    }

    // The slice is a member and dies with the fixture, while the application object lives on;
    // clearing the pointer keeps it from dangling between tests.
    void TearDown() override { Application::getInstance().current_slice = nullptr; }

    Settings& global() { return slice.scene.settings; }

    /// Writes "<id>.def.json".
    std::string define(const std::string& id, const std::string& json)
    {
        // The returned path is what load takes. Tests that define the same ID repeatedly, such as
        // "bad" and "many", count on the newer text replacing the older one.
        return directory.write(id + ".def.json", json);
    }

    /// loadJSON of the file into the global settings, with the log it writes.
    int load(const std::string& path, std::string& log)
    {
        // Capturing starts right before the call and ends right after it, so log holds the text of
        // this one load. It is overwritten, not appended to, which lets a test reuse one string
        // for several loads.
        testing::internal::CaptureStderr();
        const int result = command_line.loadJSON(path, global());
        log = testing::internal::GetCapturedStderr();
        return result;
    }
};

// The setting "overridden" is given three times, and the last layer must win: the base file says
// "base", the machine's "settings" say "settings" and its "overrides" say "overrides". "from_base"
// shows that an inherited value survives when nothing replaces it.
TEST_F(DefinitionFilesTest, MachineInheritsAndCreatesItsExtruderTrains)
{
    define("base", R"({"settings": {"machine": {"children": {
        "machine_width": {"default_value": 100}, "from_base": {"default_value": "base"},
        "overridden": {"default_value": "base"}}}}})");
    // The train values "left" and "right" are definition IDs. With no search path set, they and
    // "base" have to be found in the directory of the machine file.
    const std::string machine = define("machine", R"({"inherits": "base",
        "metadata": {"machine_extruder_trains": {"0": "left", "1": "right"}},
        "settings": {"overridden": {"default_value": "settings"}, "own": {"default_value": 1}},
        "overrides": {"overridden": {"default_value": "overrides"}, "machine_width": {"default_value": 150}}})");
    define("extruder", R"({"settings": {"nozzle": {"default_value": 0.4}}})");
    define("left", R"({"inherits": "extruder", "overrides": {"extruder_nr": {"default_value": 0}}})");
    define("right", R"({"inherits": "extruder", "overrides": {"extruder_nr": {"default_value": 1},
        "nozzle": {"default_value": 0.6}}})");

    std::string log;
    ASSERT_EQ(load(machine, log), 0) << log;
    // An empty log also shows that "machine", which has children but no default_value, draws no
    // warning.
    EXPECT_EQ(log, "");
    EXPECT_EQ(global().get<std::string>("machine_width"), "150");
    EXPECT_EQ(global().get<std::string>("from_base"), "base");
    EXPECT_EQ(global().get<std::string>("overridden"), "overrides");
    EXPECT_EQ(global().get<std::string>("own"), "1");
    // What an extruder definition sets belongs to its train; it must not leak into the settings
    // that all trains share.
    EXPECT_FALSE(global().has("nozzle"));
    ASSERT_EQ(slice.scene.extruders.size(), 2u);
    for (size_t extruder_nr = 0; extruder_nr < 2; extruder_nr++)
    {
        const ExtruderTrain& train = slice.scene.extruders[extruder_nr];
        EXPECT_EQ(train.extruder_nr, extruder_nr);
        EXPECT_EQ(train.settings.get<std::string>("extruder_nr"), std::to_string(extruder_nr));
        EXPECT_EQ(train.settings.get<std::string>("machine_width"), "150"); // parent: the global settings
    }
    EXPECT_EQ(slice.scene.extruders[1].settings.get<std::string>("nozzle"), "0.6");
}

TEST_F(DefinitionFilesTest, ExtruderKeysCreateTrainsUpToTheirNumberAndAtMostSixteen)
{
    std::string log;
    // Key "3" alone makes trains 0 to 3, hence four. Its value 5 is no definition ID and "-1" is
    // no train number, yet neither fails the load.
    ASSERT_EQ(load(define("three", R"({"metadata": {"machine_extruder_trains": {"3": 5, "-1": "x"}}})"), log), 0);
    EXPECT_EQ(slice.scene.extruders.size(), 4u);
    EXPECT_EQ(slice.scene.extruders[3].extruder_nr, 3u);

    ASSERT_EQ(load(define("fifteen", R"({"metadata": {"machine_extruder_trains": {"15": 0}}})"), log), 0);
    EXPECT_EQ(slice.scene.extruders.size(), 16u);
    // 16 is the first number past the limit, as trains count from 0. The last key exceeds 64 bits,
    // so a conversion that wrapped around or stopped early could turn it into an acceptable
    // number.
    for (const char* key : {"16", "1000", "99999999999999999999"})
    {
        EXPECT_EQ(
            load(define("many", std::string(R"({"metadata": {"machine_extruder_trains": {")") + key + R"(": 0}}})"),
                 log),
            2)
            << key;
        EXPECT_TRUE(contains(log, "at most 16 extruder trains")) << log;
    }
    // The refused keys added nothing: the sixteen trains from key "15" are still there.
    EXPECT_EQ(slice.scene.extruders.size(), 16u);
}

TEST_F(DefinitionFilesTest, DefaultValuesBecomeSettingText)
{
    // "parent" has both a default_value and children; the children are read and its own value is
    // not, so only "inner" becomes a setting.
    const std::string file = define("values", R"({"settings": {
        "fraction": {"default_value": 0.35}, "integer": {"default_value": 15},
        "big": {"default_value": 1234567}, "tiny": {"default_value": 0.00001}, "negative": {"default_value": -2.5},
        "yes": {"default_value": true}, "no": {"default_value": false}, "pattern": {"default_value": "lines"},
        "list": {"default_value": "[45,135]"},
        "category": {"label": "c", "children": {"child": {"default_value": 210, "children_ignored": 1}}},
        "parent": {"default_value": "not read", "children": {"inner": {"default_value": 1}}},
        "nothing": {"default_value": null}, "array": {"default_value": [1, 2]}, "bare": {"label": "x"},
        "scalar": 5}})");
    std::string log;
    ASSERT_EQ(load(file, log), 0);
    // Numbers are written with six significant digits, so 1234567 becomes 1.23457e+06 and loses
    // its last digit, and 0.00001 becomes 1e-05.
    const std::pair<const char*, const char*> texts[] = {
        {"fraction", "0.35"}, {"integer", "15"}, {"big", "1.23457e+06"}, {"tiny", "1e-05"},
        {"negative", "-2.5"}, {"yes", "true"},   {"no", "false"},        {"pattern", "lines"},
        {"list", "[45,135]"}, {"child", "210"},  {"inner", "1"},
    };
    for (const auto& [key, text] : texts)
    {
        EXPECT_EQ(global().get<std::string>(key), text) << key;
    }
    for (const char* absent : {"parent", "nothing", "array", "bare", "scalar", "category"})
    {
        EXPECT_FALSE(global().has(absent)) << absent;
    }
    // Entries that can't be read are reported by name and skipped; the load still returned 0 and
    // the settings around them were stored.
    EXPECT_TRUE(contains(log, "[WARNING] Unrecognized data type in JSON setting nothing\n"));
    EXPECT_TRUE(contains(log, "[WARNING] Unrecognized data type in JSON setting array\n"));
    EXPECT_TRUE(contains(log, "[WARNING] JSON setting bare has no default_value!\n"));
    EXPECT_TRUE(contains(log, "[ERROR] JSON setting scalar is not an object!\n"));
    EXPECT_FALSE(contains(log, "category"));
}

// The result tells the kinds of failure apart: 2 for text that is no usable definition, 1 for a
// file that can't be found or opened, and 0 when just a setting inside is malformed and gets
// skipped.
TEST_F(DefinitionFilesTest, FilesThatAreNoDefinitionsAreRefused)
{
    struct Case
    {
        const char* text;
        int result;
        const char* message;
    };
    // Offsets count from 0. The second text is 14 characters long, so offset 14 is its end, where
    // a member name was due. In "not json" the n could begin null, and the mismatch is the o at
    // offset 1.
    const Case cases[] = {
        {"", 2, "[ERROR] Error parsing JSON (offset 0): The document is empty.\n"},
        {"{\"settings\": {", 2, "[ERROR] Error parsing JSON (offset 14): Missing a name for object member.\n"},
        {"not json", 2, "[ERROR] Error parsing JSON (offset 1): Invalid value.\n"},
        {"[1, 2]", 2, "[ERROR] A definition must be a JSON object.\n"},
        {"{\"inherits\": 3}", 2, "[ERROR] The \"inherits\" of a definition must be a definition ID.\n"},
        {"{\"inherits\": \"absent\"}", 1,
         "[ERROR] Couldn't find definition file with ID: absent\n[ERROR] Inherited JSON file \"absent\" not found.\n"},
        {"{\"settings\": {\"a\": {\"children\": 4}}}", 0,
         "[ERROR] The children of JSON setting a are not an object!\n"},
    };
    for (const Case& c : cases)
    {
        std::string log;
        EXPECT_EQ(load(define("bad", c.text), log), c.result) << c.text;
        EXPECT_TRUE(contains(log, c.message)) << c.text << "\n" << log;
    }
    std::string log;
    EXPECT_EQ(load(directory.path("missing.def.json"), log), 1);
    EXPECT_EQ(log, "[ERROR] Couldn't open JSON file: " + directory.path("missing.def.json") + "\n");
}

// Three shapes of cycle: two files that inherit each other, a file that inherits itself, and a
// machine whose train definition inherits the machine again. The last one passes through the
// loading of a train, so detection has to reach across that step too.
TEST_F(DefinitionFilesTest, InheritanceCyclesEndWithAnError)
{
    define("first", R"({"inherits": "second", "settings": {"a": {"default_value": 1}}})");
    define("second", R"({"inherits": "first"})");
    define("self", R"({"inherits": "self"})");
    define("machine", R"({"metadata": {"machine_extruder_trains": {"0": "looping_extruder"}}})");
    define("looping_extruder", R"({"inherits": "machine"})");
    for (const char* id : {"first", "self", "machine"})
    {
        std::string log;
        const int result = load(directory.path(std::string(id) + ".def.json"), log);
        EXPECT_TRUE(contains(log, "inherits from itself")) << id << "\n" << log;
        // An extruder definition's result is not passed on; the machine itself loads.
        EXPECT_EQ(result, std::string(id) == "machine" ? 0 : 1) << id;
    }
}

TEST_F(DefinitionFilesTest, SearchPathIsSplitAsDocumented)
{
    // SetUp removed the variable, and an unset variable gives an empty set, as an empty one does
    // in the last case below.
    EXPECT_TRUE(CommandLine::defaultSearchDirectories().empty());
    struct Case
    {
        const char* value;
        std::unordered_set<std::string> directories;
    };
    // The first directory runs up to the first colon and may contain semicolons and commas; after
    // it, any of the three characters separates. So "a;b:c;d,e" gives "a;b", then c, d and e.
    // Leading and repeated separators yield no empty entries: "::x,y::;z" gives "x,y" and "z".
    const Case cases[] = {
        {"a;b:c;d,e", {"a;b", "c", "d", "e"}},
        {"::x,y::;z", {"x,y", "z"}},
        {"/only", {"/only"}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        setenv("LAMIRA_ENGINE_SEARCH_PATH", c.value, 1);
        EXPECT_EQ(CommandLine::defaultSearchDirectories(), c.directories) << c.value;
    }
    // Far longer than any fixed buffer: nothing is cut or overrun.
    const std::string long_directory(40000, 'd');
    setenv("LAMIRA_ENGINE_SEARCH_PATH", ("a:" + long_directory).c_str(), 1);
    EXPECT_EQ(CommandLine::defaultSearchDirectories(), (std::unordered_set<std::string>{"a", long_directory}));
}

TEST_F(DefinitionFilesTest, InheritedFilesAreFoundOnTheSearchPath)
{
    test::TemporaryDirectory elsewhere;
    elsewhere.write("remote.def.json", R"({"settings": {"remote": {"default_value": "yes"}}})");
    const std::string machine = define("machine", R"({"inherits": "remote"})");
    std::string log;
    // The parent lies in another directory and no search path is set yet, so the same file that
    // loads below fails here with 1.
    EXPECT_EQ(load(machine, log), 1);
    // The variable is set after command_line was constructed and still takes effect, so it has to
    // be read at load time. The colon ends the first directory, and a directory that doesn't exist
    // does no harm.
    setenv("LAMIRA_ENGINE_SEARCH_PATH", (elsewhere.path("") + ":/nonexistent").c_str(), 1);
    ASSERT_EQ(load(machine, log), 0) << log;
    EXPECT_EQ(global().get<std::string>("remote"), "yes");
}

// Nesting far beyond any real definition is read without exhausting the stack.
TEST_F(DefinitionFilesTest, DeepNestingIsRead)
{
    // Each level opens two objects, the setting and its children, so the first file nests 400000
    // objects deep.
    const size_t depth = 200000;
    std::string children;
    for (size_t level = 0; level < depth; level++)
    {
        children += R"({"g": {"children": )";
    }
    children += R"({"deepest": {"default_value": 7}})";
    for (size_t level = 0; level < depth; level++)
    {
        children += "}}";
    }
    std::string log;
    // The log is cut in the failure message because a complaint could repeat much of a text this
    // large.
    ASSERT_EQ(load(define("children", R"({"settings": )" + children + "}"), log), 0) << log.substr(0, 200);
    EXPECT_EQ(global().get<std::string>("deepest"), "7");

    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    ASSERT_EQ(load(define("arrays", R"({"settings": {"a": {"default_value": )" + arrays + "}}}"), log), 0);
    // Exactly one warning: the outer array is rejected as a value without a look at the arrays
    // inside it.
    EXPECT_EQ(log, "[WARNING] Unrecognized data type in JSON setting a\n");
    // The failing path needs the depth as well, since a parser must also give up on 200000 open
    // arrays without recursing through them.
    EXPECT_EQ(load(define("unclosed", std::string(depth, '[')), log), 2);
    EXPECT_TRUE(contains(log, "Error parsing JSON")) << log;
}

} // namespace lamira
