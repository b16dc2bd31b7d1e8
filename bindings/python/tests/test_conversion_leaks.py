"""Conversions, container functions and their error paths keep no references and leak no memory."""

import gc
import os
import unittest

import _module
import _peer_a
from module_proxies import MapStringVectorString, ModulePackageContainer, VectorString

ROUNDS = 100_000


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


DOCUMENT = "name: perl\nstream: 5.30\nprofile: default | d | perl\nrequires: platform=f31\n"


def one_round(index, container):
    """Conversions both ways, iterators, vectors, the library's classes and refused arguments."""
    vector = VectorString(["a", "b", str(index)])
    vector[1:2] = ["x", "y"]
    vector[::-1] = vector
    del vector[::2]
    vector.insert(vector.begin(), str(index))
    vector.pop()
    vector[0:1]
    package, = container.getModulePackages()
    package.getProfiles()[0].getContent()
    package.getModuleDependencies()[0].getRequires()
    container.install(package, "default")
    container.getInstalledProfiles()
    container.resolveActiveModulePackages(False)
    _peer_a.to_strings(["a", "b", str(index)])
    _peer_a.to_map({"k": ["v", "w"], "l": "xy"})
    _peer_a.to_maps([{"k": ()}])
    wrapped = MapStringVectorString({"a": ["x"], "b": []})
    wrapped["c"] = ("y", str(index))
    wrapped["c"]
    wrapped.items()
    wrapped.asdict()
    list(wrapped)
    first = wrapped.begin()
    (first + 1) - first
    wrapped.erase(wrapped.find("a"))
    for refused in ((_module.MapStringVectorString___contains__, (wrapped, 5)),
                    (_module.new_MapStringVectorString, ([("a", ["x"])],)),
                    (_module.MapStringVectorString___getitem__, (wrapped, "absent")),
                    (_peer_a.to_strings, (["a", 1],)),
                    (first.distance, (wrapped.rbegin(),)),
                    (vector.__setitem__, (slice(0, 3, 2), ["q"])),
                    (vector.erase, (vector.end(),)),
                    (container.enable, ("perl",)),
                    (container.install, (package, "absent"))):
        try:
            refused[0](*refused[1])
        except (TypeError, NotImplementedError, IndexError, RuntimeError, ValueError):
            pass


@unittest.skipIf("asan" in os.environ.get("LD_PRELOAD", ""),
                 "the address sanitizer holds freed memory back, so resident memory grows by design")
class LeakTest(unittest.TestCase):
    def test_resident_memory_stays_flat(self):
        container = ModulePackageContainer(True, "/", None)
        container.add(DOCUMENT, "repo")
        container.enable("perl", "5.30")
        for index in range(5_000):
            one_round(index, container)
        gc.collect()
        before = resident_bytes()
        for index in range(ROUNDS):
            one_round(index, container)
        gc.collect()
        growth = resident_bytes() - before
        self.assertLess(growth, 1 << 20, "resident memory grew by %d bytes" % growth)


if __name__ == "__main__":
    unittest.main()
