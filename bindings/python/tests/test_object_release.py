"""Proxy instances for results and the release of owned objects."""

import textwrap
import unittest

import _peer_a

import support

LEAK = "swig/python detected a memory leak of type 'libsorn::ModulePackage *', no destructor found.\n"


def run_child(body):
    """Runs body after importing the peer module and the fault hook."""
    prologue = "import _peer_a, support\nfaults = support.Faults()\n"
    return support.run_python(prologue + textwrap.dedent(body))


class Package:
    """Proxy registered in this process; initialiser never runs for results."""

    __swig_destroy__ = _peer_a.delete_Package

    def __init__(self):
        raise AssertionError("results are made without the initialiser")


_peer_a.Package_swigregister(Package)


class RegisteredProxyTest(unittest.TestCase):
    def setUp(self):
        self.faults = support.Faults()

    def test_owned_result_is_proxy_deleted_on_release(self):
        live = self.faults.live_packages()
        package = _peer_a.new_Package("name: perl")
        self.assertIs(type(package), Package)
        self.assertEqual(type(package.this).__name__, "SwigPyObject")
        self.assertIs(package.this.own(), True)
        self.assertEqual(_peer_a.Package_getName(package), "perl")
        self.assertEqual(self.faults.live_packages(), live + 1)
        del package
        self.assertEqual(self.faults.live_packages(), live)

    def test_lent_result_is_proxy_never_deleted(self):
        container = _peer_a.new_Container()
        self.addCleanup(_peer_a.delete_Container, container)
        _peer_a.Container_add(container, "name: ruby", "repo")
        live = self.faults.live_packages()
        package = next(p for p in map(lambda i: _peer_a.Container_getModulePackage(container, i), range(1, 10000))
                       if p is not None)
        self.assertIs(type(package), Package)
        self.assertIs(package.this.own(), False)
        del package
        self.assertEqual(self.faults.live_packages(), live)


class ReleaseInChildTest(unittest.TestCase):
    def test_owned_object_without_class_leaks_with_message(self):
        out, _ = run_child("""
            live = faults.live_packages()
            package = _peer_a.new_Package("name: perl")
            assert type(package).__name__ == "SwigPyObject"
            del package
            assert faults.live_packages() == live + 1
        """)
        self.assertEqual(out, LEAK)

    def test_class_without_destroy_leaks_with_message(self):
        out, _ = run_child("""
            class Package:
                pass
            _peer_a.Package_swigregister(Package)
            package = _peer_a.new_Package("name: perl")
            assert type(package) is Package
            del package
        """)
        self.assertEqual(out, LEAK)

    def test_released_lent_object_prints_nothing(self):
        out, _ = run_child("""
            container = _peer_a.new_Container()
            _peer_a.Container_add(container, "name: perl", "repo")
            lent = [_peer_a.Container_getModulePackage(container, i) for i in range(1, 100)]
            del lent
            _peer_a.delete_Container(container)
            del container
        """)
        self.assertEqual(out, "")

    def test_single_object_destroy_is_called_directly(self):
        out, _ = run_child("""
            class Package:
                __swig_destroy__ = _peer_a.delete_Package_single
            _peer_a.Package_swigregister(Package)
            live = faults.live_packages()
            package = _peer_a.new_Package("name: perl")
            del package
            print(faults.live_packages() - live)
        """)
        self.assertEqual(out, "0\n")

    def test_failing_destroy_is_reported_as_unraisable(self):
        out, err = run_child("""
            import sys
            def destroy(obj):
                raise KeyError("destroy failed")
            class Package:
                __swig_destroy__ = destroy
            _peer_a.Package_swigregister(Package)
            holder = [_peer_a.new_Package("name: perl")]
            try:
                try:
                    raise LookupError("pending")
                finally:
                    del holder[0]
            except LookupError as error:
                print("kept", error)
        """)
        self.assertEqual(out, "kept pending\n")
        self.assertIn("Exception ignored", err)
        self.assertIn("destroy failed", err)

    def test_class_refusing_this_attribute_gives_instance_without_it(self):
        out, _ = run_child("""
            class Package:
                __slots__ = ()
                __swig_destroy__ = _peer_a.delete_Package
            _peer_a.Package_swigregister(Package)
            live = faults.live_packages()
            package = _peer_a.new_Package("name: perl")
            print(type(package).__name__, hasattr(package, "this"), faults.live_packages() - live)
        """)
        self.assertEqual(out, "Package False 0\n")

    def test_destroyed_shared_table_releases_registrations_safely(self):
        out, _ = run_child("""
            import gc, sys
            class Package:
                __swig_destroy__ = _peer_a.delete_Package
            _peer_a.Package_swigregister(Package)
            del sys.modules["swig_runtime_data4"]
            gc.collect()
            package = _peer_a.new_Package("name: perl")
            print(type(package).__name__)
            del package
        """)
        self.assertEqual(out, "SwigPyObject\n" + LEAK)


if __name__ == "__main__":
    unittest.main()
