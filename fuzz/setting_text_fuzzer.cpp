// The setting text readers on any text; short texts are checked against the regular expressions
// these readers match.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "settings/SettingText.h"

namespace
{

// Longer texts go through the readers alone, which keeps the cost of the regular expressions
// bounded.
constexpr size_t checked_length = 200;

/// The matrix expression backtracks over every way to share white space between its parts, in time
/// exponential in the white space; it is asked only about texts with little of it.
constexpr size_t checked_matrix_spaces = 8;

// The cast matters: isspace is undefined for negative values, which a plain char may hold for
// bytes above 127.
size_t spaceCount(const std::string& text)
{
    size_t count = 0;
    for (const char character : text)
    {
        count += std::isspace(static_cast<unsigned char>(character)) ? 1 : 0;
    }
    return count;
}

// Two NaNs count as the same number here, although == says otherwise; a matrix text may contain
// "nan", which strtod accepts.
bool sameNumber(double a, double b)
{
    return a == b || (a != a && b != b);
}

// Only the first bracketed part counts, and its closing bracket may be absent. Whole matches are
// compared, with their white space and comma: "[1, 2]" must give "1," and " 2".
void checkList(const std::string& text)
{
    static const std::regex bracketed("\\[([^\\]]*)\\]?");
    static const std::regex element("\\s*([+-]?[0-9]*\\.?[0-9]+)\\s*,?");
    const std::vector<lamira::ListNumber> numbers = lamira::listNumbers(text);
    std::vector<std::string> expected;
    std::smatch brackets;
    if (std::regex_search(text, brackets, bracketed))
    {
        const std::string inside = brackets[1].str();
        for (auto match = std::sregex_iterator(inside.begin(), inside.end(), element); match != std::sregex_iterator();
             ++match)
        {
            expected.push_back(match->str());
        }
    }
    if (numbers.size() != expected.size())
    {
        std::abort();
    }
    for (size_t index = 0; index < numbers.size(); index++)
    {
        if (numbers[index].text != expected[index])
        {
            std::abort();
        }
    }
}

void checkPoints(const std::string& text)
{
    static const std::regex point("(\\[([^,\\[]*),([^,\\]]*)\\])");
    const std::vector<lamira::TextPoint> points = lamira::textPoints(text);
    size_t index = 0;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), point); match != std::sregex_iterator();
         ++match, ++index)
    {
        // The index is tested first, so a reader that finds too few points aborts before its list
        // is read past the end.
        if (index >= points.size() || points[index].first_text != (*match)[2].str() ||
            points[index].second_text != (*match)[3].str())
        {
            std::abort();
        }
    }
    // The loop visits only what the expression matched; this catches extra points from the reader.
    if (index != points.size())
    {
        std::abort();
    }
}

// The expression must match the whole text, and its nine groups are compared row by row. A group
// may be empty, as in "[,2,3]" for a row, and strtod then gives 0.
void checkMatrix(const std::string& text)
{
    const std::string number = "([^,\\] ]*)";
    const std::string row = "\\s*\\[\\s*" + number + "\\s*,\\s*" + number + "\\s*,\\s*" + number + "\\s*\\]\\s*";
    static const std::regex pattern("\\s*\\[\\s*" + row + "\\s*,\\s*" + row + "\\s*,\\s*" + row + "\\]\\s*");
    const auto numbers = lamira::matrixNumbers(text);
    std::smatch match;
    const bool matched = std::regex_match(text, match, pattern);
    if (matched != numbers.has_value())
    {
        std::abort();
    }
    // Testing matched in the condition keeps the empty optional from being dereferenced when both
    // sides refuse the text.
    for (size_t index = 0; matched && index < 9; index++)
    {
        if (!sameNumber((*numbers)[index], std::strtod(match[1 + index].str().c_str(), nullptr)))
        {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (size <= checked_length)
    {
        checkList(text);
        checkPoints(text);
        if (spaceCount(text) <= checked_matrix_spaces)
        {
            checkMatrix(text);
        }
        else
        {
            // The reader still runs on texts with more white space, just without an expected
            // result.
            lamira::matrixNumbers(text);
        }
        return 0;
    }
    lamira::listNumbers(text);
    lamira::textPoints(text);
    lamira::matrixNumbers(text);
    return 0;
}
