#include "file_names.h"

#include <cstdlib>
#include <cstring>

#include "alloc.h"

const char* last_component(const char* name)
{
    const char* base = name;
    while (*base == '/')
        base++;
    bool saw_slash = false;
    for (const char* p = base; *p; p++)
    {
        if (*p == '/')
        {
            saw_slash = true;
        }
        else if (saw_slash)
        {
            base = p;
            saw_slash = false;
        }
    }
    return base;
}

char* last_component(char* name)
{
    return const_cast<char*>(last_component(static_cast<const char*>(name)));
}

size_t base_len(const char* name)
{
    size_t length = strlen(name);
    while (1 < length && name[length - 1] == '/')
        length--;
    return length;
}

size_t dir_len(const char* name)
{
    size_t prefix_length = name[0] == '/' ? 1 : 0;
    size_t length = last_component(name) - name;
    while (prefix_length < length && name[length - 1] == '/')
        length--;
    return length;
}

char* mdir_name(const char* name)
{
    size_t length = dir_len(name);
    bool append_dot = length == 0;
    char* dir = static_cast<char*>(malloc(length + append_dot + 1));
    if (!dir)
        return nullptr;
    memcpy(dir, name, length);
    if (append_dot)
        dir[length++] = '.';
    dir[length] = '\0';
    return dir;
}

char* dir_name(const char* name)
{
    char* result = mdir_name(name);
    if (!result)
        xalloc_die();
    return result;
}

char* mfile_name_concat(const char* dir, const char* base, char** base_in_result)
{
    const char* dirbase = last_component(dir);
    size_t dirbaselen = base_len(dirbase);
    size_t dirlen = dirbase - dir + dirbaselen;
    size_t baselen = strlen(base);

    char separator = '\0';
    if (dirbaselen != 0)
    {
        if (base[0] != '/')
            separator = '/';
    }
    else if (base[0] == '/')
    {
        separator = '.';
    }

    char* result = static_cast<char*>(malloc(dirlen + (separator != '\0') + baselen + 1));
    if (!result)
        return nullptr;
    char* p = result;
    memcpy(p, dir, dirlen);
    p += dirlen;
    if (separator != '\0')
        *p++ = separator;
    if (base_in_result)
        *base_in_result = p;
    memcpy(p, base, baselen);
    p[baselen] = '\0';
    return result;
}

char* file_name_concat(const char* dir, const char* base, char** base_in_result)
{
    char* result = mfile_name_concat(dir, base, base_in_result);
    if (!result)
        xalloc_die();
    return result;
}
