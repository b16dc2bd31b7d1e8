/*
 * Gives files their SELinux contexts, either by setting the process's creation context before an
 * object is made or by relabelling one that exists. defaultcon does the first and restorecon the
 * second; where they consult the policy's table, they take only the type from it.
 * set_path_default_context applies the table's context whole. A creation context outlasts the call
 * that set it, so it also acts on later objects until it is replaced or reset. The errno of a
 * failed step is kept through cleanup, because callers pass it to ignorable_ctx_err to decide what
 * to report.
 */
#include "selinux.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <fcntl.h>
#include <selinux/context.h>
#include <selinux/selinux.h>
#include <sys/stat.h>
#include <unistd.h>

#include "alloc.h"
#include "canonicalize.h"
#include "copy.h"
#include "file_context.h"
#include "file_names.h"
#include "fts.h"
#include "i18n.h"
#include "quoting.h"

// The path lookups of the policy's file-context table.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{

// The table's mark for a path that is to get no context; set_path_default_context leaves such
// files alone.
const char kNoContext[] = "<<none>>";

// n picks the quoting slot. Strings that appear in one message need different slots, or the second
// would overwrite the first.
const char* quoted(int n, const char* name)
{
    return quotearg_n_style(n, shell_escape_always_quoting_style, name);
}

// An absolute name for path, components may be missing; ends the program
// when that fails.
char* absolute_name(const char* path)
{
    char* result = canonicalize_filename_mode(path, CAN_MISSING);
    if (!result)
        error(EXIT_FAILURE, errno, _("error canonicalizing %s"), quoted(0, path));
    return result;
}

// matchpathcon, with ENOENT (no entry in the table) reported as ENODATA.
int path_context(const char* path, mode_t mode, char** context)
{
    int result = matchpathcon(path, mode, context);
    if (result < 0 && errno == ENOENT)
        errno = ENODATA;
    return result;
}

// Context base with its type replaced by that of context typed, newly
// allocated; null when that cannot be done.
char* retyped(const char* base, const char* typed)
{
    context_t result = context_new(base);
    context_t source = context_new(typed);
    const char* type = source ? context_type_get(source) : nullptr;
    // For example, base staff_u:object_r:user_tmp_t:s0 with a typed context of type bin_t gives
    // staff_u:object_r:bin_t:s0. The text belongs to result, so it is copied before context_free.
    const char* text = result && type && context_type_set(result, type) == 0 ? context_str(result) : nullptr;
    char* copy = text ? xstrdup(text) : nullptr;
    if (result)
        context_free(result);
    if (source)
        context_free(source);
    return copy;
}

// The context a new object of mode's class at path gets from the kernel,
// with the type of the policy's context for path.
int compute_context(const char* path, mode_t mode, char* path_ctx, char** result_text)
{
    char* dir = mdir_name(path);
    char* process_ctx = nullptr;
    char* parent_ctx = nullptr;
    char* new_ctx = nullptr;
    int result = -1;
    security_class_t tclass = mode_to_security_class(mode);
    // The kernel derives a new object's context from that of the process, that of the parent
    // directory and the object's class. A mode without a class gives 0 and stops the chain, as
    // does the first call that fails.
    if (dir && getcon(&process_ctx) >= 0 && rpl_getfilecon(dir, &parent_ctx) >= 0 && tclass &&
        security_compute_create(process_ctx, parent_ctx, tclass, &new_ctx) >= 0)
    {
        char* text = retyped(new_ctx, path_ctx);
        if (text)
        {
            *result_text = text;
            result = 0;
        }
    }
    // The cleanup calls may change errno, and defaultcon's callers still need the value from the
    // step that failed.
    int saved_errno = errno;
    free(dir);
    if (process_ctx)
        freecon(process_ctx);
    if (parent_ctx)
        freecon(parent_ctx);
    if (new_ctx)
        freecon(new_ctx);
    errno = saved_errno;
    return result;
}

