#!/usr/bin/env bash
# Boots the Debian kernel that matches the headers the modules were built
# against under QEMU (software emulation, no KVM needed), loads nicbase.ko and
# dummy.ko there through guest-init.sh and fails on any failed check or on any
# warning the kernel logs about them.
#
# Usage: vm-check.sh <headers-dir> <dir with the .ko files> <work-dir>
# Exits 77 (skipped) only when QEMU, busybox or the kernel image cannot be had.
set -uo pipefail
headers=$1 modules=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
boot_timeout=${LAMIRA_VM_TIMEOUT:-120}

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ -n "$headers" ] && [ -f "$headers/Makefile" ] || skip "no kernel headers installed"
qemu=$(command -v qemu-system-x86_64) || skip "qemu-system-x86_64 not found (install qemu-system-x86)"
busybox=/bin/busybox
[ -x "$busybox" ] && "$busybox" --list | grep -qx insmod || skip "no busybox with insmod (install busybox-static)"
for m in nicbase dummy; do
	[ -f "$modules/$m.ko" ] || fail "$modules/$m.ko is missing (the Kbuild test builds it)"
done

# The kernel image of the headers' release, from Debian's package; only the
# image is extracted, none of the package's own modules.
release=$(basename "$headers" | sed 's/^linux-headers-//')
mkdir -p "$work"
image="$work/vmlinuz-$release"
if [ ! -f "$image" ]; then
	download="$work/download"
	rm -rf "$download"
	mkdir -p "$download"
	chmod 777 "$download"
	(cd "$download" && apt-get download -q "linux-image-$release" >/dev/null 2>&1) ||
		skip "the kernel package linux-image-$release cannot be downloaded"
	dpkg-deb --fsys-tarfile "$download"/linux-image-*.deb |
		tar -x -C "$download" --wildcards "./boot/vmlinuz-$release" ||
		fail "no boot/vmlinuz-$release in linux-image-$release"
	mv "$download/boot/vmlinuz-$release" "$image"
	rm -rf "$download"
fi

# The initramfs: busybox, the two modules and the guest's init.
root="$work/initramfs"
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,modules}
cp "$busybox" "$root/bin/busybox"
cp "$here/guest-init.sh" "$root/init"
chmod 755 "$root/init"
cp "$modules/nicbase.ko" "$modules/dummy.ko" "$root/modules/"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.gz" ||
	fail "could not pack the initramfs"

# Debian's kernel has no lock validator, so the debugging at hand is the
# allocator's (red zones, poisoning and free-list checks of every cache),
# poisoning of freed pages, and an oops that stops the guest at once.
append="console=ttyS0 panic=-1 oops=panic slub_debug=FZPU page_poison=1 init_on_free=1"
append="$append quiet loglevel=3 random.trust_cpu=on"
console="$work/console.log"
timeout --kill-after=5 "$boot_timeout" "$qemu" -accel tcg -m 512 -smp 2 -nographic \
	-no-reboot -nic none -kernel "$image" -initrd "$work/initramfs.gz" \
	-append "$append" -serial "file:$console" -monitor none -display none \
	</dev/null >"$work/qemu.log" 2>&1
status=$?
tr -d '\r' <"$console" >"$console.txt"
grep -E '^(GUEST|CHECK)' "$console.txt"
[ $status -eq 124 ] && fail "the guest did not power off within ${boot_timeout} s (see $console.txt)"
[ $status -eq 0 ] || fail "qemu exited with status $status: $(cat "$work/qemu.log")"
grep -q '^GUEST DONE' "$console.txt" || fail "the guest did not finish its checks (see $console.txt)"
grep -q '^CHECK FAIL' "$console.txt" && fail "checks failed in the guest"

# The kernel log from the first module load on: the signatures of the kernel's
# own reports of warnings, oopses, BUGs, allocator corruption, stalls and lock
# trouble.
reports=$(sed -n '/^GUEST KERNEL LOG BEGIN/,/^GUEST KERNEL LOG END/p' "$console.txt" |
	sed -n '/loading out-of-tree module/,$p' |
	grep -E 'WARNING:|cut here|Oops|BUG|Call Trace|general protection|stall|hung_task|INFO: task|refcount_t|list_(add|del) corruption|lock(ing|dep)|Poison overwritten|Redzone|leak' ||
	true)
if [ -n "$reports" ]; then
	echo "$reports"
	fail "the kernel log reports trouble"
fi
echo "the modules loaded, worked and unloaded in Linux $release under QEMU"
