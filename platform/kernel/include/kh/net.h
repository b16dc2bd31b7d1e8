/*
 * User-space stand-in for network devices, Ethernet helpers, ethtool and
 * netlink link operations, with the members of the 5.3 interface that the
 * drivers use.  Members prefixed kh_ are the harness's own state.
 */
#ifndef KH_NET_H
#define KH_NET_H

#include "kh/base.h"
#include "kh/skb.h"
#include "kh/sync.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ETH_ALEN	6
#define ETH_HLEN	14
#define ETH_ZLEN	60
#define ETH_DATA_LEN	1500
#define ETH_FRAME_LEN	1514
#define ARPHRD_ETHER	1
#define IFNAMSIZ	16
#define MAX_ADDR_LEN	32
#define NETDEV_ALIGN	32

/* Interface flags */
#define IFF_UP		0x1
#define IFF_BROADCAST	0x2
#define IFF_NOARP	0x80
#define IFF_PROMISC	0x100
#define IFF_ALLMULTI	0x200
#define IFF_MULTICAST	0x1000

/* Private flags */
#define IFF_TX_SKB_SHARING	(1u << 16)
#define IFF_LIVE_ADDR_CHANGE	(1u << 20)
#define IFF_NO_QUEUE		(1u << 21)

typedef u64 netdev_features_t;
#define NETIF_F_SG			(1ull << 0)
#define NETIF_F_HW_CSUM			(1ull << 3)
#define NETIF_F_HIGHDMA			(1ull << 5)
#define NETIF_F_FRAGLIST		(1ull << 6)
#define NETIF_F_LLTX			(1ull << 12)
#define NETIF_F_TSO			(1ull << 16)
#define NETIF_F_TSO_ECN			(1ull << 18)
#define NETIF_F_TSO_MANGLEID		(1ull << 19)
#define NETIF_F_TSO6			(1ull << 20)
#define NETIF_F_GSO_GRE			(1ull << 24)
#define NETIF_F_GSO_GRE_CSUM		(1ull << 25)
#define NETIF_F_GSO_IPXIP4		(1ull << 26)
#define NETIF_F_GSO_IPXIP6		(1ull << 27)
#define NETIF_F_GSO_UDP_TUNNEL		(1ull << 28)
#define NETIF_F_GSO_UDP_TUNNEL_CSUM	(1ull << 29)
#define NETIF_F_ALL_TSO		(NETIF_F_TSO | NETIF_F_TSO6 |		\
				 NETIF_F_TSO_ECN | NETIF_F_TSO_MANGLEID)
#define NETIF_F_GSO_ENCAP_ALL	(NETIF_F_GSO_GRE | NETIF_F_GSO_GRE_CSUM | \
				 NETIF_F_GSO_IPXIP4 | NETIF_F_GSO_IPXIP6 | \
				 NETIF_F_GSO_UDP_TUNNEL |		\
				 NETIF_F_GSO_UDP_TUNNEL_CSUM)

/* Message-level bits */
#define NETIF_MSG_DRV		0x0001
#define NETIF_MSG_PROBE		0x0002
#define NETIF_MSG_LINK		0x0004
#define NETIF_MSG_TIMER		0x0008
#define NETIF_MSG_IFDOWN	0x0010
#define NETIF_MSG_IFUP		0x0020
#define NETIF_MSG_RX_ERR	0x0040
#define NETIF_MSG_TX_ERR	0x0080
#define NETIF_MSG_TX_QUEUED	0x0100
#define NETIF_MSG_INTR		0x0200
#define NETIF_MSG_TX_DONE	0x0400
#define NETIF_MSG_RX_STATUS	0x0800

#define netif_msg_drv(p)	((p)->msg_enable & NETIF_MSG_DRV)
#define netif_msg_probe(p)	((p)->msg_enable & NETIF_MSG_PROBE)
#define netif_msg_rx_err(p)	((p)->msg_enable & NETIF_MSG_RX_ERR)
#define netif_msg_tx_err(p)	((p)->msg_enable & NETIF_MSG_TX_ERR)
#define netif_msg_tx_queued(p)	((p)->msg_enable & NETIF_MSG_TX_QUEUED)
#define netif_msg_intr(p)	((p)->msg_enable & NETIF_MSG_INTR)
#define netif_msg_rx_status(p)	((p)->msg_enable & NETIF_MSG_RX_STATUS)

enum netdev_tx {
	NETDEV_TX_OK = 0x00,
	NETDEV_TX_BUSY = 0x10,
};
typedef enum netdev_tx netdev_tx_t;

#define NET_NAME_UNKNOWN	0
#define NET_NAME_ENUM		1
#define NET_ADDR_PERM		0
#define NET_ADDR_RANDOM		1
#define NET_ADDR_SET		3
#define NET_RX_SUCCESS		0

