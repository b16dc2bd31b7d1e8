// SPDX-License-Identifier: GPL-2.0
/*
 * nicbase: the shared core of drivers for NS8390-family Ethernet chips.
 *
 * The chip is reached through 16 I/O ports at the device's base address.
 * Every register access happens under ei_priv.lock and leaves the chip in
 * register page 0.  Card memory is moved only by the board's hooks.
 */

#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/init.h>
#include <linux/moduleparam.h>
#include <linux/string.h>
#include <linux/delay.h>
#include <linux/jiffies.h>
#include <linux/spinlock.h>
#include <linux/interrupt.h>
#include <linux/netdevice.h>
#include <linux/etherdevice.h>
#include <linux/skbuff.h>
#include <linux/crc32.h>
#include <linux/bitrev.h>
#include <linux/io.h>

#include "nicbase.h"

// Drives the chip's two transmit buffers and its receive ring on behalf of board drivers, which
// supply the hooks that reset the card and copy data. ei_open programs the chip through
// NS8390_init; ei_start_xmit then fills a buffer and starts it if the transmitter is idle, and
// __ei_interrupt collects completions, starts a waiting buffer and passes received frames up. Both
// sides share tx1, tx2, txing and lasttx in struct ei_priv, guarded by its lock. A stalled
// transmitter ends in ei_tx_timeout, which resets the card and programs it afresh. The helpers
// expect page 0 on entry, except ei_write_station_address, and restore it if they switch.
#define EI_TX_TIMEOUT		200	/* watchdog period in jiffies */
// Bounds the time one interrupt can hold the CPU when new events keep arriving.
#define EI_MAX_PASSES		11	/* interrupt service passes */
#define EI_RX_BUDGET		9	/* frames per receive ring walk */
#define EI_MAX_FRAME		1518
#define EI_OVERRUN_WAIT_MS	10
#define EI_HDR_LEN		((int)sizeof(struct e8390_pkt_hdr))

// Copied into each device when it is set up. Mode 0444 makes it readable but not writable in
// sysfs.
static unsigned int msg_enable;
module_param(msg_enable, uint, 0444);
MODULE_PARM_DESC(msg_enable, "Debug message level (see linux/netdevice.h for bitmap)");

static int ei_version_printed;

/* Fill @filter with the hash bits of the device's multicast list. */
static void ei_hash_mc_list(struct net_device *dev, u8 *filter)
{
	struct netdev_hw_addr *ha;

	netdev_for_each_mc_addr(ha, dev) {
		// The top six bits of the bit-reversed CRC choose one of 64 filter bits: a hash of 43 sets
		// bit 3 of byte 5. Different addresses can share a bit, so the filter may let unwanted
		// groups through.
		u32 hash = bitrev32(crc32_le(~0, ha->addr, ETH_ALEN)) >> 26;

		filter[hash >> 3] |= 1 << (hash & 7);
	}
}

/* Program MAR0-MAR7 and RCR from the device flags; caller holds the lock. */
static void ei_do_set_multicast_list(struct net_device *dev)
{
	unsigned long ioaddr = dev->base_addr;
	struct ei_priv *ei_local = netdev_priv(dev);
	u8 rcr = NS_RCR_BCAST;
	unsigned int i;

	if (dev->flags & (IFF_PROMISC | IFF_ALLMULTI)) {
		memset(ei_local->mc_filter, 0xff, sizeof(ei_local->mc_filter));
	} else {
		memset(ei_local->mc_filter, 0, sizeof(ei_local->mc_filter));
		ei_hash_mc_list(dev, ei_local->mc_filter);
	}

	// Falls back to broadcast only while the filter bytes are being replaced; the final mode is
	// written at the end.
	if (netif_running(dev))
		outb_p(NS_RCR_BCAST, ioaddr + NS0_RCR);
	// The multicast registers exist only in page 1. Neither the start nor the stop bit is given
	// here, and page 0 must be back before RCR is written, because the same offsets mean other
	// registers in page 1.
	outb_p(NS_CR_NODMA | NS_CR_PAGE1, ioaddr + NS_CR);
	for (i = 0; i < sizeof(ei_local->mc_filter); i++)
		outb_p(ei_local->mc_filter[i], ioaddr + NS1_MAR0 + i);
	outb_p(NS_CR_NODMA, ioaddr + NS_CR);

	// Promiscuous mode needs the multicast bit as well, together with the filter of all ones set
	// above.
	if (dev->flags & IFF_PROMISC)
		rcr |= NS_RCR_MCAST | NS_RCR_PROMISC;
	else if ((dev->flags & IFF_ALLMULTI) || !netdev_mc_empty(dev))
		rcr |= NS_RCR_MCAST;
	outb_p(rcr, ioaddr + NS0_RCR);
}

