/* Stand-in: see kh/io.h. */
#include "kh/io.h"
