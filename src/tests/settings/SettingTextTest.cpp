/*
 * Checks the parsers that turn setting text into number lists, point pairs and 3x3 matrices. List
 * and point parsing is lenient: it takes what it can find and marks the elements whose numbers
 * cannot be read. Matrix parsing is strict: it accepts the whole text or returns nothing. Very
 * long inputs are tried on all three.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "settings/SettingText.h"

namespace lamira
{

// Drops the unreadable elements and keeps the order of the rest.
static std::vector<double> readableValues(const std::string& text)
{
    std::vector<double> values;
    for (const ListNumber& number : listNumbers(text))
    {
        if (number.readable)
        {
            values.push_back(number.value);
        }
    }
    return values;
}

TEST(SettingTextTest, ListNumbersAsFoundInTheFirstBrackets)
{
    struct Case
    {
        std::string text;
        std::vector<double> expected;
    };
    // Only the first bracket pair counts, and other characters are skipped. A second point starts
    // a new number, so "1.5.5" gives 1.5 and 0.5. Exponents are not understood: "1e-400" gives 1
    // and then -400.
    const std::vector<Case> cases = {
        {"[1, x 2,abc 3]", {1, 2, 3}},
        {"[+-5]", {-5}},
        {"[5., 1.5.5]", {5, 1.5, 0.5}},
        {"[-.5, +3]", {-0.5, 3}},
        {"a [4] [5]", {4}},
        {"[ . - + ]", {}},
        {"[1\t,\n2 ,]", {1, 2}},
        {"[1e-400, 7]", {1, -400, 7}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(readableValues(c.text), c.expected) << c.text;
    }
    const std::vector<ListNumber> numbers = listNumbers("[ 1 , -2]");
    ASSERT_EQ(numbers.size(), 2u);
    // An element's text keeps its blanks and the comma after it; the last one has no comma.
    EXPECT_EQ(numbers[0].text, " 1 ,");
    EXPECT_EQ(numbers[1].text, " -2");
}

TEST(SettingTextTest, TextPointsSkipMalformedPairs)
{
    // [3,[4,5]] yields its inner pair, while [6] and [8,9,] are dropped for having the wrong
    // number of parts. [,7] and [a,b] have the shape of a pair, so they are returned but marked
    // unreadable.
    const std::vector<TextPoint> points = textPoints("[[1,2],[3,[4,5]],[6],[,7],[8,9,],[a,b]]");
    std::vector<std::pair<std::string, std::string>> found;
    for (const TextPoint& point : points)
    {
        found.emplace_back(point.first_text, point.second_text);
    }
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{{"1", "2"}, {"4", "5"}, {"", "7"}, {"a", "b"}}));
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(points[1].readable);
    EXPECT_EQ(points[1].second, 5);
    EXPECT_FALSE(points[2].readable);
    EXPECT_FALSE(points[3].readable);
}

TEST(SettingTextTest, MatrixForms)
{
    struct Case
    {
        std::string text;
        bool accepted;
    };
    // Blanks are allowed around brackets and numbers, but not inside a number as in "1 2". The
    // numbers may be missing altogether as long as the brackets and commas are in place.
    const std::vector<Case> cases = {
        {"[[1,2,3],[4,5,6],[7,8,9]]", true},
        {" \t[ [ 1 ,2, 3 ] ,\n[4,5,6],[7,8,9] ] ", true},
        {"[[,,],[,,],[,,]]", true},
        {"[[1,2,3],[4,5,6],[7,8,9]] x", false},
        {"[[1 2,2,3],[4,5,6],[7,8,9]]", false},
        {"[[1,2,3],[4,5,6]]", false},
        {"[[1,2,3],[4,5,6],[7,8,9],[1,2,3]]", false},
        {"[1,2,3],[4,5,6],[7,8,9]]", false},
        {"[[1,2,3]x,[4,5,6],[7,8,9]]", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(matrixNumbers(c.text).has_value(), c.accepted) << c.text;
    }
    const auto numbers = matrixNumbers("[[1,2,3],[4,5,6],[7,8,-9.5]]");
    // The optional must hold a value before it is dereferenced below.
    ASSERT_TRUE(numbers);
    EXPECT_EQ(*numbers, (std::array<double, 9>{1, 2, 3, 4, 5, 6, 7, 8, -9.5}));
}

// Long texts are read in linear time without deep recursion.
TEST(SettingTextTest, LongTexts)
{
    std::string list = "[";
    for (int index = 0; index < 10000; index++)
    {
        list += std::to_string(index % 360) + ", ";
    }
    list += "]";
    EXPECT_EQ(readableValues(list).size(), 10000u);

    const std::string digits(50000, '7');
    // A number beyond the range of double is one unreadable element, not none and not an infinite
    // value.
    const std::vector<ListNumber> huge = listNumbers("[" + digits + "]");
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_FALSE(huge[0].readable);

    const std::string padding(60000, ' ');
    EXPECT_TRUE(matrixNumbers("[[1,0,0]," + padding + "[0,1,0],[0,0,1]]"));
    EXPECT_FALSE(matrixNumbers("[[" + std::string(60000, '1') + " 1,0,0],[0,1,0],[0,0,1]]"));
    EXPECT_EQ(textPoints(std::string(60000, '[') + "1,2]").size(), 1u);
    EXPECT_TRUE(readableValues("[" + padding + "x" + padding).empty());
}

} // namespace lamira
