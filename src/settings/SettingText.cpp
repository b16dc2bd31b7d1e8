/*
 * Turns the raw text of structured settings into numbers without logging anything: what cannot be
 * read comes back as an empty optional or as an entry whose readable flag is false, and the caller
 * decides what that means. Small scanners that take a position and return the next one do the
 * walking. Lists and points are searched for and the text around them is skipped, whereas a matrix
 * has to match its whole frame of commas and brackets.
 */
#include "settings/SettingText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace lamira
{

static bool isSpace(char character)
{
    // std::isspace is undefined for negative values, and bytes above 127 are negative where char
    // is signed, hence the cast; isDigit needs the same.
    return std::isspace(static_cast<unsigned char>(character)) != 0;
}

static bool isDigit(char character)
{
    return std::isdigit(static_cast<unsigned char>(character)) != 0;
}

static size_t skipSpace(const std::string& text, size_t position)
{
    while (position < text.size() && isSpace(text[position]))
    {
        position++;
    }
    return position;
}

// For example, " +42abc" with a maximum of 100 gives 42, while "420" gives nothing because its
// third digit takes the value past 100.
std::optional<uint64_t> wholeNumber(const std::string& text, uint64_t maximum)
{
    size_t position = skipSpace(text, 0);
    if (position < text.size() && text[position] == '+')
    {
        position++;
    }
    if (position == text.size() || !isDigit(text[position]))
    {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (; position < text.size() && isDigit(text[position]); position++)
    {
        // The check after each digit keeps value at or below maximum here, so the product cannot
        // wrap as long as maximum stays below about 1.8e18.
        value = value * 10 + static_cast<uint64_t>(text[position] - '0');
        if (value > maximum)
        {
            return std::nullopt;
        }
    }
    return value;
}

/// strtod of text as a whole-number conversion: false without any number or beyond double's range.
static bool readDouble(const std::string& text, double& value)
{
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so a stale ERANGE would otherwise
    // reject a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && errno != ERANGE;
}

/// The end of the number beginning at position: digits, then a point and digits or only digits; npos
/// when no digit ends it.
static size_t numberEnd(const std::string& text, size_t position)
{
    size_t digits_end = position;
    while (digits_end < text.size() && isDigit(text[digits_end]))
    {
        digits_end++;
    }
    // A point counts only with a digit behind it: "12.5" ends after the 5 and ".5" is a number,
    // but "5." ends before its point.
    if (digits_end + 1 < text.size() && text[digits_end] == '.' && isDigit(text[digits_end + 1]))
    {
        size_t fraction_end = digits_end + 1;
        while (fraction_end < text.size() && isDigit(text[fraction_end]))
        {
            fraction_end++;
        }
        return fraction_end;
    }
    return digits_end > position ? digits_end : std::string::npos;
}

// For "[ 1, -2.5 ,x3]" the elements are " 1,", " -2.5 ," and "3"; the x is stepped over.
std::vector<ListNumber> listNumbers(const std::string& text)
{
    std::vector<ListNumber> numbers;
    const size_t open = text.find('[');
    if (open == std::string::npos)
    {
        return numbers;
    }
    const size_t close = text.find(']', open + 1);
    // Without a closing bracket the rest of the text counts as the list. With nested brackets only
    // the part up to the first "]" is read.
    const std::string inside = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    size_t start = 0;
    while (start < inside.size())
    {
        const size_t first = skipSpace(inside, start);
        const size_t sign_end =
            first < inside.size() && (inside[first] == '+' || inside[first] == '-') ? first + 1 : first;
        const size_t end = numberEnd(inside, sign_end);
        if (end == std::string::npos)
        {
            // Any start from here to first skips to first and fails again.
            start = first + 1;
            // Retrying just one character further on lets "--5" still yield -5. If only white
            // space was left, start is now past the end and the loop stops.
            continue;
        }
        size_t element_end = skipSpace(inside, end);
        if (element_end < inside.size() && inside[element_end] == ',')
        {
            element_end++;
        }
        ListNumber number;
        number.text = inside.substr(start, element_end - start);
        number.readable = readDouble(number.text, number.value);
        numbers.push_back(number);
        start = element_end;
    }
    return numbers;
}

// In "[[3.5,200],[7,240]]" the outer bracket is dropped as soon as the second "[" turns up before
// a comma, which leaves the pairs (3.5, 200) and (7, 240).
std::vector<TextPoint> textPoints(const std::string& text)
{
    std::vector<TextPoint> points;
    size_t open = text.find('[');
    while (open != std::string::npos)
    {
        const size_t comma = text.find_first_of(",[", open + 1);
        if (comma == std::string::npos || text[comma] != ',')
        {
            // Either the search restarts at the nearer "[" just found, or comma is npos and the
            // loop ends.
            open = comma;
            continue;
        }
        const size_t close = text.find_first_of(",]", comma + 1);
        if (close == std::string::npos || text[close] != ']')
        {
            // A second comma came before the "]", as in "[1,2,3]", so this is no pair. Searching
            // from open + 1 still finds a pair opening inside the second part, such as the one in
            // "[1,[2,3]".
            open = text.find('[', open + 1);
            continue;
        }
        TextPoint point;
        point.first_text = text.substr(open + 1, comma - open - 1);
        point.second_text = text.substr(comma + 1, close - comma - 1);
        point.readable = readDouble(point.first_text, point.first) && readDouble(point.second_text, point.second);
        points.push_back(point);
        open = text.find('[', close + 1);
    }
    return points;
}

namespace
{

/// The pieces of a matrix text between its commas and closing brackets.
struct MatrixPieces
{
    // There is one more piece than there are delimiters: pieces[i] stands before delimiters[i],
    // and the last piece is whatever follows the final delimiter.
    std::vector<std::string> pieces;
    std::string delimiters;
};

MatrixPieces splitAtDelimiters(const std::string& text)
{
    MatrixPieces split;
    size_t start = 0;
    while (true)
    {
        const size_t delimiter = text.find_first_of(",]", start);
        split.pieces.push_back(
            text.substr(start, delimiter == std::string::npos ? std::string::npos : delimiter - start));
        if (delimiter == std::string::npos)
        {
            return split;
        }
        split.delimiters += text[delimiter];
        start = delimiter + 1;
    }
}

bool onlySpace(const std::string& piece)
{
    return skipSpace(piece, 0) == piece.size();
}

/// A number piece: white space, then text without spaces, then white space.
bool isNumberPiece(const std::string& piece)
{
    const size_t first = skipSpace(piece, 0);
    size_t last = piece.size();
    while (last > first && isSpace(piece[last - 1]))
    {
        last--;
    }
    // npos is the largest size_t, so a piece without spaces passes as well. " 1.5 " passes because
    // its next space is at last, while "1 5" fails because its space lies inside.
    return piece.find(' ', first) >= last;
}

/// Moves past white space and one opening bracket; false without the bracket.
bool skipOpening(const std::string& piece, size_t& position)
{
    position = skipSpace(piece, position);
    if (position >= piece.size() || piece[position] != '[')
    {
        return false;
    }
    position++;
    return true;
}

} // namespace

std::optional<std::array<double, 9>> matrixNumbers(const std::string& text)
{
    // Commas and closing brackets occur only as the frame of the matrix, so they split it.
    const MatrixPieces split = splitAtDelimiters(text);
    // These twelve delimiters guarantee thirteen pieces, so the indices 0 to 12 used below exist.
    // Each row takes four: three numbers, then the gap after its "]".
    if (split.delimiters != ",,],,,],,,]]")
    {
        return std::nullopt;
    }
    std::array<double, 9> numbers{};
    for (size_t row = 0; row < 3; row++)
    {
        const size_t first_piece = row * 4;
        // position carries over between the two skipOpening calls of row 0, since both brackets
        // stand in piece 0.
        size_t position = 0;
        // The matrix's own bracket comes before the first row's.
        if ((row == 0 && !skipOpening(split.pieces[0], position)) || !skipOpening(split.pieces[first_piece], position))
        {
            return std::nullopt;
        }
        const std::string pieces[3] = {split.pieces[first_piece].substr(position), split.pieces[first_piece + 1],
                                       split.pieces[first_piece + 2]};
        for (size_t column = 0; column < 3; column++)
        {
            if (!isNumberPiece(pieces[column]))
            {
                return std::nullopt;
            }
            numbers[row * 3 + column] = std::strtod(pieces[column].c_str(), nullptr);
        }
        if (!onlySpace(split.pieces[first_piece + 3]))
        {
            return std::nullopt;
        }
    }
    return onlySpace(split.pieces[12]) ? std::optional<std::array<double, 9>>(numbers) : std::nullopt;
}

} // namespace lamira
