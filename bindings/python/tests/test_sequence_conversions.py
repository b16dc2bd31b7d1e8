"""Python sequences and dicts to native vectors and maps and back: probes, element messages, results."""

import unittest

import _module
import _peer_a

import support

PACKAGE_DOCUMENT = """name: perl
stream: 5.30
profile: default | Default set | perl, perl-libs
profile: minimal | Small set | perl-libs
requires: platform=f31
requires: perl-libs=
"""

PAIR = "std::pair<std::string,std::vector< std::string,std::allocator< std::string > > >"


class Profile:
    __swig_destroy__ = _peer_a.delete_Profile


class Dependencies:
    __swig_destroy__ = _peer_a.delete_Dependencies


_module.ModuleProfile_swigregister(Profile)
_module.ModuleDependencies_swigregister(Dependencies)


def element_error(type_name, *indices):
    """The message a failed element conversion leaves: one ' in sequence element %d  bad type' per level."""
    return type_name + "".join(" in sequence element %d  bad type" % i for i in reversed(indices))


class BrokenLength:
    """A sequence whose length cannot be read."""

    def __len__(self):
        raise LookupError("no length")

    def __getitem__(self, index):
        return "a"


class ItemsNoSequence(dict):
    def items(self):
        return 5


class ConversionTest(unittest.TestCase):
    def setUp(self):
        self.package = _peer_a.new_Package(PACKAGE_DOCUMENT)
        self.other = _peer_a.new_Package("name: ruby")
        self.addCleanup(_peer_a.delete_Package, self.package)
        self.addCleanup(_peer_a.delete_Package, self.other)

    def test_sequences_become_new_containers(self):
        cases = [
            (_peer_a.to_strings, ["a", "b"], ("a", "b")),
            (_peer_a.to_strings, ("a",), ("a",)),
            (_peer_a.to_strings, "abc", ("a", "b", "c")),
            (_peer_a.to_strings, ["x\0y", "\u00e9\u20ac"], ("x\0y", "\u00e9\u20ac")),
            (_peer_a.to_strings, [], ()),
            (_peer_a.to_maps, [{"a": ["x"]}, {}], ({"a": ("x",)}, {})),
            (_peer_a.to_maps, (), ()),
            (_peer_a.to_map, {"b": ["x"], "a": "yz", "B": ()}, {"B": (), "a": ("y", "z"), "b": ("x",)}),
            (_peer_a.to_map, {}, {}),
        ]
        for convert, source, expected in cases:
            with self.subTest(convert=convert.__name__, source=source):
                result, made = convert(source)
                self.assertEqual(result, expected)
                self.assertIs(made, True)
                if isinstance(expected, dict):
                    self.assertEqual(list(result), sorted(expected))

    def test_none_is_a_null_container(self):
        for convert in (_peer_a.to_strings, _peer_a.to_packages, _peer_a.to_map, _peer_a.to_profiles):
            with self.subTest(convert=convert.__name__):
                self.assertEqual(convert(None), (None, False))

    def test_package_elements_are_lent_pointers_and_none_is_null(self):
        result, made = _peer_a.to_packages([self.package, None, self.other])
        self.assertTrue(made)
        self.assertEqual([int(p) if p is not None else None for p in result],
                         [int(self.package), None, int(self.other)])
        self.assertIs(result[0].own(), False)

    def test_nested_package_vectors_keep_their_shape(self):
        result, _ = _peer_a.to_package_cube([[[self.package, self.other]], [], [[], [None]]])
        shape = [[[int(p) if p is not None else None for p in inner] for inner in middle] for middle in result]
        self.assertEqual(shape, [[[int(self.package), int(self.other)]], [], [[], [None]]])

    def test_value_elements_are_copied_and_results_owned(self):
        profiles = _peer_a.Package_profiles(self.package)
        self.assertEqual([_peer_a.Profile_name(p) for p in profiles], ["default", "minimal"])
        self.assertIs(type(profiles[0]), Profile)
        result, made = _peer_a.to_profiles(list(reversed(profiles)))
        self.assertTrue(made)
        self.assertEqual([_peer_a.Profile_name(p) for p in result], ["minimal", "default"])
        self.assertNotEqual(int(result[0].this), int(profiles[1].this))
        self.assertIs(result[0].this.own(), True)
        dependencies = _peer_a.Package_dependencies(self.package)
        self.assertEqual(len(_peer_a.to_dependencies(dependencies)[0]), 2)

    def test_refused_elements_leave_their_message(self):
        pair = PAIR
        map_name = "std::map<std::string,std::vector< std::string,std::allocator< std::string > >,std::less< " \
                   "std::string >,std::allocator< std::pair< std::string const,std::vector< std::string," \
                   "std::allocator< std::string > > > > >"
        cases = [
            (_peer_a.to_strings, [1], element_error("std::string", 0)),
            (_peer_a.to_strings, ["a", None], element_error("std::string", 1)),
            (_peer_a.to_strings, b"ab", element_error("std::string", 0)),
            (_peer_a.to_strings, ["a\ud800"], element_error("std::string", 0)),
            (_peer_a.to_packages, [None, "x"], element_error("libsorn::ModulePackage", 1)),
            (_peer_a.to_profiles, [None], element_error("libsorn::ModuleProfile", 0)),
            (_peer_a.to_package_cube, [[["x"]]], element_error("libsorn::ModulePackage", 0, 0, 0)),
            (_peer_a.to_package_cube, [[[]], [[None], [5]]], element_error("libsorn::ModulePackage", 1, 1, 0)),
            (_peer_a.to_map, {"a": None}, element_error(pair, 0)),
            (_peer_a.to_map, {"a": ["x"], 1: ["y"]}, element_error(pair, 1)),
            (_peer_a.to_maps, [{}, [("a", ["x"])]], element_error(map_name, 1)),
        ]
        for convert, source, message in cases:
            with self.subTest(convert=convert.__name__, source=source):
                with self.assertRaises(TypeError) as caught:
                    convert(source)
                self.assertEqual(str(caught.exception), message)

    def test_objects_of_other_kinds_are_refused(self):
        wrapped_map = _module.new_MapStringVectorString({"a": ["x"]})
        self.addCleanup(_module.delete_MapStringVectorString, wrapped_map)
        unconverted = "refused without message"
        cases = [
            (_peer_a.to_strings, 5, unconverted),
            (_peer_a.to_strings, {"a": "b"}, unconverted),
            (_peer_a.to_strings, iter(["a"]), unconverted),
            (_peer_a.to_strings, wrapped_map, unconverted),
            (_peer_a.to_map, [("a", ["x"])], unconverted),
            (_peer_a.to_map, "ab", unconverted),
            (_peer_a.to_map, self.package, unconverted),
            (_peer_a.to_profiles, [self.package], element_error("libsorn::ModuleProfile", 0)),
        ]
        for convert, source, message in cases:
            with self.subTest(convert=convert.__name__, source=source):
                with self.assertRaises(TypeError) as caught:
                    convert(source)
                self.assertEqual(str(caught.exception), message)

    def test_wrapped_map_passes_through_without_copy(self):
        wrapped = _module.new_MapStringVectorString({"k": ["v"]})
        self.addCleanup(_module.delete_MapStringVectorString, wrapped)
        self.assertEqual(_peer_a.to_map(wrapped), ({"k": ("v",)}, False))

    def test_dict_whose_items_are_no_sequence(self):
        with self.assertRaisesRegex(TypeError, r"^\.items\(\) didn't return a sequence!$"):
            _peer_a.to_map(ItemsNoSequence(a=["x"]))

    def test_sequence_without_length_fails_conversion_but_probes_as_empty(self):
        self.assertEqual(_peer_a.probe_strings(BrokenLength()), (True, None))
        with self.assertRaisesRegex(LookupError, "^no length$"):
            _peer_a.to_strings(BrokenLength())


