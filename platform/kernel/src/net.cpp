// Network devices, socket buffers, Ethernet helpers and the netlink link
// registry, with the stack-side calls a test drives them through.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

#include "kh/net.h"
#include "state.hpp"

using kh::detail::injectedFault;
using kh::detail::state;

namespace {

// Rounds the structure size up to a multiple of NETDEV_ALIGN, so the private bytes behind it start
// aligned. The mask needs a power of two; with 32, a size of 100 would become 128.
size_t kh_netdev_head()
{
    return (sizeof(net_device) + NETDEV_ALIGN - 1) & ~static_cast<size_t>(NETDEV_ALIGN - 1);
}

// Replaces a "%d" in the device name by the lowest unused number.
void kh_assign_name(net_device* dev)
{
    std::string pattern = dev->name;
    size_t pos = pattern.find("%d");
    if (pos == std::string::npos)
        return;
    // Only registered devices count as used, so a number is free again after unregistering. With
    // x0 and x2 registered, "x%d" becomes x1.
    for (int n = 0;; n++) {
        std::string name = pattern.substr(0, pos) + std::to_string(n) + pattern.substr(pos + 2);
        if (!kh::findDevice(name)) {
            strscpy(dev->name, name.c_str(), sizeof(dev->name));
            return;
        }
    }
}

// Takes the device off the list and clears kh_registered before the driver's ndo_uninit runs;
// free_netdev aborts on a device still marked registered. ndo_stop is not called here. If
// needs_free_netdev is set, dev is gone on return, otherwise the caller still owns it.
void kh_unregister(net_device* dev)
{
    ASSERT_RTNL();
    auto& devs = state().devices;
    devs.erase(std::remove(devs.begin(), devs.end(), dev), devs.end());
    dev->kh_registered = false;
    dev->kh_running = false;
    if (dev->netdev_ops && dev->netdev_ops->ndo_uninit)
        dev->netdev_ops->ndo_uninit(dev);
    if (dev->needs_free_netdev)
        free_netdev(dev);
}

rtnl_link_ops* kh_find_kind(const std::string& kind)
{
    for (rtnl_link_ops* ops : state().linkKinds)
        if (kind == ops->kind)
            return ops;
    return nullptr;
}

}  // namespace

namespace kh::detail {

// Sets the RTNL flag directly instead of calling rtnl_lock, so a test that ended with the lock
// held can still be cleaned up. Forcing needs_free_netdev makes kh_unregister free every listed
// device, and each pass shortens the list, which ends the loop. liveDevices is not assigned here;
// the free_netdev calls bring it down.
void resetNet()
{
    State& s = state();
    s.rtnlHeld = true;
    while (!s.devices.empty()) {
        net_device* dev = s.devices.back();
        dev->needs_free_netdev = true;
        kh_unregister(dev);
    }
    s.rtnlHeld = false;
    s.linkKinds.clear();
    s.received.clear();
    // A buffer kept across a reset no longer counts as live, so freeing it later can trip the
    // check in kh_free_skb.
    s.liveSkbs = s.consumedSkbs = s.droppedSkbs = 0;
    s.clonedTimestamps = s.softwareTimestamps = 0;
}

}  // namespace kh::detail

