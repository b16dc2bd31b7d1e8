/* Stand-in: see kh/skb.h. */
#include "kh/skb.h"
