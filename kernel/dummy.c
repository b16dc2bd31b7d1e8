// SPDX-License-Identifier: GPL-2.0
/*
 * dummy: a virtual Ethernet device that counts and drops every frame sent
 * to it.  Devices are made at load ("numdummies") and through the netlink
 * link kind "dummy".
 */

#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/init.h>
#include <linux/moduleparam.h>
#include <linux/string.h>
#include <linux/sched.h>
#include <linux/netdevice.h>
#include <linux/etherdevice.h>
#include <linux/ethtool.h>
#include <linux/skbuff.h>
#include <linux/percpu.h>
#include <linux/u64_stats_sync.h>
#include <linux/rtnetlink.h>
#include <net/rtnetlink.h>
#include <net/net_namespace.h>

// Swallows outgoing frames after adding them to per-CPU counters, so that senders on different
// CPUs share no lock. Devices from either source pass through dummy_setup; registration then calls
// dummy_dev_init, which allocates the counters that dummy_xmit raises and dummy_get_stats64 sums,
// and dummy_dev_uninit frees them. Loading registers the link kind and the first devices under one
// hold of the rtnl lock, and removing the kind also removes its devices.
#define DRV_NAME	"dummy"
#define DRV_VERSION	"1.0"

/* Frames sent on one CPU; syncp makes the pair readable on 32-bit CPUs. */
struct dummy_cpu_stats {
	u64 tx_packets;
	u64 tx_bytes;
	struct u64_stats_sync syncp;
};

// Zero or a negative value makes no device at load, but the link kind is still registered.
// Permission 0 keeps the parameter out of sysfs.
static int numdummies = 1;
module_param(numdummies, int, 0);
MODULE_PARM_DESC(numdummies, "Number of dummy pseudo devices");

/* The per-CPU statistics live behind the device's mid-layer pointer. */
static struct dummy_cpu_stats __percpu *dummy_stats(struct net_device *dev)
{
	return (struct dummy_cpu_stats __percpu *)dev->ml_priv;
}

static void set_multicast_list(struct net_device *dev)
{
}

static void dummy_get_stats64(struct net_device *dev,
			      struct rtnl_link_stats64 *stats)
{
	int cpu;

	// Possible rather than online CPUs, so that frames counted on a CPU that has since gone
	// offline stay in the totals.
	for_each_possible_cpu(cpu) {
		const struct dummy_cpu_stats *dstats;
		u64 packets, bytes;
		unsigned int start;

		dstats = per_cpu_ptr(dummy_stats(dev), cpu);
		// Reads the pair again if a writer was active meanwhile, so packets and bytes belong to
		// the same moment.
		do {
			start = u64_stats_fetch_begin(&dstats->syncp);
			packets = dstats->tx_packets;
			bytes = dstats->tx_bytes;
		} while (u64_stats_fetch_retry(&dstats->syncp, start));
		stats->tx_packets += packets;
		stats->tx_bytes += bytes;
	}
}

static netdev_tx_t dummy_xmit(struct sk_buff *skb, struct net_device *dev)
{
	struct dummy_cpu_stats *dstats = this_cpu_ptr(dummy_stats(dev));

	// The length must be read before consume_skb() below, which may free the buffer.
	u64_stats_update_begin(&dstats->syncp);
	dstats->tx_packets++;
	dstats->tx_bytes += skb->len;
	u64_stats_update_end(&dstats->syncp);

	skb_tx_timestamp(skb);
	consume_skb(skb);
	return NETDEV_TX_OK;
}

static int dummy_dev_init(struct net_device *dev)
{
	struct dummy_cpu_stats __percpu *stats;
	int cpu;

	stats = alloc_percpu_gfp(struct dummy_cpu_stats, GFP_KERNEL);
	// Stored before the check, so a failed allocation leaves the pointer NULL rather than stale.
	dev->ml_priv = (void __force *)stats;
	if (!stats)
		return -ENOMEM;

	for_each_possible_cpu(cpu)
		u64_stats_init(&per_cpu_ptr(stats, cpu)->syncp);
	return 0;
}

static void dummy_dev_uninit(struct net_device *dev)
{
	free_percpu(dummy_stats(dev));
	dev->ml_priv = NULL;
}

static int dummy_change_carrier(struct net_device *dev, bool new_carrier)
{
	if (new_carrier)
		netif_carrier_on(dev);
	else
		netif_carrier_off(dev);
	return 0;
}

