/*
 * Checks how a Settings object finds the value of a key. It looks at its own values first, then at
 * the train the key is limited to in the current job, then at its parent. The fixture's chain runs
 * from mesh over train 0 and group to global, with train 1 beside train 0, so the text that comes
 * back names the level that answered. A key found nowhere ends the process, which is why those
 * cases run as gtest exit tests.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>
#include <string>

#include "SettingsFixture.h"

namespace lamira
{

using SettingsChainTest = SettingsFixture;

TEST_F(SettingsChainTest, OwnValueThenNearestParent)
{
    global().add("speed", "global");
    EXPECT_EQ(mesh.get<std::string>("speed"), "global");
    group().add("speed", "group");
    EXPECT_EQ(mesh.get<std::string>("speed"), "group");
    train(0).add("speed", "train0");
    EXPECT_EQ(mesh.get<std::string>("speed"), "train0");
    mesh.add("speed", "mesh");
    EXPECT_EQ(mesh.get<std::string>("speed"), "mesh");
    // Train 1 is not below train 0 or the mesh, so it sees neither of their values and gets the
    // group's.
    EXPECT_EQ(train(1).get<std::string>("speed"), "group");
}

TEST_F(SettingsChainTest, LastAddWins)
{
    mesh.add("key", "first");
    mesh.add("key", "second");
    EXPECT_EQ(mesh.get<std::string>("key"), "second");
}

TEST_F(SettingsChainTest, HasIsLocalOnly)
{
    global().add("key", "value");
    // The mesh can read the key through its parents, yet has() looks only at its own values.
    EXPECT_FALSE(mesh.has("key"));
    EXPECT_TRUE(global().has("key"));
    EXPECT_EQ(mesh.get<std::string>("key"), "value");
}

TEST_F(SettingsChainTest, LimitedKeyComesFromItsTrainBeforeNearerParents)
{
    group().add("temp", "group");
    train(0).add("temp", "train0");
    train(1).add("temp", "train1");
    limit("temp", 1);
    // The mesh's own train holds a value too, but the limit wins over every parent.
    EXPECT_EQ(mesh.get<std::string>("temp"), "train1");
    // The group's own value comes before the limit, as does the mesh's once it is added below.
    EXPECT_EQ(group().get<std::string>("temp"), "group");
    mesh.add("temp", "mesh");
    EXPECT_EQ(mesh.get<std::string>("temp"), "mesh");
}

TEST_F(SettingsChainTest, LimitedTrainReadsAlongItsOwnChain)
{
    global().add("temp", "global");
    // Train 1 holds no value itself, so the read goes on through train 1's parents up to global.
    limit("temp", 1);
    EXPECT_EQ(mesh.get<std::string>("temp"), "global");
}

TEST_F(SettingsChainTest, GetWithoutLimitingSkipsTheLimitOnTheFirstObjectOnly)
{
    group().add("temp", "group");
    train(1).add("temp", "train1");
    limit("temp", 1);
    EXPECT_EQ(train(0).get<std::string>("temp"), "train1");
    // Train 0 has no value of its own; with its limit skipped, the read goes to its parent, the
    // group.
    EXPECT_EQ(train(0).getWithoutLimiting("temp"), "group");
    // The mesh skips the limit only for itself. Its parent, train 0, is then read in the normal
    // way, applies the limit and answers with train 1's value.
    EXPECT_EQ(mesh.getWithoutLimiting("temp"), "train1");
}

TEST_F(SettingsChainTest, LimitsNeedACurrentJob)
{
    train(0).add("temp", "train0");
    train(1).add("temp", "train1");
    limit("temp", 1);
    // The limits are found through the current job, so without one the read follows the parents
    // only and ends at train 0.
    Application::getInstance().current_slice = nullptr;
    EXPECT_EQ(mesh.get<std::string>("temp"), "train0");
}

TEST_F(SettingsChainTest, MissingKeyEndsWithStatusTwo)
{
    // The read runs in a child process, so its exit with status 2 does not end the test program.
    EXPECT_EXIT(mesh.get<std::string>("no_such_key"), testing::ExitedWithCode(2),
                "^\\[ERROR\\] Trying to retrieve setting with no value given: 'no_such_key'\n$");
    EXPECT_EXIT(mesh.get<double>("no_such_key"), testing::ExitedWithCode(2), "'no_such_key'");
}

// A limited key that its train and the train's parents lack used to send the read back to the same
// train without end; the limit now applies once and the key is reported missing.
TEST_F(SettingsChainTest, LimitedKeyMissingEverywhereEnds)
{
    limit("temp", 1);
    EXPECT_EXIT(mesh.get<std::string>("temp"), testing::ExitedWithCode(2),
                "Trying to retrieve setting with no value given: 'temp'");
    // The limited train itself is the closest case: its limit points back to the very object that
    // is being read.
    EXPECT_EXIT(train(1).get<std::string>("temp"), testing::ExitedWithCode(2), "'temp'");
    EXPECT_EXIT(train(1).getWithoutLimiting("temp"), testing::ExitedWithCode(2), "'temp'");
}

TEST(SettingsStringTest, AllSettingsString)
{
    Settings settings;
    EXPECT_EQ(settings.getAllSettingsString(), "");
    settings.add("a", "1");
    EXPECT_EQ(settings.getAllSettingsString(), " -s a=\"1\"");
    settings.add("b", "x y");
    const std::string all = settings.getAllSettingsString();
    // The order of the keys is not fixed, so both orders are accepted.
    EXPECT_TRUE(all == " -s a=\"1\" -s b=\"x y\"" || all == " -s b=\"x y\" -s a=\"1\"") << all;
}

TEST(SettingsStringTest, LongValuesAreKeptWhole)
{
    Settings settings;
    const std::string long_value(5000, 'g');
    settings.add("machine_start_gcode", long_value);
    EXPECT_EQ(settings.getAllSettingsString(), " -s machine_start_gcode=\"" + long_value + "\"");
}

} // namespace lamira