class ProbeTest(unittest.TestCase):
    def setUp(self):
        self.package = _peer_a.new_Package("name: perl")
        self.addCleanup(_peer_a.delete_Package, self.package)

    def test_probe_results_and_pending_messages(self):
        cases = [
            (_peer_a.probe_strings, [], (True, None)),
            (_peer_a.probe_strings, ["a", "b"], (True, None)),
            (_peer_a.probe_strings, "ab", (True, None)),
            (_peer_a.probe_strings, None, (True, None)),
            (_peer_a.probe_strings, ["a", 1], (False, "in sequence element 1")),
            (_peer_a.probe_strings, [None], (False, "in sequence element 0")),
            (_peer_a.probe_strings, 5, (False, None)),
            (_peer_a.probe_packages, [None], (True, None)),
            (_peer_a.probe_packages, [self.package, 1.5], (False, "in sequence element 1")),
            (_peer_a.probe_profiles, [None], (True, None)),
            (_peer_a.probe_profiles, [self.package], (False, "in sequence element 0")),
            (_peer_a.probe_package_cube, [[[None]], [["x"]]], (False, "in sequence element 1")),
            (_peer_a.probe_package_cube, [[[self.package]], []], (True, None)),
            (_peer_a.probe_map, {"a": None}, (True, None)),
            (_peer_a.probe_map, {"a": "xy", "b": [1]}, (False, "in sequence element 1")),
            (_peer_a.probe_map, {1: []}, (False, "in sequence element 0")),
            (_peer_a.probe_map, [("a", ["x"])], (False, None)),
            (_peer_a.probe_maps, [{"a": []}, {"b": [2]}], (False, "in sequence element 1")),
        ]
        for probe, source, expected in cases:
            with self.subTest(probe=probe.__name__, source=source):
                self.assertEqual(probe(source), expected)


class RegisteredMapResultTest(unittest.TestCase):
    def test_map_result_is_dict_before_registration_and_owned_proxy_after(self):
        out, _ = support.run_python("""
import _module, _peer_a
assert _peer_a.to_map({"a": ["x"]}) == ({"a": ("x",)}, True)
class MapStringVectorString:
    __swig_destroy__ = _module.delete_MapStringVectorString
_module.MapStringVectorString_swigregister(MapStringVectorString)
result, made = _peer_a.to_map({"b": ["y"]})
assert type(result) is MapStringVectorString and made, result
assert result.this.own() is True
assert _module.MapStringVectorString_asdict(result) == {"b": ("y",)}
inner, _ = _peer_a.to_maps([{"c": []}])
assert type(inner[0]) is MapStringVectorString
del result, inner
""")
        self.assertEqual(out, "")


if __name__ == "__main__":
    unittest.main()
