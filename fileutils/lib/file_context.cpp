#include "file_context.h"

#include <cerrno>
#include <cstring>

namespace
{

const char kUnlabeled[] = "unlabeled";

int map_to_failure(int result, char** context)
{
    if (result == 0)
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (result == static_cast<int>(sizeof kUnlabeled) && *context && strcmp(*context, kUnlabeled) == 0)
    {
        freecon(*context);
        *context = nullptr;
        errno = ENODATA;
        return -1;
    }
    return result;
}

} // namespace

int rpl_getfilecon(const char* name, char** context)
{
    return map_to_failure(getfilecon(name, context), context);
}

int rpl_lgetfilecon(const char* name, char** context)
{
    return map_to_failure(lgetfilecon(name, context), context);
}

int rpl_fgetfilecon(int fd, char** context)
{
    return map_to_failure(fgetfilecon(fd, context), context);
}
