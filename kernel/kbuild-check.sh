#!/usr/bin/env bash
# Builds the modules with Kbuild against installed kernel headers and fails
# on any warning.  Usage: kbuild-check.sh <headers-dir> <source-dir> <work-dir>
# Exits 77 (skipped) when no kernel headers are installed.
set -uo pipefail
headers=$1 src=$2 work=$3

if [ -z "$headers" ] || [ ! -f "$headers/Makefile" ]; then
	echo "SKIPPED: no kernel headers installed (install linux-headers-amd64)"
	exit 77
fi

# Kbuild writes its objects beside the sources, so build in a folder of links.
rm -rf "$work"
mkdir -p "$work"
for f in "$src"/Kbuild "$src"/*.c "$src"/*.h; do
	ln -s "$f" "$work/"
done

log="$work/build.log"
make -C "$headers" M="$work" W=1 KCFLAGS=-Werror modules -j2 >"$log" 2>&1
status=$?
cat "$log"
if [ $status -ne 0 ]; then
	echo "FAILED: Kbuild exited with status $status"
	exit 1
fi
if grep -qi "warning" "$log"; then
	echo "FAILED: the module build printed warnings"
	exit 1
fi
for m in nicbase dummy; do
	if [ ! -f "$work/$m.ko" ]; then
		echo "FAILED: $m.ko was not built"
		exit 1
	fi
done
echo "built nicbase.ko and dummy.ko against $headers"
