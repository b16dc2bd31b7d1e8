"""_module initialised first: two further binding modules join its list."""

import unittest

import _module
import _peer_a
import _peer_b
import module_proxies


class ModuleFirstTest(unittest.TestCase):
    def test_every_module_sees_the_whole_list(self):
        self.assertEqual(_peer_a.shared_modules(), 3)
        self.assertEqual(_peer_b.shared_modules(), 3)

    def test_registration_serves_objects_of_every_module(self):
        for peer in (_peer_a, _peer_b):
            with self.subTest(peer=peer.__name__):
                package = peer.new_Package("name: perl")
                self.addCleanup(peer.delete_Package, package)
                self.assertIs(type(package), module_proxies.ModulePackage)

    def test_objects_cross_between_modules(self):
        package = _peer_a.new_Package("name: ruby")
        self.addCleanup(_peer_a.delete_Package, package)
        self.assertEqual(_peer_b.Package_getName(package), "ruby")
        other = _peer_b.new_Package("name: lua")
        self.addCleanup(_peer_b.delete_Package, other)
        self.assertEqual(_peer_a.Package_addStreamConflict(package, other), 1)

    def test_string_type_of_another_module_is_found(self):
        wrapped = _peer_a.new_String("shared")
        self.addCleanup(_peer_a.delete_String, wrapped)
        self.assertEqual(_peer_b.echo_reference(wrapped), "shared")
        with self.assertRaises(NotImplementedError):
            _peer_b.new_String("x")

    def test_module_keeps_its_own_descriptors(self):
        self.assertEqual(_peer_b.type_query("ModuleProfile *"), "_p_libsorn__ModuleProfile")
        self.assertIsNone(_peer_b.type_query("SwigPyObject"))

    def test_shared_descriptor_is_the_first_modules(self):
        self.assertEqual(_peer_b.type_query("std::vector< libsorn::ModulePackage * >::value_type"),
                         "_p_libsorn__ModulePackage")


if __name__ == "__main__":
    unittest.main()
