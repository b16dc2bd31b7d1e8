// Setting and copying permissions so that POSIX access lists never keep
// granting what a mode takes away; plain mode changes where lists are not
// supported.
#ifndef FILEUTILS_ACL_H
#define FILEUTILS_ACL_H

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/types.h>

struct permission_context
{
    mode_t mode;       // file type and permission bits
    acl_t acl;         // access list, or null
    acl_t default_acl; // default list (directories), or null
    bool acls_not_supported;
};

// False for the errors that mean that lists are not supported here
// (EBUSY, EINVAL, ENOSYS, EOPNOTSUPP).
bool acl_errno_valid(int error);

// 1 when the access list has an entry beyond owner, owning group and
// others, 0 when not, -1 when an entry's tag cannot be read.
int acl_access_nontrivial(acl_t acl);
// True when the default list has any entry.
int acl_default_nontrivial(acl_t acl);

// Reads the lists of name (the access list through fd when it is 0 or
// above).  0, also when lists are unsupported; -1 on a real failure.
int get_permissions(const char* name, int desc, mode_t mode, permission_context* ctx);
// Writes mode and lists; 0 or -1 with errno.
int set_permissions(permission_context* ctx, const char* name, int desc);
void free_permission_context(permission_context* ctx);

// The source's lists and mode onto the destination: -2 when the source
// could not be read, else the result of setting.
int qcopy_acl(const char* src_name, int source_desc, const char* dst_name, int dest_desc, mode_t mode);
// The mode as a minimal list (a directory's default list removed), or a
// plain mode change where lists are unsupported.
int qset_acl(const char* name, int desc, mode_t mode);

// The same with reports (the program goes on).
int copy_acl(const char* src_name, int source_desc, const char* dst_name, int dest_desc, mode_t mode);
int set_acl(const char* name, int desc, mode_t mode);

// fchmod when desc is 0 or above, else chmod.
int chmod_or_fchmod(const char* name, int desc, mode_t mode);

#endif
