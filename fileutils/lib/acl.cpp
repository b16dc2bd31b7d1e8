#include "acl.h"

#include <cerrno>
#include <cstring>
#include <error.h>
#include <sys/stat.h>

#include "i18n.h"
#include "quoting.h"

namespace
{

constexpr mode_t kSpecialBits = S_ISUID | S_ISGID | S_ISVTX;

int write_access_list(const char* name, int desc, acl_t acl)
{
    return desc >= 0 ? acl_set_fd(desc, acl) : acl_set_file(name, ACL_TYPE_ACCESS, acl);
}

// The directory's default list is written when ctx has a non-empty one,
// and removed otherwise.
int write_default_list(const permission_context* ctx, const char* name)
{
    if (ctx->default_acl && acl_default_nontrivial(ctx->default_acl))
        return acl_set_file(name, ACL_TYPE_DEFAULT, ctx->default_acl);
    return acl_delete_def_file(name);
}

// Writes the access list and, for a directory, the default list.  1 when
// the lists are set; 0 when they are not (error in *error, 0 when the
// failure only means that lists are unsupported here).
int write_lists(permission_context* ctx, const char* name, int desc, int* error)
{
    if (write_access_list(name, desc, ctx->acl) != 0)
    {
        if (!acl_errno_valid(errno))
        {
            ctx->acls_not_supported = true;
            *error = acl_access_nontrivial(ctx->acl) == 0 ? 0 : errno;
            return 0;
        }
        *error = errno;
        return 0;
    }
    if (S_ISDIR(ctx->mode) && write_default_list(ctx, name) != 0)
    {
        *error = errno;
        return 0;
    }
    return 1;
}

} // namespace

bool acl_errno_valid(int error)
{
    return error != EBUSY && error != EINVAL && error != ENOSYS && error != EOPNOTSUPP;
}

int acl_access_nontrivial(acl_t acl)
{
    acl_entry_t entry;
    for (int got = acl_get_entry(acl, ACL_FIRST_ENTRY, &entry); got > 0;
         got = acl_get_entry(acl, ACL_NEXT_ENTRY, &entry))
    {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) < 0)
            return -1;
        if (tag != ACL_USER_OBJ && tag != ACL_GROUP_OBJ && tag != ACL_OTHER)
            return 1;
    }
    return 0;
}

int acl_default_nontrivial(acl_t acl)
{
    return acl_entries(acl) > 0;
}

int get_permissions(const char* name, int desc, mode_t mode, permission_context* ctx)
{
    memset(ctx, 0, sizeof *ctx);
    ctx->mode = mode;
    ctx->acl = desc >= 0 ? acl_get_fd(desc) : acl_get_file(name, ACL_TYPE_ACCESS);
    if (!ctx->acl)
        return acl_errno_valid(errno) ? -1 : 0;
    if (S_ISDIR(mode))
    {
        ctx->default_acl = acl_get_file(name, ACL_TYPE_DEFAULT);
        if (!ctx->default_acl)
            return -1;
    }
    return 0;
}

int set_permissions(permission_context* ctx, const char* name, int desc)
{
    bool mode_changed = false;
    if (ctx->mode & kSpecialBits)
    {
        if (chmod_or_fchmod(name, desc, ctx->mode) != 0)
            return -1;
        mode_changed = true;
    }

    int error = 0;
    int lists_set = 0;
    if (ctx->acl && !ctx->acls_not_supported)
        lists_set = write_lists(ctx, name, desc, &error);

    bool plain_change = false;
    if (!lists_set)
    {
        int minimal_error = 0;
        if (ctx->acl)
            acl_free(ctx->acl);
        ctx->acl = acl_from_mode(ctx->mode);
        if (ctx->acl && !ctx->acls_not_supported)
        {
            // The default list goes too: the context carries none any more.
            if (ctx->default_acl)
            {
                acl_free(ctx->default_acl);
                ctx->default_acl = nullptr;
            }
            lists_set = write_lists(ctx, name, desc, &minimal_error);
        }
        if (!lists_set && error == 0)
            error = minimal_error;
        plain_change = !lists_set;
    }

    if (plain_change && !mode_changed && chmod_or_fchmod(name, desc, ctx->mode) != 0 && error == 0)
        error = errno;
    if (error)
    {
        errno = error;
        return -1;
    }
    return 0;
}

void free_permission_context(permission_context* ctx)
{
    if (ctx->acl)
        acl_free(ctx->acl);
    if (ctx->default_acl)
        acl_free(ctx->default_acl);
    ctx->acl = ctx->default_acl = nullptr;
}

int qcopy_acl(const char* src_name, int source_desc, const char* dst_name, int dest_desc, mode_t mode)
{
    permission_context ctx;
    if (get_permissions(src_name, source_desc, mode, &ctx) != 0)
    {
        free_permission_context(&ctx);
        return -2;
    }
    int result = set_permissions(&ctx, dst_name, dest_desc);
    int saved_errno = errno;
    free_permission_context(&ctx);
    errno = saved_errno;
    return result;
}

int qset_acl(const char* name, int desc, mode_t mode)
{
    permission_context ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.mode = mode;
    int result = set_permissions(&ctx, name, desc);
    int saved_errno = errno;
    free_permission_context(&ctx);
    errno = saved_errno;
    return result;
}

int copy_acl(const char* src_name, int source_desc, const char* dst_name, int dest_desc, mode_t mode)
{
    int result = qcopy_acl(src_name, source_desc, dst_name, dest_desc, mode);
    if (result == -2)
        error(0, errno, "%s", quote(src_name));
    else if (result == -1)
        error(0, errno, _("preserving permissions for %s"), quote(dst_name));
    return result;
}

int set_acl(const char* name, int desc, mode_t mode)
{
    int result = qset_acl(name, desc, mode);
    if (result != 0)
        error(0, errno, _("setting permissions for %s"), quote(name));
    return result;
}

int chmod_or_fchmod(const char* name, int desc, mode_t mode)
{
    return desc >= 0 ? fchmod(desc, mode) : chmod(name, mode);
}
