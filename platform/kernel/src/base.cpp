// Messages, parameters, module information, time and bit helpers.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kh/base.h"
#include "state.hpp"

namespace kh {
namespace detail {

// Built on first use, so a call made while other static objects are still being constructed finds
// it ready. The two maps below work the same way.
State& state()
{
    static State s;
    return s;
}

std::map<std::string, Param>& params()
{
    static std::map<std::string, Param> p;
    return p;
}

std::map<std::string, std::string>& modinfo()
{
    static std::map<std::string, std::string> m;
    return m;
}

// Counts down the fault set by failNth and fires once. With nth = 2, the first call lowers the
// count to 1 and returns 0, the second returns the error and erases the entry, and the third
// returns 0 again.
int injectedFault(const char* call)
{
    auto it = state().faults.find(call);
    if (it == state().faults.end())
        return 0;
    if (--it->second.first > 0)
        return 0;
    int err = it->second.second;
    state().faults.erase(it);
    return err;
}

// Registered parameters and module information survive; only the parameter values go back to the
// bytes saved at registration.
void resetBase()
{
    State& s = state();
    s.messages.clear();
    s.trace.clear();
    s.faults.clear();
    s.delayedMs = 0;
    s.condResched = 0;
    s.irqDepth.clear();
    s.spinLocksHeld = 0;
    s.localIrqsDisabled = false;
    s.rtnlHeld = false;
    for (auto& [name, p] : params())
        std::memcpy(p.value, p.initial.data(), p.size);
    jiffies = 1000;
    kh_current_cpu = 0;
}

}  // namespace detail

using detail::state;

// resetNet goes first because unregistering a device runs its ndo_uninit, which may log messages
// or trace events that resetBase then clears. The chip reset replaces the object without register
// writes, so it adds nothing to the trace.
void reset()
{
    detail::resetNet();
    detail::resetBase();
    chip().reset();
}

const std::vector<Message>& messages() { return state().messages; }

// Compares the whole formatted text, so a trailing newline in the message has to be in the
// argument too.
int countLogged(const std::string& text)
{
    int n = 0;
    for (const Message& m : state().messages)
        n += m.text == text;
    return n;
}

bool logged(const std::string& text) { return countLogged(text) > 0; }

const std::vector<std::string>& trace() { return state().trace; }

void note(const std::string& event) { state().trace.push_back(event); }

// To check the order of two events, pass the index of the first plus one as from. A negative from
// starts at the beginning.
int findTrace(const std::string& event, int from)
{
    const auto& t = state().trace;
    for (size_t i = from < 0 ? 0 : from; i < t.size(); i++)
        if (t[i] == event)
            return static_cast<int>(i);
    return -1;
}

const Param* param(const std::string& name)
{
    auto it = detail::params().find(name);
    return it == detail::params().end() ? nullptr : &it->second;
}

int paramValue(const std::string& name)
{
    const Param* p = param(name);
    if (!p || p->size != sizeof(int))
        kh_bug("no int-sized module parameter of that name");
    int v;
    std::memcpy(&v, p->value, sizeof(v));
    return v;
}

// Writes straight into the module's own variable through the registered pointer; the next reset
// undoes it.
void setParam(const std::string& name, int value)
{
    const Param* p = param(name);
    if (!p || p->size != sizeof(int))
        kh_bug("no int-sized module parameter of that name");
    std::memcpy(p->value, &value, sizeof(value));
}

std::string modinfo(const std::string& key)
{
    auto it = detail::modinfo().find(key);
    return it == detail::modinfo().end() ? std::string() : it->second;
}

// The name must be the string given to injectedFault, such as "netdev_alloc_skb", and err must be
// nonzero, since callers take 0 as no fault. A second call for the same name replaces the pending
// one.
void failNth(const std::string& call, int nth, int err)
{
    state().faults[call] = {nth, err};
}

void setJiffies(unsigned long value) { jiffies = value; }
unsigned long delayedMs() { return state().delayedMs; }
int condReschedCalls() { return state().condResched; }

}  // namespace kh