/* Write the station address to PAR0-PAR5; the chip is in page 1. */
static void ei_write_station_address(struct net_device *dev)
{
	unsigned long ioaddr = dev->base_addr;
	struct ei_priv *ei_local = netdev_priv(dev);
	int i;

	for (i = 0; i < ETH_ALEN; i++) {
		outb_p(dev->dev_addr[i], ioaddr + NS1_PAR0 + i);
		if (netif_msg_probe(ei_local) &&
		    inb_p(ioaddr + NS1_PAR0 + i) != dev->dev_addr[i])
			netdev_err(dev, "Hw. address read/write mismap %d\n", i);
	}
}

static void ei_read_tally_counters(struct net_device *dev)
{
	unsigned long ioaddr = dev->base_addr;

	// The chip clears these counters when they are read, so each value is added to the totals and
	// must not be read twice for one update.
	dev->stats.rx_frame_errors += inb_p(ioaddr + NS0_CNTR0);
	dev->stats.rx_crc_errors += inb_p(ioaddr + NS0_CNTR1);
	dev->stats.rx_missed_errors += inb_p(ioaddr + NS0_CNTR2);
}

/**
 * NS8390_init - initialise the chip
 * @dev: the device
 * @startp: start the chip when non-zero; otherwise leave it stopped, in
 *	loopback, receiving nothing, with its interrupts masked
 *
 * Caller holds ei_priv.lock.
 */
void NS8390_init(struct net_device *dev, int startp)
{
	unsigned long ioaddr = dev->base_addr;
	struct ei_priv *ei_local = netdev_priv(dev);
	u8 dcr = NS_DCR_BASE;

	if (ei_local->word_xfer)
		dcr |= NS_DCR_WORD | (ei_local->big_endian ? NS_DCR_BIG : 0);

	// The chip is stopped before its layout changes. The remote byte counts are cleared and the
	// receiver put in monitor mode with the transmitter in loopback, so nothing reaches the ring
	// while its bounds are being set.
	outb_p(NS_CR_NODMA | NS_CR_STOP, ioaddr + NS_CR);
	outb_p(dcr, ioaddr + NS0_DCR);
	outb_p(0, ioaddr + NS0_RBCR0);
	outb_p(0, ioaddr + NS0_RBCR1);
	outb_p(NS_RCR_MONITOR, ioaddr + NS0_RCR);
	outb_p(NS_TCR_LOOPBACK, ioaddr + NS0_TCR);
	outb_p(ei_local->tx_page, ioaddr + NS0_TPSR);
	ei_local->tx1 = 0;
	ei_local->tx2 = 0;
	outb_p(ei_local->ring_start, ioaddr + NS0_PSTART);
	// BNRY stays one page behind the next page to read. With a ring from 0x4c to 0x80 it starts at
	// 0x7f; ei_receive adds one, wraps to 0x4c, finds CURR equal and sees an empty ring.
	outb_p(ei_local->ring_stop - 1, ioaddr + NS0_BNRY);
	ei_local->ring_next = ei_local->ring_start;
	outb_p(ei_local->ring_stop, ioaddr + NS0_PSTOP);
	outb_p(0xff, ioaddr + NS0_ISR);
	outb_p(0, ioaddr + NS0_IMR);

	// Station address and CURR are in page 1; the stop bit is repeated so that the page switch
	// does not start the chip.
	outb_p(NS_CR_NODMA | NS_CR_PAGE1 | NS_CR_STOP, ioaddr + NS_CR);
	ei_write_station_address(dev);
	outb_p(ei_local->ring_start, ioaddr + NS1_CURR);
	outb_p(NS_CR_NODMA | NS_CR_STOP, ioaddr + NS_CR);

	// Both transmit buffers become free, so a frame still waiting in card memory is forgotten.
	// ei_tx_timeout relies on this to leave a stalled state.
	ei_local->txing = 0;
	ei_local->tx1 = 0;
	ei_local->tx2 = 0;
	if (!startp)
		return;

	// Stale events are acknowledged before the mask opens; otherwise an old status bit could
	// interrupt at once.
	outb_p(0xff, ioaddr + NS0_ISR);
	outb_p(NS_IMR_ALL, ioaddr + NS0_IMR);
	outb_p(NS_CR_NODMA | NS_CR_START, ioaddr + NS_CR);
	outb_p(NS_TCR_NORMAL, ioaddr + NS0_TCR);
	outb_p(NS_RCR_BCAST, ioaddr + NS0_RCR);
	ei_do_set_multicast_list(dev);
}
EXPORT_SYMBOL(NS8390_init);