struct net_device_stats {
	unsigned long rx_packets;
	unsigned long tx_packets;
	unsigned long rx_bytes;
	unsigned long tx_bytes;
	unsigned long rx_errors;
	unsigned long tx_errors;
	unsigned long rx_dropped;
	unsigned long tx_dropped;
	unsigned long multicast;
	unsigned long collisions;
	unsigned long rx_length_errors;
	unsigned long rx_over_errors;
	unsigned long rx_crc_errors;
	unsigned long rx_frame_errors;
	unsigned long rx_fifo_errors;
	unsigned long rx_missed_errors;
	unsigned long tx_aborted_errors;
	unsigned long tx_carrier_errors;
	unsigned long tx_fifo_errors;
	unsigned long tx_heartbeat_errors;
	unsigned long tx_window_errors;
};

struct rtnl_link_stats64 {
	u64 rx_packets;
	u64 tx_packets;
	u64 rx_bytes;
	u64 tx_bytes;
	u64 rx_errors;
	u64 tx_errors;
	u64 rx_dropped;
	u64 tx_dropped;
	u64 multicast;
};

struct net_device;

struct net_device_ops {
	int (*ndo_init)(struct net_device *dev);
	void (*ndo_uninit)(struct net_device *dev);
	int (*ndo_open)(struct net_device *dev);
	int (*ndo_stop)(struct net_device *dev);
	netdev_tx_t (*ndo_start_xmit)(struct sk_buff *skb,
				      struct net_device *dev);
	void (*ndo_set_rx_mode)(struct net_device *dev);
	int (*ndo_set_mac_address)(struct net_device *dev, void *addr);
	int (*ndo_validate_addr)(struct net_device *dev);
	void (*ndo_tx_timeout)(struct net_device *dev);
	struct net_device_stats *(*ndo_get_stats)(struct net_device *dev);
	void (*ndo_get_stats64)(struct net_device *dev,
				struct rtnl_link_stats64 *stats);
	int (*ndo_change_carrier)(struct net_device *dev, bool new_carrier);
	void (*ndo_poll_controller)(struct net_device *dev);
};

struct ethtool_drvinfo {
	u32 cmd;
	char driver[32];
	char version[32];
	char fw_version[32];
	char bus_info[32];
};

#define SOF_TIMESTAMPING_TX_SOFTWARE	(1 << 1)
#define SOF_TIMESTAMPING_RX_SOFTWARE	(1 << 3)
#define SOF_TIMESTAMPING_SOFTWARE	(1 << 4)

struct ethtool_ts_info {
	u32 cmd;
	u32 so_timestamping;
	s32 phc_index;
};

struct ethtool_ops {
	void (*get_drvinfo)(struct net_device *dev,
			    struct ethtool_drvinfo *info);
	int (*get_ts_info)(struct net_device *dev,
			   struct ethtool_ts_info *info);
};

int ethtool_op_get_ts_info(struct net_device *dev,
			   struct ethtool_ts_info *info);

/* Netlink attributes */
struct nlattr {
	u16 nla_len;
	u16 nla_type;
};
#define NLA_HDRLEN	((int)sizeof(struct nlattr))

struct netlink_ext_ack {
	const char *msg;
};

static inline int nla_len(const struct nlattr *nla)
{
	return nla->nla_len - NLA_HDRLEN;
}

static inline void *nla_data(const struct nlattr *nla)
{
	return (char *)nla + NLA_HDRLEN;
}

#define IFLA_UNSPEC	0
#define IFLA_ADDRESS	1
#define IFLA_BROADCAST	2
#define IFLA_IFNAME	3
#define IFLA_MTU	4
#define IFLA_MAX	60

struct rtnl_link_ops {
	const char *kind;
	size_t priv_size;
	void (*setup)(struct net_device *dev);
	int (*validate)(struct nlattr *tb[], struct nlattr *data[],
			struct netlink_ext_ack *extack);
};

int __rtnl_link_register(struct rtnl_link_ops *ops);
void __rtnl_link_unregister(struct rtnl_link_ops *ops);
int rtnl_link_register(struct rtnl_link_ops *ops);
void rtnl_link_unregister(struct rtnl_link_ops *ops);
#define MODULE_ALIAS_RTNL_LINK(kind)	MODULE_ALIAS("rtnl-link-" kind)

#define KH_MC_MAX 16
struct netdev_hw_addr {
	unsigned char addr[MAX_ADDR_LEN];
};

