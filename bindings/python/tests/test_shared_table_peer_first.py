"""Another binding module initialised first: _module joins its type table."""

import unittest

import _peer_a  # first: its table heads the shared list
import _module
import module_proxies


class PeerFirstTest(unittest.TestCase):
    def test_both_modules_share_one_list(self):
        self.assertEqual(_peer_a.shared_modules(), 2)

    def test_registration_here_serves_objects_of_the_other_module(self):
        package = _peer_a.new_Package("name: perl")
        self.addCleanup(_peer_a.delete_Package, package)
        self.assertIs(type(package), module_proxies.ModulePackage)
        self.assertEqual(package.this.own(), True)
        self.assertEqual(_peer_a.Package_getName(package), "perl")

    def test_noshadow_results_stay_bare_after_registration(self):
        container = _peer_a.new_Container()
        self.addCleanup(_peer_a.delete_Container, container)
        self.assertEqual(type(container).__name__, "SwigPyObject")

    def test_lookups_reach_descriptors_of_every_module(self):
        cases = [
            ("std::vector<std::string,std::allocator< std::string > > *",
             "_p_std__vectorT_std__string_std__allocatorT_std__string_t_t"),
            ("std::vector< std::string > *", "_p_std__vectorT_std__string_std__allocatorT_std__string_t_t"),
            ("libsorn::ModuleProfile *", "_p_libsorn__ModuleProfile"),
            ("ModuleDependencies *", "_p_libsorn__ModuleDependencies"),
            # The package slot holds the first module's descriptor, with its readable names only.
            ("std::vector< libsorn::ModulePackage * >::value_type", None),
            ("Id *", "_p_int"),
            ("int*", "_p_int"),
            ("int_fast16_t *", "_p_int"),
            ("uintmax_t *", "_p_unsigned_long_long"),
            ("std::map< std::string,std::vector< std::string > > *",
             "_p_std__mapT_std__string_std__vectorT_std__string_std__allocatorT_std__string_t_t_std__lessT_std__string_t"
             "_std__allocatorT_std__pairT_std__string_const_std__vectorT_std__string_std__allocatorT_std__string_t_t_t_t_t"),
            ("_p_value_type", "_p_value_type"),
            ("_p_SornSack", "_p_SornSack"),
            ("_p_unsigned_short", "_p_unsigned_short"),
            ("std::string *", "_p_std__string"),
            ("int * ", None),
            ("no_such_type *", None),
        ]
        for name, mangled in cases:
            with self.subTest(name=name):
                self.assertEqual(_peer_a.type_query(name), mangled)


if __name__ == "__main__":
    unittest.main()
