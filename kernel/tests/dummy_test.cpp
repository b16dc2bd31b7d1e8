// The dummy module in the user-space kernel harness: load and unload,
// link creation, transmit accounting and device setup.
#include <gtest/gtest.h>

#include "kh/harness.hpp"

namespace {

// Brackets each test with a harness reset and a set of leak checks. load() notes in loaded_
// whether the init function succeeded, and TearDown() runs the exit function only in that case, so
// a test may end with the module still loaded. A test that unloads the module itself has to go
// through unload(); calling the exit function directly would leave loaded_ set and make TearDown()
// run it a second time.
class DummyTest : public ::testing::Test {
protected:
    void SetUp() override { kh::reset(); }
    void TearDown() override
    {
        // The exit function comes before the counts, because devices of a loaded module would
        // still be live. After a failed load it does not run, so the same checks then show that
        // the init function released everything on its own.
        if (loaded_)
            kh_module_exit();
        EXPECT_EQ(kh::liveDevices(), 0);
        EXPECT_EQ(kh::liveSkbs(), 0);
        EXPECT_FALSE(kh::rtnlHeld());
        EXPECT_FALSE(kh::pernetHeld());
        kh::reset();
    }

    int load()
    {
        int err = kh_module_init();
        loaded_ = err == 0;
        return err;
    }

    void unload()
    {
        kh_module_exit();
        loaded_ = false;
    }

    static rtnl_link_stats64 stats(net_device* dev)
    {
        // The operation adds to what the structure holds, so absolute figures need a zeroed one.
        rtnl_link_stats64 s = {};
        dev->netdev_ops->ndo_get_stats64(dev, &s);
        return s;
    }