namespace kh {

// Allocates through __netdev_alloc_skb and so uses up a pending "netdev_alloc_skb" fault, which
// aborts here. Build test frames before arming that fault. The caller owns the result until it
// passes it on.
sk_buff* makeSkb(const std::vector<uint8_t>& bytes, bool swTimestamp)
{
    sk_buff* skb = __netdev_alloc_skb(nullptr, static_cast<unsigned int>(bytes.size()), GFP_KERNEL);
    if (!skb)
        kh_bug("test frame could not be allocated");
    std::memcpy(skb_put(skb, static_cast<unsigned int>(bytes.size())), bytes.data(), bytes.size());
    if (swTimestamp)
        skb_shinfo(skb)->tx_flags |= SKBTX_SW_TSTAMP;
    return skb;
}

int liveSkbs() { return state().liveSkbs; }
int consumedSkbs() { return state().consumedSkbs; }
int droppedSkbs() { return state().droppedSkbs; }
int clonedTimestamps() { return state().clonedTimestamps; }
int softwareTimestamps() { return state().softwareTimestamps; }
const std::vector<std::vector<uint8_t>>& received() { return state().received; }

int openDevice(net_device* dev)
{
    // Set before ndo_open, so the driver already sees netif_running as true while opening; a
    // failed open takes it back.
    dev->kh_running = true;
    int err = dev->netdev_ops->ndo_open ? dev->netdev_ops->ndo_open(dev) : 0;
    if (err)
        dev->kh_running = false;
    return err;
}

int closeDevice(net_device* dev)
{
    // Cleared before ndo_stop and left cleared even if the driver returns an error.
    dev->kh_running = false;
    return dev->netdev_ops->ndo_stop ? dev->netdev_ops->ndo_stop(dev) : 0;
}

// After NETDEV_TX_OK the driver owns skb and may have freed it, so only dev is touched. On any
// other result the caller still holds the buffer. The queue state is not consulted, so a test can
// also call into a stopped queue.
netdev_tx_t transmit(net_device* dev, sk_buff* skb)
{
    netdev_tx_t rc = dev->netdev_ops->ndo_start_xmit(skb, dev);
    if (rc == NETDEV_TX_OK)
        dev->kh_trans_start = jiffies;
    return rc;
}

void setMulticast(net_device* dev, const std::vector<std::array<uint8_t, 6>>& list)
{
    if (list.size() > KH_MC_MAX)
        kh_bug("multicast list too long for the harness");
    // The count marks how much of the array is valid; entries from a longer earlier list stay
    // behind it. No driver callback is run.
    dev->kh_mc_count = static_cast<int>(list.size());
    for (size_t i = 0; i < list.size(); i++)
        std::memcpy(dev->kh_mc[i].addr, list[i].data(), ETH_ALEN);
}

std::vector<net_device*> registeredDevices() { return state().devices; }

net_device* findDevice(const std::string& name)
{
    for (net_device* dev : state().devices)
        if (name == dev->name)
            return dev;
    return nullptr;
}

int liveDevices() { return state().liveDevices; }

bool linkKindRegistered(const std::string& kind) { return kh_find_kind(kind) != nullptr; }

// Follows the path of a netlink request: validate the attributes, allocate through the kind's
// setup, apply the address, register. Returns 0 or a negative error, and leaves no device behind
// on failure.
int newLink(const std::string& kind, const std::vector<uint8_t>* address)
{
    rtnl_link_ops* ops = kh_find_kind(kind);
    if (!ops)
        return -EOPNOTSUPP;

    // Indexed by attribute type, with null for an absent attribute. The entry set below points
    // into attr, which therefore has to outlive the validate call.
    nlattr* tb[IFLA_MAX + 1] = {};
    std::vector<uint8_t> attr;
    if (address) {
        attr.resize(NLA_HDRLEN + address->size());
        // The length field covers header and payload: a 6-byte address behind the 4-byte header
        // gives 10.
        nlattr hdr = {static_cast<u16>(attr.size()), IFLA_ADDRESS};
        std::memcpy(attr.data(), &hdr, sizeof(hdr));
        std::copy(address->begin(), address->end(), attr.begin() + NLA_HDRLEN);
        tb[IFLA_ADDRESS] = reinterpret_cast<nlattr*>(attr.data());
    }
    if (ops->validate) {
        netlink_ext_ack extack = {nullptr};
        int err = ops->validate(tb, nullptr, &extack);
        if (err)
            return err;
    }

    rtnl_lock();
    std::string pattern = kind + "%d";
    net_device* dev = alloc_netdev_mqs(static_cast<int>(ops->priv_size), pattern.c_str(),
                                       NET_NAME_ENUM, ops->setup, 1, 1);
    int err = -ENOMEM;
    if (dev) {
        dev->rtnl_link_ops = ops;
        if (address) {
            // Runs after setup, so a requested address replaces one that setup chose. Judging the
            // length is left to validate; the copy merely stops at MAX_ADDR_LEN.
            std::memcpy(dev->dev_addr, address->data(), std::min<size_t>(address->size(), MAX_ADDR_LEN));
            dev->addr_assign_type = NET_ADDR_SET;
        }
        // A failed registration leaves the device unregistered, which is what allows free_netdev
        // here.
        err = register_netdevice(dev);
        if (err)
            free_netdev(dev);
    }
    rtnl_unlock();
    return err;
}

int changeCarrier(net_device* dev, bool on)
{
    rtnl_lock();
    int err = dev->netdev_ops->ndo_change_carrier ? dev->netdev_ops->ndo_change_carrier(dev, on)
                                                  : -EOPNOTSUPP;
    rtnl_unlock();
    return err;
}

// Treat dev as invalid afterwards if its needs_free_netdev flag was set.
void unregisterDevice(net_device* dev)
{
    rtnl_lock();
    kh_unregister(dev);
    rtnl_unlock();
}

}  // namespace kh

