// Walks the trees of its operands physically, in name order, for tests
// that must run as another user:
//   walk_helper ROOT...
// Prints "PATH CODE ERROR" for each entry; the exit status is 1 when the
// walk ended with an error.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fts.h"

namespace
{

int by_name(const FTSENT** a, const FTSENT** b)
{
    return strcmp((*a)->fts_name, (*b)->fts_name);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    FTS* sp = rpl_fts_open(argv + 1, FTS_PHYSICAL | FTS_CWDFD, by_name);
    if (!sp)
        return 1;
    while (FTSENT* p = rpl_fts_read(sp))
        printf("%s %d %d\n", p->fts_path, p->fts_info, p->fts_errno);
    int walk_errno = errno;
    return rpl_fts_close(sp) == 0 && walk_errno == 0 ? 0 : 1;
}
