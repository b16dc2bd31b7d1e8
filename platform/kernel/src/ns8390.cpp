// A simulated NS8390 behind port I/O: register pages, card memory with the
// receive ring, interrupt status, tally counters and a register log.
#include <cstdio>
#include <stdexcept>

#include "kh/io.h"
#include "state.hpp"

namespace kh {

namespace {

constexpr uint8_t kCrStop = 0x01, kCrStart = 0x02, kCrTrans = 0x04;
constexpr uint8_t kIsrRx = 0x01, kIsrTx = 0x02, kIsrRxErr = 0x04, kIsrTxErr = 0x08;
constexpr uint8_t kIsrOver = 0x10, kIsrCounters = 0x20;

// Indexed by register offset. Page 0 registers are named by their write side, which differs from
// what a read at the same offset returns.
const char* const kPage0WriteNames[16] = {
    "CR",    "PSTART", "PSTOP", "BNRY", "TPSR", "TBCR0", "TBCR1", "ISR",
    "RSAR0", "RSAR1",  "RBCR0", "RBCR1", "RCR", "TCR",   "DCR",   "IMR"};
const char* const kPage1Names[16] = {"CR",   "PAR0", "PAR1", "PAR2", "PAR3", "PAR4",
                                     "PAR5", "CURR", "MAR0", "MAR1", "MAR2", "MAR3",
                                     "MAR4", "MAR5", "MAR6", "MAR7"};

}  // namespace

Ns8390& chip()
{
    static Ns8390 c;
    return c;
}

void Ns8390::reset()
{
    *this = Ns8390();
}

// The command register is rebuilt from the chip's state, not echoed: after a write of 0x26 it
// reads 0x26 while sending and 0x22 once the transmission has finished. On page 1, parReadFlip can
// make an address byte read back differently from what was written.
uint8_t Ns8390::read(int offset)
{
    uint8_t value = 0;
    if (offset == 0)
        value = static_cast<uint8_t>((cr & ~(kCrTrans | kCrStop | kCrStart)) |
                                     (transmitting ? kCrTrans : 0) |
                                     (started ? kCrStart : kCrStop));
    else if (page == 0)
        value = readPage0(offset);
    else if (page == 1)
        value = offset <= 6   ? static_cast<uint8_t>(par[offset - 1] ^ parReadFlip[offset - 1])
                : offset == 7 ? curr
                              : mar[offset - 8];
    log_.push_back({false, page, offset, value});
    return value;
}

uint8_t Ns8390::readPage0(int offset)
{
    switch (offset) {
    case 0x03: return bnry;
    case 0x04: return tsr;
    case 0x07: return isr;
    case 0x0d:
    case 0x0e:
    case 0x0f: {
        // Tally counters clear when read.
        uint8_t v = cntr[offset - 0x0d];
        // A second read gives 0, so a driver has to add each value to its own totals.
        cntr[offset - 0x0d] = 0;
        return v;
    }
    default: return 0;
    }
}

void Ns8390::write(int offset, uint8_t value)
{
    // Saved first because a command write can switch pages; the log and the register name must use
    // the page that was selected when the write arrived.
    int writePage = page;
    if (offset == 0)
        writeCommand(value);
    else if (page == 0)
        writePage0(offset, value);
    else if (page == 1 && offset <= 6)
        par[offset - 1] = value;
    else if (page == 1 && offset == 7)
        curr = value;
    else if (page == 1)
        mar[offset - 8] = value;
    log_.push_back({true, writePage, offset, value});

    const char* name = (writePage == 1 ? kPage1Names : kPage0WriteNames)[offset];
    char text[32];
    std::snprintf(text, sizeof(text), "%s=%02x", name, value);
    note(text);
}

void Ns8390::writeCommand(uint8_t value)
{
    cr = value;
    // The top two bits select the page, so 0x62 selects page 1.
    page = (value >> 6) & 3;
    if (value & kCrStop) {
        // Stopping aborts a transmission without an interrupt.
        started = false;
        transmitting = false;
    } else if (value & kCrStart) {
        started = true;
    }
    // A transmit request is ignored while the chip is stopped or still sending. Stop has priority
    // above, so a value with both stop and start bits leaves it stopped.
    if ((value & kCrTrans) && started && !transmitting) {
        size_t start = static_cast<size_t>(tpsr) * kPageSize;
        // The length is split over two registers: 0x01 in tbcr1 and 0x2c in tbcr0 make 300 bytes.
        size_t length = tbcr0 | (tbcr1 << 8);
        if (start + length > kMemSize)
            throw std::out_of_range("transmit beyond card memory");
        // Copies the frame now, so later writes to card memory do not change what was sent. The
        // transmission then stays pending until completeTransmit, failTransmit or a stop command.
        sent.emplace_back(mem.begin() + start, mem.begin() + start + length);
        transmitting = true;
    }
}

void Ns8390::writePage0(int offset, uint8_t value)
{
    switch (offset) {
    case 0x01: pstart = value; break;
    case 0x02: pstop = value; break;
    case 0x03: bnry = value; break;
    case 0x04: tpsr = value; break;
    case 0x05: tbcr0 = value; break;
    case 0x06: tbcr1 = value; break;
    // Writing a 1 clears that bit: with 0x03 pending, writing 0x01 leaves 0x02. Bits held by
    // stickIsr survive the write.
    case 0x07: isr = static_cast<uint8_t>((isr & ~value) | (isr & stuck_)); break;
    case 0x0a: rbcr0 = value; break;
    case 0x0b: rbcr1 = value; break;
    case 0x0c: rcr = value; break;
    case 0x0d: tcr = value; break;
    case 0x0e: dcr = value; break;
    case 0x0f: imr = value; break;
    default: break;
    }
}

// Stores a 4-byte header and the frame at curr, as the chip does on reception. A 300-byte frame
// makes 304 bytes, or two 256-byte pages. With pstart 0x46, pstop 0x60 and curr 0x5f, next would
// be 0x61 and wraps to 0x47. bnry is not consulted, so the test must leave room in the ring.
void Ns8390::injectFrame(const std::vector<uint8_t>& frame, uint8_t status, int nextOverride)
{
    if (pstop <= pstart)
        throw std::logic_error("receive ring not set up");
    size_t count = frame.size() + 4;
    size_t ringStart = static_cast<size_t>(pstart) * kPageSize;
    size_t ringEnd = static_cast<size_t>(pstop) * kPageSize;
    int pages = static_cast<int>((count + kPageSize - 1) / kPageSize);
    int next = curr + pages;
    if (next >= pstop)
        next = pstart + (next - pstop);

    size_t at = static_cast<size_t>(curr) * kPageSize;
    // nextOverride changes only the pointer stored in the header, so a test can present a corrupt
    // ring while curr still advances correctly.
    uint8_t header[4] = {status, static_cast<uint8_t>(nextOverride >= 0 ? nextOverride : next),
                         static_cast<uint8_t>(count & 0xff), static_cast<uint8_t>(count >> 8)};
    for (size_t i = 0; i < count; i++) {
        mem[at] = i < 4 ? header[i] : frame[i - 4];
        if (++at == ringEnd)
            at = ringStart;
    }
    curr = static_cast<uint8_t>(next);
    // Only the low four bits decide: 0x21 counts as a good frame, 0x03 as a receive error.
    isr |= (status & 0x0f) == 0x01 ? kIsrRx : kIsrRxErr;
}

// Only a test ends a transmission, which lets it check the driver while the chip is busy.
void Ns8390::finishTransmit(uint8_t status, uint8_t isrBit)
{
    if (!transmitting)
        throw std::logic_error("no transmission to finish");
    transmitting = false;
    tsr = status;
    isr |= isrBit;
}

void Ns8390::completeTransmit(uint8_t status) { finishTransmit(status, kIsrTx); }

void Ns8390::failTransmit(uint8_t status) { finishTransmit(status, kIsrTxErr); }

void Ns8390::raise(uint8_t isrBits) { isr |= isrBits; }

// Sets the bits at once and keeps them set through acknowledgement. stickIsr(0) releases them, but
// they stay pending until the next acknowledging write.
void Ns8390::stickIsr(uint8_t bits)
{
    stuck_ = bits;
    isr |= bits;
}

void Ns8390::setTallyCounters(uint8_t frame, uint8_t crc, uint8_t missed)
{
    cntr[0] = frame;
    cntr[1] = crc;
    cntr[2] = missed;
    isr |= kIsrCounters;
}

// Gives the same text as the trace entries from write, but without events from other sources.
std::vector<std::string> Ns8390::writes() const
{
    std::vector<std::string> out;
    for (const RegAccess& a : log_) {
        if (!a.write)
            continue;
        const char* name = (a.page == 1 ? kPage1Names : kPage0WriteNames)[a.offset];
        char text[32];
        std::snprintf(text, sizeof(text), "%s=%02x", name, a.value);
        out.push_back(text);
    }
    return out;
}

}  // namespace kh

namespace {

// The result is always 0 to 15, which keeps the lookups in the register name tables in range.
int kh_chip_offset(unsigned long port)
{
    if (port < kh::kChipBase || port >= kh::kChipBase + 16)
        kh_bug("port I/O outside the simulated chip");
    return static_cast<int>(port - kh::kChipBase);
}

}  // namespace

extern "C" {

u8 inb(unsigned long port) { return kh::chip().read(kh_chip_offset(port)); }

void outb(u8 value, unsigned long port) { kh::chip().write(kh_chip_offset(port), value); }

}  // extern "C"