    bool loaded_ = false;
};

TEST_F(DummyTest, ModuleInformation)
{
    EXPECT_EQ(kh::modinfo("version"), "1.0");
    EXPECT_EQ(kh::modinfo("alias"), "rtnl-link-dummy");
    const kh::Param* p = kh::param("numdummies");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(kh::paramValue("numdummies"), 1);
    // A permission of 0 means that the parameter gets no file in sysfs.
    EXPECT_EQ(p->perm, 0);
    EXPECT_EQ(p->description, "Number of dummy pseudo devices");
}

TEST_F(DummyTest, DefaultLoadCreatesDummy0UnderBothLocks)
{
    ASSERT_EQ(load(), 0);
    ASSERT_EQ(kh::registeredDevices().size(), 1u);
    EXPECT_NE(kh::findDevice("dummy0"), nullptr);
    EXPECT_TRUE(kh::linkKindRegistered("dummy"));

    // The operations lock is taken before the RTNL lock and released after it.
    int down = kh::findTrace("down_write pernet_ops_rwsem");
    int lock = kh::findTrace("rtnl_lock");
    int unlock = kh::findTrace("rtnl_unlock");
    int up = kh::findTrace("up_write pernet_ops_rwsem");
    // findTrace() gives a negative index for a missing entry. Checking the first index is enough,
    // since the chain of comparisons forces the other three to be larger.
    ASSERT_GE(down, 0);
    EXPECT_LT(down, lock);
    EXPECT_LT(lock, unlock);
    EXPECT_LT(unlock, up);
    // One reschedule point for each device created: 1 here with the default count, 3 in the test
    // with numdummies at 3.
    EXPECT_EQ(kh::condReschedCalls(), 1);

    unload();
    EXPECT_TRUE(kh::registeredDevices().empty());
    EXPECT_FALSE(kh::linkKindRegistered("dummy"));
}

TEST_F(DummyTest, NumdummiesSetsTheDeviceCount)
{
    kh::setParam("numdummies", 0);
    // Zero is a valid count: the load succeeds and still registers the link kind.
    ASSERT_EQ(load(), 0);
    EXPECT_TRUE(kh::registeredDevices().empty());
    EXPECT_TRUE(kh::linkKindRegistered("dummy"));
    unload();

    // The reset follows unload(), so the exit function still finds the state that its load built
    // up.
    kh::reset();
    kh::setParam("numdummies", 3);
    ASSERT_EQ(load(), 0);
    EXPECT_NE(kh::findDevice("dummy0"), nullptr);
    EXPECT_NE(kh::findDevice("dummy1"), nullptr);
    EXPECT_NE(kh::findDevice("dummy2"), nullptr);
    EXPECT_EQ(kh::condReschedCalls(), 3);
}

TEST_F(DummyTest, FailedSecondDeviceUnwindsTheLoad)
{
    struct Case {
        const char* call;
        int err;
    } cases[] = {
        {"register_netdevice", -EBUSY},
        {"alloc_netdev_mqs", -ENOMEM},
        {"alloc_percpu", -ENOMEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        kh::reset();
        kh::setParam("numdummies", 2);
        // Failing the second call lets dummy0 come up completely first. The load then has a
        // finished device and the registered link kind to undo, and has to hand the injected error
        // back unchanged.
        kh::failNth(c.call, 2, c.err);
        EXPECT_EQ(load(), c.err);
        EXPECT_FALSE(kh::linkKindRegistered("dummy"));
        EXPECT_TRUE(kh::registeredDevices().empty());
        // A device that was allocated but could not be registered is missing from
        // registeredDevices(); only the live count would show that it leaked.
        EXPECT_EQ(kh::liveDevices(), 0);
        EXPECT_FALSE(kh::rtnlHeld());
        EXPECT_FALSE(kh::pernetHeld());
    }
}

TEST_F(DummyTest, FailedLinkRegistrationCreatesNothing)
{
    kh::failNth("rtnl_link_register", 1, -EEXIST);
    EXPECT_EQ(load(), -EEXIST);
    EXPECT_EQ(kh::liveDevices(), 0);
    // The strict comparison also fails if neither entry is in the trace, since both searches then
    // return the same index.
    EXPECT_EQ(kh::findTrace("rtnl_lock") < kh::findTrace("rtnl_unlock"), true);
}

TEST_F(DummyTest, NewLinkValidatesTheAddress)
{
    ASSERT_EQ(load(), 0);
    // Length and content fail differently: anything but 6 bytes gives -EINVAL, while 6 bytes that
    // form no valid unicast address give -EADDRNOTAVAIL. Bit 0 of the first byte marks a multicast
    // address, so 0x01 is refused and 0x02 passes.
    struct Case {
        std::vector<uint8_t> address;
        int err;
    } cases[] = {
        {{0x02, 0x00, 0x00, 0x00, 0x00}, -EINVAL},              // 5 bytes
        {{0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02}, -EINVAL},  // 7 bytes
        {{0x01, 0x00, 0x5e, 0x00, 0x00, 0x01}, -EADDRNOTAVAIL}, // multicast
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, -EADDRNOTAVAIL}, // all zero
        {{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kh::newLink("dummy", &c.address), c.err);

    // The four refused links used up no name: the load made dummy0, so the one accepted address
    // belongs to dummy1 and the next link becomes dummy2.
    net_device* dev = kh::findDevice("dummy1");
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->dev_addr[5], 0x55);
    EXPECT_EQ(kh::newLink("dummy"), 0);
    EXPECT_NE(kh::findDevice("dummy2"), nullptr);

    // Unloading removes every device of the kind, also those made by netlink.
    unload();
    EXPECT_TRUE(kh::registeredDevices().empty());
}

TEST_F(DummyTest, TransmitCountsPerCpuAndDropsEveryFrame)
{
    ASSERT_EQ(load(), 0);
    net_device* dev = kh::findDevice("dummy0");
    ASSERT_NE(dev, nullptr);

    for (int cpu = 0; cpu < 3; cpu++) {
        kh::setCpu(cpu);
        // The second argument is true for the frame of CPU 1 alone, which gives the software time
        // stamp count of 1 below, while clonedTimestamps() covers all three frames.
        sk_buff* skb = kh::makeSkb(std::vector<uint8_t>(100, 0xab), cpu == 1);
        EXPECT_EQ(dev->netdev_ops->ndo_start_xmit(skb, dev), NETDEV_TX_OK);
    }
    EXPECT_EQ(kh::consumedSkbs(), 3);
    EXPECT_EQ(kh::liveSkbs(), 0);
    EXPECT_EQ(kh::clonedTimestamps(), 3);
    EXPECT_EQ(kh::softwareTimestamps(), 1);

    rtnl_link_stats64 s = stats(dev);
    // The frames went out on three CPUs, so 3 packets and 3 * 100 = 300 bytes come out only if the
    // counters of all of them are summed.
    EXPECT_EQ(s.tx_packets, 3u);
    EXPECT_EQ(s.tx_bytes, 300u);
    EXPECT_EQ(s.rx_packets, 0u);
    EXPECT_EQ(s.rx_bytes, 0u);
    EXPECT_EQ(s.tx_dropped, 0u);
    EXPECT_TRUE(kh::received().empty());
}

TEST_F(DummyTest, Stats64AddsToWhatTheCallerHolds)
{
    ASSERT_EQ(load(), 0);
    net_device* dev = kh::findDevice("dummy0");
    dev->netdev_ops->ndo_start_xmit(kh::makeSkb(std::vector<uint8_t>(64)), dev);
    rtnl_link_stats64 s = {};
    // The presets tell adding from overwriting: 10 + 1 sent frame gives 11, and the 7 received
    // packets stay as they are.
    s.tx_packets = 10;
    s.rx_packets = 7;
    dev->netdev_ops->ndo_get_stats64(dev, &s);
    EXPECT_EQ(s.tx_packets, 11u);
    EXPECT_EQ(s.tx_bytes, 64u);
    EXPECT_EQ(s.rx_packets, 7u);
}

TEST_F(DummyTest, SetupMakesANoArpEthernetDeviceWithOffloads)
{
    ASSERT_EQ(load(), 0);
    net_device* dev = kh::findDevice("dummy0");
    ASSERT_NE(dev, nullptr);

    EXPECT_EQ(dev->type, ARPHRD_ETHER);
    EXPECT_TRUE(dev->flags & IFF_NOARP);
    EXPECT_TRUE(dev->flags & IFF_BROADCAST);
    EXPECT_FALSE(dev->flags & IFF_MULTICAST);
    EXPECT_TRUE(dev->priv_flags & IFF_LIVE_ADDR_CHANGE);
    EXPECT_TRUE(dev->priv_flags & IFF_NO_QUEUE);
    EXPECT_TRUE(dev->needs_free_netdev);
    EXPECT_EQ(dev->min_mtu, 0u);
    // To the network core a max_mtu of 0 means no upper limit, not an MTU of 0.
    EXPECT_EQ(dev->max_mtu, 0u);

    const netdev_features_t expected[] = {
        NETIF_F_SG, NETIF_F_FRAGLIST, NETIF_F_TSO, NETIF_F_TSO_ECN, NETIF_F_TSO_MANGLEID,
        NETIF_F_TSO6, NETIF_F_HW_CSUM, NETIF_F_HIGHDMA, NETIF_F_LLTX, NETIF_F_GSO_GRE,
        NETIF_F_GSO_GRE_CSUM, NETIF_F_GSO_IPXIP4, NETIF_F_GSO_IPXIP6, NETIF_F_GSO_UDP_TUNNEL,
        NETIF_F_GSO_UDP_TUNNEL_CSUM};
    netdev_features_t all = 0;
    for (netdev_features_t f : expected)
        all |= f;
    // This comparison is exact, so an additional feature bit fails the test as well. The next two
    // are masked and allow more bits than the listed ones.
    EXPECT_EQ(dev->features, all);
    EXPECT_EQ(dev->hw_features & all, all);
    EXPECT_EQ(dev->hw_enc_features & all, all);

    // A random, locally administered unicast address.
    EXPECT_EQ(dev->addr_assign_type, NET_ADDR_RANDOM);
    // Bit 0 of the first byte is clear for unicast, and bit 1 is set for a locally administered
    // address.
    EXPECT_EQ(dev->dev_addr[0] & 0x01, 0);
    EXPECT_EQ(dev->dev_addr[0] & 0x02, 0x02);
    EXPECT_EQ(dev->netdev_ops->ndo_validate_addr(dev), 0);
}

TEST_F(DummyTest, CarrierSwitchesOffAndOn)
{
    ASSERT_EQ(load(), 0);
    net_device* dev = kh::findDevice("dummy0");
    EXPECT_EQ(kh::changeCarrier(dev, false), 0);
    EXPECT_FALSE(netif_carrier_ok(dev));
    EXPECT_EQ(kh::changeCarrier(dev, true), 0);
    EXPECT_TRUE(netif_carrier_ok(dev));
}

TEST_F(DummyTest, DriverInfoAndTimestamping)
{
    ASSERT_EQ(load(), 0);
    net_device* dev = kh::findDevice("dummy0");
    ethtool_drvinfo info = {};
    dev->ethtool_ops->get_drvinfo(dev, &info);
    EXPECT_STREQ(info.driver, "dummy");
    EXPECT_STREQ(info.version, "1.0");
    ethtool_ts_info ts = {};
    EXPECT_EQ(dev->ethtool_ops->get_ts_info(dev, &ts), 0);
    EXPECT_TRUE(ts.so_timestamping & SOF_TIMESTAMPING_TX_SOFTWARE);
}

TEST_F(DummyTest, MacAddressChangesWhileRunning)
{
    ASSERT_EQ(load(), 0);
    net_device* dev = kh::findDevice("dummy0");
    // An Ethernet device that is running refuses a new address unless IFF_LIVE_ADDR_CHANGE is set,
    // so the change below depends on that flag.
    ASSERT_EQ(kh::openDevice(dev), 0);
    dev->netdev_ops->ndo_set_rx_mode(dev);
    // Laid out like struct sockaddr, a 16-bit family followed by 14 data bytes, of which an
    // Ethernet address fills the first 6.
    struct {
        unsigned short family;
        unsigned char data[14];
    } addr = {1, {0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee}};
    EXPECT_EQ(dev->netdev_ops->ndo_set_mac_address(dev, &addr), 0);
    EXPECT_EQ(dev->dev_addr[1], 0xaa);
}

}  // namespace
