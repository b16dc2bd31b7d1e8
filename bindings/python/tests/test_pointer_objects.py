"""The wrapped-pointer object, with no proxy class registered in this process."""

import re
import unittest

import _peer_a
import _peer_b

import support

OBJECT_REPR = r"<Swig Object of type '%s' at 0x[0-9a-f]+>"
CONTAINER = "libsorn::ModulePackageContainer *"


def first_package_id(container):
    """Package ids count up through the process: the lowest one of the container."""
    return next(i for i in range(1, 10000) if _peer_a.Container_getModulePackage(container, i) is not None)


class PointerObjectTest(unittest.TestCase):
    def setUp(self):
        self.container = _peer_a.new_Container()
        self.addCleanup(_peer_a.delete_Container, self.container)
        _peer_a.Container_add(self.container, "name: perl\n---\nname: ruby", "repo")
        self.first_id = first_package_id(self.container)

    def lent_package(self, number):
        """A new lent object for the container's package of that number (1 or 2)."""
        return _peer_a.Container_getModulePackage(self.container, self.first_id + number - 1)

    def test_type_and_documentation(self):
        kind = type(self.container)
        self.assertEqual(kind.__name__, "SwigPyObject")
        self.assertEqual(kind.__doc__, "Swig object carries a C/C++ instance pointer")
        self.assertEqual(kind.own.__doc__, "returns/sets ownership of the pointer")
        self.assertEqual(kind.append.__doc__, "appends another 'this' object")

    def test_ownership_flag(self):
        obj = _peer_a.new_Container()
        self.assertIs(obj.own(), True)
        self.assertIs(obj.own(0), True)
        self.assertIs(obj.own(), False)
        self.assertIsNone(obj.acquire())
        self.assertIs(obj.own(), True)
        self.assertIsNone(obj.disown())
        self.assertIs(obj.own(), False)
        self.assertIs(obj.own([1]), False)
        self.assertIs(obj.own(), True)
        with self.assertRaises(TypeError):
            obj.own(1, 2)
        _peer_a.delete_Container(obj)
        self.assertIs(obj.own(), False)

    def test_lent_objects_do_not_own(self):
        self.assertIs(self.lent_package(1).own(), False)

    def test_repr_names_type_and_chains(self):
        self.assertRegex(repr(self.container), "^" + OBJECT_REPR % re.escape(CONTAINER) + "$")
        holder = _peer_a.new_Container()
        self.addCleanup(_peer_a.delete_Container, holder)
        holder.append(self.lent_package(1))
        pattern = "^" + OBJECT_REPR % re.escape(CONTAINER) + OBJECT_REPR % re.escape("libsorn::ModulePackage *") + "$"
        self.assertRegex(repr(holder), pattern)
        self.assertEqual(holder.__repr__(), repr(holder))

    def test_repr_shows_address_of_python_object(self):
        package = self.lent_package(1)
        other = self.lent_package(1)
        self.assertNotEqual(repr(package), repr(other))
        self.assertEqual(int(package), int(other))

    def test_append_and_next(self):
        obj = _peer_a.new_Container()
        self.addCleanup(_peer_a.delete_Container, obj)
        self.assertIsNone(obj.next())
        package = self.lent_package(2)
        self.assertIsNone(obj.append(package))
        self.assertIs(obj.next(), package)
        with self.assertRaisesRegex(TypeError, "^Attempt to append a non SwigPyObject$"):
            obj.append(5)
        self.assertIs(obj.next(), package)

    def test_append_accepts_object_of_other_module(self):
        other_module_object = _peer_b.new_Container()
        self.addCleanup(_peer_b.delete_Container, other_module_object)
        self.assertIsNot(type(other_module_object), type(self.container))
        obj = _peer_a.new_Container()
        self.addCleanup(_peer_a.delete_Container, obj)
        obj.append(other_module_object)
        self.assertIs(obj.next(), other_module_object)

    def test_equality_by_native_address(self):
        first, second = self.lent_package(1), self.lent_package(1)
        self.assertIsNot(first, second)
        self.assertTrue(first == second)
        self.assertFalse(first != second)
        self.assertTrue(first != self.lent_package(2))
        self.assertIs(first.__eq__(5), NotImplemented)
        self.assertIs(first.__lt__(second), NotImplemented)
        self.assertFalse(first == int(first))
        with self.assertRaises(TypeError):
            first < second

    def test_equality_across_modules_and_types(self):
        package_a = self.lent_package(1)
        package_b = _peer_b.Container_getModulePackage(self.container, _peer_a.Package_getId(package_a))
        self.assertIsNot(type(package_a), type(package_b))
        self.assertTrue(package_a == package_b)

    def test_unhashable_and_closed_to_new_attributes(self):
        with self.assertRaises(TypeError):
            hash(self.container)
        with self.assertRaises(AttributeError):
            self.container.extra = 1

    def test_int_is_native_address(self):
        self.assertNotEqual(int(self.container), 0)
        self.assertEqual(int(self.lent_package(1)), int(self.lent_package(1)))
        self.assertNotEqual(int(self.lent_package(1)), int(self.lent_package(2)))


