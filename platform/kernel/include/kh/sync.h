/*
 * User-space stand-in for spin locks, interrupt lines, the RTNL lock, the
 * per-namespace operations lock, per-CPU memory and 64-bit statistics
 * synchronisation.  Locks check their use instead of waiting: the harness
 * runs on one thread, so a lock that is already held is a bug.
 */
#ifndef KH_SYNC_H
#define KH_SYNC_H

#include "kh/base.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
	int locked;
} spinlock_t;

void spin_lock_init(spinlock_t *lock);
void spin_lock(spinlock_t *lock);
void spin_unlock(spinlock_t *lock);
unsigned long kh_local_irq_save(void);
void kh_local_irq_restore(unsigned long flags);

#define spin_lock_irqsave(lock, flags)					\
	do {								\
		(flags) = kh_local_irq_save();				\
		spin_lock(lock);					\
	} while (0)
#define spin_unlock_irqrestore(lock, flags)				\
	do {								\
		spin_unlock(lock);					\
		kh_local_irq_restore(flags);				\
	} while (0)

typedef enum irqreturn {
	IRQ_NONE = 0,
	IRQ_HANDLED = 1,
} irqreturn_t;

void disable_irq_nosync(unsigned int irq);
void disable_irq(unsigned int irq);
void enable_irq(unsigned int irq);

struct rw_semaphore {
	int writer;
	const char *name;
};

void down_write(struct rw_semaphore *sem);
void up_write(struct rw_semaphore *sem);
extern struct rw_semaphore pernet_ops_rwsem;

void rtnl_lock(void);
void rtnl_unlock(void);
int rtnl_is_locked(void);
#define ASSERT_RTNL()							\
	do {								\
		if (!rtnl_is_locked())					\
			kh_bug("RTNL lock not held");			\
	} while (0)

/* Per-CPU memory: one copy per possible CPU, side by side. */
#define KH_NR_CPUS 4
extern int kh_current_cpu;
void *kh_alloc_percpu(size_t size, gfp_t gfp);
void free_percpu(void *ptr);

#ifndef __cplusplus
#define alloc_percpu_gfp(type, gfp)	((type *)kh_alloc_percpu(sizeof(type), gfp))
#define alloc_percpu(type)		alloc_percpu_gfp(type, GFP_KERNEL)
#define per_cpu_ptr(ptr, cpu)		((ptr) + (cpu))
#define this_cpu_ptr(ptr)		per_cpu_ptr(ptr, kh_current_cpu)
#define for_each_possible_cpu(cpu)					\
	for ((cpu) = 0; (cpu) < KH_NR_CPUS; (cpu)++)
#endif

/* The 32-bit form: a sequence count, odd while an update runs. */
struct u64_stats_sync {
	unsigned int seq;
};

void u64_stats_init(struct u64_stats_sync *syncp);
void u64_stats_update_begin(struct u64_stats_sync *syncp);
void u64_stats_update_end(struct u64_stats_sync *syncp);
unsigned int u64_stats_fetch_begin(const struct u64_stats_sync *syncp);
bool u64_stats_fetch_retry(const struct u64_stats_sync *syncp,
			   unsigned int start);

#ifdef __cplusplus
}
#endif

#endif /* KH_SYNC_H */
