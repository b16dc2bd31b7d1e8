// The NS8390 core in the user-space kernel harness: a test board drives the
// simulated chip through the core's exported operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kh/harness.hpp"

extern "C" {
#include "nicbase.h"
}

namespace {

constexpr int kIrq = 9;
// Card memory is counted in pages of 256 bytes. The transmit buffers begin at page 0x40. The
// receive ring runs from 0x4c up to, but not including, 0x80, which makes 0x34 or 52 pages. The
// expected register writes below repeat these values as TPSR=40, PSTART=4c and PSTOP=80, so a
// change here has to be made there too.
constexpr u8 kTxPage = 0x40;
constexpr u8 kRingStart = 0x4c;
constexpr u8 kRingStop = 0x80;
constexpr int kRingSize = kRingStop - kRingStart;
// The same bytes are spelled out in the PAR0 to PAR5 entries of kInitStopped.
const uint8_t kStation[6] = {0x00, 0x00, 0xe8, 0x12, 0x34, 0x56};

// The test board's hooks move data straight between the chip's card memory
// and the host, wrapping at the end of the receive ring.
extern "C" {

// Leaves the simulated chip alone and only puts an entry in the trace, by which the time-out test
// finds the place of the reset among the other steps.
static void board_reset(net_device*)
{
    kh::note("hw_reset");
}

// Each frame in the ring starts with a 4-byte header: status, next page, and a count with the low
// byte first. The count includes the header itself, so a frame of 100 bytes shows 104. Putting it
// together from single bytes makes the result independent of the host's byte order.
static void board_read_header(net_device*, e8390_pkt_hdr* hdr, int page)
{
    const uint8_t* p = &kh::chip().mem[page * kh::Ns8390::kPageSize];
    hdr->status = p[0];
    hdr->next = p[1];
    hdr->count = static_cast<unsigned short>(p[2] | (p[3] << 8));
}

// The offset is a byte address in card memory, not a page number. The wrap is tested before each
// read, so a frame that ends exactly at the ring's end does not touch 0x8000, and a longer one
// goes on at 0x4c00.
static void board_block_in(net_device*, int count, sk_buff* skb, int offset)
{
    const int ringEnd = kRingStop * kh::Ns8390::kPageSize;
    for (int i = 0; i < count; i++) {
        if (offset == ringEnd)
            offset = kRingStart * kh::Ns8390::kPageSize;
        skb->data[i] = kh::chip().mem[offset++];
    }
}

// No wrap is needed here, as a transmit buffer is one unbroken run of pages.
static void board_block_out(net_device*, int count, const unsigned char* buf, int page)
{
    std::memcpy(&kh::chip().mem[page * kh::Ns8390::kPageSize], buf, count);
}

}  // extern "C"

// Builds a byte pattern that makes lost, shifted or mixed-up data visible. The step of 7 is odd,
// so the values repeat only after 256 bytes, and different seeds tell frames apart: frame(3, 1) is
// 1, 8, 15.
std::vector<uint8_t> frame(size_t length, uint8_t seed = 1)
{
    std::vector<uint8_t> f(length);
    for (size_t i = 0; i < length; i++)
        f[i] = static_cast<uint8_t>(seed + i * 7);
    return f;
}

// The Ethernet CRC as the hardware computes it (MSB-first shift register,
// bits of each byte taken LSB first); its top 6 bits are the filter index.
int multicastIndex(const std::array<uint8_t, 6>& addr)
{
    // Worked out bit by bit without calling the core, so the expected filter position does not
    // come from the code under test.
    uint32_t crc = 0xffffffff;
    for (uint8_t byte : addr)
        for (int bit = 0; bit < 8; bit++) {
            // The incoming address bit is compared with the bit that the shift is about to push
            // out; the polynomial is applied only where the two differ.
            bool in = ((byte >> bit) & 1) != ((crc >> 31) & 1);
            crc <<= 1;
            if (in)
                crc ^= 0x04c11db7;
        }
    // The shift leaves a number from 0 to 63, one for each bit of the 8 filter bytes.
    return static_cast<int>(crc >> 26);
}

// The first list is taken by value, so appending to it leaves a shared list such as kInitStopped
// unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The writes of NS8390_init() with a start argument of 0, as register name and hex value in the
// exact order. PAR0 to PAR5 and CURR lie on the chip's second register page, so CR=61 has to come
// before them and CR=21 after them. BNRY=7f is the last page of the ring, the one behind CURR=4c
// when the ring is seen as a circle; that is the state of an empty ring.
const std::vector<std::string> kInitStopped = {
    "CR=21",   "DCR=48",  "RBCR0=00", "RBCR1=00", "RCR=20",  "TCR=02",  "TPSR=40",
    "PSTART=4c", "BNRY=7f", "PSTOP=80", "ISR=ff", "IMR=00",  "CR=61",   "PAR0=00",
    "PAR1=00", "PAR2=e8", "PAR3=12",  "PAR4=34",  "PAR5=56", "CURR=4c", "CR=21"};

// The writes that load the multicast filter and then the receive mode. The MAR registers also lie
// on the second register page, hence CR=60 before and CR=20 after them. All eight get the same
// value, so this fits an empty or a full filter; the test with a real address list compares the
// chip's registers instead.
std::vector<std::string> filterWrites(const std::string& mar, const std::string& rcr)
{
    std::vector<std::string> w = {"CR=60"};
    for (int i = 0; i < 8; i++)
        w.push_back("MAR" + std::to_string(i) + "=" + mar);
    w.push_back("CR=20");
    w.push_back("RCR=" + rcr);
    return w;
}

// Holds the one device a test works on and drives it from both sides: send() goes in through the
// transmit path, interrupt() through the handler. makeDevice() allocates the device and attaches
// the board, and openDevice() also starts the chip. dev_ owns the device and TearDown() frees it,
// so a test that frees it early has to store a new one or clear the pointer, otherwise it would be
// freed twice.
class NicbaseTest : public ::testing::Test {
protected:
    void SetUp() override { kh::reset(); }

    void TearDown() override
    {
        // Whatever path a test took through the core, each lock, each disabling of the line and
        // the local interrupt state must be given back by now.
        EXPECT_EQ(kh::spinLocksHeld(), 0);
        EXPECT_EQ(kh::irqDepth(kIrq), 0);
        EXPECT_FALSE(kh::localIrqsDisabled());
        free_netdev(dev_);
        EXPECT_EQ(kh::liveSkbs(), 0);
        kh::reset();
    }

