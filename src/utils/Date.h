#ifndef UTILS_DATE_H
#define UTILS_DATE_H

#include <string>

namespace lamira
{

/// A calendar date; -1 in every field when unknown.
class Date
{
  public:
    int year;
    int month; //!< 1 to 12
    int day;

    Date();
    Date(int year, int month, int day);

    /// The date this engine was built.
    static Date getDate();

    /// Parses a compiler date text such as "Aug 16 2019"; the default date when it does not parse.
    static Date fromCompilerDate(const char* text);

    /// "YYYY-MM-DD", each field zero-padded.
    std::string toStringDashed() const;
};

} // namespace lamira

#endif // UTILS_DATE_H