struct net_device {
	char name[IFNAMSIZ];
	unsigned long base_addr;
	int irq;
	unsigned int flags;
	unsigned int priv_flags;
	netdev_features_t features;
	netdev_features_t hw_features;
	netdev_features_t hw_enc_features;
	const struct net_device_ops *netdev_ops;
	const struct ethtool_ops *ethtool_ops;
	const struct rtnl_link_ops *rtnl_link_ops;
	struct net_device_stats stats;
	unsigned int mtu;
	unsigned int min_mtu;
	unsigned int max_mtu;
	unsigned short type;
	unsigned short hard_header_len;
	unsigned char addr_len;
	unsigned char addr_assign_type;
	unsigned char name_assign_type;
	unsigned char dev_addr[MAX_ADDR_LEN];
	unsigned char broadcast[MAX_ADDR_LEN];
	unsigned long tx_queue_len;
	int watchdog_timeo;
	bool needs_free_netdev;
	void *ml_priv;

	struct netdev_hw_addr kh_mc[KH_MC_MAX];
	int kh_mc_count;
	bool kh_running;
	bool kh_queue_stopped;
	bool kh_carrier;
	bool kh_registered;
	int kh_queue_wakes;
	unsigned long kh_trans_start;
};

static inline void *netdev_priv(const struct net_device *dev)
{
	return (char *)dev + ((sizeof(struct net_device) + NETDEV_ALIGN - 1) &
			      ~(size_t)(NETDEV_ALIGN - 1));
}

#define netdev_mc_count(dev)	((dev)->kh_mc_count)
#define netdev_mc_empty(dev)	(netdev_mc_count(dev) == 0)
#define netdev_for_each_mc_addr(ha, dev)				\
	for ((ha) = (dev)->kh_mc; (ha) < (dev)->kh_mc + (dev)->kh_mc_count; \
	     (ha)++)

struct net_device *alloc_netdev_mqs(int sizeof_priv, const char *name,
				    unsigned char name_assign_type,
				    void (*setup)(struct net_device *dev),
				    unsigned int txqs, unsigned int rxqs);
void free_netdev(struct net_device *dev);
int register_netdevice(struct net_device *dev);

bool netif_running(const struct net_device *dev);
void netif_start_queue(struct net_device *dev);
void netif_stop_queue(struct net_device *dev);
void netif_wake_queue(struct net_device *dev);
bool netif_queue_stopped(const struct net_device *dev);
void netif_carrier_on(struct net_device *dev);
void netif_carrier_off(struct net_device *dev);
bool netif_carrier_ok(const struct net_device *dev);
void netif_trans_update(struct net_device *dev);
unsigned long dev_trans_start(struct net_device *dev);
int netif_rx(struct sk_buff *skb);

void netdev_printk(const char *level, const struct net_device *dev,
		   const char *fmt, ...)
	__attribute__((format(printf, 3, 4)));
#define netdev_err(dev, fmt, ...)					\
	netdev_printk(KERN_ERR, dev, fmt, ##__VA_ARGS__)
#define netdev_warn(dev, fmt, ...)					\
	netdev_printk(KERN_WARNING, dev, fmt, ##__VA_ARGS__)
#define netdev_notice(dev, fmt, ...)					\
	netdev_printk(KERN_NOTICE, dev, fmt, ##__VA_ARGS__)
#define netdev_info(dev, fmt, ...)					\
	netdev_printk(KERN_INFO, dev, fmt, ##__VA_ARGS__)
/* Dynamic debug: every call site counts as switched on. */
#define netdev_dbg(dev, fmt, ...)					\
	netdev_printk(KERN_DEBUG, dev, fmt, ##__VA_ARGS__)

#define netif_level(level, priv, type, dev, fmt, ...)			\
	do {								\
		if (netif_msg_##type(priv))				\
			netdev_##level(dev, fmt, ##__VA_ARGS__);	\
	} while (0)
#define netif_err(priv, type, dev, fmt, ...)				\
	netif_level(err, priv, type, dev, fmt, ##__VA_ARGS__)
#define netif_warn(priv, type, dev, fmt, ...)				\
	netif_level(warn, priv, type, dev, fmt, ##__VA_ARGS__)
#define netif_dbg(priv, type, dev, fmt, ...)				\
	netif_level(dbg, priv, type, dev, fmt, ##__VA_ARGS__)

/* Ethernet helpers */
void ether_setup(struct net_device *dev);
int eth_mac_addr(struct net_device *dev, void *addr);
int eth_validate_addr(struct net_device *dev);
__be16 eth_type_trans(struct sk_buff *skb, struct net_device *dev);
void eth_hw_addr_random(struct net_device *dev);

static inline bool is_zero_ether_addr(const u8 *addr)
{
	return !(addr[0] | addr[1] | addr[2] | addr[3] | addr[4] | addr[5]);
}

static inline bool is_multicast_ether_addr(const u8 *addr)
{
	return addr[0] & 0x01;
}

static inline bool is_valid_ether_addr(const u8 *addr)
{
	return !is_multicast_ether_addr(addr) && !is_zero_ether_addr(addr);
}

#ifdef __cplusplus
}
#endif

#endif /* KH_NET_H */