static void ethdev_setup(struct net_device *dev)
{
	struct ei_priv *ei_local = netdev_priv(dev);

	if ((msg_enable & NETIF_MSG_DRV) && !ei_version_printed++)
		pr_info("nicbase: NS8390 Ethernet core, version 1.0\n");

	// Runs inside alloc_netdev_mqs(), so the lock is initialised before the board driver sees the
	// device.
	ether_setup(dev);
	spin_lock_init(&ei_local->lock);
	ei_local->msg_enable = msg_enable;
}

/**
 * __alloc_ei_netdev - allocate a device for an NS8390 board
 * @size: bytes of board data that follow struct ei_priv
 */
struct net_device *__alloc_ei_netdev(int size)
{
	struct net_device *dev;

	// One allocation holds the net_device, struct ei_priv and the board's data. The "%d" is filled
	// in at registration. Returns NULL if memory runs out; the hooks and page numbers are still
	// unset on success.
	dev = alloc_netdev_mqs(sizeof(struct ei_priv) + size, "eth%d",
			       NET_NAME_UNKNOWN, ethdev_setup, 1, 1);
	if (dev)
		dev->netdev_ops = &ei_netdev_ops;
	return dev;
}
EXPORT_SYMBOL(__alloc_ei_netdev);

int ei_open(struct net_device *dev)
{
	struct ei_priv *ei_local = netdev_priv(dev);
	unsigned long flags;

	// A positive timeout chosen by the board is kept. The default of 200 jiffies is 0.8 seconds at
	// 250 ticks per second.
	if (dev->watchdog_timeo <= 0)
		dev->watchdog_timeo = EI_TX_TIMEOUT;

	spin_lock_irqsave(&ei_local->lock, flags);
	NS8390_init(dev, 1);
	netif_start_queue(dev);
	spin_unlock_irqrestore(&ei_local->lock, flags);
	ei_local->irq_masked = 0;
	return 0;
}
EXPORT_SYMBOL(ei_open);

int ei_close(struct net_device *dev)
{
	struct ei_priv *ei_local = netdev_priv(dev);
	unsigned long flags;

	// Stopping under the lock keeps the interrupt handler from touching registers halfway through.
	// The interrupt line itself is neither requested nor freed by the core.
	spin_lock_irqsave(&ei_local->lock, flags);
	NS8390_init(dev, 0);
	spin_unlock_irqrestore(&ei_local->lock, flags);
	netif_stop_queue(dev);
	return 0;
}
EXPORT_SYMBOL(ei_close);

struct net_device_stats *ei_get_stats(struct net_device *dev)
{
	struct ei_priv *ei_local = netdev_priv(dev);
	unsigned long flags;

	// Registers are left alone while the interface is down; the totals gathered so far are
	// returned.
	if (!netif_running(dev))
		return &dev->stats;

	spin_lock_irqsave(&ei_local->lock, flags);
	ei_read_tally_counters(dev);
	spin_unlock_irqrestore(&ei_local->lock, flags);
	return &dev->stats;
}
EXPORT_SYMBOL(ei_get_stats);

void ei_set_multicast_list(struct net_device *dev)
{
	struct ei_priv *ei_local = netdev_priv(dev);
	unsigned long flags;

	spin_lock_irqsave(&ei_local->lock, flags);
	ei_do_set_multicast_list(dev);
	spin_unlock_irqrestore(&ei_local->lock, flags);
}
EXPORT_SYMBOL(ei_set_multicast_list);

static void NS8390_trigger_send(struct net_device *dev, unsigned int length,
				int start_page)
{
	unsigned long ioaddr = dev->base_addr;

	// Selects page 0, so the transmit registers written below are the ones addressed. If a
	// transmission is still running, nothing is changed and the new one is not started.
	outb_p(NS_CR_NODMA, ioaddr + NS_CR);
	if (inb_p(ioaddr + NS_CR) & NS_CR_TRANS) {
		netdev_warn(dev, "trigger_send() called with the transmitter busy\n");
		return;
	}
	// The length is split over two byte registers: 1514 is 0x05ea, giving 0xea and 0x05. The start
	// command must come last, as the chip then uses the count and page.
	outb_p(length & 0xff, ioaddr + NS0_TBCR0);
	outb_p(length >> 8, ioaddr + NS0_TBCR1);
	outb_p(start_page, ioaddr + NS0_TPSR);
	outb_p(NS_CR_NODMA | NS_CR_TRANS | NS_CR_START, ioaddr + NS_CR);
}

