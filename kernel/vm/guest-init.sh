#!/bin/busybox sh
# Init of the test guest: loads, exercises and unloads the two modules, then
# prints the kernel log and powers off.  Every check prints one line,
# "CHECK ok: <what>" or "CHECK FAIL: <what>", on the serial console; the host
# side reads them.

/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev 2>/dev/null
exec >/dev/console 2>&1

pass() { echo "CHECK ok: $*"; }
fail() { echo "CHECK FAIL: $*"; }
check() { # check <description> <command...>
	what=$1
	shift
	if "$@" >/tmp/out 2>&1; then pass "$what"; else fail "$what: $(cat /tmp/out)"; fi
}
refuse() { # refuse <description> <expected message part> <command...>
	what=$1 expected=$2
	shift 2
	if "$@" >/tmp/out 2>&1; then
		fail "$what: accepted"
	elif grep -q "$expected" /tmp/out; then
		pass "$what"
	else
		fail "$what: $(cat /tmp/out)"
	fi
}
dummy_count() { ls /sys/class/net | grep -c '^dummy'; }
dummy_names() { ls /sys/class/net | grep '^dummy' | tr '\n' ' '; }
has_devices() { # has_devices <count>: exactly dummy0 .. dummy<count-1>
	expected=""
	i=0
	while [ $i -lt "$1" ]; do expected="${expected}dummy$i "; i=$((i + 1)); done
	[ "$(dummy_names)" = "$expected" ]
}
stat_of() { cat "/sys/class/net/$1/statistics/$2"; }

echo "GUEST: $(uname -r)"
ip link set lo up

# dummy: devices made at load
for n in 0 1 3; do
	check "dummy loads with numdummies=$n" insmod /modules/dummy.ko numdummies=$n
	check "dummy numdummies=$n makes $n devices" has_devices $n
	check "dummy unloads after numdummies=$n" rmmod dummy
done
check "dummy loads with the default count" insmod /modules/dummy.ko
check "the default count makes dummy0 only" has_devices 1
check "link kind dummy is registered" ip link add name dtest0 type dummy
check "a link added by netlink exists" test -d /sys/class/net/dtest0
refuse "a 5-byte address is refused" "Invalid argument" \
	ip link add name dtest1 address 02:00:00:00:01 type dummy
refuse "a multicast address is refused" "Cannot assign requested address" \
	ip link add name dtest1 address 03:00:00:00:00:01 type dummy
refuse "the all-zero address is refused" "Cannot assign requested address" \
	ip link add name dtest1 address 00:00:00:00:00:00 type dummy
check "a unicast address is taken at creation" ip link add name dtest1 address 02:00:00:00:00:42 type dummy
check "the given address is the device's" test "$(cat /sys/class/net/dtest1/address)" = "02:00:00:00:00:42"

# dummy: configuration and traffic
mac0=$(cat /sys/class/net/dummy0/address)
first=${mac0%%:*}
check "the random address is locally administered unicast" \
	test $(( 0x$first & 3 )) -eq 2
check "dummy0 comes up" ip link set dummy0 up
check "dummy0 reports a carrier" test "$(cat /sys/class/net/dummy0/carrier)" = 1
check "dummy0 takes an address" ip addr add 10.77.0.1/24 dev dummy0
check "dummy0 takes a new MAC address while up" ip link set dummy0 address 02:12:34:56:78:9a
check "the new MAC address is in place" test "$(cat /sys/class/net/dummy0/address)" = "02:12:34:56:78:9a"
for mtu in 68 9000 65535; do
	check "dummy0 takes MTU $mtu" ip link set dummy0 mtu $mtu
	check "MTU $mtu is in place" test "$(cat /sys/class/net/dummy0/mtu)" = $mtu
done
check "dummy0 goes back to MTU 1500" ip link set dummy0 mtu 1500
tx_before=$(stat_of dummy0 tx_packets)
bytes_before=$(stat_of dummy0 tx_bytes)
ping -c 3 -W 1 -s 72 10.77.0.2 >/dev/null 2>&1
check "a ping routed through dummy0 gets no answer" test $? -ne 0
tx_sent=$(( $(stat_of dummy0 tx_packets) - tx_before ))
bytes_sent=$(( $(stat_of dummy0 tx_bytes) - bytes_before ))
# 72 data bytes + 8 ICMP + 20 IP + 14 Ethernet = 114 bytes a frame
check "the three pings are counted as sent ($tx_sent frames)" test "$tx_sent" -eq 3
check "their bytes are counted ($bytes_sent bytes)" test "$bytes_sent" -eq 342
check "nothing is received on dummy0" test "$(stat_of dummy0 rx_packets)" -eq 0
check "no frame is counted as dropped on transmit" test "$(stat_of dummy0 tx_dropped)" -eq 0
check "dummy0 goes down" ip link set dummy0 down
check "a netlink link comes up" ip link set dtest0 up
check "a netlink link takes an MTU" ip link set dtest0 mtu 4000
check "a netlink link is deleted" ip link del dtest0
check "the deleted link is gone" test ! -e /sys/class/net/dtest0
check "dummy unloads with devices present" rmmod dummy
check "unloading removed every dummy device" test "$(dummy_count)" -eq 0
check "dtest1 went with the module" test ! -e /sys/class/net/dtest1
check "dummy loads again" insmod /modules/dummy.ko numdummies=2
check "the reload makes its devices" has_devices 2
check "dummy unloads again" rmmod dummy

# nicbase
check "nicbase loads" insmod /modules/nicbase.ko
for sym in NS8390_init __alloc_ei_netdev ei_open ei_close ei_start_xmit ei_tx_timeout \
	ei_get_stats ei_set_multicast_list ei_interrupt ei_poll ei_netdev_ops; do
	check "nicbase exports $sym" grep -q " __ksymtab_$sym	\[nicbase\]" /proc/kallsyms
done
check "nicbase unloads" rmmod nicbase
check "nicbase loads with msg_enable" insmod /modules/nicbase.ko msg_enable=0x7fff
check "nicbase unloads after msg_enable" rmmod nicbase
check "no module is left loaded" test -z "$(cat /proc/modules)"

echo "GUEST KERNEL LOG BEGIN"
dmesg
echo "GUEST KERNEL LOG END"
echo "GUEST DONE"
poweroff -f
