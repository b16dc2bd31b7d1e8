/* User-space stand-in for port I/O: routed to the simulated chip. */
#ifndef KH_IO_H
#define KH_IO_H

#include "kh/base.h"

#ifdef __cplusplus
extern "C" {
#endif

u8 inb(unsigned long port);
void outb(u8 value, unsigned long port);
#define inb_p(port)		inb(port)
#define outb_p(value, port)	outb(value, port)

#ifdef __cplusplus
}
#endif

#endif /* KH_IO_H */