extern "C" {

struct net_device* alloc_netdev_mqs(int sizeof_priv, const char* name,
                                    unsigned char name_assign_type,
                                    void (*setup)(struct net_device* dev), unsigned int txqs,
                                    unsigned int rxqs)
{
    if (sizeof_priv < 0 || txqs < 1 || rxqs < 1)
        kh_bug("alloc_netdev_mqs: bad arguments");
    if (injectedFault("alloc_netdev_mqs"))
        return nullptr;
    // Device and private area are one zeroed block, so whatever setup leaves alone reads as zero
    // or null, and one free releases both.
    auto* dev = static_cast<net_device*>(std::calloc(1, kh_netdev_head() + sizeof_priv));
    strscpy(dev->name, name, sizeof(dev->name));
    dev->name_assign_type = name_assign_type;
    dev->kh_carrier = true;
    state().liveDevices++;
    // Comes last, so setup can override the name and carrier defaults above.
    setup(dev);
    return dev;
}

void free_netdev(struct net_device* dev)
{
    if (!dev)
        return;
    if (dev->kh_registered)
        kh_bug("free_netdev on a registered device");
    state().liveDevices--;
    std::free(dev);
}

// On an error the device stays unregistered and the caller must free it. The name is settled
// before ndo_init, so the driver can already use it there.
int register_netdevice(struct net_device* dev)
{
    ASSERT_RTNL();
    if (dev->kh_registered)
        kh_bug("device registered twice");
    kh_assign_name(dev);
    if (dev->netdev_ops && dev->netdev_ops->ndo_init) {
        int err = dev->netdev_ops->ndo_init(dev);
        // A failed ndo_init must clean up after itself, as ndo_uninit is not called for it.
        if (err)
            return err;
    }
    // The injected fault strikes after ndo_init has succeeded, so ndo_uninit has to undo that
    // work.
    if (int err = injectedFault("register_netdevice")) {
        if (dev->netdev_ops && dev->netdev_ops->ndo_uninit)
            dev->netdev_ops->ndo_uninit(dev);
        return err;
    }
    dev->kh_registered = true;
    state().devices.push_back(dev);
    return 0;
}

// Stores the pointer itself, so ops must stay valid until it is unregistered. A second
// registration of the same kind gives -EEXIST.
int __rtnl_link_register(struct rtnl_link_ops* ops)
{
    ASSERT_RTNL();
    if (int err = injectedFault("rtnl_link_register"))
        return err;
    if (kh_find_kind(ops->kind))
        return -EEXIST;
    state().linkKinds.push_back(ops);
    return 0;
}

void __rtnl_link_unregister(struct rtnl_link_ops* ops)
{
    ASSERT_RTNL();
    // Iterates over a copy because kh_unregister erases from the live list, which would invalidate
    // the loop's iterators.
    std::vector<net_device*> devs = state().devices;
    for (net_device* dev : devs)
        if (dev->rtnl_link_ops == ops)
            kh_unregister(dev);
    auto& kinds = state().linkKinds;
    kinds.erase(std::remove(kinds.begin(), kinds.end(), ops), kinds.end());
}

int rtnl_link_register(struct rtnl_link_ops* ops)
{
    rtnl_lock();
    int err = __rtnl_link_register(ops);
    rtnl_unlock();
    return err;
}

// Takes pernet_ops_rwsem before the RTNL lock and releases them in reverse. Neither may be held by
// the caller, since a lock that is already held is reported as a bug.
void rtnl_link_unregister(struct rtnl_link_ops* ops)
{
    down_write(&pernet_ops_rwsem);
    rtnl_lock();
    __rtnl_link_unregister(ops);
    rtnl_unlock();
    up_write(&pernet_ops_rwsem);
}

bool netif_running(const struct net_device* dev) { return dev->kh_running; }
void netif_start_queue(struct net_device* dev) { dev->kh_queue_stopped = false; }
void netif_stop_queue(struct net_device* dev) { dev->kh_queue_stopped = true; }

void netif_wake_queue(struct net_device* dev)
{
    dev->kh_queue_stopped = false;
    // Counts every wake, even of a running queue, so a test can tell a wake from
    // netif_start_queue.
    dev->kh_queue_wakes++;
}

bool netif_queue_stopped(const struct net_device* dev) { return dev->kh_queue_stopped; }
void netif_carrier_on(struct net_device* dev) { dev->kh_carrier = true; }
void netif_carrier_off(struct net_device* dev) { dev->kh_carrier = false; }
bool netif_carrier_ok(const struct net_device* dev) { return dev->kh_carrier; }
void netif_trans_update(struct net_device* dev) { dev->kh_trans_start = jiffies; }
unsigned long dev_trans_start(struct net_device* dev) { return dev->kh_trans_start; }

// Records the frame from its link header on, so eth_type_trans must have set mac_header. For a
// 60-byte frame it leaves len at 46 with data 14 bytes further on, and the copy is again 60 bytes.
// The copy is made before the buffer is freed.
int netif_rx(struct sk_buff* skb)
{
    const unsigned char* mac = skb->head + skb->mac_header;
    const unsigned char* end = skb->data + skb->len;
    state().received.emplace_back(mac, end);
    consume_skb(skb);
    return NET_RX_SUCCESS;
}

// flags is overwritten but priv_flags is ORed, so a setup callback should set its own flags after
// this call.
void ether_setup(struct net_device* dev)
{
    dev->type = ARPHRD_ETHER;
    dev->hard_header_len = ETH_HLEN;
    dev->mtu = ETH_DATA_LEN;
    dev->min_mtu = 68;
    dev->max_mtu = ETH_DATA_LEN;
    dev->addr_len = ETH_ALEN;
    dev->tx_queue_len = 1000;
    dev->flags = IFF_BROADCAST | IFF_MULTICAST;
    dev->priv_flags |= IFF_TX_SKB_SHARING;
    std::memset(dev->broadcast, 0xff, ETH_ALEN);
}

int eth_mac_addr(struct net_device* dev, void* p)
{
    const auto* addr = static_cast<const struct sockaddr*>(p);
    const auto* bytes = reinterpret_cast<const u8*>(addr->sa_data);
    // A running device refuses a new address unless it opted in through IFF_LIVE_ADDR_CHANGE. Both
    // checks come before the copy, so a refused call changes nothing.
    if (!(dev->priv_flags & IFF_LIVE_ADDR_CHANGE) && netif_running(dev))
        return -EBUSY;
    if (!is_valid_ether_addr(bytes))
        return -EADDRNOTAVAIL;
    std::memcpy(dev->dev_addr, bytes, ETH_ALEN);
    dev->addr_assign_type = NET_ADDR_SET;
    return 0;
}

int eth_validate_addr(struct net_device* dev)
{
    return is_valid_ether_addr(dev->dev_addr) ? 0 : -EADDRNOTAVAIL;
}

// Strips the 14-byte header by moving data, and keeps its place in mac_header. The type is
// returned in network byte order and not stored, so the caller must assign skb->protocol.
__be16 eth_type_trans(struct sk_buff* skb, struct net_device* dev)
{
    if (skb->len < ETH_HLEN)
        kh_bug("eth_type_trans on a frame shorter than its header");
    skb->dev = dev;
    skb->mac_header = static_cast<unsigned int>(skb->data - skb->head);
    __be16 proto;
    // The type follows the two 6-byte addresses; memcpy avoids a misaligned 16-bit read.
    std::memcpy(&proto, skb->data + 12, sizeof(proto));
    skb->data += ETH_HLEN;
    skb->len -= ETH_HLEN;
    return proto;
}

void eth_hw_addr_random(struct net_device* dev)
{
    for (int i = 0; i < ETH_ALEN; i++)
        dev->dev_addr[i] = static_cast<unsigned char>(std::rand());
    // Clears the multicast bit and sets the locally administered bit, so a first byte of 0xff
    // becomes 0xfe and 0x01 becomes 0x02.
    dev->dev_addr[0] &= 0xfe;
    dev->dev_addr[0] |= 0x02;
    dev->addr_assign_type = NET_ADDR_RANDOM;
}

int ethtool_op_get_ts_info(struct net_device* dev, struct ethtool_ts_info* info)
{
    (void)dev;
    info->so_timestamping = SOF_TIMESTAMPING_TX_SOFTWARE | SOF_TIMESTAMPING_RX_SOFTWARE |
                            SOF_TIMESTAMPING_SOFTWARE;
    // -1 tells ethtool that there is no hardware clock.
    info->phc_index = -1;
    return 0;
}

// The headroom comes on top of len: a request for 60 puts end at 92. skb_reserve eats into len,
// though, so a driver that reserves 2 bytes must ask for 2 more.
struct sk_buff* __netdev_alloc_skb(struct net_device* dev, unsigned int len, gfp_t gfp)
{
    (void)gfp;
    if (injectedFault("netdev_alloc_skb"))
        return nullptr;
    auto* skb = static_cast<sk_buff*>(std::calloc(1, sizeof(sk_buff)));
    skb->head = static_cast<unsigned char*>(std::calloc(1, NET_SKB_PAD + len));
    skb->data = skb->head + NET_SKB_PAD;
    skb->tail = NET_SKB_PAD;
    skb->end = NET_SKB_PAD + len;
    skb->dev = dev;
    state().liveSkbs++;
    return skb;
}

void skb_reserve(struct sk_buff* skb, int len)
{
    // Only an empty buffer may be shifted; with bytes in place, data would move past the start of
    // the frame.
    if (skb->len != 0 || skb->tail + len > skb->end)
        kh_bug("skb_reserve beyond the buffer or on a filled buffer");
    skb->data += len;
    skb->tail += len;
}

// Returns the start of the added area, which the caller still has to fill.
void* skb_put(struct sk_buff* skb, unsigned int len)
{
    if (skb->tail + len > skb->end)
        kh_bug("skb_put beyond the end of the buffer");
    void* old_tail = skb->head + skb->tail;
    skb->tail += len;
    skb->len += len;
    return old_tail;
}

static void kh_free_skb(struct sk_buff* skb)
{
    if (state().liveSkbs <= 0)
        kh_bug("socket buffer freed twice");
    state().liveSkbs--;
    std::free(skb->head);
    std::free(skb);
}

// Frees just as kfree_skb does, but counts the buffer as consumed rather than dropped, so tests
// can tell normal completion from loss.
void consume_skb(struct sk_buff* skb)
{
    if (!skb)
        return;
    state().consumedSkbs++;
    kh_free_skb(skb);
}

void kfree_skb(struct sk_buff* skb)
{
    if (!skb)
        return;
    state().droppedSkbs++;
    kh_free_skb(skb);
}

void skb_clone_tx_timestamp(struct sk_buff* skb)
{
    (void)skb;
    state().clonedTimestamps++;
}

void skb_tstamp_tx(struct sk_buff* skb, void* hwtstamps)
{
    (void)skb;
    (void)hwtstamps;
    state().softwareTimestamps++;
}

bool skb_defer_rx_timestamp(struct sk_buff* skb)
{
    (void)skb;
    // False means the buffer was not taken over, so the driver still has to deliver it.
    return false;
}

}  // extern "C"