using kh::detail::state;

extern "C" {

unsigned long jiffies = 1000;

static void kh_record(const char* level, const std::string& device, const char* fmt,
                      va_list ap)
{
    char buf[1024];
    // Text without a level prefix is recorded as level 7.
    int n = 7;
    if (level[0] == KERN_SOH[0] && level[1] >= '0' && level[1] <= '7')
        n = level[1] - '0';
    vsnprintf(buf, sizeof(buf), fmt, ap);
    state().messages.push_back({n, device, buf});
}

int printk(const char* fmt, ...)
{
    const char* level = fmt;
    // The prefix is two bytes, the marker and the level digit. level still points at it, so
    // kh_record can decode it after fmt has moved on.
    if (fmt[0] == KERN_SOH[0] && fmt[1])
        fmt += 2;
    va_list ap;
    va_start(ap, fmt);
    kh_record(level, "", fmt, ap);
    va_end(ap);
    return 0;
}

ssize_t strscpy(char* dest, const char* src, size_t count)
{
    if (count == 0)
        return -E2BIG;
    size_t len = strnlen(src, count);
    // No terminator within count bytes means the text does not fit. With count 4, "abc" is copied
    // whole and gives 3, while "abcd" becomes "abc" and gives -E2BIG.
    if (len == count) {
        std::memcpy(dest, src, count - 1);
        dest[count - 1] = '\0';
        return -E2BIG;
    }
    std::memcpy(dest, src, len + 1);
    return static_cast<ssize_t>(len);
}

void mdelay(unsigned long ms) { state().delayedMs += ms; }
void udelay(unsigned long us) { state().delayedMs += us / 1000; }
void cond_resched(void) { state().condResched++; }

// Works on the reflected polynomial, low bit first, and inverts neither the seed nor the result; a
// caller that needs inversion does it itself.
u32 crc32_le(u32 crc, const unsigned char* p, size_t len)
{
    while (len--) {
        crc ^= *p++;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xedb88320u : 0);
    }
    return crc;
}

u8 bitrev8(u8 byte)
{
    u8 r = 0;
    for (int i = 0; i < 8; i++)
        if (byte & (1u << i))
            r |= static_cast<u8>(0x80u >> i);
    return r;
}

// Reverses each byte and swaps their order, so 0x00000001 becomes 0x80000000.
u32 bitrev32(u32 x)
{
    return (static_cast<u32>(bitrev8(x & 0xff)) << 24) |
           (static_cast<u32>(bitrev8((x >> 8) & 0xff)) << 16) |
           (static_cast<u32>(bitrev8((x >> 16) & 0xff)) << 8) | bitrev8(x >> 24);
}

void kh_param_register(const char* name, void* value, size_t size, int perm)
{
    // operator[] creates the entry if needed, so the value and its description can be registered
    // in either order.
    kh::Param& p = kh::detail::params()[name];
    p.value = value;
    p.size = size;
    p.perm = perm;
    const auto* bytes = static_cast<const uint8_t*>(value);
    p.initial.assign(bytes, bytes + size);
}

void kh_param_describe(const char* name, const char* text)
{
    kh::detail::params()[name].description = text;
}

void kh_modinfo_add(const char* key, const char* value)
{
    kh::detail::modinfo()[key] = value;
}

void kh_bug(const char* what)
{
    std::fprintf(stderr, "kernel harness: BUG: %s\n", what);
    // Callers rely on this never returning: paramValue, for one, dereferences its pointer right
    // after the check.
    std::abort();
}

}  // extern "C"

// netdev_printk is declared in kh/net.h; it shares the recorder above.
extern "C" void netdev_printk(const char* level, const net_device* dev, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    kh_record(level, dev ? dev->name : "", fmt, ap);
    va_end(ap);
}