    net_device* makeDevice(unsigned int msg = 0)
    {
        // The core copies the parameter into the device when it is allocated, so it has to be set
        // before the next call.
        kh::setParam("msg_enable", static_cast<int>(msg));
        dev_ = __alloc_ei_netdev(0);
        EXPECT_NE(dev_, nullptr);
        dev_->base_addr = kh::kChipBase;
        dev_->irq = kIrq;
        std::memcpy(dev_->dev_addr, kStation, sizeof(kStation));
        // The core reaches the card through these hooks and page numbers. They have to be in place
        // before NS8390_init() or an open, which already write the pages to the chip.
        ei_priv* e = ei();
        e->board_name = "testboard";
        e->hw_reset = board_reset;
        e->read_ring_header = board_read_header;
        e->block_in = board_block_in;
        e->block_out = board_block_out;
        e->tx_page = kTxPage;
        e->ring_start = kRingStart;
        e->ring_stop = kRingStop;
        return dev_;
    }

    net_device* openDevice(unsigned int msg = 0)
    {
        makeDevice(msg);
        EXPECT_EQ(kh::openDevice(dev_), 0);
        // Drops the register accesses of the open, so a test sees its own writes only. The harness
        // trace still holds the earlier steps, which is why tests that search it first note its
        // size as a mark.
        kh::chip().clearLog();
        return dev_;
    }

    ei_priv* ei() { return static_cast<ei_priv*>(netdev_priv(dev_)); }

    // An event raised in the simulated chip does not run the handler by itself; a test calls this
    // to deliver it.
    irqreturn_t interrupt() { return ei_interrupt(kIrq, dev_); }

    netdev_tx_t send(size_t length, uint8_t seed = 1)
    {
        return kh::transmit(dev_, kh::makeSkb(frame(length, seed)));
    }

    int countWrites(const std::string& w)
    {
        int n = 0;
        for (const std::string& s : kh::chip().writes())
            n += s == w;
        return n;
    }

    net_device* dev_ = nullptr;
};

// ---- allocation, initialisation, open and close -------------------------

TEST_F(NicbaseTest, AllocationSetsUpAnEthernetDeviceWithTheCoreOps)
{
    makeDevice(NETIF_MSG_RX_ERR | NETIF_MSG_INTR);
    EXPECT_EQ(dev_->netdev_ops, &ei_netdev_ops);
    // Still the name template; the number is filled in when a device is registered.
    EXPECT_STREQ(dev_->name, "eth%d");
    EXPECT_EQ(dev_->type, ARPHRD_ETHER);
    EXPECT_EQ(ei()->msg_enable, static_cast<u32>(NETIF_MSG_RX_ERR | NETIF_MSG_INTR));

    EXPECT_EQ(ei_netdev_ops.ndo_open, ei_open);
    EXPECT_EQ(ei_netdev_ops.ndo_stop, ei_close);
    EXPECT_EQ(ei_netdev_ops.ndo_start_xmit, ei_start_xmit);
    EXPECT_EQ(ei_netdev_ops.ndo_set_rx_mode, ei_set_multicast_list);
    EXPECT_EQ(ei_netdev_ops.ndo_tx_timeout, ei_tx_timeout);
    EXPECT_EQ(ei_netdev_ops.ndo_get_stats, ei_get_stats);
    EXPECT_EQ(ei_netdev_ops.ndo_poll_controller, ei_poll);
    EXPECT_EQ(ei_netdev_ops.ndo_set_mac_address, eth_mac_addr);
    EXPECT_EQ(ei_netdev_ops.ndo_validate_addr, eth_validate_addr);
    EXPECT_EQ(ei_netdev_ops.ndo_init, nullptr);
}

TEST_F(NicbaseTest, ModuleParameterAndVersionLine)
{
    const kh::Param* p = kh::param("msg_enable");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->perm, 0444);
    EXPECT_EQ(p->description, "Debug message level (see linux/netdevice.h for bitmap)");
    EXPECT_EQ(kh_module_init(), 0);

    makeDevice(0);
    EXPECT_TRUE(kh::messages().empty());
    // makeDevice() overwrites dev_, so the previous device has to be freed first. The last one is
    // left to TearDown().
    free_netdev(dev_);

    // With NETIF_MSG_DRV the version line is printed once, at info level.
    // (No other test of this program allocates with NETIF_MSG_DRV.)
    makeDevice(NETIF_MSG_DRV);
    free_netdev(dev_);
    makeDevice(NETIF_MSG_DRV);
    ASSERT_EQ(kh::messages().size(), 1u);
    EXPECT_EQ(kh::messages()[0].level, 6);
    EXPECT_NE(kh::messages()[0].text.find("nicbase"), std::string::npos);
    kh_module_exit();
}

TEST_F(NicbaseTest, InitWritesTheChipInOrder)
{
    makeDevice();
    NS8390_init(dev_, 0);
    EXPECT_EQ(kh::chip().writes(), kInitStopped);
    EXPECT_FALSE(kh::chip().started);

    kh::chip().clearLog();
    NS8390_init(dev_, 1);
    // Starting runs the whole stopped sequence again and adds to it. Old status is cleared with
    // ISR=ff before IMR=3f lets interrupts in, otherwise a leftover event could raise one at once.
    // The filter writes come last, with the chip already running.
    auto started = concat(kInitStopped, {"ISR=ff", "IMR=3f", "CR=22", "TCR=00", "RCR=04"});
    EXPECT_EQ(kh::chip().writes(), concat(started, filterWrites("00", "04")));
    EXPECT_TRUE(kh::chip().started);
    EXPECT_EQ(ei()->ring_next, kRingStart);
    EXPECT_EQ(ei()->tx1, 0);
    EXPECT_EQ(ei()->tx2, 0);
    EXPECT_EQ(ei()->txing, 0u);
    EXPECT_TRUE(kh::messages().empty());
}

TEST_F(NicbaseTest, StationAddressIsReadBackOnlyWhenProbing)
{
    makeDevice(0);
    // Makes the fourth address register read back a value that differs from the one written.
    kh::chip().parReadFlip[3] = 0x01;
    NS8390_init(dev_, 0);
    EXPECT_TRUE(kh::messages().empty());
    // Without the probe message level the check is left out altogether, not just kept quiet: the
    // log holds no read access.
    for (const kh::RegAccess& a : kh::chip().log())
        EXPECT_TRUE(a.write);
    free_netdev(dev_);

    makeDevice(NETIF_MSG_PROBE);
    kh::chip().clearLog();
    NS8390_init(dev_, 0);
    ASSERT_EQ(kh::messages().size(), 1u);
    EXPECT_EQ(kh::messages()[0].level, 3);
    EXPECT_EQ(kh::messages()[0].text, "Hw. address read/write mismap 3\n");
    // Initialisation goes on after the mismatch.
    EXPECT_EQ(kh::chip().writes(), kInitStopped);
}

