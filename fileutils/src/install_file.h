// Installing one source file under one destination name, and the
// program-wide install settings that the command line fills.
#ifndef FILEUTILS_INSTALL_FILE_H
#define FILEUTILS_INSTALL_FILE_H

#include <cstdint>
#include <sys/types.h>

struct cp_options;

struct install_settings
{
    int selinux_on = 0;
    bool make_directories = false;
    bool strip_requested = false;
    bool compare_first = false;
    const char* owner_text = nullptr;
    const char* group_text = nullptr;
    uint32_t install_uid = UINT32_MAX; // all ones: leave unchanged
    uint32_t install_gid = UINT32_MAX;
    mode_t file_mode = 0755;
    mode_t directory_mode = 0755;
    mode_t directory_mode_bits = 07777;
    bool apply_path_context = true;
    const char* strip_command = "strip";
};

extern install_settings settings;

// Copies (or with -C keeps an identical destination), strips, sets times,
// owner, group, mode and the path's context; false after reporting.
bool install_file_in_file(const char* from, const char* to, const cp_options* x);

#endif
