#ifndef SETTINGS_SETTINGTEXT_H
#define SETTINGS_SETTINGTEXT_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lamira
{

/*
 * Readers of the structured setting texts: lists, points and matrices. Each walks the text once,
 * without recursion, so that any length of text is read in time and stack linear in it.
 */

/// The whole number that text begins with: decimal digits after optional white space and a "+", the
/// rest ignored. Empty without a digit there (a minus sign included) or when it exceeds maximum.
std::optional<uint64_t> wholeNumber(const std::string& text, uint64_t maximum);

/// One number found in a list text.
struct ListNumber
{
    std::string text;      //!< the element as found: leading white space, the number, white space and a comma
    bool readable = false; //!< false when the number lies beyond the range of double
    double value = 0.0;
};

/// The numbers of the first bracketed part of text ("[" up to "]" or the end; nothing without "["):
/// every run of an optional sign, digits and at most one decimal point ending in a digit, anything
/// else skipped.
std::vector<ListNumber> listNumbers(const std::string& text);

/// One "[first,second]" pair found in a graph text.
struct TextPoint
{
    std::string first_text;
    std::string second_text;
    bool readable = false; //!< both texts begin with a number within the range of double
    double first = 0.0;
    double second = 0.0;
};

/// Every "[a,b]" of text, left to right, where a holds neither "," nor "[" and b neither "," nor "]".
std::vector<TextPoint> textPoints(const std::string& text);

/// The nine numbers of "[[a,b,c],[d,e,f],[g,h,i]]" in text order, white space allowed around every
/// bracket and comma; a number is read from text holding no space, comma or "]". Empty when the
/// text has another form.
std::optional<std::array<double, 9>> matrixNumbers(const std::string& text);

} // namespace lamira

#endif // SETTINGS_SETTINGTEXT_H