TEST_F(NicbaseTest, DataConfigurationFollowsTheBusWidth)
{
    // Word transfers add bit 0 to the base value 0x48, and big-endian order adds bit 1: 0x48 + 1 +
    // 2 = 0x4b. The last row shows that the byte order has no effect with byte-wide transfers.
    struct Case {
        unsigned word, big;
        uint8_t dcr;
    } cases[] = {{0, 0, 0x48}, {1, 0, 0x49}, {1, 1, 0x4b}, {0, 1, 0x48}};
    makeDevice();
    for (const Case& c : cases) {
        ei()->word_xfer = c.word;
        ei()->big_endian = c.big;
        NS8390_init(dev_, 0);
        EXPECT_EQ(kh::chip().dcr, c.dcr) << "word " << c.word << " big " << c.big;
    }
}

TEST_F(NicbaseTest, OpenStartsAndCloseStopsTheChip)
{
    makeDevice();
    ASSERT_EQ(kh::openDevice(dev_), 0);
    EXPECT_EQ(dev_->watchdog_timeo, 200);
    EXPECT_TRUE(kh::chip().started);
    EXPECT_EQ(kh::chip().imr, 0x3f);
    EXPECT_EQ(kh::chip().tcr, 0x00);
    EXPECT_EQ(kh::chip().rcr, 0x04);
    EXPECT_FALSE(netif_queue_stopped(dev_));
    EXPECT_EQ(ei()->irq_masked, 0u);
    EXPECT_NE(kh::findTrace("irqsave"), -1);

    ASSERT_EQ(kh::closeDevice(dev_), 0);
    EXPECT_FALSE(kh::chip().started);
    // This and the next two are the values that kInitStopped leaves in the chip, as closing brings
    // it back to the stopped state.
    EXPECT_EQ(kh::chip().rcr, 0x20);
    EXPECT_EQ(kh::chip().tcr, 0x02);
    EXPECT_EQ(kh::chip().imr, 0x00);
    EXPECT_TRUE(netif_queue_stopped(dev_));

    // Opening again takes the receive mode from the device flags.
    dev_->flags |= IFF_PROMISC;
    // A time-out that is already set survives the open, whereas the first open had filled in 200.
    dev_->watchdog_timeo = 50;
    ASSERT_EQ(kh::openDevice(dev_), 0);
    EXPECT_EQ(kh::chip().rcr, 0x1c);
    EXPECT_EQ(dev_->watchdog_timeo, 50);
}

// ---- receive mode and multicast filter -----------------------------------

TEST_F(NicbaseTest, ReceiveModeFollowsTheFlags)
{
    // The receive mode is a sum of bits: 0x04 takes broadcasts, 0x08 adds multicasts that pass the
    // filter, and 0x10 takes every station address. Promiscuous mode sets all three, 0x1c, and
    // opens the filter completely. The last row shows that it wins over all-multicast and over an
    // address list.
    struct Case {
        unsigned int flags;
        bool list;
        const char* mar;
        const char* rcr;
    } cases[] = {
        {0, false, "00", "04"},
        {IFF_PROMISC, false, "ff", "1c"},
        {IFF_ALLMULTI, false, "ff", "0c"},
        {IFF_PROMISC | IFF_ALLMULTI, true, "ff", "1c"},
    };
    openDevice();
    for (const Case& c : cases) {
        dev_->flags = IFF_BROADCAST | IFF_MULTICAST | c.flags;
        kh::setMulticast(dev_, {});
        if (c.list)
            kh::setMulticast(dev_, {{0x01, 0x00, 0x5e, 0x00, 0x00, 0x01}});
        kh::chip().clearLog();
        size_t mark = kh::trace().size();
        ei_set_multicast_list(dev_);
        // A running device first drops to broadcast-only reception.
        EXPECT_EQ(kh::chip().writes(), concat({"RCR=04"}, filterWrites(c.mar, c.rcr)))
            << "flags " << c.flags;
        // All under the lock, taken with interrupts saved.
        EXPECT_EQ(kh::trace()[mark], "irqsave");
        // Only the lock may follow the saving of interrupts; a register write ahead of it would
        // land at this position and fail the check.
        EXPECT_EQ(kh::trace()[mark + 1], "lock");
        EXPECT_EQ(kh::trace().back(), "irqrestore");
    }
}

TEST_F(NicbaseTest, MulticastListSetsTheHashBits)
{
    makeDevice();
    std::array<uint8_t, 6> a = {0x01, 0x00, 0x5e, 0x00, 0x00, 0x01};
    kh::setMulticast(dev_, {a});
    ei_set_multicast_list(dev_);

    int index = multicastIndex(a);
    uint8_t expected[8] = {};
    // The upper three bits of the index choose the filter byte and the lower three the bit within
    // it: an index of 35 would be byte 4, bit 3.
    expected[index >> 3] = static_cast<uint8_t>(1u << (index & 7));
    EXPECT_EQ(std::memcmp(kh::chip().mar, expected, 8), 0);
    // The core keeps its own copy of the filter, which has to agree with the registers.
    EXPECT_EQ(std::memcmp(ei()->mc_filter, expected, 8), 0);
    EXPECT_EQ(kh::chip().rcr, 0x0c);
    // Not running: no broadcast-only step before the filter.
    EXPECT_EQ(kh::chip().writes().front(), "CR=60");

    // Find a second address whose hash agrees in all 6 bits: same single bit.
    std::array<uint8_t, 6> b = a;
    // Only the last address byte varies. Should no value up to 255 give the same index, the
    // assertion after the loop stops the test.
    for (int last = 2; last < 256; last++) {
        b[5] = static_cast<uint8_t>(last);
        if (multicastIndex(b) == index)
            break;
    }
    ASSERT_EQ(multicastIndex(b), index);
    kh::setMulticast(dev_, {a, b});
    ei_set_multicast_list(dev_);
    EXPECT_EQ(std::memcmp(kh::chip().mar, expected, 8), 0);

    // Two addresses with different hashes set two bits.
    std::array<uint8_t, 6> c = a;
    c[5] = 0x02;
    // Guards the premise of the count below: with equal hashes the two addresses would share one
    // bit.
    ASSERT_NE(multicastIndex(c), index);
    kh::setMulticast(dev_, {a, c});
    ei_set_multicast_list(dev_);
    int bits = 0;
    for (uint8_t m : kh::chip().mar)
        bits += __builtin_popcount(m);
    EXPECT_EQ(bits, 2);
}

// ---- statistics -----------------------------------------------------------