/* Claim a free transmit buffer for @length bytes; returns its page or -1. */
static int ei_claim_tx_buffer(struct net_device *dev, int length)
{
	struct ei_priv *ei_local = netdev_priv(dev);

	// The length doubles as the waiting mark, so it must be above zero; ei_start_xmit pads to at
	// least 60. The second buffer begins six pages, or 1536 bytes, after the first, enough for a
	// full Ethernet frame.
	if (ei_local->tx1 == 0) {
		if (ei_local->tx2 > 0)
			netif_dbg(ei_local, tx_queued, dev,
				  "idle transmitter tx2=%d, lasttx=%d, txing=%d\n",
				  ei_local->tx2, ei_local->lasttx,
				  ei_local->txing);
		ei_local->tx1 = length;
		return ei_local->tx_page;
	}
	if (ei_local->tx2 == 0) {
		if (ei_local->tx1 > 0)
			netif_dbg(ei_local, tx_queued, dev,
				  "idle transmitter, tx1=%d, lasttx=%d, txing=%d\n",
				  ei_local->tx1, ei_local->lasttx,
				  ei_local->txing);
		ei_local->tx2 = length;
		return ei_local->tx_page + NS_TX_PAGES;
	}
	netif_dbg(ei_local, tx_err, dev,
		  "No Tx buffers free! tx1=%d tx2=%d last=%d\n",
		  ei_local->tx1, ei_local->tx2, ei_local->lasttx);
	return -1;
}

/* Unmask the chip and release it; ends the transmit path's ownership. */
static void ei_tx_release_chip(struct net_device *dev)
{
	struct ei_priv *ei_local = netdev_priv(dev);

	// Order matters: the flag is cleared under the lock before the chip may interrupt, and the
	// line is enabled only after unlocking, because the handler could otherwise run on this CPU
	// and spin on a lock it can never get.
	ei_local->irq_masked = 0;
	outb_p(NS_IMR_ALL, dev->base_addr + NS0_IMR);
	spin_unlock(&ei_local->lock);
	enable_irq(dev->irq);
}

netdev_tx_t ei_start_xmit(struct sk_buff *skb, struct net_device *dev)
{
	struct ei_priv *ei_local = netdev_priv(dev);
	unsigned char padded[ETH_ZLEN];
	const unsigned char *data = skb->data;
	int send_length = skb->len;
	unsigned long flags;
	int page;

	// Short frames are padded in a stack buffer, leaving the skb untouched. A 42-byte frame gets
	// 18 zero bytes, so no leftover stack contents go out on the wire.
	if (skb->len < ETH_ZLEN) {
		memset(padded, 0, sizeof(padded));
		memcpy(padded, skb->data, skb->len);
		data = padded;
		send_length = ETH_ZLEN;
	}

	/* Mask the chip first: its interrupt may be pending on another CPU. */
	spin_lock_irqsave(&ei_local->lock, flags);
	outb_p(0, dev->base_addr + NS0_IMR);
	spin_unlock_irqrestore(&ei_local->lock, flags);

	// The copy to the card can be slow, so only this interrupt line is disabled, not interrupts on
	// the CPU. The nosync variant does not wait for a handler running elsewhere; taking the lock
	// does. irq_masked tells a handler that still gets in to leave the chip alone.
	disable_irq_nosync(dev->irq);
	spin_lock(&ei_local->lock);
	ei_local->irq_masked = 1;

	page = ei_claim_tx_buffer(dev, send_length);
	if (page < 0) {
		// The queue stops before the lock is released, so a completion that follows can wake it.
		// The skb is not freed, since NETDEV_TX_BUSY leaves it with the stack for another try.
		netif_stop_queue(dev);
		ei_tx_release_chip(dev);
		dev->stats.tx_errors++;
		return NETDEV_TX_BUSY;
	}

	ei_local->block_out(dev, send_length, data, page);

	// With an idle transmitter the frame starts now, and its buffer goes from the length to -1.
	// Otherwise the length stays as the waiting mark, and ei_tx_intr starts the buffer when the
	// current one ends.
	if (!ei_local->txing) {
		ei_local->txing = 1;
		NS8390_trigger_send(dev, send_length, page);
		if (page == ei_local->tx_page) {
			ei_local->tx1 = -1;
			ei_local->lasttx = -1;
		} else {
			ei_local->tx2 = -1;
			ei_local->lasttx = -2;
		}
	} else {
		ei_local->tx_queued++;
	}

	// Nonzero means waiting or sending, so the queue stops only when neither buffer could take
	// another frame.
	if (ei_local->tx1 && ei_local->tx2)
		netif_stop_queue(dev);
	else
		netif_start_queue(dev);

	ei_tx_release_chip(dev);

	skb_tx_timestamp(skb);
	dev_consume_skb_any(skb);
	// Counts the padded length, so a 42-byte frame adds 60.
	dev->stats.tx_bytes += send_length;
	return NETDEV_TX_OK;
}
EXPORT_SYMBOL(ei_start_xmit);

