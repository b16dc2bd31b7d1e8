/* Stand-in: see kh/sync.h. */
#include "kh/sync.h"