TEST_F(NicbaseTest, GetStatsReadsTheTallyCountersOnlyWhileRunning)
{
    makeDevice();
    // The order is frame alignment, CRC, missed. The values are not zero, so reading them on a
    // stopped device would show up in the statistics as well as in the access log.
    kh::chip().setTallyCounters(3, 4, 5);
    EXPECT_EQ(ei_get_stats(dev_), &dev_->stats);
    EXPECT_TRUE(kh::chip().log().empty());
    EXPECT_EQ(dev_->stats.rx_frame_errors, 0u);

    ASSERT_EQ(kh::openDevice(dev_), 0);
    kh::chip().setTallyCounters(3, 4, 5);
    // The result points into the device itself, so s also shows what later calls add.
    net_device_stats* s = ei_get_stats(dev_);
    EXPECT_EQ(s->rx_frame_errors, 3u);
    EXPECT_EQ(s->rx_crc_errors, 4u);
    EXPECT_EQ(s->rx_missed_errors, 5u);
    // The chip cleared its counters when read.
    ei_get_stats(dev_);
    // The core adds each reading to its totals. Had the chip kept its counters, this would now be
    // 10.
    EXPECT_EQ(s->rx_missed_errors, 5u);
}

// ---- transmit --------------------------------------------------------------

TEST_F(NicbaseTest, ShortFrameIsPaddedToSixtyBytes)
{
    openDevice();
    sk_buff* skb = kh::makeSkb(frame(42), true);
    EXPECT_EQ(kh::transmit(dev_, skb), NETDEV_TX_OK);

    ASSERT_EQ(kh::chip().sent.size(), 1u);
    std::vector<uint8_t> expected = frame(42);
    // The padding has to be zeros, not whatever the buffer or the card held before.
    expected.resize(60, 0);
    EXPECT_EQ(kh::chip().sent[0], expected);
    // The padded length is counted, and it is counted at the start of the transmission. The packet
    // itself counts only once the chip reports completion, further down.
    EXPECT_EQ(dev_->stats.tx_bytes, 60u);
    EXPECT_EQ(dev_->stats.tx_packets, 0u);
    EXPECT_EQ(kh::consumedSkbs(), 1);
    EXPECT_EQ(kh::softwareTimestamps(), 1);

    std::vector<std::string> w = kh::chip().writes();
    // The end of the transmit path: the length (0x3c is 60) and the start page have to be in the
    // chip before CR=26 starts it, and the chip's interrupts come back on last.
    std::vector<std::string> tail(w.end() - 6, w.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"CR=20", "TBCR0=3c", "TBCR1=00", "TPSR=40",
                                              "CR=26", "IMR=3f"}));

    kh::chip().completeTransmit(0x01);
    EXPECT_EQ(interrupt(), IRQ_HANDLED);
    EXPECT_EQ(dev_->stats.tx_packets, 1u);
}

TEST_F(NicbaseTest, TransmitMasksTheChipBeforeTakingTheLine)
{
    openDevice();
    size_t mark = kh::trace().size();
    ASSERT_EQ(send(100), NETDEV_TX_OK);

    // The path has two stages. The first masks the chip with local interrupts off and is kept
    // short. The second runs with local interrupts on again and only this card's line disabled, so
    // other devices are served while the frame is handled. At its end the chip is unmasked while
    // the lock is still held, and the line follows last.
    int irqsave = kh::findTrace("irqsave", mark);
    int mask = kh::findTrace("IMR=00", mark);
    int restore = kh::findTrace("irqrestore", mark);
    int disable = kh::findTrace("disable_irq_nosync 9", mark);
    // The first stage takes the lock too, so this search begins at the disabling of the line. The
    // search for the unlock begins at the unmasking for the same reason.
    int lock = kh::findTrace("lock", disable);
    int start = kh::findTrace("CR=26", mark);
    int unmask = kh::findTrace("IMR=3f", mark);
    int unlock = kh::findTrace("unlock", unmask);
    int enable = kh::findTrace("enable_irq 9", mark);
    ASSERT_GE(irqsave, 0);
    EXPECT_LT(irqsave, mask);
    EXPECT_LT(mask, restore);
    EXPECT_LT(restore, disable);
    EXPECT_LT(disable, lock);
    EXPECT_LT(lock, start);
    EXPECT_LT(start, unmask);
    EXPECT_LT(unmask, unlock);
    EXPECT_LT(unlock, enable);
    EXPECT_EQ(ei()->irq_masked, 0u);
}

TEST_F(NicbaseTest, TwoBuffersAlternate)
{
    openDevice();
    const int page2 = kTxPage + NS_TX_PAGES;

    ASSERT_EQ(send(100, 0xa0), NETDEV_TX_OK);  // A starts in buffer 1
    // tx1 and tx2 are 0 for a free buffer, the frame length for one that waits and -1 for one
    // being sent. lasttx is -1 after the transmit path started buffer 1, 1 or 2 after the
    // interrupt handler started that buffer, and 20 once buffer 1 finished with nothing waiting.
    EXPECT_EQ(ei()->lasttx, -1);
    EXPECT_EQ(ei()->tx1, -1);
    EXPECT_FALSE(netif_queue_stopped(dev_));

    ASSERT_EQ(send(200, 0xb0), NETDEV_TX_OK);  // B waits in buffer 2
    EXPECT_EQ(ei()->tx2, 200);
    // With both buffers taken the queue has to stop, since a third frame would have no place on
    // the card. Each completion frees a buffer and lets the queue run again.
    EXPECT_TRUE(netif_queue_stopped(dev_));
    EXPECT_EQ(kh::chip().sent.size(), 1u);

    kh::chip().completeTransmit();  // A done: B starts
    interrupt();
    EXPECT_EQ(ei()->lasttx, 2);
    EXPECT_EQ(ei()->tx1, 0);
    EXPECT_EQ(ei()->tx2, -1);
    EXPECT_FALSE(netif_queue_stopped(dev_));
    ASSERT_EQ(kh::chip().sent.size(), 2u);
    EXPECT_EQ(kh::chip().tpsr, page2);
    EXPECT_EQ(kh::chip().sent[1], frame(200, 0xb0));

    ASSERT_EQ(send(300, 0xc0), NETDEV_TX_OK);  // C waits in buffer 1
    EXPECT_EQ(ei()->tx1, 300);
    EXPECT_TRUE(netif_queue_stopped(dev_));

    kh::chip().completeTransmit();  // B done: C starts
    interrupt();
    EXPECT_EQ(ei()->lasttx, 1);
    EXPECT_EQ(ei()->tx1, -1);
    ASSERT_EQ(kh::chip().sent.size(), 3u);
    EXPECT_EQ(kh::chip().sent[2], frame(300, 0xc0));

    kh::chip().completeTransmit();  // C done: both free
    interrupt();
    EXPECT_EQ(ei()->tx1, 0);
    EXPECT_EQ(ei()->tx2, 0);
    EXPECT_EQ(ei()->txing, 0u);
    EXPECT_EQ(ei()->lasttx, 20);
    EXPECT_EQ(dev_->stats.tx_packets, 3u);
    EXPECT_EQ(dev_->stats.tx_bytes, 600u);
    // When A completed, lasttx and tx1 were both -1. That pair is valid, because the transmit path
    // had started the buffer, and must not be reported.
    EXPECT_EQ(kh::countLogged("testboard: bogus last_tx_buffer -1, tx1=-1\n"), 0);
}