// The file's current context with its type replaced by that of the
// policy's context for its path.
int restorecon_private(const char* path, bool local)
{
    // The local case does not consult the table: it puts the creation context already set for the
    // process on the file.
    if (local)
    {
        char* context = nullptr;
        if (getfscreatecon(&context) < 0)
            return -1;
        // A null context means that none was set and the kernel's default applies. ENODATA makes
        // callers treat this as an ignorable error.
        if (!context)
        {
            errno = ENODATA;
            return -1;
        }
        int result = lsetfilecon(path, context);
        int saved_errno = errno;
        freecon(context);
        errno = saved_errno;
        return result;
    }

    // O_NOFOLLOW makes open fail with ELOOP on a symbolic link. fd then stays negative, and the
    // steps below use the calls that work on the link itself. For other files they go through fd,
    // so the object examined is also the one relabelled.
    int fd = open(path, O_RDONLY | O_NOFOLLOW);
    struct stat st;
    if (fd < 0 && errno != ELOOP)
        return -1;
    if (fd >= 0 ? fstat(fd, &st) != 0 : lstat(path, &st) != 0)
    {
        int saved_errno = errno;
        if (fd >= 0)
            close(fd);
        errno = saved_errno;
        return -1;
    }
    char* path_ctx = nullptr;
    char* file_ctx = nullptr;
    int result = -1;
    if (path_context(path, st.st_mode, &path_ctx) >= 0 &&
        (fd >= 0 ? rpl_fgetfilecon(fd, &file_ctx) : rpl_lgetfilecon(path, &file_ctx)) >= 0)
    {
        char* text = retyped(file_ctx, path_ctx);
        if (text)
        {
            result = fd >= 0 ? fsetfilecon(fd, text) : lsetfilecon(path, text);
            free(text);
        }
    }
    int saved_errno = errno;
    if (path_ctx)
        freecon(path_ctx);
    if (file_ctx)
        freecon(file_ctx);
    if (fd >= 0)
        close(fd);
    errno = saved_errno;
    return result;
}

// The prefix "/" FIRST "/" of an absolute name, for loading only the
// table entries below it; null when there is none or memory is short.
char* table_prefix(const char* file)
{
    // Leading slashes are folded into one: //usr/bin/x gives /usr/, with 3 + 3 bytes allocated for
    // two slashes, the name and the final null. The name / has no first component and gives null.
    // The caller frees the result.
    const char* start = file;
    while (start[1] == '/')
        start++;
    const char* component = start + 1;
    size_t length = strcspn(component, "/");
    if (length == 0)
        return nullptr;
    auto* prefix = static_cast<char*>(malloc(length + 3));
    if (!prefix)
        return nullptr;
    prefix[0] = '/';
    memcpy(prefix + 1, component, length);
    prefix[length + 1] = '/';
    prefix[length + 2] = '\0';
    return prefix;
}

} // namespace

// ENOTSUP means that the file system keeps no contexts, and ENODATA that there is none to use;
// path_context turns a missing table entry into the latter.
bool ignorable_ctx_err(int err)
{
    return err == ENOTSUP || err == ENODATA;
}

// Must run before the destination is created, as it sets the creation context. Keeping the
// source's context comes before the default for the path. False is returned only when
// keep_source_context and context_keeping_required are both set and a step fails; other failures
// are at most reported.
bool set_process_security_ctx(const char* src_name, const char* dst_name, mode_t mode, bool new_dst,
                              const cp_options* x)
{
    if (x->keep_source_context)
    {
        // Three levels of reporting: all errors when the context is required or contents are not
        // copied, all but the ignorable ones otherwise, and none when fewer_diagnostics is set as
        // well.
        bool all_errors = !x->copy_contents || x->context_keeping_required;
        bool some_errors = !all_errors && !x->fewer_diagnostics;
        char* context = nullptr;
        if (rpl_lgetfilecon(src_name, &context) >= 0)
        {
            if (setfscreatecon(context) < 0)
            {
                if (all_errors || (some_errors && !ignorable_ctx_err(errno)))
                    error(0, errno, _("failed to set default file creation context to %s"), quote(context));
                if (x->context_keeping_required)
                {
                    freecon(context);
                    return false;
                }
            }
            freecon(context);
        }
        else
        {
            if (all_errors || (some_errors && !ignorable_ctx_err(errno)))
                error(0, errno, _("failed to get security context of %s"), quoted(0, src_name));
            if (x->context_keeping_required)
                return false;
        }
        return true;
    }
    // An existing destination is not made anew, so a creation context would have no effect on it.
    if (x->apply_default_context && new_dst && defaultcon(dst_name, mode) < 0 && !ignorable_ctx_err(errno))
        error(0, errno, _("failed to set default file creation context for %s"), quoted(0, dst_name));
    return true;
}

