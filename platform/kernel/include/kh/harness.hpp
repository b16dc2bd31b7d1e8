// Test controls of the user-space kernel harness: the simulated NS8390,
// captured messages, fault injection and the emulated network stack.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kh/io.h"
#include "kh/net.h"

namespace kh {

// Clears every recorded event, device, fault and the chip; restores module
// parameters to their initial values.
void reset();

// --- messages -----------------------------------------------------------
struct Message {
    int level;           // 3 error .. 7 debug
    std::string device;  // empty for printk
    std::string text;
};
const std::vector<Message>& messages();
bool logged(const std::string& text);
int countLogged(const std::string& text);

// --- event trace: locks, interrupt lines, chip writes, notes ------------
const std::vector<std::string>& trace();
void note(const std::string& event);
// Index of the first trace entry equal to @event at or after @from; -1 if none.
int findTrace(const std::string& event, int from = 0);

// --- module parameters and information ----------------------------------
struct Param {
    void* value = nullptr;
    size_t size = 0;
    int perm = 0;
    std::string description;
    std::vector<uint8_t> initial;
};
const Param* param(const std::string& name);
int paramValue(const std::string& name);
void setParam(const std::string& name, int value);
std::string modinfo(const std::string& key);

// --- faults: the @nth next call of @call fails with @err ----------------
// Calls: "alloc_netdev_mqs", "register_netdevice", "alloc_percpu",
// "netdev_alloc_skb", "rtnl_link_register".
void failNth(const std::string& call, int nth, int err = -ENOMEM);

// --- time, CPUs, interrupt lines, locks ---------------------------------
void setJiffies(unsigned long value);
unsigned long delayedMs();
int condReschedCalls();
void setCpu(int cpu);
int irqDepth(unsigned int irq);
int spinLocksHeld();
bool localIrqsDisabled();
bool rtnlHeld();
bool pernetHeld();

// --- socket buffers -----------------------------------------------------
sk_buff* makeSkb(const std::vector<uint8_t>& bytes, bool swTimestamp = false);
int liveSkbs();
int consumedSkbs();
int droppedSkbs();
int clonedTimestamps();
int softwareTimestamps();
// Frames handed to netif_rx, from the Ethernet header on.
const std::vector<std::vector<uint8_t>>& received();

// --- devices and the link interface -------------------------------------
int openDevice(net_device* dev);    // running, then ndo_open
int closeDevice(net_device* dev);   // not running, then ndo_stop
netdev_tx_t transmit(net_device* dev, sk_buff* skb);
void setMulticast(net_device* dev, const std::vector<std::array<uint8_t, 6>>& list);
std::vector<net_device*> registeredDevices();
net_device* findDevice(const std::string& name);
int liveDevices();
bool linkKindRegistered(const std::string& kind);
// Creates a link of @kind; @address (any length) becomes IFLA_ADDRESS.
int newLink(const std::string& kind, const std::vector<uint8_t>* address = nullptr);
int changeCarrier(net_device* dev, bool on);
void unregisterDevice(net_device* dev);

// --- the simulated NS8390 -----------------------------------------------
constexpr unsigned long kChipBase = 0x300;

struct RegAccess {
    bool write;
    int page;
    int offset;
    uint8_t value;
};

class Ns8390 {
public:
    static constexpr size_t kMemSize = 0x10000;
    static constexpr int kPageSize = 256;

    void reset();
    uint8_t read(int offset);
    void write(int offset, uint8_t value);

    // Writes a received frame with its header at CURR, wrapping at PSTOP,
    // advances CURR and raises the receive interrupt.  @nextOverride puts a
    // different next-page value into the header.
    void injectFrame(const std::vector<uint8_t>& frame, uint8_t status = 0x01,
                     int nextOverride = -1);
    void completeTransmit(uint8_t tsr = 0x01);  // TSR, ISR 0x02
    void failTransmit(uint8_t tsr);             // TSR, ISR 0x08
    void raise(uint8_t isrBits);
    void stickIsr(uint8_t bits);  // bits that writes cannot clear
    void setTallyCounters(uint8_t frame, uint8_t crc, uint8_t missed);

    // Register writes since the last clearLog, as "NAME=hh".
    std::vector<std::string> writes() const;
    const std::vector<RegAccess>& log() const { return log_; }
    void clearLog() { log_.clear(); }

    std::array<uint8_t, kMemSize> mem{};
    std::vector<std::vector<uint8_t>> sent;  // frames whose transmission started
    bool transmitting = false;
    bool started = false;
    int page = 0;
    uint8_t cr = 0x21, isr = 0, imr = 0, tsr = 0, rcr = 0, tcr = 0, dcr = 0;
    uint8_t pstart = 0, pstop = 0, bnry = 0, curr = 0, tpsr = 0;
    uint8_t tbcr0 = 0, tbcr1 = 0, rbcr0 = 0, rbcr1 = 0;
    uint8_t par[6]{}, mar[8]{}, cntr[3]{};
    uint8_t parReadFlip[6]{};  // bits that read back inverted from PAR0-PAR5

private:
    void writeCommand(uint8_t value);
    void finishTransmit(uint8_t status, uint8_t isrBit);
    uint8_t readPage0(int offset);
    void writePage0(int offset, uint8_t value);
    uint8_t stuck_ = 0;
    std::vector<RegAccess> log_;
};

Ns8390& chip();

}  // namespace kh
