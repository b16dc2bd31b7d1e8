/* SPDX-License-Identifier: GPL-2.0 */
/*
 * nicbase: shared core of NS8390-family Ethernet drivers.
 *
 * A board driver allocates its device with __alloc_ei_netdev(), fills in
 * the hooks and the card memory layout of struct ei_priv, and uses
 * ei_netdev_ops (or the exported operations) as its device operations.
 */
#ifndef NICBASE_H
#define NICBASE_H

#include <linux/spinlock.h>
#include <linux/interrupt.h>
#include <linux/netdevice.h>
#include <linux/skbuff.h>

#include "kcompat.h"

/* Registers, as offsets from the device's base address. */
#define NS_CR		0x00	/* command, every page */
#define NS0_PSTART	0x01	/* page 0, write */
#define NS0_PSTOP	0x02
#define NS0_BNRY	0x03	/* page 0, read and write */
#define NS0_TPSR	0x04	/* page 0, write */
#define NS0_TSR		0x04	/* page 0, read */
#define NS0_TBCR0	0x05
#define NS0_TBCR1	0x06
#define NS0_ISR		0x07	/* page 0, read and write 1 to clear */
#define NS0_RBCR0	0x0a
#define NS0_RBCR1	0x0b
#define NS0_RCR		0x0c
#define NS0_TCR		0x0d	/* page 0, write */
#define NS0_CNTR0	0x0d	/* page 0, read: frame alignment errors */
#define NS0_DCR		0x0e
#define NS0_CNTR1	0x0e	/* page 0, read: CRC errors */
#define NS0_IMR		0x0f
#define NS0_CNTR2	0x0f	/* page 0, read: missed frames */
#define NS1_PAR0	0x01	/* page 1: station address, 6 bytes */
#define NS1_CURR	0x07
#define NS1_MAR0	0x08	/* page 1: multicast filter, 8 bytes */

/* Command register bits */
#define NS_CR_STOP	0x01
#define NS_CR_START	0x02
#define NS_CR_TRANS	0x04
#define NS_CR_NODMA	0x20
#define NS_CR_PAGE1	0x40

/* Interrupt status and mask bits */
#define NS_ISR_RX	0x01
#define NS_ISR_TX	0x02
#define NS_ISR_RX_ERR	0x04
#define NS_ISR_TX_ERR	0x08
#define NS_ISR_OVER	0x10
#define NS_ISR_COUNTERS	0x20
#define NS_ISR_RDC	0x40
#define NS_IMR_ALL	0x3f	/* all but remote DMA complete */

/* Receive configuration */
#define NS_RCR_BCAST	0x04
#define NS_RCR_MCAST	0x08
#define NS_RCR_PROMISC	0x10
#define NS_RCR_MONITOR	0x20

/* Transmit configuration */
#define NS_TCR_NORMAL	0x00
#define NS_TCR_LOOPBACK	0x02

/* Data configuration */
#define NS_DCR_BASE	0x48	/* normal operation, FIFO threshold */
#define NS_DCR_WORD	0x01	/* 16-bit transfers */
#define NS_DCR_BIG	0x02	/* 16-bit data in big-endian order */

/* Transmit status */
#define NS_TSR_PTX	0x01	/* transmitted */
#define NS_TSR_COL	0x04	/* collided */
#define NS_TSR_ABT	0x08	/* aborted after excess collisions */
#define NS_TSR_CRS	0x10	/* carrier lost */
#define NS_TSR_FU	0x20	/* FIFO underrun */
#define NS_TSR_CDH	0x40	/* heartbeat missing */
#define NS_TSR_OWC	0x80	/* out-of-window collision */

/* Receive status, byte 0 of the ring frame header */
#define NS_RSR_OK_MASK	0x0f
#define NS_RSR_OK	0x01	/* received intact */
#define NS_RSR_FO	0x08	/* FIFO overrun */
#define NS_RSR_PHY	0x20	/* multicast or broadcast frame */

/* Card memory */
#define NS_PAGE_SIZE	256
#define NS_TX_PAGES	6	/* pages per transmit buffer */

/* Header of a frame in the receive ring, as the chip writes it. */
struct e8390_pkt_hdr {
	unsigned char status;	/* receive status */
	unsigned char next;	/* ring page of the following frame */
	unsigned short count;	/* length of header and frame */
};

/* The core's per-device record, at the start of the private area. */
struct ei_priv {
	const char *board_name;
	void (*hw_reset)(struct net_device *dev);
	void (*read_ring_header)(struct net_device *dev,
				 struct e8390_pkt_hdr *hdr, int ring_page);
	void (*block_out)(struct net_device *dev, int count,
			  const unsigned char *buf, int start_page);
	void (*block_in)(struct net_device *dev, int count,
			 struct sk_buff *skb, int ring_offset);
	unsigned long board_mem;	/* board only */
	unsigned long board_rmem_start;	/* board only */
	unsigned long board_rmem_end;	/* board only */
	unsigned char mc_filter[8];	/* image of MAR0-MAR7 */
	unsigned board_open:1;		/* board only */
	unsigned word_xfer:1;		/* card moves data 16 bits wide */
	unsigned big_endian:1;		/* 16-bit data in big-endian order */
	unsigned txing:1;		/* transmitter busy */
	unsigned irq_masked:1;		/* core masked the chip's interrupts */
	unsigned board_dmaing:1;	/* board only */
	u8 tx_page;			/* first page of the transmit area */
	u8 ring_start;			/* first page of the receive ring */
	u8 ring_stop;			/* page after the receive ring */
	u8 ring_next;			/* page of the next expected frame */
	u8 board_select;		/* board's; the core toggles bit 0 */
	u8 tx_queued;			/* frames that waited to be sent */
	s16 tx1, tx2;			/* 0 free, >0 waiting, -1 sending */
	s16 lasttx;			/* last transmit start or completion */
	u8 board_reg0, board_reg4, board_reg5;	/* board only */
	void *board_reg_offset;		/* board only */
	spinlock_t lock;		/* chip registers and this record */
	unsigned long board_priv;	/* board only */
	u32 msg_enable;			/* NETIF_MSG_ bits */
};

extern const struct net_device_ops ei_netdev_ops;

struct net_device *__alloc_ei_netdev(int size);
void NS8390_init(struct net_device *dev, int startp);
int ei_open(struct net_device *dev);
int ei_close(struct net_device *dev);
netdev_tx_t ei_start_xmit(struct sk_buff *skb, struct net_device *dev);
void ei_tx_timeout(struct net_device *dev KCOMPAT_TXQUEUE_PARAM);
struct net_device_stats *ei_get_stats(struct net_device *dev);
void ei_set_multicast_list(struct net_device *dev);
irqreturn_t ei_interrupt(int irq, void *dev_id);
void ei_poll(struct net_device *dev);

#endif /* NICBASE_H */