// Relabels a destination that already exists. Here preserve becomes restorecon's local flag, so
// true applies the process's creation context instead of the policy's. Any failure returns false,
// even one that is not reported.
bool set_file_security_ctx(const char* dst_name, bool preserve, bool recurse, const cp_options* x)
{
    bool all_errors = !x->copy_contents || x->context_keeping_required;
    bool some_errors = !all_errors && !x->fewer_diagnostics;
    if (!restorecon(dst_name, recurse, preserve))
    {
        if (all_errors || (some_errors && !ignorable_ctx_err(errno)))
            error(0, errno, _("failed to set the security context of %s"), quoted(0, dst_name));
        return false;
    }
    return true;
}

void set_path_default_context(const char* file, int selinux_on)
{
    static bool first_call = true;
    struct stat st;
    if (selinux_on != 1 || lstat(file, &st) != 0)
        return;
    // Loading only the part of the table below the first component spares reading all of it. Only
    // the first call that passes the check above can do so, and only with an absolute name.
    if (first_call && file[0] == '/')
    {
        if (char* prefix = table_prefix(file))
        {
            matchpathcon_init_prefix(nullptr, prefix);
            free(prefix);
        }
    }
    first_call = false;

    char* context = nullptr;
    // A path without an entry keeps the context it has, with no message.
    if (matchpathcon(file, st.st_mode, &context) != 0 || !context)
        return;
    if (strcmp(context, kNoContext) != 0 && lsetfilecon(file, context) != 0 && errno != ENOTSUP)
        error(0, errno, _("warning: %s: failed to change context to %s"),
              quotearg_n_style_colon(0, shell_escape_quoting_style, file), quote_n(1, context));
    freecon(context);
}

// Sets the creation context for an object about to be made at path; mode supplies its class. The
// table is looked up by absolute name, so a relative path is made absolute first. Returns -1 with
// errno set by the failed step.
int defaultcon(const char* path, mode_t mode)
{
    char* absolute = path[0] == '/' ? nullptr : absolute_name(path);
    const char* name = absolute ? absolute : path;
    char* path_ctx = nullptr;
    char* wanted = nullptr;
    int result = -1;
    if (path_context(name, mode, &path_ctx) >= 0 && compute_context(name, mode, path_ctx, &wanted) == 0)
        result = setfscreatecon(wanted);
    int saved_errno = errno;
    if (path_ctx)
        freecon(path_ctx);
    free(wanted);
    free(absolute);
    errno = saved_errno;
    return result;
}

bool restorecon(const char* path, bool recurse, bool local)
{
    // The local case needs no table lookup, so the name can stay as given.
    char* absolute = path[0] == '/' || local ? nullptr : absolute_name(path);
    const char* name = absolute ? absolute : path;
    bool ok = true;
    if (!recurse)
    {
        ok = restorecon_private(name, local) != -1;
    }
    else
    {
        // FTS_PHYSICAL visits symbolic links themselves instead of following them. One entry that
        // fails makes the result false, but the walk goes on.
        char* roots[] = {const_cast<char*>(name), nullptr};
        FTS* walk = xfts_open(roots, FTS_PHYSICAL, nullptr);
        // rpl_fts_read returns null both at the end and on an error, and errno tells the two apart
        // after the loop.
        errno = 0;
        while (FTSENT* entry = rpl_fts_read(walk))
        {
            if (restorecon_private(entry->fts_path, local) < 0)
                ok = false;
        }
        if (errno != 0)
        {
            error(0, errno, _("fts_read failed"));
            ok = false;
        }
        if (rpl_fts_close(walk) != 0)
        {
            error(0, errno, _("fts_close failed"));
            ok = false;
        }
    }
    int saved_errno = errno;
    free(absolute);
    errno = saved_errno;
    return ok;
}

void restore_default_fscreatecon_or_die()
{
    // A null context hands the choice back to the kernel. Failure ends the program, because later
    // files would otherwise be made with the old context.
    if (setfscreatecon(nullptr) != 0)
        error(EXIT_FAILURE, errno, _("failed to restore the default file creation context"));
}
