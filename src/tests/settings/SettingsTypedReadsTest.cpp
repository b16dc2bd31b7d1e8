/*
 * Checks how stored text is converted to each type that Settings can return, and what happens to
 * text that does not fit. Most tests store a text in a parentless Settings under the name "key"
 * and read it back through readAs. Bad text has one of three outcomes, depending on the type: a
 * fallback value, a message on stderr with the bad part ignored, or an error that names the key
 * and exits with status 2. The extruder tests need the job from the fixture, since they return
 * references to its trains.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ExtruderTrain.h"
#include "SettingsFixture.h"
#include "settings/Settings.h"

namespace lamira
{

/// Reads text stored under one key as type T.
template <typename T> static T readAs(const std::string& text)
{
    Settings settings;
    settings.add("key", text);
    return settings.get<T>("key");
}

namespace
{

// T is the type of the expected value, which can differ from the type that is read: angles are
// compared as double and layer numbers as int32_t.
template <typename T> struct ReadCase
{
    std::string text;
    T expected;
};

} // namespace

TEST(TypedReadTest, Double)
{
    // Leading blanks are skipped and reading stops at the first character that does not fit, so "
    // 3e2xyz" is 300. Text without a number is 0.
    const std::vector<ReadCase<double>> cases = {{"1.5", 1.5}, {"-2", -2}, {" 3e2xyz", 300}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(readAs<double>(c.text), c.expected) << c.text;
    }
}

TEST(TypedReadTest, LengthRoundsHalfAwayFromZero)
{
    // Millimetres become micrometres, rounded to the nearest: -0.0015 mm is -1.5 and rounds away
    // from zero to -2, and 0.0004 mm is 0.4 and becomes 0.
    const std::vector<ReadCase<coord_t>> cases = {
        {"0.2", 200},    {"-0.0015", -2}, {"0.0005", 1},
        {"-0.0005", -1}, {"0.0004", 0},   {"abc", 0},
        {"220", 220000}, {"-0", 0},       {"1e12", 1000000000000000},
        {"0.0015", 2},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(readAs<coord_t>(c.text), c.expected) << c.text;
    }
}

// Non-finite lengths and lengths beyond the 64-bit micrometre range have no coord_t.
TEST(TypedReadTest, LengthOutOfRangeIsAnError)
{
    // "1e16" mm would be 1e19 micrometres, above the 64-bit limit of about 9.22e18, whereas the
    // 1e12 mm in the test before still fits.
    for (const std::string text : {"1e300", "-1e300", "inf", "nan", "1e16"})
    {
        EXPECT_EXIT(readAs<coord_t>(text), testing::ExitedWithCode(2), "\\[ERROR\\] Setting 'key' .*\"" + text + "\"")
            << text;
    }
}

TEST(TypedReadTest, RatioAngleDurationTemperatureVelocity)
{
    // Ratios are written in percent and are not capped at 1. A negative duration becomes 0, while
    // a negative temperature is kept.
    EXPECT_DOUBLE_EQ(readAs<Ratio>("50"), 0.5);
    EXPECT_DOUBLE_EQ(readAs<Ratio>("150"), 1.5);
    EXPECT_DOUBLE_EQ(readAs<Duration>("-5"), 0.0);
    EXPECT_DOUBLE_EQ(readAs<Duration>("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(readAs<Temperature>("-12.5"), -12.5);
    EXPECT_DOUBLE_EQ(readAs<Velocity>("60"), 60.0);

    // Angles are brought into the range from 0 up to but not including 360: -90 + 360 = 270, and
    // 360 itself becomes 0.
    const std::vector<ReadCase<double>> degrees = {{"720", 0}, {"-90", 270}, {"360", 0}, {"725", 5}, {"45", 45}};
    for (const auto& c : degrees)
    {
        EXPECT_NEAR(readAs<AngleDegrees>(c.text), c.expected, 1e-9) << c.text;
    }
    const std::vector<ReadCase<double>> radians = {
        {"-90", 3 * M_PI / 2}, {"180", M_PI}, {"360", 0}, {"0", 0}, {"450", M_PI / 2}};
    for (const auto& c : radians)
    {
        const double value = readAs<AngleRadians>(c.text);
        EXPECT_NEAR(value, c.expected, 1e-9) << c.text;
        EXPECT_GE(value, 0.0);
        // The upper bound is strict, so a full turn must come out as 0 and not as 2 pi.
        EXPECT_LT(value, 2 * M_PI);
    }
}

TEST(TypedReadTest, Bool)
{
    // Only certain spellings count as true: "True" does, "TRUE" does not. Other text is read as a
    // number, and any value but 0 is true, including -3.
    const std::vector<ReadCase<bool>> cases = {
        {"on", true},     {"yes", true},    {"true", true}, {"True", true}, {"TRUE", false},
        {"false", false}, {"False", false}, {"1", true},    {"2", true},    {"-3", true},
        {"0", false},     {"", false},      {"off", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(readAs<bool>(c.text), c.expected) << c.text;
    }
}

TEST(TypedReadTest, LayerIndexCountsFromOne)
{
    // The text counts from 1 and the index from 0, so 1 is subtracted. At the ends nothing wraps:
    // the smallest 32-bit value stays as it is, and "99999999999" is first held at 2147483647 and
    // then lowered to 2147483646.
    const std::vector<ReadCase<int32_t>> cases = {
        {"1", 0}, {"0", -1}, {"10", 9}, {"abc", -1}, {"-2147483648", INT32_MIN}, {"99999999999", 2147483646}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(static_cast<int32_t>(readAs<LayerIndex>(c.text)), c.expected) << c.text;
    }
}

TEST(TypedReadTest, Counts)
{
    // Reading stops at the first character that is not a digit, so "1.23457e+06" gives 1. A large
    // count must therefore be stored with all its digits and not in exponent form.
    const std::vector<ReadCase<size_t>> cases = {
        {"7", 7}, {" +7", 7}, {"0", 0}, {"4294967295", 4294967295u}, {"12abc", 12}, {"0.5", 0}, {"1.23457e+06", 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(readAs<size_t>(c.text), c.expected) << c.text;
        EXPECT_EQ(readAs<unsigned int>(c.text), c.expected) << c.text;
    }
}

// Counts from outside text: no number, a negative number or one past 32 bits is an error naming the
// key, never an uncaught exception and never a wrapped value such as 4294967295 for "-1".
TEST(TypedReadTest, CountOfBadTextIsAnError)
{
    // " -0" is refused for its sign although its value is 0, and "4294967296" is the first number
    // past the range.
    for (const std::string text : {"-1", "abc", "", "4294967296", "99999999999999999999999", " -0"})
    {
        EXPECT_EXIT(readAs<size_t>(text), testing::ExitedWithCode(2),
                    "^\\[ERROR\\] Setting 'key' must hold a whole number from 0 to 4294967295, but holds \"" + text +
                        "\"\\.\n$")
            << text;
    }
    EXPECT_EXIT(readAs<unsigned int>("-1"), testing::ExitedWithCode(2), "Setting 'key'");
}

TEST(TypedReadTest, Matrix)
{
    const FMatrix3x3 read = readAs<FMatrix3x3>("[[1,2,3],[4,5,6],[7,8,9]]");
    // Each bracketed row fills one column.
    const double expected[3][3] = {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
    for (int row = 0; row < 3; row++)
    {
        for (int column = 0; column < 3; column++)
        {
            EXPECT_EQ(read.m[row][column], expected[row][column]) << row << "," << column;
        }
    }
    // These values lie on the diagonal, so they stay in place although rows become columns; this
    // part checks only the blanks.
    const FMatrix3x3 spaced = readAs<FMatrix3x3>(" [ [ 0.5 , 0 , 0 ] , [0,-1,0],[0,0,2]] ");
    EXPECT_EQ(spaced.m[0][0], 0.5);
    EXPECT_EQ(spaced.m[1][1], -1);
    EXPECT_EQ(spaced.m[2][2], 2);
}

static bool isIdentity(const FMatrix3x3& matrix)
{
    for (int row = 0; row < 3; row++)
    {
        for (int column = 0; column < 3; column++)
        {
            // Compared without tolerance, because the fallback is the exact identity and not a
            // computed matrix.
            if (matrix.m[row][column] != (row == column ? 1.0 : 0.0))
            {
                return false;
            }
        }
    }
    return true;
}

TEST(TypedReadTest, MatrixFallsBackToIdentity)
{
    // Empty text means that no matrix was given, so it yields the identity without a warning; only
    // malformed text, below, is reported.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(isIdentity(readAs<FMatrix3x3>("")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(isIdentity(readAs<FMatrix3x3>("[[1,0,0],[0,1,0]]")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[WARNING] Mesh transformation matrix could not be parsed!\n\tFormat should be [[f,f,f], [f,f,f], "
              "[f,f,f]] allowing whitespace anywhere in between.\n\tWhile what was given was \"[[1,0,0],[0,1,0]]\".\n");
}

TEST(TypedReadTest, Lists)
{
    // Without an opening bracket the list is empty, but a missing closing bracket does no harm.
    // Exponents are not understood in lists, so "[1e3]" gives 1 and 3, although a single double
    // would read it as 1000.
    const std::vector<ReadCase<std::vector<double>>> doubles = {
        {"[ 1 , 2.5,3 ]", {1, 2.5, 3}},    {"1,2,3", {}}, {"", {}}, {"[1e3]", {1, 3}}, {"[1,2", {1, 2}},
        {"[1.5, -2, .5]", {1.5, -2, 0.5}}, {"[]", {}},
    };
    for (const auto& c : doubles)
    {
        EXPECT_EQ(readAs<std::vector<double>>(c.text), c.expected) << c.text;
    }
    // Elements are rounded half away from zero, not cut: 1.5 becomes 2 and -1.5 becomes -2.
    EXPECT_EQ(readAs<std::vector<int>>("[1.5, -1.5, 2.4]"), (std::vector<int>{2, -2, 2}));
    // Each element is reduced like a single angle: -45 becomes 315 and 405 becomes 45.
    const std::vector<AngleDegrees> angles = readAs<std::vector<AngleDegrees>>("[45, -45, 405]");
    ASSERT_EQ(angles.size(), 3u);
    EXPECT_DOUBLE_EQ(angles[0], 45);
    EXPECT_DOUBLE_EQ(angles[1], 315);
    EXPECT_DOUBLE_EQ(angles[2], 45);
}

TEST(TypedReadTest, ListElementBeyondDoubleRangeIsSkipped)
{
    // 400 digits lie beyond the largest double, about 1.8e308.
    const std::string huge(400, '9');
    testing::internal::CaptureStderr();
    EXPECT_EQ(readAs<std::vector<double>>("[1," + huge + ",2]"), (std::vector<double>{1, 2}));
    // The message quotes the element as it was found, including the comma after it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ERROR] Couldn't read floating point value (" + huge + ",) in setting 'key'. Ignored.\n");
}

TEST(TypedReadTest, IntListElementBeyondIntRangeIsAnError)
{
    // 3000000000 is a readable number but exceeds the largest int, 2147483647. Unlike an
    // unreadable element, it ends the process instead of being skipped.
    EXPECT_EXIT(readAs<std::vector<int>>("[1, 3000000000]"), testing::ExitedWithCode(2), "Setting 'key'");
}

TEST(TypedReadTest, FlowTempGraph)
{
    const FlowTempGraph graph = readAs<FlowTempGraph>("[[1.5,200],[3,210]]");
    ASSERT_EQ(graph.data.size(), 2u);
    EXPECT_EQ(graph.data[0].flow, 1.5);
    EXPECT_EQ(graph.data[0].temp, 200);
    EXPECT_EQ(graph.data[1].flow, 3);
    EXPECT_EQ(graph.data[1].temp, 210);
    EXPECT_TRUE(readAs<FlowTempGraph>("").data.empty());

    testing::internal::CaptureStderr();
    // One bad number drops its whole pair, and the other pairs are kept.
    const FlowTempGraph partial = readAs<FlowTempGraph>("[[1.5,200],[x,210]]");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ERROR] Couldn't read 2D graph element [x,210] in setting 'key'. Ignored.\n");
    ASSERT_EQ(partial.data.size(), 1u);
    EXPECT_EQ(partial.data[0].flow, 1.5);
    EXPECT_EQ(partial.data[0].temp, 200);
}

using ExtruderReadTest = SettingsFixture;

TEST_F(ExtruderReadTest, ByNumberOrOwnExtruder)
{
    mesh.add("which", "1");
    // Addresses are compared, because the read must return the job's own train and not a copy.
    EXPECT_EQ(&mesh.get<ExtruderTrain&>("which"), &slice.scene.extruders[1]);
    // -1 stands for the reader's own extruder, found through "extruder_nr". The mesh does not hold
    // that key and inherits 0 from train 0; train 1 holds 1 itself.
    mesh.add("which", "-1");
    train(0).add("extruder_nr", "0");
    train(1).add("extruder_nr", "1");
    EXPECT_EQ(&mesh.get<ExtruderTrain&>("which"), &slice.scene.extruders[0]);
    train(1).add("which", "-1");
    EXPECT_EQ(&train(1).get<ExtruderTrain&>("which"), &slice.scene.extruders[1]);
}

TEST_F(ExtruderReadTest, NumberBeyondTheTrainsIsAnError)
{
    // The trains are numbered 0 and 1, so 2 is the first number that is out of range.
    mesh.add("which", "2");
    EXPECT_EXIT(mesh.get<ExtruderTrain&>("which"), testing::ExitedWithCode(2),
                "\\[ERROR\\] Setting 'which' names extruder train 2, but the job has 2 extruder trains");
    mesh.add("which", "-1");
    // -1 sends the read on to "extruder_nr", so the error names that key and not "which".
    mesh.add("extruder_nr", "-5");
    EXPECT_EXIT(mesh.get<ExtruderTrain&>("which"), testing::ExitedWithCode(2), "Setting 'extruder_nr'");
}

// A checked angle passes when it, or the same angle give or take whole turns, lies in the range;
// what passes is read modulo 360 degrees like every angle.
TEST(CheckedReadTest, AnglesPassGiveOrTakeWholeTurns)
{
    struct AngleCase
    {
        double minimum, maximum;
        std::string text;
        double degrees; //!< as read, or -1 when refused
    };
    // 450 - 360 = 90 passes for the range 0 to 90, and so does 360, as 0. For -90 to 90, 271 is
    // the same angle as -89 and passes, while 269 is -91 and is refused. The result is still
    // reduced to 0 up to 360, so -90 is read as 270. With a range of a whole turn every finite
    // angle passes: -1000000 + 2778 * 360 = 80.
    const std::vector<AngleCase> cases = {
        {0, 90, "90", 90},        {0, 90, "450", 90},    {0, 90, "-270", 90},  {0, 90, "360", 0},
        {0, 90, "90.001", -1},    {0, 90, "-0.001", -1}, {0, 90, "nan", -1},   {0, 90, "inf", -1},
        {-90, 90, "-90", 270},    {-90, 90, "271", 271}, {-90, 90, "269", -1}, {-90, 90, "-100", -1},
        {0, 360, "-1000000", 80}, {0, 360, "nan", -1},
    };
    for (const AngleCase& c : cases)
    {
        Settings settings;
        settings.add("key", c.text);
        // A negative number can mark a refusal because angles that pass are never read as
        // negative.
        if (c.degrees < 0)
        {
            EXPECT_EXIT(settings.getDegreesWithin("key", c.minimum, c.maximum), testing::ExitedWithCode(2),
                        "Setting 'key' must hold an angle from ")
                << c.text;
            continue;
        }
        EXPECT_NEAR(settings.getDegreesWithin("key", c.minimum, c.maximum).value, c.degrees, 1e-9) << c.text;
        // The bounds are in degrees for this method too; only the result is in radians.
        EXPECT_NEAR(static_cast<double>(settings.getAngleWithin("key", c.minimum, c.maximum)), c.degrees * M_PI / 180,
                    1e-9)
            << c.text;
    }
}

// A length whose negative values mean 0: taken as 0 however negative, refused only past its maximum.
TEST(CheckedReadTest, LengthsNegativeAsZero)
{
    // -100001 is further from 0 than the maximum of 100000 and still becomes 0, since only the
    // upper end is checked. The maximum itself is accepted.
    const std::vector<ReadCase<coord_t>> cases = {
        {"-5", 0}, {"-100001", 0}, {"0.0004", 0}, {"2.5", 2500}, {"100000", 100000000}};
    for (const auto& c : cases)
    {
        Settings settings;
        settings.add("key", c.text);
        EXPECT_EQ(settings.getLengthNegativeAsZero("key"), c.expected) << c.text;
    }
    Settings settings;
    // One micrometre more than the default maximum.
    settings.add("key", "100000.001");
    EXPECT_EXIT(settings.getLengthNegativeAsZero("key"), testing::ExitedWithCode(2),
                "Setting 'key' must hold a length of at most 100000 mm, but holds \"100000.001\"");
    settings.add("key", "3.001");
    // The optional maximum is given in micrometres, so 3000 is the 3 mm in the message, and 3.001
    // mm is just past it.
    EXPECT_EXIT(settings.getLengthNegativeAsZero("key", 3000), testing::ExitedWithCode(2),
                "must hold a length of at most 3 mm");
}

} // namespace lamira