static const struct net_device_ops dummy_netdev_ops = {
	.ndo_init		= dummy_dev_init,
	.ndo_uninit		= dummy_dev_uninit,
	.ndo_start_xmit		= dummy_xmit,
	.ndo_validate_addr	= eth_validate_addr,
	.ndo_set_rx_mode	= set_multicast_list,
	.ndo_set_mac_address	= eth_mac_addr,
	.ndo_get_stats64	= dummy_get_stats64,
	.ndo_change_carrier	= dummy_change_carrier,
};

static void dummy_get_drvinfo(struct net_device *dev,
			      struct ethtool_drvinfo *info)
{
	strscpy(info->driver, DRV_NAME, sizeof(info->driver));
	strscpy(info->version, DRV_VERSION, sizeof(info->version));
}

static const struct ethtool_ops dummy_ethtool_ops = {
	.get_drvinfo		= dummy_get_drvinfo,
	.get_ts_info		= ethtool_op_get_ts_info,
};

static void dummy_setup(struct net_device *dev)
{
	ether_setup(dev);

	dev->netdev_ops = &dummy_netdev_ops;
	dev->ethtool_ops = &dummy_ethtool_ops;
	// The core frees the net_device itself once unregistering is complete; no destructor here has
	// to do it.
	dev->needs_free_netdev = true;

	dev->flags |= IFF_NOARP;
	dev->flags &= ~IFF_MULTICAST;
	// With no queue and with NETIF_F_LLTX, dummy_xmit may run on several CPUs at once without a
	// transmit lock; the per-CPU counters are what make that work.
	dev->priv_flags |= IFF_LIVE_ADDR_CHANGE | IFF_NO_QUEUE;
	dev->features |= NETIF_F_SG | NETIF_F_FRAGLIST;
	// Segmentation is claimed as a device feature, so a 64000-byte TCP buffer can arrive whole and
	// count as one packet.
	dev->features |= NETIF_F_ALL_TSO;
	dev->features |= NETIF_F_HW_CSUM | NETIF_F_HIGHDMA | NETIF_F_LLTX;
	dev->features |= NETIF_F_GSO_ENCAP_ALL;
	dev->hw_features |= dev->features;
	dev->hw_enc_features |= dev->features;
	eth_hw_addr_random(dev);

	// Must follow ether_setup(), which sets Ethernet limits; a max_mtu of 0 tells the core to
	// check no upper limit.
	dev->min_mtu = 0;
	dev->max_mtu = 0;
}

static int dummy_validate(struct nlattr *tb[], struct nlattr *data[],
			  struct netlink_ext_ack *extack)
{
	// The address is optional: without one, the random address from dummy_setup stays.
	if (tb[IFLA_ADDRESS]) {
		if (nla_len(tb[IFLA_ADDRESS]) != ETH_ALEN)
			return -EINVAL;
		if (!is_valid_ether_addr(nla_data(tb[IFLA_ADDRESS])))
			return -EADDRNOTAVAIL;
	}
	return 0;
}

static struct rtnl_link_ops dummy_link_ops __read_mostly = {
	.kind		= DRV_NAME,
	.setup		= dummy_setup,
	.validate	= dummy_validate,
};

static int __init dummy_init_one(void)
{
	struct net_device *dev_dummy;
	int err;

	dev_dummy = alloc_netdev_mqs(0, "dummy%d", NET_NAME_ENUM, dummy_setup,
				     1, 1);
	if (!dev_dummy)
		return -ENOMEM;

	// Set before registration, so that unregistering the link kind finds this device too.
	dev_dummy->rtnl_link_ops = &dummy_link_ops;
	err = register_netdevice(dev_dummy);
	if (err < 0)
		goto err_free;
	return 0;

err_free:
	free_netdev(dev_dummy);
	return err;
}

static int __init dummy_init_module(void)
{
	int i, err;

	// The semaphore is taken before the rtnl lock, and both are released in reverse order.
	down_write(&pernet_ops_rwsem);
	rtnl_lock();
	err = __rtnl_link_register(&dummy_link_ops);
	if (err < 0)
		goto out_unlock;

	for (i = 0; i < numdummies && !err; i++) {
		err = dummy_init_one();
		cond_resched();
	}
	// Also deletes the devices that earlier rounds of the loop registered, so a failed load leaves
	// none behind.
	if (err < 0)
		__rtnl_link_unregister(&dummy_link_ops);

out_unlock:
	rtnl_unlock();
	up_write(&pernet_ops_rwsem);
	return err;
}

static void __exit dummy_cleanup_module(void)
{
	rtnl_link_unregister(&dummy_link_ops);
}

module_init(dummy_init_module);
module_exit(dummy_cleanup_module);

MODULE_DESCRIPTION("Dummy network device that drops every frame");
MODULE_LICENSE("GPL");
MODULE_ALIAS_RTNL_LINK(DRV_NAME);
MODULE_VERSION(DRV_VERSION);
