// Spin locks, interrupt lines, RTNL and namespace locks, per-CPU memory and
// 64-bit statistics synchronisation, checked for correct use.
#include <cstdlib>
#include <string>

#include "kh/sync.h"
#include "state.hpp"

using kh::detail::state;

namespace kh {

// Valid numbers run from 0 to KH_NR_CPUS - 1, matching the number of copies that kh_alloc_percpu
// reserves.
void setCpu(int cpu)
{
    if (cpu < 0 || cpu >= KH_NR_CPUS)
        kh_bug("no such CPU");
    kh_current_cpu = cpu;
}

// Indexing the map creates a zero entry for a line not seen before, so such a line reads as depth
// 0.
int irqDepth(unsigned int irq) { return state().irqDepth[irq]; }
int spinLocksHeld() { return state().spinLocksHeld; }
bool localIrqsDisabled() { return state().localIrqsDisabled; }
bool rtnlHeld() { return state().rtnlHeld; }
bool pernetHeld() { return pernet_ops_rwsem.writer != 0; }

}  // namespace kh

extern "C" {

// Zero-initialised as a global, so code runs as CPU 0 until setCpu picks another.
int kh_current_cpu;
struct rw_semaphore pernet_ops_rwsem = {0, "pernet_ops_rwsem"};

void spin_lock_init(spinlock_t* lock) { lock->locked = 0; }

void spin_lock(spinlock_t* lock)
{
    if (lock->locked)
        kh_bug("spin lock taken twice: deadlock");
    lock->locked = 1;
    state().spinLocksHeld++;
    kh::note("lock");
}

void spin_unlock(spinlock_t* lock)
{
    if (!lock->locked)
        kh_bug("spin lock released that is not held");
    lock->locked = 0;
    state().spinLocksHeld--;
    kh::note("unlock");
}

unsigned long kh_local_irq_save(void)
{
    // The previous state is handed back so that pairs can nest: an outer save returns 0 and an
    // inner one 1, so the inner restore keeps interrupts off and only the outer one turns them on.
    unsigned long flags = state().localIrqsDisabled;
    state().localIrqsDisabled = true;
    kh::note("irqsave");
    return flags;
}

void kh_local_irq_restore(unsigned long flags)
{
    state().localIrqsDisabled = flags != 0;
    kh::note("irqrestore");
}

void disable_irq_nosync(unsigned int irq)
{
    // A depth rather than a flag: two disables of one line need two enable_irq calls before it is
    // back at 0.
    state().irqDepth[irq]++;
    kh::note("disable_irq_nosync " + std::to_string(irq));
}

void disable_irq(unsigned int irq)
{
    state().irqDepth[irq]++;
    kh::note("disable_irq " + std::to_string(irq));
}

void enable_irq(unsigned int irq)
{
    // Tested before the decrement, so that a line which was never disabled is reported too.
    if (state().irqDepth[irq] == 0)
        kh_bug("unbalanced enable_irq");
    state().irqDepth[irq]--;
    kh::note("enable_irq " + std::to_string(irq));
}

void down_write(struct rw_semaphore* sem)
{
    // No owner is recorded, so a second take is reported whoever makes it.
    if (sem->writer)
        kh_bug("rw semaphore taken twice for writing: deadlock");
    sem->writer = 1;
    kh::note(std::string("down_write ") + sem->name);
}

void up_write(struct rw_semaphore* sem)
{
    if (!sem->writer)
        kh_bug("rw semaphore released that is not held");
    sem->writer = 0;
    kh::note(std::string("up_write ") + sem->name);
}

void rtnl_lock(void)
{
    if (state().rtnlHeld)
        kh_bug("RTNL lock taken twice: deadlock");
    state().rtnlHeld = true;
    kh::note("rtnl_lock");
}

void rtnl_unlock(void)
{
    if (!state().rtnlHeld)
        kh_bug("RTNL lock released that is not held");
    state().rtnlHeld = false;
    kh::note("rtnl_unlock");
}

int rtnl_is_locked(void) { return state().rtnlHeld; }

void* kh_alloc_percpu(size_t size, gfp_t gfp)
{
    (void)gfp;
    // An injected fault looks like exhausted memory to the caller, which gets a null pointer.
    if (kh::detail::injectedFault("alloc_percpu"))
        return nullptr;
    // One zeroed block holds KH_NR_CPUS copies of size bytes, and free_percpu releases them all at
    // once.
    return std::calloc(KH_NR_CPUS, size);
}

void free_percpu(void* ptr) { std::free(ptr); }

void u64_stats_init(struct u64_stats_sync* syncp) { syncp->seq = 0; }

void u64_stats_update_begin(struct u64_stats_sync* syncp)
{
    // The sequence is odd while an update is open: begin takes 0 to 1 and end takes 1 to 2, so an
    // odd value here means the previous update has not ended.
    if (syncp->seq & 1)
        kh_bug("nested 64-bit statistics update");
    syncp->seq++;
}

void u64_stats_update_end(struct u64_stats_sync* syncp)
{
    if (!(syncp->seq & 1))
        kh_bug("64-bit statistics update ended that was not begun");
    syncp->seq++;
}

// One thread: a reader that meets an update in progress would wait forever.
unsigned int u64_stats_fetch_begin(const struct u64_stats_sync* syncp)
{
    if (syncp->seq & 1)
        kh_bug("64-bit statistics read during an unfinished update");
    return syncp->seq;
}

bool u64_stats_fetch_retry(const struct u64_stats_sync* syncp, unsigned int start)
{
    // A whole update between the two reads moves the sequence by two, for example from 4 to 6, so
    // the reader must fetch its values again.
    return syncp->seq != start;
}

}  // extern "C"
