// Channels-file parsing.
#ifndef QUENTA_H
#define QUENTA_H

#include <cstdint>
#include <cstdio>

#include "tavrix.h"

struct quenta_chanhopchannel
{
    char name[128];         // NUL-terminated
    uint16_t service_id;    // MPEG programme number
    int type;               // tavfe_type; 0 is satellite
    tavfe_params fe_params; // handed to polvane_set
    char polarization;      // 'H', 'V', 'L', 'R', or '-' where there is none
    int diseqc;             // bit 0: satellite position, bit 1: switch option
};

typedef int (*quenta_chanhopchannel_callback)(quenta_chanhopchannel* channel, void* priv);

// Calls `callback` once per channel record of `file`, in file order, and stops at the first
// non-zero result, which it returns; 0 when every record was seen. Malformed lines are reported on
// standard error and skipped.
int quenta_chanhopchannel_parse(FILE* file, quenta_chanhopchannel_callback callback, void* priv);

#endif
