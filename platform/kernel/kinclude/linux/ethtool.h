/* Stand-in: see kh/net.h. */
#include "kh/net.h"
