/* SPDX-License-Identifier: GPL-2.0 */
/*
 * Maps the 5.3 network-device interface the modules are written for onto
 * the kernel they are built against.
 */
#ifndef KCOMPAT_H
#define KCOMPAT_H

#include <linux/version.h>

/* ndo_tx_timeout gained the index of the stalled queue in 5.6. */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 6, 0)
#define KCOMPAT_TXQUEUE_PARAM	, unsigned int txqueue
#else
#define KCOMPAT_TXQUEUE_PARAM
#endif

#endif /* KCOMPAT_H */
