#ifndef TESTS_TEXTSEARCH_H
#define TESTS_TEXTSEARCH_H

#include <algorithm>
#include <string>
#include <vector>

namespace lamira
{

/// Whether part occurs anywhere in text.
inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

/// Whether one of the lines is exactly line.
inline bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace lamira

#endif // TESTS_TEXTSEARCH_H
