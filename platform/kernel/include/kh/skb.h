/* User-space stand-in for socket buffers. */
#ifndef KH_SKB_H
#define KH_SKB_H

#include "kh/base.h"

#ifdef __cplusplus
extern "C" {
#endif

struct net_device;

#define SKBTX_HW_TSTAMP		(1 << 0)
#define SKBTX_SW_TSTAMP		(1 << 1)
#define NET_SKB_PAD		32

struct skb_shared_info {
	u8 tx_flags;
};

/* The frame is the len bytes from data up to head + tail. skb_reserve moves data and tail
   together, skb_put moves tail and len, and eth_type_trans moves data and len, so len stays equal
   to tail minus the offset of data. */
struct sk_buff {
	struct net_device *dev;
	unsigned int len;
	unsigned char *head;
	unsigned char *data;
	unsigned int tail;		/* offset from head */
	unsigned int end;		/* offset from head */
	unsigned int mac_header;	/* offset from head */
	__be16 protocol;
	struct skb_shared_info shinfo;
};

#define skb_shinfo(skb)		(&(skb)->shinfo)

struct sk_buff *__netdev_alloc_skb(struct net_device *dev, unsigned int len,
				   gfp_t gfp);
#define netdev_alloc_skb(dev, len) __netdev_alloc_skb(dev, len, GFP_ATOMIC)
void skb_reserve(struct sk_buff *skb, int len);
void *skb_put(struct sk_buff *skb, unsigned int len);
void consume_skb(struct sk_buff *skb);
void kfree_skb(struct sk_buff *skb);
#define dev_consume_skb_any(skb)	consume_skb(skb)
#define dev_kfree_skb_any(skb)		kfree_skb(skb)

void skb_clone_tx_timestamp(struct sk_buff *skb);
void skb_tstamp_tx(struct sk_buff *skb, void *hwtstamps);
bool skb_defer_rx_timestamp(struct sk_buff *skb);

/* The clone hook runs on every call, the software stamp only if the flag is set. Both need a live
   skb, so call this before handing the buffer to anything that may free it. */
static inline void skb_tx_timestamp(struct sk_buff *skb)
{
	skb_clone_tx_timestamp(skb);
	if (skb_shinfo(skb)->tx_flags & SKBTX_SW_TSTAMP)
		skb_tstamp_tx(skb, NULL);
}

#ifdef __cplusplus
}
#endif

#endif /* KH_SKB_H */