class ConversionTest(unittest.TestCase):
    def setUp(self):
        self.container = _peer_a.new_Container()
        self.addCleanup(_peer_a.delete_Container, self.container)
        _peer_a.Container_add(self.container, "name: perl", "repo")
        self.package = _peer_a.new_Package("name: ruby")
        self.addCleanup(_peer_a.delete_Package, self.package)

    def test_wrong_type_is_refused(self):
        with self.assertRaisesRegex(TypeError, "^in method 'Package_getName', argument 1 of type "
                                               "'libsorn::ModulePackage const \\*'$"):
            _peer_a.Package_getName(self.container)

    def test_chain_is_searched_for_the_wanted_type(self):
        holder = _peer_a.new_Container()
        self.addCleanup(_peer_a.delete_Container, holder)
        holder.append(self.package)
        self.assertEqual(_peer_a.Package_getName(holder), "ruby")

    def test_this_attribute_is_followed_through_proxies(self):
        inner = type("Inner", (), {})()
        inner.this = self.package
        outer = type("Outer", (), {})()
        outer.this = inner
        self.assertEqual(_peer_a.Package_getName(outer), "ruby")
        with self.assertRaisesRegex(TypeError, "argument 1 of type"):
            _peer_a.Package_getName(type("Empty", (), {})())

    def test_this_made_afresh_on_each_read_is_refused(self):
        container, package_id = self.container, first_package_id(self.container)

        class Fresh:
            @property
            def this(self):
                return _peer_a.Container_getModulePackage(container, package_id)

        with self.assertRaisesRegex(TypeError, "^in method 'Package_getName', argument 1 of type"):
            _peer_a.Package_getName(Fresh())

    def test_objects_of_other_module_are_accepted(self):
        self.assertEqual(_peer_b.Package_getName(self.package), "ruby")

    def test_none_is_null_for_pointers_and_refused_for_self(self):
        self.assertEqual(_peer_a.Package_addStreamConflict(self.package, None), 0)
        with self.assertRaisesRegex(ValueError, "^invalid null reference in method 'Package_getName', "
                                                "argument 1 of type 'libsorn::ModulePackage const \\*'$"):
            _peer_a.Package_getName(None)

    def test_disown_conversion_clears_the_flag(self):
        package = _peer_a.new_Package("name: python")
        self.assertIs(package.own(), True)
        live = support.Faults().live_packages()
        _peer_a.delete_Package(package)
        self.assertIs(package.own(), False)
        self.assertEqual(support.Faults().live_packages(), live - 1)
        self.assertIsNone(_peer_a.delete_Package(None))


if __name__ == "__main__":
    unittest.main()
