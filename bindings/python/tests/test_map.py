"""MapStringVectorString against Python's own dict, its errors and its positions."""

import gc
import unittest
import weakref

import _module
from module_proxies import MapStringVectorString, SwigPyIterator

import support

M = "std::map< std::string,std::vector< std::string > >"
KEY = M + "::key_type const &"


def run_on_dict(reference, operation):
    """The operation on the reference dict (values as tuples, keys in sorted order)."""
    name, *args = operation
    if name == "set":
        reference[args[0]] = tuple(args[1])
        return None
    if name == "remove":
        reference.pop(args[0], None)
        return None
    if name == "get":
        return reference[args[0]]
    if name == "del":
        del reference[args[0]]
        return None
    if name == "erase":
        return 1 if reference.pop(args[0], None) is not None else 0
    if name == "contains":
        return args[0] in reference
    if name == "count":
        return int(args[0] in reference)
    if name == "len":
        return len(reference)
    if name == "bool":
        return bool(reference)
    if name == "keys":
        return sorted(reference)
    if name == "values":
        return [reference[key] for key in sorted(reference)]
    if name == "items":
        return [(key, reference[key]) for key in sorted(reference)]
    if name == "iterate":
        return list(sorted(reference))
    if name == "clear":
        reference.clear()
        return None
    raise AssertionError(name)


def run_on_map(wrapped, operation):
    name, *args = operation
    calls = {
        "set": lambda: wrapped.__setitem__(*args),
        "remove": lambda: _module.MapStringVectorString___setitem__(wrapped, *args),
        "get": lambda: wrapped[args[0]],
        "del": lambda: wrapped.__delitem__(args[0]),
        "erase": lambda: wrapped.erase(args[0]),
        "contains": lambda: args[0] in wrapped,
        "count": lambda: wrapped.count(args[0]),
        "len": lambda: len(wrapped),
        "bool": lambda: bool(wrapped),
        "keys": wrapped.keys,
        "values": wrapped.values,
        "items": wrapped.items,
        "iterate": lambda: list(wrapped),
        "clear": wrapped.clear,
    }
    return calls[name]()


# Each step runs on a map and on a dict; results and contents must agree
# (a missing key is KeyError for the dict and IndexError "key not found" here).
OPERATIONS = [
    ("len",), ("bool",), ("keys",), ("items",), ("get", "a"),
    ("set", "b", ["x"]), ("set", "a", "yz"), ("set", "ab", []), ("set", "B", ("q", "r")),
    ("set", "\u00e9", ["\u00fc", ""]), ("set", "a\0b", ["nul"]),
    ("len",), ("bool",), ("keys",), ("values",), ("items",), ("iterate",),
    ("get", "a"), ("get", "ab"), ("get", "A"), ("contains", "B"), ("contains", "c"), ("count", "b"), ("count", "c"),
    ("set", "b", ["replaced", "twice"]), ("get", "b"),
    ("del", "a"), ("del", "a"), ("get", "a"), ("erase", "ab"), ("erase", "ab"),
    ("remove", "B"), ("remove", "never"), ("items",),
    ("clear",), ("len",), ("bool",), ("values",),
]


class DictReferenceTest(unittest.TestCase):
    def test_operations_agree_with_dict(self):
        wrapped = MapStringVectorString()
        reference = {}
        for step, operation in enumerate(OPERATIONS):
            with self.subTest(step=step, operation=operation):
                try:
                    expected = ("value", run_on_dict(reference, operation))
                except KeyError:
                    expected = ("missing", None)
                try:
                    got = ("value", run_on_map(wrapped, operation))
                except IndexError as error:
                    self.assertEqual(str(error), "key not found")
                    got = ("missing", None)
                self.assertEqual(got, expected)
                self.assertEqual(wrapped.asdict(), reference)
                self.assertEqual(list(wrapped.keys()), sorted(reference))

    def test_keys_are_in_byte_order(self):
        wrapped = MapStringVectorString({"ab": [], "a": [], "B": [], "\u00e9": [], "z": []})
        self.assertEqual(wrapped.keys(), ["B", "a", "ab", "z", "\u00e9"])
        self.assertEqual(sorted(k.encode() for k in wrapped.keys()), [k.encode() for k in wrapped.keys()])

    def test_views_are_new_python_objects(self):
        wrapped = MapStringVectorString({"k": ["v"]})
        for view in (wrapped.keys(), wrapped.values(), wrapped.items()):
            self.assertIs(type(view), list)
        self.assertIs(type(wrapped.asdict()), dict)
        self.assertIs(type(wrapped["k"]), tuple)
        empty = MapStringVectorString()
        self.assertEqual((empty.asdict(), empty.keys(), empty.items(), empty.values()), ({}, [], [], []))


