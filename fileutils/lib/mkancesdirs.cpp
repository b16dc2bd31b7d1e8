/*
 * Walks a file name once from left to right, one ancestor at a time: it cuts the name after the
 * component, calls make_dir unless that is "..", and enters it through savewd_chdir.
 */
#include "mkancesdirs.h"

#include <cerrno>

#include "savewd.h"

namespace
{

bool is_dot_dot(const char* component, const char* end)
{
    return end - component == 2 && component[0] == '.' && component[1] == '.';
}

bool is_dot(const char* component, const char* end)
{
    return end - component == 1 && component[0] == '.';
}

} // namespace

ptrdiff_t mkancesdirs(char* name, savewd* wd, int (*make_dir)(const char*, const char*, void*), void* argument)
{
    // sep: the slash after the component being scanned, once one follows an
    // ordinary byte; component: the leftmost component not yet handled.
    char* sep = nullptr;
    char* component = name;
    bool made_dir = false;
    char* p = name;
    char c;
    while ((c = *p++))
    {
        if (*p == '/')
        {
            if (c != '/')
                sep = p;
            continue;
        }
        // A component is handled once text follows its slashes, so in "a//b/" the trailing slash
        // leaves b as the last component and the result is 3. In "/a/b" the leading slash stays
        // part of the first component, "/a".
        if (c != '/' || !*p || !sep)
            continue;

        // component .. sep is an ancestor followed by more text.
        if (!is_dot(component, sep))
        {
            int make_errno = 0;
            *sep = '\0';
            if (is_dot_dot(component, sep))
            {
                made_dir = false;
            }
            else if (make_dir(name, component, argument) == 0)
            {
                made_dir = true;
            }
            else
            {
                make_errno = errno;
            }
            int chdir_result = savewd_chdir(wd, component, made_dir ? SAVEWD_CHDIR_NOFOLLOW : 0, nullptr);
            // A failed make_dir is tolerated when the change succeeds, since the directory may
            // already exist; if the change finds nothing, the make_dir error explains more than
            // ENOENT.
            if (chdir_result != -1)
                *sep = '/';
            else if (make_errno != 0 && errno == ENOENT)
                errno = make_errno;
            if (chdir_result != 0)
                return chdir_result;
        }
        component = p;
    }
    return component - name;
}
