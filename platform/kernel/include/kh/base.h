/*
 * User-space stand-in for the kernel's basic types, messages, module
 * macros, time and bit helpers, as the network drivers use them.
 * C and C++ compatible; kernel-only macros are defined for C only.
 */
#ifndef KH_BASE_H
#define KH_BASE_H

#include <errno.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LINUX_VERSION_CODE		KERNEL_VERSION(5, 3, 0)
#define KERNEL_VERSION(a, b, c)		(((a) << 16) + ((b) << 8) + (c))
#define CONFIG_NET_POLL_CONTROLLER	1

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;
typedef uint16_t __be16;
typedef unsigned int gfp_t;

#define GFP_KERNEL	0x01u
#define GFP_ATOMIC	0x02u
#define __GFP_NOWARN	0x04u

/* Message levels, as printk prefixes. */
#define KERN_SOH	"\001"
#define KERN_ERR	KERN_SOH "3"
#define KERN_WARNING	KERN_SOH "4"
#define KERN_NOTICE	KERN_SOH "5"
#define KERN_INFO	KERN_SOH "6"
#define KERN_DEBUG	KERN_SOH "7"

int printk(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
#define pr_err(fmt, ...)	printk(KERN_ERR fmt, ##__VA_ARGS__)
#define pr_warn(fmt, ...)	printk(KERN_WARNING fmt, ##__VA_ARGS__)
#define pr_notice(fmt, ...)	printk(KERN_NOTICE fmt, ##__VA_ARGS__)
#define pr_info(fmt, ...)	printk(KERN_INFO fmt, ##__VA_ARGS__)

ssize_t strscpy(char *dest, const char *src, size_t count);

/* Time: jiffies advance only when a test moves them. */
#define HZ 100
extern unsigned long jiffies;
void mdelay(unsigned long ms);
void udelay(unsigned long us);
void cond_resched(void);

u32 crc32_le(u32 crc, const unsigned char *p, size_t len);
u8 bitrev8(u8 byte);
u32 bitrev32(u32 x);

/* Module parameters and information, recorded for the tests. */
void kh_param_register(const char *name, void *value, size_t size, int perm);
void kh_param_describe(const char *name, const char *text);
void kh_modinfo_add(const char *key, const char *value);

/* Entry points a module's module_init/module_exit define. */
int kh_module_init(void);
void kh_module_exit(void);

/* Ends the test program: the code under test broke a kernel rule. */
void kh_bug(const char *what) __attribute__((noreturn));

#ifndef __cplusplus
#define __init
#define __exit
#define __read_mostly
#define __percpu
#define __force
#define __iomem

#define KH_CONCAT_(a, b)	a##b
#define KH_CONCAT(a, b)		KH_CONCAT_(a, b)
#define KH_CTOR(tag)							\
	static void __attribute__((constructor))			\
	KH_CONCAT(kh_ctor_##tag##_, __LINE__)(void)

#define module_init(fn)		int kh_module_init(void) { return fn(); }
#define module_exit(fn)		void kh_module_exit(void) { fn(); }
#define EXPORT_SYMBOL(sym)	extern int kh_exported_##sym
#define EXPORT_SYMBOL_GPL(sym)	extern int kh_exported_##sym
#define THIS_MODULE		((void *)0)

#define module_param(name, type, perm)					\
	KH_CTOR(param) { kh_param_register(#name, &name, sizeof(name), perm); }
#define MODULE_PARM_DESC(name, text)					\
	KH_CTOR(parmdesc) { kh_param_describe(#name, text); }
#define KH_MODINFO(key, value)						\
	KH_CTOR(modinfo) { kh_modinfo_add(key, value); }
#define MODULE_LICENSE(text)		KH_MODINFO("license", text)
#define MODULE_DESCRIPTION(text)	KH_MODINFO("description", text)
#define MODULE_VERSION(text)		KH_MODINFO("version", text)
#define MODULE_ALIAS(text)		KH_MODINFO("alias", text)
#define MODULE_AUTHOR(text)		KH_MODINFO("author", text)
#endif

#ifdef __cplusplus
}
#endif

#endif /* KH_BASE_H */