/* A buffer finished: start the one in @waiting, or note @idle_event. */
static void ei_tx_start_waiting(struct net_device *dev, s16 *waiting, int page,
				s16 start_event, s16 idle_event)
{
	struct ei_priv *ei_local = netdev_priv(dev);

	// For example, when the first buffer ends while tx2 is 1514, the second is started, tx2
	// becomes -1 and lasttx 2. With tx2 at 0, lasttx becomes 20 and txing 0, so the next
	// ei_start_xmit starts its frame itself.
	if (*waiting > 0) {
		ei_local->txing = 1;
		NS8390_trigger_send(dev, *waiting, page);
		netif_trans_update(dev);
		*waiting = -1;
		ei_local->lasttx = start_event;
	} else {
		ei_local->lasttx = idle_event;
		ei_local->txing = 0;
	}
}

static void ei_tx_count_status(struct net_device *dev, int status)
{
	if (status & NS_TSR_COL)
		dev->stats.collisions++;
	// A frame that got through may have collided on the way, hence the count above; the error bits
	// below matter only if it failed.
	if (status & NS_TSR_PTX) {
		dev->stats.tx_packets++;
		return;
	}

	dev->stats.tx_errors++;
	// An abort comes after 16 collisions, so these are added in one step.
	if (status & NS_TSR_ABT) {
		dev->stats.tx_aborted_errors++;
		dev->stats.collisions += 16;
	}
	if (status & NS_TSR_CRS)
		dev->stats.tx_carrier_errors++;
	if (status & NS_TSR_FU)
		dev->stats.tx_fifo_errors++;
	if (status & NS_TSR_CDH)
		dev->stats.tx_heartbeat_errors++;
	if (status & NS_TSR_OWC)
		dev->stats.tx_window_errors++;
}

/* Transmit completion: free the finished buffer, start the waiting one. */
static void ei_tx_intr(struct net_device *dev)
{
	unsigned long ioaddr = dev->base_addr;
	struct ei_priv *ei_local = netdev_priv(dev);
	// Read before a waiting buffer is started, since the next transmission replaces this status.
	// The event is likewise acknowledged first, so the next frame's completion is not wiped out.
	int status = inb(ioaddr + NS0_TSR);

	outb_p(NS_ISR_TX, ioaddr + NS0_ISR);
	ei_local->tx_queued--;

	// A value of -1 marks the buffer that was on the wire. lasttx should name the same buffer,
	// negative if ei_start_xmit started it and positive if this handler did; a mismatch is only
	// logged.
	if (ei_local->tx1 < 0) {
		if (ei_local->lasttx != 1 && ei_local->lasttx != -1)
			pr_err("%s: bogus last_tx_buffer %d, tx1=%d\n",
			       ei_local->board_name, ei_local->lasttx,
			       ei_local->tx1);
		ei_local->tx1 = 0;
		ei_tx_start_waiting(dev, &ei_local->tx2,
				    ei_local->tx_page + NS_TX_PAGES, 2, 20);
	} else if (ei_local->tx2 < 0) {
		if (ei_local->lasttx != 2 && ei_local->lasttx != -2)
			pr_err("%s: bogus last_tx_buffer %d, tx2=%d\n",
			       ei_local->board_name, ei_local->lasttx,
			       ei_local->tx2);
		ei_local->tx2 = 0;
		ei_tx_start_waiting(dev, &ei_local->tx1, ei_local->tx_page,
				    1, 10);
	}

	ei_tx_count_status(dev, status);
	netif_wake_queue(dev);
}

static void ei_tx_err(struct net_device *dev)
{
	unsigned long ioaddr = dev->base_addr;
	int status = inb_p(ioaddr + NS0_TSR);

	outb_p(NS_ISR_TX_ERR, ioaddr + NS0_ISR);
	// An abort or FIFO underrun ends the frame, so the completion path frees the buffer and counts
	// the error; returning here avoids counting it twice. The other errors are only counted and
	// leave the buffer state alone.
	if (status & (NS_TSR_ABT | NS_TSR_FU)) {
		ei_tx_intr(dev);
		return;
	}

	dev->stats.tx_errors++;
	if (status & NS_TSR_CRS)
		dev->stats.tx_carrier_errors++;
	if (status & NS_TSR_CDH)
		dev->stats.tx_heartbeat_errors++;
	if (status & NS_TSR_OWC)
		dev->stats.tx_window_errors++;
}

/* Is @next a plausible successor page for a frame expected to end at @exp? */
static bool ei_next_page_ok(struct ei_priv *ei_local, int next, int exp)
{
	// The subtraction allows for the ring's wrap. In a ring from 0x4c to 0x80, a frame at 0x7e
	// with a count of 600 is expected to end at 0x7e + 1 + 2 = 0x81, which is page 0x4d after
	// taking off 0x34.
	int ring_size = ei_local->ring_stop - ei_local->ring_start;

	return next == exp || next == exp + 1 ||
	       next == exp - ring_size || next == exp + 1 - ring_size;
}