class ConstructionTest(unittest.TestCase):
    def test_forms(self):
        source = MapStringVectorString({"a": ["x"]})
        cases = [
            ((), {}),
            (({"a": ["x"], "b": "yz"},), {"a": ("x",), "b": ("y", "z")}),
            ((source,), {"a": ("x",)}),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                raw = _module.new_MapStringVectorString(*args)
                self.assertEqual(type(raw).__name__, "SwigPyObject")
                self.assertIs(raw.own(), True)
                made = MapStringVectorString(*args)
                self.assertEqual(made.asdict(), expected)
                _module.delete_MapStringVectorString(raw)

    def test_copy_is_independent(self):
        source = MapStringVectorString({"a": ["x"]})
        copy = MapStringVectorString(source)
        source["a"] = ["changed"]
        self.assertEqual(copy["a"], ("x",))

    def test_refused_forms(self):
        overload = ("Wrong number or type of arguments for overloaded function 'new_MapStringVectorString'.\n"
                    "  Possible C/C++ prototypes are:\n"
                    "    " + M + "::map(std::less< std::string > const &)\n"
                    "    " + M + "::map()\n"
                    "    " + M + "::map(std::map< std::string,std::vector< std::string,"
                    "std::allocator< std::string > > > const &)\n")
        cases = [
            ((None,), ValueError, "invalid null reference in method 'new_MapStringVectorString', argument 1 of type "
                                  "'std::less< std::string > const &'"),
            (([("a", ["x"])],), NotImplementedError, overload),
            (({"a": [1]},), NotImplementedError, overload),
            (({"a": None},), TypeError, "in method 'new_MapStringVectorString', argument 1 of type "
                                        "'std::map< std::string,std::vector< std::string,std::allocator< "
                                        "std::string > > > const &'"),
            (({}, {}), NotImplementedError, overload),
        ]
        for args, exception, message in cases:
            with self.subTest(args=args):
                with self.assertRaises(exception) as caught:
                    _module.new_MapStringVectorString(*args)
                self.assertEqual(str(caught.exception), message)

    def test_delete_of_none_deletes_nothing(self):
        self.assertIsNone(_module.delete_MapStringVectorString(None))


class ArgumentErrorTest(unittest.TestCase):
    def setUp(self):
        self.wrapped = MapStringVectorString({"k": ["v"]})

    def test_refused_arguments(self):
        setitem = ("Wrong number or type of arguments for overloaded function 'MapStringVectorString___setitem__'.\n"
                   "  Possible C/C++ prototypes are:\n"
                   "    " + M + "::__setitem__(" + KEY + ")\n"
                   "    " + M + "::__setitem__(" + KEY + "," + M + "::mapped_type const &)\n")
        w = self.wrapped
        cases = [
            (_module.MapStringVectorString___contains__, (w, 5), TypeError,
             "in method 'MapStringVectorString___contains__', argument 2 of type '%s'" % KEY),
            (_module.MapStringVectorString___contains__, (w, None), ValueError,
             "invalid null reference in method 'MapStringVectorString___contains__', argument 2 of type '%s'" % KEY),
            (_module.MapStringVectorString_count, (w, b"k"), TypeError,
             "in method 'MapStringVectorString_count', argument 2 of type '%s'" % KEY),
            (_module.MapStringVectorString___getitem__, (w, "a\ud800"), TypeError,
             "in method 'MapStringVectorString___getitem__', argument 2 of type '%s'" % KEY),
            (_module.MapStringVectorString_size, ({},), TypeError,
             "in method 'MapStringVectorString_size', argument 1 of type '%s const *'" % M),
            (_module.MapStringVectorString_keys, ([],), TypeError,
             "in method 'MapStringVectorString_keys', argument 1 of type '%s *'" % M),
            (_module.MapStringVectorString_size, (None,), ValueError,
             "invalid null reference in method 'MapStringVectorString_size', argument 1 of type '%s const *'" % M),
            (_module.MapStringVectorString___setitem__, ({}, "k", ["a"]), TypeError,
             "in method 'MapStringVectorString___setitem__', argument 1 of type '%s *'" % M),
            (_module.MapStringVectorString___setitem__, (w, "k", None), ValueError,
             "invalid null reference in method 'MapStringVectorString___setitem__', argument 3 of type "
             "'%s::mapped_type const &'" % M),
            (_module.MapStringVectorString___setitem__, (w, "k", [1]), NotImplementedError, setitem),
            (_module.MapStringVectorString___setitem__, (w, 5), NotImplementedError, setitem),
            (_module.MapStringVectorString___setitem__, (w,), NotImplementedError, setitem),
            (_module.MapStringVectorString_swap, (w, {}), TypeError,
             "in method 'MapStringVectorString_swap', argument 2 of type "
             "'std::map< std::string,std::vector< std::string,std::allocator< std::string > > > &'"),
            (_module.MapStringVectorString_swap, (w, None), ValueError,
             "invalid null reference in method 'MapStringVectorString_swap', argument 2 of type "
             "'std::map< std::string,std::vector< std::string,std::allocator< std::string > > > &'"),
        ]
        support.check_refusals(self, cases)
        self.assertEqual(w.asdict(), {"k": ("v",)})

    def test_wrong_argument_count_is_the_interpreters_error(self):
        with self.assertRaisesRegex(TypeError, r"MapStringVectorString_size\(\)"):
            _module.MapStringVectorString_size(self.wrapped, 1)

    def test_setitem_value_forms(self):
        w = self.wrapped
        w["s"] = "ab"
        w["t"] = ("x",)
        _module.MapStringVectorString___setitem__(w, "absent")
        self.assertEqual(w.asdict(), {"k": ("v",), "s": ("a", "b"), "t": ("x",)})

    def test_swap_exchanges_contents(self):
        other = MapStringVectorString({"o": []})
        self.wrapped.swap(other)
        self.assertEqual((self.wrapped.asdict(), other.asdict()), ({"o": ()}, {"k": ("v",)}))
        self.wrapped.swap(self.wrapped)
        self.assertEqual(self.wrapped.asdict(), {"o": ()})


def keys_from(iterator):
    return [key for key, _ in iterator]


class PositionTest(unittest.TestCase):
    def setUp(self):
        self.wrapped = MapStringVectorString({"a": ["1"], "b": [], "c": ["3"], "d": []})

    def test_searches(self):
        w = self.wrapped
        self.assertEqual(w.find("b").value(), ("b", ()))
        self.assertTrue(w.find("absent") == w.end())
        self.assertEqual(w.lower_bound("b").value()[0], "b")
        self.assertEqual(w.lower_bound("bb").value()[0], "c")
        self.assertEqual(w.upper_bound("b").value()[0], "c")
        self.assertTrue(w.upper_bound("d") == w.end())
        self.assertTrue(w.lower_bound("") == w.begin())

    def test_erase_at_positions(self):
        w = self.wrapped
        self.assertIsNone(w.erase(w.find("b")))
        self.assertIsNone(w.erase(_module.MapStringVectorString_key_iterator(w)))
        self.assertEqual(w.keys(), ["c", "d"])
        self.assertIsNone(w.erase(w.begin(), w.end()))
        self.assertEqual(w.keys(), [])

    def test_erase_range(self):
        w = self.wrapped
        w.erase(w.find("b"), w.find("d"))
        self.assertEqual(w.keys(), ["a", "d"])
        w.erase(w.end(), w.end())
        w.erase(w.begin(), w.begin())
        self.assertEqual(w.keys(), ["a", "d"])

    def test_misused_positions_are_refused(self):
        w = self.wrapped
        other = MapStringVectorString({"a": ["1"]})
        overload = "Wrong number or type of arguments for overloaded function 'MapStringVectorString_erase'."
        cases = [
            ((w.end(),), ValueError, "in method 'MapStringVectorString_erase', argument 2 is no position of a pair "
                                     "of this map"),
            ((other.begin(),), ValueError, "in method 'MapStringVectorString_erase', argument 2 is no position of a "
                                           "pair of this map"),
            ((w.find("c"), w.find("a")), ValueError, "in method 'MapStringVectorString_erase', argument 3 lies "
                                                     "before argument 2"),
            ((w.end(), w.begin()), ValueError, "in method 'MapStringVectorString_erase', argument 3 lies before "
                                               "argument 2"),
            ((w.begin(), other.end()), ValueError, "in method 'MapStringVectorString_erase', argument 3 is no "
                                                   "position of this map"),
            ((w.rbegin(),), NotImplementedError, overload),
            ((None,), ValueError, "invalid null reference in method 'MapStringVectorString_erase', argument 2 of "
                                  "type '%s'" % KEY),
            ((5,), NotImplementedError, overload),
            ((w.begin(), 1), NotImplementedError, overload),
        ]
        for args, exception, message in cases:
            with self.subTest(args=args):
                with self.assertRaises(exception) as caught:
                    w.erase(*args)
                self.assertTrue(str(caught.exception).startswith(message), str(caught.exception))
        self.assertEqual(w.keys(), ["a", "b", "c", "d"])
        self.assertEqual(other.keys(), ["a"])

    def test_open_iterators_stay_inside_the_map(self):
        w = self.wrapped
        end = w.end()
        with self.assertRaises(StopIteration):
            end.value()
        with self.assertRaises(StopIteration):
            end.incr()
        self.assertEqual(end.decr().value(), ("d", ()))
        begin = w.begin()
        with self.assertRaises(StopIteration):
            begin.decr()
        self.assertEqual(begin.value(), ("a", ("1",)))
        rend = w.rend()
        with self.assertRaises(StopIteration):
            rend.value()
        self.assertEqual(rend.decr().value()[0], "a")
        empty = MapStringVectorString()
        for make in (empty.begin, empty.end, empty.rbegin):
            with self.subTest(make=make):
                with self.assertRaises(StopIteration):
                    make().incr()
                with self.assertRaises(StopIteration):
                    make().decr()

    def test_open_iterators_walk_and_reverse(self):
        w = self.wrapped
        it = w.begin()
        seen = []
        while not it == w.end():
            seen.append(it.value()[0])
            it.incr()
        self.assertEqual(seen, ["a", "b", "c", "d"])
        reverse = w.rbegin()
        self.assertEqual([reverse.next()[0] for _ in range(4)], ["d", "c", "b", "a"])
        self.assertTrue(reverse == w.rend())


class IteratorTest(unittest.TestCase):
    def test_closed_iterators_over_pairs_keys_and_values(self):
        wrapped = MapStringVectorString({"a": ["x"], "b": []})
        self.assertEqual(list(_module.MapStringVectorString_iterator(wrapped)), [("a", ("x",)), ("b", ())])
        self.assertEqual(list(_module.MapStringVectorString_key_iterator(wrapped)), ["a", "b"])
        self.assertEqual(list(_module.MapStringVectorString_value_iterator(wrapped)), [("x",), ()])
        self.assertEqual(list(wrapped), ["a", "b"])
        self.assertIs(type(_module.MapStringVectorString_iterator(wrapped)), SwigPyIterator)

    def test_copies_of_key_iterators_give_keys(self):
        wrapped = MapStringVectorString({"a": ["x"], "b": []})
        keys = _module.MapStringVectorString_key_iterator(wrapped)
        keys.incr()
        self.assertEqual(keys.copy().value(), "b")
        self.assertEqual((keys + 0).value(), "b")
        self.assertEqual(_module.MapStringVectorString_value_iterator(wrapped).copy().value(), ("x",))

    def test_closed_iterator_keeps_map_alive_and_open_does_not(self):
        wrapped = MapStringVectorString({"a": ["x"]})
        alive = weakref.ref(wrapped)
        closed = _module.MapStringVectorString_iterator(wrapped)
        opened = wrapped.begin()
        del wrapped
        gc.collect()
        self.assertIsNotNone(alive())
        self.assertEqual(closed.value(), ("a", ("x",)))
        del closed
        gc.collect()
        self.assertIsNone(alive())
        del opened


class ReleaseTest(unittest.TestCase):
    def test_allocator_release_reports_leak_and_iterators_release_quietly(self):
        out, _ = support.run_python("""
import _module
from module_proxies import MapStringVectorString
m = MapStringVectorString({"a": ["x"]})
iterators = [m.begin(), m.find("a"), _module.MapStringVectorString_iterator(m)]
del iterators
allocator = _module.MapStringVectorString_get_allocator(m)
assert type(allocator).__name__ == "SwigPyObject" and allocator.own()
del allocator
""")
        self.assertEqual(out, "swig/python detected a memory leak of type 'std::allocator< std::pair< std::string "
                              "const,std::vector< std::string,std::allocator< std::string > > > > *', no destructor "
                              "found.\n")

    def test_map_result_before_registration_is_bare(self):
        out, _ = support.run_python("""
import _module
m = _module.new_MapStringVectorString({"a": ["x"]})
assert type(m).__name__ == "SwigPyObject"
it = _module.MapStringVectorString_iterator(m)
assert type(it).__name__ == "SwigPyObject"
assert _module.SwigPyIterator_value(it) == ("a", ("x",))
_module.delete_SwigPyIterator(it)
_module.delete_MapStringVectorString(m)
""")
        self.assertEqual(out, "")


if __name__ == "__main__":
    unittest.main()