TEST_F(NicbaseTest, TransmitBookkeepingFaultsAreReported)
{
    openDevice();
    // The chip is still sending although the core thinks it idle.
    kh::chip().transmitting = true;
    ASSERT_EQ(send(100), NETDEV_TX_OK);
    EXPECT_TRUE(kh::logged("trigger_send() called with the transmitter busy\n"));
    // The frame was accepted, but the start was refused, so nothing went out on the wire.
    EXPECT_TRUE(kh::chip().sent.empty());

    // A completion of buffer 1 that does not match the last start.
    ei()->lasttx = 2;
    kh::chip().completeTransmit();
    interrupt();
    EXPECT_TRUE(kh::logged("testboard: bogus last_tx_buffer 2, tx1=-1\n"));
    // The mismatch is only reported. Buffer 1 is released and the state moves on as after any
    // completion, so transmission does not get stuck.
    EXPECT_EQ(ei()->tx1, 0);
    EXPECT_EQ(ei()->lasttx, 20);
}

TEST_F(NicbaseTest, BothBuffersInUseReturnsBusy)
{
    openDevice(NETIF_MSG_TX_ERR);
    ASSERT_EQ(send(100), NETDEV_TX_OK);
    ASSERT_EQ(send(100), NETDEV_TX_OK);

    sk_buff* skb = kh::makeSkb(frame(100));
    // This call reaches the driver even though the queue is stopped. The message below shows the
    // state it found: buffer 1 being sent, 100 bytes waiting in buffer 2, the last start made by
    // the transmit path.
    EXPECT_EQ(kh::transmit(dev_, skb), NETDEV_TX_BUSY);
    EXPECT_EQ(dev_->stats.tx_errors, 1u);
    EXPECT_TRUE(netif_queue_stopped(dev_));
    // The refusal also has to undo the masking done at the start of the path, or the card would
    // raise no more interrupts.
    EXPECT_EQ(kh::chip().imr, 0x3f);
    EXPECT_EQ(ei()->irq_masked, 0u);
    EXPECT_TRUE(kh::logged("No Tx buffers free! tx1=-1 tx2=100 last=-1\n"));
    EXPECT_EQ(kh::liveSkbs(), 1);  // the stack keeps a refused frame
    kfree_skb(skb);
}

TEST_F(NicbaseTest, TransmitStatusIsCounted)
{
    // An abort (0x08) comes after 16 tries and counts 16 collisions, while a completion with 0x05
    // adds the chip's own count, here 1. The third row shows that the bit 0x10 counts as a carrier
    // error only when the chip reports a transmit error. Among the errors, an abort and a FIFO
    // underrun (0x20) release the buffer; after the other three tx1 stays occupied.
    struct Case {
        bool error;  // raised as a transmit error instead of a completion
        uint8_t tsr;
        unsigned long packets, errors, collisions, aborted, carrier, fifo, heartbeat, window;
        bool freed;
    } cases[] = {
        {false, 0x01, 1, 0, 0, 0, 0, 0, 0, 0, true},
        {false, 0x05, 1, 0, 1, 0, 0, 0, 0, 0, true},
        {false, 0x11, 1, 0, 0, 0, 0, 0, 0, 0, true},
        {true, 0x08, 0, 1, 16, 1, 0, 0, 0, 0, true},
        {true, 0x20, 0, 1, 0, 0, 0, 1, 0, 0, true},
        {true, 0x10, 0, 1, 0, 0, 1, 0, 0, 0, false},
        {true, 0x40, 0, 1, 0, 0, 0, 0, 1, 0, false},
        {true, 0x80, 0, 1, 0, 0, 0, 0, 0, 1, false},
    };
    openDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tsr);
        std::memset(&dev_->stats, 0, sizeof(dev_->stats));
        // A new initialisation for each case frees both buffers, which the last three rows need
        // because they leave tx1 in use.
        NS8390_init(dev_, 1);
        ASSERT_EQ(send(80), NETDEV_TX_OK);
        if (c.error)
            kh::chip().failTransmit(c.tsr);
        else
            kh::chip().completeTransmit(c.tsr);
        EXPECT_EQ(interrupt(), IRQ_HANDLED);
        const net_device_stats& s = dev_->stats;
        EXPECT_EQ(s.tx_packets, c.packets);
        EXPECT_EQ(s.tx_errors, c.errors);
        EXPECT_EQ(s.collisions, c.collisions);
        EXPECT_EQ(s.tx_aborted_errors, c.aborted);
        EXPECT_EQ(s.tx_carrier_errors, c.carrier);
        EXPECT_EQ(s.tx_fifo_errors, c.fifo);
        EXPECT_EQ(s.tx_heartbeat_errors, c.heartbeat);
        EXPECT_EQ(s.tx_window_errors, c.window);
        EXPECT_EQ(ei()->tx1 == 0, c.freed);
        EXPECT_EQ(kh::chip().isr, 0);
    }
}

// ---- receive ---------------------------------------------------------------

TEST_F(NicbaseTest, ReceivedFramesAreDelivered)
{
    openDevice();
    // 60 and 1518 bytes are the shortest and longest frames accepted; their neighbours 59 and 1519
    // are refused in FramesOfBadLengthAreSkipped. The status 0x21 of the second frame adds the
    // multicast bit to the 0x01 of a good frame.
    kh::chip().injectFrame(frame(60, 1));
    kh::chip().injectFrame(frame(1518, 2), 0x21);
    kh::chip().injectFrame(frame(500, 3));
    EXPECT_EQ(interrupt(), IRQ_HANDLED);

    ASSERT_EQ(kh::received().size(), 3u);
    EXPECT_EQ(kh::received()[0], frame(60, 1));
    EXPECT_EQ(kh::received()[1], frame(1518, 2));
    EXPECT_EQ(kh::received()[2], frame(500, 3));
    EXPECT_EQ(dev_->stats.rx_packets, 3u);
    EXPECT_EQ(dev_->stats.rx_bytes, 60u + 1518u + 500u);
    EXPECT_EQ(dev_->stats.multicast, 1u);
    EXPECT_EQ(dev_->stats.rx_errors, 0u);
    // BNRY trails the next expected page by one.
    EXPECT_EQ(ei()->ring_next, kh::chip().curr);
    // With their headers the frames take 1, 6 and 2 pages, so the chip stands at 0x4c + 9 = 0x55
    // and BNRY at 0x54.
    EXPECT_EQ(kh::chip().bnry, kh::chip().curr - 1);
    EXPECT_EQ(kh::chip().isr, 0);
}

