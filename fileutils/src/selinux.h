// Security contexts of what install creates, through libselinux.
#ifndef FILEUTILS_SELINUX_H
#define FILEUTILS_SELINUX_H

#include <sys/types.h>

struct cp_options;

// Prepares the process's file-creation context before the copy engine
// creates dst_name; false only when keeping a context is required and fails.
bool set_process_security_ctx(const char* src_name, const char* dst_name, mode_t mode, bool new_dst,
                              const cp_options* x);

// Restores the context of dst_name; reports "failed to set the security
// context of %s".
bool set_file_security_ctx(const char* dst_name, bool preserve, bool recurse, const cp_options* x);

// The path's default context for an installed file (SELinux on only).
void set_path_default_context(const char* file, int selinux_on);

// Sets the file-creation context for a new object of mode's type at path;
// 0 or -1 with errno.
int defaultcon(const char* path, mode_t mode);

// Gives an existing file (a whole tree with recurse) the policy's default
// type, or with local the process's file-creation context.
bool restorecon(const char* path, bool recurse, bool local);

// Back to the system's default creation context; ends the program on failure.
void restore_default_fscreatecon_or_die();

// Errors meaning that a context does not apply.
bool ignorable_ctx_err(int err);

#endif