/*
 * Hand one intact frame of @len bytes at ring page @page to the stack.
 * Returns false when no socket buffer could be allocated.
 */
static bool ei_rx_frame(struct net_device *dev, int page, int len, int status)
{
	struct ei_priv *ei_local = netdev_priv(dev);
	struct sk_buff *skb;

	skb = __netdev_alloc_skb(dev, len + 2, GFP_ATOMIC | __GFP_NOWARN);
	if (!skb) {
		netif_err(ei_local, rx_err, dev,
			  "Couldn't allocate a sk_buff of size %d\n", len);
		dev->stats.rx_dropped++;
		return false;
	}

	// Two spare bytes in front of the 14-byte Ethernet header put the IP header on a 16-byte
	// offset.
	skb_reserve(skb, 2);
	skb_put(skb, len);
	// The data begins after the 4-byte ring header: page 0x46 gives offset 0x4604.
	ei_local->block_in(dev, len, skb, page * NS_PAGE_SIZE + EI_HDR_LEN);
	skb->protocol = eth_type_trans(skb, dev);
	// A true result means the timestamping code has taken the skb. Either way it no longer belongs
	// to this function, so the counters below use len.
	if (!skb_defer_rx_timestamp(skb))
		netif_rx(skb);
	dev->stats.rx_packets++;
	dev->stats.rx_bytes += len;
	if (status & NS_RSR_PHY)
		dev->stats.multicast++;
	return true;
}

/* Walk the receive ring, at most EI_RX_BUDGET frames. */
static void ei_receive(struct net_device *dev)
{
	unsigned long ioaddr = dev->base_addr;
	struct ei_priv *ei_local = netdev_priv(dev);
	struct e8390_pkt_hdr hdr;
	int frames;

	for (frames = 0; frames < EI_RX_BUDGET; frames++) {
		u8 rxing_page, this_frame, next_frame;
		int len;

		// CURR, the page where the chip will write next, is readable only in page 1. It is read
		// afresh for each frame, so frames that arrive during the walk are seen.
		outb_p(NS_CR_NODMA | NS_CR_PAGE1, ioaddr + NS_CR);
		rxing_page = inb_p(ioaddr + NS1_CURR);
		outb_p(NS_CR_NODMA, ioaddr + NS_CR);

		this_frame = inb_p(ioaddr + NS0_BNRY) + 1;
		if (this_frame >= ei_local->ring_stop)
			this_frame = ei_local->ring_start;

		if (netif_msg_rx_status(ei_local) &&
		    this_frame != ei_local->ring_next &&
		    (this_frame != 0x0 || rxing_page != 0xff))
			netdev_err(dev, "mismatched read page pointers %2x vs %2x\n",
				   this_frame, ei_local->ring_next);

		// The read page has caught up with the write page, so the ring is empty.
		if (this_frame == rxing_page)
			break;

		ei_local->read_ring_header(dev, &hdr, this_frame);
		// The count includes the header, so a count below 4 gives a negative length, which the
		// range check rejects.
		len = hdr.count - EI_HDR_LEN;
		next_frame = this_frame + 1 + (hdr.count >> 8);

		if (!ei_next_page_ok(ei_local, hdr.next, next_frame)) {
			// With an implausible link the following headers cannot be found, so everything up to
			// the write page is discarded by moving the read position there.
			ei_local->ring_next = rxing_page;
			outb_p(rxing_page - 1, ioaddr + NS0_BNRY);
			dev->stats.rx_errors++;
			continue;
		}

		if (len < ETH_ZLEN || len > EI_MAX_FRAME) {
			netif_dbg(ei_local, rx_status, dev,
				  "bogus packet size: %d, status=%#2x nxpg=%#2x\n",
				  hdr.count, hdr.status, hdr.next);
			dev->stats.rx_errors++;
			dev->stats.rx_length_errors++;
		} else if ((hdr.status & NS_RSR_OK_MASK) == NS_RSR_OK) {
			// Without memory the walk ends before BNRY moves, so the frame stays in the ring for a
			// later walk.
			if (!ei_rx_frame(dev, this_frame, len, hdr.status))
				break;
		} else {
			netif_err(ei_local, rx_err, dev,
				  "bogus packet: status=%#2x nxpg=%#2x size=%d\n",
				  hdr.status, hdr.next, hdr.count);
			dev->stats.rx_errors++;
			if (hdr.status & NS_RSR_FO)
				dev->stats.rx_fifo_errors++;
		}

		next_frame = hdr.next;
		// The plausibility check also accepts a page that was not wrapped, so a link at or past
		// the end of the ring is brought back to its start here.
		if (next_frame >= ei_local->ring_stop) {
			netdev_notice(dev, "next frame inconsistency, %#2x\n",
				      next_frame);
			next_frame = ei_local->ring_start;
		}
		ei_local->ring_next = next_frame;
		// Writing BNRY hands the pages of the frame back to the chip, so it must come after the
		// frame has been copied.
		outb_p(next_frame - 1, ioaddr + NS0_BNRY);
	}

	outb_p(NS_ISR_RX | NS_ISR_RX_ERR, ioaddr + NS0_ISR);
}