TEST_F(NicbaseTest, FrameWrapsAroundTheRingEnd)
{
    openDevice();
    // The chip's page and the core's have to be moved together, with BNRY one page behind, to look
    // like an empty ring at this place. The 1004 bytes with header then fill 0x7e, 0x7f, 0x4c and
    // 0x4d, so the next page is 0x4e.
    kh::chip().curr = kRingStop - 2;
    kh::chip().bnry = kRingStop - 3;
    ei()->ring_next = kRingStop - 2;
    kh::chip().injectFrame(frame(1000, 9));
    ASSERT_EQ(kh::chip().curr, kRingStart + 2);

    interrupt();
    ASSERT_EQ(kh::received().size(), 1u);
    EXPECT_EQ(kh::received()[0], frame(1000, 9));
    EXPECT_EQ(ei()->ring_next, kRingStart + 2);
    EXPECT_EQ(kh::chip().bnry, kRingStart + 1);
}

// The next-page check at the end of the ring: with E = this page + 1 +
// (count >> 8), a header may name E, E + 1, E - ring size or E + 1 - ring
// size; anything else resets the walk to the chip's page.  A named page at or
// beyond the ring's end is taken as the ring's start.
TEST_F(NicbaseTest, NextPageCheckAtTheRingEnd)
{
    struct Case {
        const char *name;
        u8 start;
        size_t length;  // frame bytes; the count adds the 4-byte header
        int next;       // the header's next page
        bool accepted;
        u8 ring_next;   // after the walk, when accepted
    } cases[] = {
        // 0x7e, 511 bytes: the two last pages exactly, E = 0x80
        {"ends on the last page, E - ring size", 0x7e, 507, 0x4c, true, 0x4c},
        {"ends on the last page, E + 1 - ring size", 0x7e, 507, 0x4d, true, 0x4d},
        {"ends on the last page, E itself beyond the ring", 0x7e, 507, 0x80, true, kRingStart},
        {"ends on the last page, one page short", 0x7e, 507, 0x4b, false, 0},
        // 0x7d, 764 bytes: three pages up to the ring's end, E = 0x80
        {"three pages to the end, E - ring size", 0x7d, 760, 0x4c, true, 0x4c},
        // 0x7f, 300 bytes: wraps into the ring's first page, E = 0x81
        {"wraps, E - ring size", 0x7f, 296, 0x4d, true, 0x4d},
        {"wraps, E + 1 - ring size", 0x7f, 296, 0x4e, true, 0x4e},
        {"wraps, E + 1 beyond the ring", 0x7f, 296, 0x82, true, kRingStart},
        {"wraps, two pages too far", 0x7f, 296, 0x4f, false, 0},
        {"wraps, one page short", 0x7f, 296, 0x4c, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (dev_) {  // a fresh chip and device for every case
            // Calling the fixture's own functions gives each case the lock and leak checks too.
            // The first pass has no device yet and skips them.
            TearDown();
            SetUp();
        }
        openDevice();
        // Set after the open, which puts all three pages back to the start of the ring.
        kh::chip().curr = c.start;
        kh::chip().bnry = static_cast<u8>(c.start - 1);
        ei()->ring_next = c.start;
        kh::chip().injectFrame(frame(c.length, 3), 0x01, c.next);
        // The walk goes on until it meets the chip's page. If that differed from the page accepted
        // here, the core would read a header where no frame was stored. In a refused case the page
        // stays as injectFrame() left it, and the walk has to adopt it.
        if (c.accepted)  // the chip agrees with the header
            kh::chip().curr = c.ring_next;
        const u8 chip_page = kh::chip().curr;
        interrupt();
        if (c.accepted) {
            ASSERT_EQ(kh::received().size(), 1u);
            EXPECT_EQ(kh::received()[0], frame(c.length, 3));
            EXPECT_EQ(dev_->stats.rx_errors, 0u);
            EXPECT_EQ(ei()->ring_next, c.ring_next);
            EXPECT_EQ(kh::chip().bnry, static_cast<u8>(c.ring_next - 1));
            char notice[64];
            std::snprintf(notice, sizeof(notice), "next frame inconsistency, %#2x\n", c.next);
            // The comparison works both ways: the accepted pages 0x80 and 0x82 must log the
            // notice, and the pages inside the ring must not.
            EXPECT_EQ(kh::logged(notice), c.next >= kRingStop);
        } else {
            EXPECT_TRUE(kh::received().empty());
            EXPECT_EQ(dev_->stats.rx_errors, 1u);
            EXPECT_EQ(ei()->ring_next, chip_page);
            EXPECT_EQ(kh::chip().bnry, static_cast<u8>(chip_page - 1));
        }
    }
}

TEST_F(NicbaseTest, FramesOfBadLengthAreSkipped)
{
    openDevice(NETIF_MSG_RX_STATUS);
    kh::chip().injectFrame(frame(59));
    kh::chip().injectFrame(frame(1519));
    kh::chip().injectFrame(frame(64, 5));
    interrupt();

    ASSERT_EQ(kh::received().size(), 1u);
    EXPECT_EQ(kh::received()[0], frame(64, 5));
    // A bad length costs that frame alone. The next page in its header is still followed, which is
    // how the third frame gets through.
    EXPECT_EQ(dev_->stats.rx_errors, 2u);
    EXPECT_EQ(dev_->stats.rx_length_errors, 2u);
    // 63 is the 59 bytes plus the 4-byte header, and 0x4d is the page after the first.
    EXPECT_TRUE(kh::logged("bogus packet size: 63, status=0x1 nxpg=0x4d\n"));
    EXPECT_EQ(kh::chip().bnry, kh::chip().curr - 1);
}

TEST_F(NicbaseTest, FrameWithReceiveErrorsIsCounted)
{
    openDevice(NETIF_MSG_RX_ERR);
    // Neither status has the bit 0x01 of a good frame. Both count as errors, but only the first
    // has 0x08 and adds a FIFO error.
    kh::chip().injectFrame(frame(100), 0x08 | 0x02);
    kh::chip().injectFrame(frame(100), 0x02);
    interrupt();
    EXPECT_TRUE(kh::received().empty());
    EXPECT_EQ(dev_->stats.rx_errors, 2u);
    EXPECT_EQ(dev_->stats.rx_fifo_errors, 1u);
    EXPECT_TRUE(kh::logged("bogus packet: status=0xa nxpg=0x4d size=104\n"));
}

TEST_F(NicbaseTest, BadNextPageResetsTheWalkToTheChipsPage)
{
    openDevice();
    // The 104 bytes fit in one page, so 0x4d or 0x4e would be accepted and 0x51 is not. The walk
    // then jumps to the chip's page, and the good second frame is lost with the first, although
    // only one error is counted.
    kh::chip().injectFrame(frame(100), 0x01, kRingStart + 5);
    kh::chip().injectFrame(frame(100));
    interrupt();

    EXPECT_TRUE(kh::received().empty());
    EXPECT_EQ(dev_->stats.rx_errors, 1u);
    EXPECT_EQ(ei()->ring_next, kh::chip().curr);
    EXPECT_EQ(kh::chip().bnry, kh::chip().curr - 1);

    // A chip that skipped one page more than expected is followed.
    int skipped = kh::chip().curr + 2;
    kh::chip().injectFrame(frame(100, 7), 0x01, skipped);
    // The chip is moved to the page named in the header, so the walk ends right after this frame.
    kh::chip().curr = static_cast<uint8_t>(skipped);
    EXPECT_EQ(interrupt(), IRQ_HANDLED);
    ASSERT_EQ(kh::received().size(), 1u);
    EXPECT_EQ(dev_->stats.rx_errors, 1u);
}

TEST_F(NicbaseTest, FailedAllocationLeavesTheFrameInTheRing)
{
    openDevice(NETIF_MSG_RX_ERR);
    kh::chip().injectFrame(frame(100, 4));
    uint8_t bnry = kh::chip().bnry;
    kh::failNth("netdev_alloc_skb", 1);
    interrupt();
    EXPECT_EQ(dev_->stats.rx_dropped, 1u);
    // BNRY has to stay put: moving it would allow the chip to overwrite the frame that is still
    // waiting.
    EXPECT_EQ(kh::chip().bnry, bnry);
    EXPECT_TRUE(kh::logged("Couldn't allocate a sk_buff of size 100\n"));

    // The next receive interrupt picks the frame up.
    kh::chip().injectFrame(frame(100, 5));
    interrupt();
    ASSERT_EQ(kh::received().size(), 2u);
    EXPECT_EQ(kh::received()[0], frame(100, 4));
}

TEST_F(NicbaseTest, RingWalkStopsAfterNineFrames)
{
    openDevice();
    // Each frame takes one page with its header, so all 12 fit in the ring and only the limit of
    // the walk can hold some back.
    for (int i = 0; i < 12; i++)
        kh::chip().injectFrame(frame(60, static_cast<uint8_t>(i)));
    interrupt();
    EXPECT_EQ(kh::received().size(), 9u);
    // The receive status is acknowledged even though three frames are still in the ring.
    EXPECT_EQ(kh::chip().isr, 0);
}

TEST_F(NicbaseTest, ReceiveMessagesNeedTheirLevel)
{
    // The frames fail for three different reasons: length, status and next page. Each one counts
    // as an error, although none may print without its message level.
    openDevice(0);
    kh::chip().injectFrame(frame(59));
    kh::chip().injectFrame(frame(100), 0x02);
    kh::chip().injectFrame(frame(100), 0x01, kRingStart + 30);
    interrupt();
    EXPECT_TRUE(kh::messages().empty());
    EXPECT_EQ(dev_->stats.rx_errors, 3u);
}

// ---- interrupt service -----------------------------------------------------

TEST_F(NicbaseTest, NoPendingInterruptIsNotHandled)
{
    openDevice();
    // Tells the kernel that the interrupt did not come from this card, which matters on a shared
    // line.
    EXPECT_EQ(interrupt(), IRQ_NONE);
}

TEST_F(NicbaseTest, InterruptWhileTheTransmitPathOwnsTheChip)
{
    openDevice();
    kh::chip().raise(0x01);
    // Set by hand to imitate the moment when the transmit path has masked the chip.
    ei()->irq_masked = 1;
    EXPECT_EQ(interrupt(), IRQ_NONE);
    EXPECT_TRUE(kh::logged("Interrupted while interrupts are masked! isr=0x1 imr= 0\n"));
    // The status has to stay pending, so the event can still be served once the transmit path is
    // done.
    EXPECT_EQ(kh::chip().isr, 0x01);
    ei()->irq_masked = 0;
}

TEST_F(NicbaseTest, InterruptFromAStoppedCard)
{
    openDevice();
    kh::closeDevice(dev_);
    // Status raised behind the core's back after the close. The handler clears it by writing the
    // same bits back, which the count of ISR=41 confirms.
    kh::chip().isr = 0x41;
    EXPECT_EQ(interrupt(), IRQ_HANDLED);
    EXPECT_TRUE(kh::logged("interrupt from stopped card\n"));
    EXPECT_EQ(kh::chip().isr, 0);
    EXPECT_EQ(countWrites("ISR=41"), 1);
}

TEST_F(NicbaseTest, StuckStatusIsServedElevenTimes)
{
    openDevice();
    // This status bit comes back after each acknowledgement, so only the handler's own limit can
    // end its loop.
    kh::chip().stickIsr(0x40);
    EXPECT_EQ(interrupt(), IRQ_HANDLED);
    // CR=22 is written once in each round here, so its count is the number of rounds.
    EXPECT_EQ(countWrites("CR=22"), 11);
    EXPECT_EQ(countWrites("ISR=3f"), 0);
    EXPECT_TRUE(kh::messages().empty());
}

TEST_F(NicbaseTest, StuckStatusIsAcknowledgedWithInterruptMessages)
{
    openDevice(NETIF_MSG_INTR);
    kh::chip().stickIsr(0x40);
    EXPECT_EQ(interrupt(), IRQ_HANDLED);
    // One more than without the message level: the additional write belongs to the step that logs
    // the message and acknowledges everything with ISR=3f.
    EXPECT_EQ(countWrites("CR=22"), 12);
    EXPECT_EQ(countWrites("ISR=3f"), 1);
    EXPECT_TRUE(kh::logged("Too much work at interrupt, status 0x40\n"));
    EXPECT_TRUE(kh::logged("interrupt(isr=0x40)\n"));
}

TEST_F(NicbaseTest, TallyCounterOverflowIsCollected)
{
    openDevice();
    // Setting the counters also raises their interrupt status; nothing else is pending, and yet
    // the handler finds work.
    kh::chip().setTallyCounters(1, 2, 3);
    EXPECT_EQ(interrupt(), IRQ_HANDLED);
    EXPECT_EQ(dev_->stats.rx_frame_errors, 1u);
    EXPECT_EQ(dev_->stats.rx_crc_errors, 2u);
    EXPECT_EQ(dev_->stats.rx_missed_errors, 3u);
    EXPECT_EQ(kh::chip().isr, 0);
}

TEST_F(NicbaseTest, OverrunRecoveryDrainsTheRingAndResends)
{
    openDevice();
    ASSERT_EQ(send(100), NETDEV_TX_OK);
    kh::chip().injectFrame(frame(100, 3));
    // The overrun arrives with a frame on its way out and another in the ring, so the recovery has
    // to look after both.
    kh::chip().raise(0x10);
    kh::chip().clearLog();
    EXPECT_EQ(interrupt(), IRQ_HANDLED);

    EXPECT_EQ(dev_->stats.rx_over_errors, 1u);
    // The wait gives the chip time to come to rest after the stop command.
    EXPECT_EQ(kh::delayedMs(), 10u);
    ASSERT_EQ(kh::received().size(), 1u);
    EXPECT_EQ(kh::received()[0], frame(100, 3));
    // The transmission the stop aborted is started again.
    EXPECT_EQ(kh::chip().sent.size(), 2u);
    EXPECT_TRUE(kh::chip().transmitting);

    std::vector<std::string> w = kh::chip().writes();
    std::vector<std::string> head(w.begin(), w.begin() + 6);
    // The chip is stopped, its remote byte count cleared, and then it is started again in loopback
    // (TCR=02), which keeps it off the network while the ring is emptied.
    EXPECT_EQ(head, (std::vector<std::string>{"CR=20", "CR=21", "RBCR0=00", "RBCR1=00",
                                              "TCR=02", "CR=22"}));
    auto isr10 = std::find(w.begin(), w.end(), "ISR=10");
    ASSERT_NE(isr10, w.end());
    // The end of the recovery depends on this order. Receive status is acknowledged once the ring
    // is empty, then the overrun itself. TCR=00 has to end the loopback before CR=26 sends again,
    // or the repeated frame would not reach the wire.
    EXPECT_EQ(*(isr10 - 1), "ISR=05");
    EXPECT_EQ(*(isr10 + 1), "TCR=00");
    EXPECT_EQ(*(isr10 + 2), "CR=26");
}

TEST_F(NicbaseTest, OverrunAfterACompletedTransmissionDoesNotResend)
{
    openDevice();
    ASSERT_EQ(send(100), NETDEV_TX_OK);
    kh::chip().raise(0x10);
    kh::chip().raise(0x02);  // finished, but the chip still shows it busy
    kh::chip().tsr = 0x01;
    kh::chip().clearLog();
    interrupt();
    // The completion was already pending, so sending again would put the same frame on the network
    // twice.
    EXPECT_EQ(countWrites("CR=26"), 0);
    EXPECT_EQ(kh::chip().sent.size(), 1u);
    EXPECT_EQ(dev_->stats.tx_packets, 1u);
}

TEST_F(NicbaseTest, PollServesWithTheLineDisabled)
{
    openDevice();
    kh::chip().injectFrame(frame(80));
    size_t mark = kh::trace().size();
    // Serves the card without an interrupt, so the frame arrives although interrupt() is not
    // called. The line is disabled around it to keep a real interrupt from entering the handler at
    // the same time.
    ei_poll(dev_);
    EXPECT_EQ(kh::received().size(), 1u);
    int disable = kh::findTrace("disable_irq 9", mark);
    ASSERT_GE(disable, 0);
    EXPECT_LT(disable, kh::findTrace("enable_irq 9", mark));
}

// ---- transmit time-out -----------------------------------------------------

TEST_F(NicbaseTest, TimeoutWithoutAnyTransmissionSwitchesThePort)
{
    openDevice();
    kh::setJiffies(1250);
    ASSERT_EQ(send(100), NETDEV_TX_OK);
    kh::setJiffies(1500);
    // Only the lowest bit is switched, from 0x10 to 0x11; the rest of the value has to survive.
    ei()->board_select = 0x10;
    size_t mark = kh::trace().size();
    ei_tx_timeout(dev_);

    EXPECT_EQ(ei()->board_select, 0x11);
    EXPECT_EQ(dev_->stats.tx_errors, 1u);
    // The time shown is the distance from the last start, 1500 - 1250 = 250 ticks.
    EXPECT_TRUE(kh::logged("Tx timed out, cable problem? TSR= 0, ISR= 0, t=250\n"));
    int reset = kh::findTrace("hw_reset", mark);
    // The reset has to lie between the disabling of the line and the new start: the handler must
    // not meet a half-reset chip, and the registers have to be written after the reset, not
    // before.
    ASSERT_GE(reset, 0);
    EXPECT_LT(kh::findTrace("disable_irq_nosync 9", mark), reset);
    EXPECT_LT(reset, kh::findTrace("CR=22", reset));
    EXPECT_TRUE(kh::chip().started);
    EXPECT_EQ(ei()->tx1, 0);
    // The frames in the card are given up and both buffers are free, so the stack has to be told
    // that it may send again.
    EXPECT_EQ(dev_->kh_queue_wakes, 1);
}

TEST_F(NicbaseTest, TimeoutReasons)
{
    // The abort bit in the transmit status is one reason, a pending interrupt status another, and
    // the cable is named when neither is there. The port is switched only in the first row: a
    // pending status in the second and an earlier transmitted packet in the third both show that
    // the port works.
    struct Case {
        uint8_t tsr, isr;
        bool transmitted;
        const char* reason;
        uint8_t select;
    } cases[] = {
        {0x08, 0x00, false, "excess collisions.", 1},
        {0x00, 0x02, false, "lost interrupt?", 0},
        {0x00, 0x00, true, "cable problem?", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        openDevice();
        ei()->board_select = 0;
        dev_->stats.tx_packets = c.transmitted;
        kh::chip().tsr = c.tsr;
        kh::chip().isr = c.isr;
        ei_tx_timeout(dev_);
        EXPECT_EQ(ei()->board_select, c.select);
        ASSERT_FALSE(kh::messages().empty());
        // Messages of the earlier rounds are still in the list, so only the last is looked at, and
        // only its beginning, because register values follow.
        EXPECT_EQ(kh::messages().back().text.find(std::string("Tx timed out, ") + c.reason), 0u);
        free_netdev(dev_);
        // Cleared because the next round stores a new device here, and after the last round
        // TearDown() must not free this one again.
        dev_ = nullptr;
    }
}

}  // namespace
