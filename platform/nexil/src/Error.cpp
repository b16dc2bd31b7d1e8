/*
 * Holds an error code with its text; a default-constructed error carries NoError and an empty
 * text, so isValid is false for it.
 */
#include "Nexil/Error.h"

#include <utility>

namespace Nexil
{

Error::Error() : error_code(ErrorCode::NoError) {}

Error::Error(int error_code, std::string error_message)
    : error_code(error_code), error_message(std::move(error_message))
{
}

int Error::getErrorCode() const
{
    return error_code;
}

std::string Error::getErrorMessage() const
{
    return error_message;
}

bool Error::isValid() const
{
    return error_code != ErrorCode::NoError;
}

} // namespace Nexil