/* The ring overflowed: stop the chip, drain the ring, restart. */
static void ei_rx_overrun(struct net_device *dev)
{
	unsigned long ioaddr = dev->base_addr;
	struct ei_priv *ei_local = netdev_priv(dev);
	bool was_txing, must_resend = false;
	int i;

	// The transmit bit is sampled before the stop command, which interrupts a frame in progress.
	was_txing = inb_p(ioaddr + NS_CR) & NS_CR_TRANS;
	outb_p(NS_CR_NODMA | NS_CR_STOP, ioaddr + NS_CR);
	netif_dbg(ei_local, rx_err, dev, "Receiver overrun\n");
	dev->stats.rx_over_errors++;

	// Gives the chip time to finish stopping. This runs in the interrupt handler with the lock
	// held, so it has to be a busy wait and not a sleep.
	for (i = 0; i < EI_OVERRUN_WAIT_MS; i++)
		mdelay(1);

	outb_p(0, ioaddr + NS0_RBCR0);
	outb_p(0, ioaddr + NS0_RBCR1);
	// A frame was in progress but neither completion bit is set, so it was cut off and has to be
	// sent again. If a bit is set, the normal transmit events deal with it.
	if (was_txing &&
	    !(inb_p(ioaddr + NS0_ISR) & (NS_ISR_TX | NS_ISR_TX_ERR)))
		must_resend = true;

	// Loopback keeps new frames from the wire out of the ring while the restarted chip is drained.
	outb_p(NS_TCR_LOOPBACK, ioaddr + NS0_TCR);
	outb_p(NS_CR_NODMA | NS_CR_START, ioaddr + NS_CR);
	ei_receive(dev);
	outb_p(NS_ISR_OVER, ioaddr + NS0_ISR);

	outb_p(NS_TCR_NORMAL, ioaddr + NS0_TCR);
	// Length and start page are still in the chip's registers, so repeating the transmit command
	// is enough.
	if (must_resend)
		outb_p(NS_CR_NODMA | NS_CR_START | NS_CR_TRANS, ioaddr + NS_CR);
}

/* Serve the events of one interrupt status value. */
static void ei_service_events(struct net_device *dev, int interrupts)
{
	unsigned long ioaddr = dev->base_addr;

	// The overrun path drains the ring itself, so the plain receive path is skipped when both bits
	// are set.
	if (interrupts & NS_ISR_OVER)
		ei_rx_overrun(dev);
	else if (interrupts & (NS_ISR_RX | NS_ISR_RX_ERR))
		ei_receive(dev);

	if (interrupts & NS_ISR_TX)
		ei_tx_intr(dev);
	else if (interrupts & NS_ISR_TX_ERR)
		ei_tx_err(dev);

	if (interrupts & NS_ISR_COUNTERS) {
		ei_read_tally_counters(dev);
		outb_p(NS_ISR_COUNTERS, ioaddr + NS0_ISR);
	}
	if (interrupts & NS_ISR_RDC)
		outb_p(NS_ISR_RDC, ioaddr + NS0_ISR);
}

