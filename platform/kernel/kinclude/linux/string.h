/* Stand-in: see kh/base.h. */
#include "kh/base.h"