static irqreturn_t __ei_interrupt(struct net_device *dev)
{
	unsigned long ioaddr = dev->base_addr;
	struct ei_priv *ei_local = netdev_priv(dev);
	int interrupts, pass;

	spin_lock(&ei_local->lock);

	// Set while ei_start_xmit owns the chip; touching the registers now could disturb the copy to
	// card memory.
	if (ei_local->irq_masked) {
		netdev_err(dev, "Interrupted while interrupts are masked! isr=%#2x imr=%#2x\n",
			   inb_p(ioaddr + NS0_ISR), inb_p(ioaddr + NS0_IMR));
		spin_unlock(&ei_local->lock);
		return IRQ_NONE;
	}

	outb_p(NS_CR_NODMA, ioaddr + NS_CR);
	netif_dbg(ei_local, intr, dev, "interrupt(isr=%#2.2x)\n",
		  inb_p(ioaddr + NS0_ISR));

	interrupts = inb_p(ioaddr + NS0_ISR);
	// No event is pending, so on a shared line the interrupt belongs to another device.
	if (!interrupts) {
		spin_unlock(&ei_local->lock);
		return IRQ_NONE;
	}

	for (pass = 0; pass < EI_MAX_PASSES && interrupts; pass++) {
		if (!netif_running(dev)) {
			netdev_warn(dev, "interrupt from stopped card\n");
			outb_p(interrupts, ioaddr + NS0_ISR);
			interrupts = 0;
			break;
		}
		ei_service_events(dev, interrupts);
		// Returns to page 0 with the chip running before the status is read again, to pick up
		// events that came in during the pass.
		outb_p(NS_CR_NODMA | NS_CR_START, ioaddr + NS_CR);
		interrupts = inb_p(ioaddr + NS0_ISR);
	}

	if (interrupts && netif_msg_intr(ei_local)) {
		outb_p(NS_CR_NODMA | NS_CR_START, ioaddr + NS_CR);
		if (interrupts != 0xff)
			netdev_warn(dev, "Too much work at interrupt, status %#2.2x\n",
				    interrupts);
		outb_p(NS_IMR_ALL, ioaddr + NS0_ISR);
	}

	spin_unlock(&ei_local->lock);
	return IRQ_HANDLED;
}

irqreturn_t ei_interrupt(int irq, void *dev_id)
{
	return __ei_interrupt(dev_id);
}
EXPORT_SYMBOL(ei_interrupt);

void ei_poll(struct net_device *dev)
{
	// Lets the handler run without a real interrupt. disable_irq() waits for a running handler,
	// and keeping the line off stops one from interrupting this CPU while the lock is held.
	disable_irq(dev->irq);
	__ei_interrupt(dev);
	enable_irq(dev->irq);
}
EXPORT_SYMBOL(ei_poll);

void ei_tx_timeout(struct net_device *dev KCOMPAT_TXQUEUE_PARAM)
{
	unsigned long ioaddr = dev->base_addr;
	struct ei_priv *ei_local = netdev_priv(dev);
	int since_start = jiffies - dev_trans_start(dev);
	unsigned long flags;
	int tsr, isr;

	dev->stats.tx_errors++;

	// Interrupts are off here because the line is still enabled and its handler takes the same
	// lock.
	spin_lock_irqsave(&ei_local->lock, flags);
	tsr = inb(ioaddr + NS0_TSR);
	isr = inb(ioaddr + NS0_ISR);
	spin_unlock_irqrestore(&ei_local->lock, flags);

	netdev_dbg(dev, "Tx timed out, %s TSR=%#2x, ISR=%#2x, t=%d\n",
		   (tsr & NS_TSR_ABT) ? "excess collisions." :
		   isr ? "lost interrupt?" : "cable problem?",
		   tsr, isr, since_start);

	/* Nothing ever went out: try the board's other port. */
	if (!isr && !dev->stats.tx_packets)
		ei_local->board_select ^= 1;

	// The reset may take a while, so the line is disabled instead of all interrupts on the CPU.
	// NS8390_init must follow hw_reset to program the chip again, and it frees both transmit
	// buffers, so the queue can be woken.
	disable_irq_nosync(dev->irq);
	spin_lock(&ei_local->lock);
	ei_local->hw_reset(dev);
	NS8390_init(dev, 1);
	spin_unlock(&ei_local->lock);
	enable_irq(dev->irq);
	netif_wake_queue(dev);
}
EXPORT_SYMBOL(ei_tx_timeout);

// eth_mac_addr changes only the address in the net_device; the chip gets it the next time
// NS8390_init runs.
const struct net_device_ops ei_netdev_ops = {
	.ndo_open		= ei_open,
	.ndo_stop		= ei_close,
	.ndo_start_xmit		= ei_start_xmit,
	.ndo_tx_timeout		= ei_tx_timeout,
	.ndo_get_stats		= ei_get_stats,
	.ndo_set_rx_mode	= ei_set_multicast_list,
	.ndo_validate_addr	= eth_validate_addr,
	.ndo_set_mac_address	= eth_mac_addr,
#ifdef CONFIG_NET_POLL_CONTROLLER
	.ndo_poll_controller	= ei_poll,
#endif
};
EXPORT_SYMBOL(ei_netdev_ops);

static int __init ei_module_init(void)
{
	return 0;
}

// Empty because the core keeps no resources of its own, but needed: a module with an init function
// and no exit function cannot be unloaded.
static void __exit ei_module_exit(void)
{
}

module_init(ei_module_init);
module_exit(ei_module_exit);

MODULE_DESCRIPTION("Shared core of NS8390-family Ethernet drivers");
MODULE_LICENSE("GPL");
