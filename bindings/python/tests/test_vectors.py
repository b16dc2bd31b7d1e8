"""The six vector types against Python's own list, their errors, limits and positions."""

import gc
import unittest
import weakref

import _module
import _peer_a
from module_proxies import (VectorMapStringVectorString, VectorModuleDependencies, VectorModulePackagePtr,
                            VectorModuleProfile, VectorString, VectorVectorVectorModulePackagePtr)

import support

# Five streams of one document give the tokens of the element kinds: a
# package each, and in the first one five profiles and five requirements.
DOCUMENT = "\n---\n".join("name: m%d\nstream: s%d" % (i, i) for i in range(5))
RICH = ("name: rich\nstream: 1\n" + "".join("profile: p%d | profile %d | pkg%d\n" % (i, i, i) for i in range(5)) +
        "".join("requires: dep%d=s%d\n" % (i, i) for i in range(5)))


def address(wrapped):
    return None if wrapped is None else int(getattr(wrapped, "this", wrapped))


class Kind:
    """One vector type: its tokens as Python values and what an element read gives back."""

    default = None

    def __init__(self, cls):
        self.cls = cls
        self.name = cls.__name__

    def prepare(self, test):
        """Makes the tokens for a test; they go when it ends, while the module can still free them."""
        fixed = dict(cls=self.cls, name=self.name)
        test.addCleanup(lambda: (vars(self).clear(), vars(self).update(fixed)))
        self.setup(test)

    def value(self, token):
        """A value argument for token (an index into the tokens)."""
        return self.values[token]

    def item(self, token):
        """An item of a sequence argument for token."""
        return self.value(token)

    def expected(self, token):
        return self.keys[token]


class Strings(Kind):
    default = ""

    def setup(self, test):
        self.values = self.keys = ["a", "b", "c", "d", "e", "f", "g"]

    def key(self, element):
        return element


class Packages(Kind):
    def setup(self, test):
        self.values = [_peer_a.new_Package("name: p%d" % i) for i in range(7)]
        for package in self.values:
            test.addCleanup(_peer_a.delete_Package, package)
        self.keys = [address(package) for package in self.values]

    def key(self, element):
        return address(element)


class Profiles(Kind):
    default = ""

    def setup(self, test):
        self.package = _peer_a.new_Package(RICH)
        test.addCleanup(_peer_a.delete_Package, self.package)
        self.values = list(_peer_a.Package_profiles(self.package)) * 2
        self.keys = [_peer_a.Profile_name(profile) for profile in self.values]

    def key(self, element):
        return _peer_a.Profile_name(element)


class Dependencies(Kind):
    default = ()

    def setup(self, test):
        self.package = _peer_a.new_Package(RICH)
        test.addCleanup(_peer_a.delete_Package, self.package)
        self.values = list(_peer_a.Package_dependencies(self.package)) * 2
        self.keys = [self.key(dependencies) for dependencies in self.values]

    def key(self, element):
        return tuple(tuple(sorted(entry.items())) for entry in _peer_a.Dependencies_requires(element))


class Maps(Kind):
    default = ()

    def setup(self, test):
        self.values = [{"k%d" % i: ["v%d" % i, "w"]} for i in range(7)]
        self.keys = [self.key(value) for value in self.values]

    def key(self, element):
        items = element.items() if isinstance(element, dict) else element.asdict().items()
        return tuple(sorted((key, tuple(value)) for key, value in items))


class PackageTables(Kind):
    """Values are wrapped inner tables (front of a holder vector); sequence items are nested lists."""

    default = ()

    def setup(self, test):
        self.packages = [_peer_a.new_Package("name: t%d" % i) for i in range(7)]
        for package in self.packages:
            test.addCleanup(_peer_a.delete_Package, package)
        self.nested = [[[self.packages[i]], [self.packages[(i + 1) % 7], None]] for i in range(7)]
        self.holders = [VectorVectorVectorModulePackagePtr([table]) for table in self.nested]
        self.values = [holder.front() for holder in self.holders]
        self.keys = [self.key(table) for table in self.nested]

    def item(self, token):
        return self.nested[token]

    def key(self, element):
        if not isinstance(element, (list, tuple)):
            element = _peer_a.to_package_table(element)[0]
        return tuple(tuple(address(package) for package in row) for row in element)


KINDS = [Packages(VectorModulePackagePtr), PackageTables(VectorVectorVectorModulePackagePtr),
         Profiles(VectorModuleProfile), Dependencies(VectorModuleDependencies), Strings(VectorString),
         Maps(VectorMapStringVectorString)]


def at(vector, index):
    """An open iterator at index, made by stepping from begin."""
    return vector.begin() + index if index else vector.begin()


def walk_back(vector):
    """The elements from rbegin to rend, read through the reverse iterators."""
    result, position, end = [], vector.rbegin(), vector.rend()
    while position != end:
        result.append(position.value())
        position.incr()
    return result


def on_list(reference, operation, kind):
    """The operation on Python's list of expected keys."""
    name, *args = operation
    if name == "get":
        return reference[args[0]]
    if name == "set":
        reference[args[0]] = kind.expected(args[1])
    elif name == "set_slice":
        reference[args[0]] = [kind.expected(token) for token in args[1]]
    elif name == "set_self":
        reference[args[0]] = list(reference)
    elif name == "del":
        del reference[args[0]]
    elif name == "get_slice":
        return reference[args[0]]
    elif name == "pop":
        return reference.pop()
    elif name in ("append", "push_back"):
        reference.append(kind.expected(args[0]))
    elif name == "pop_back":
        reference.pop()
    elif name == "insert":
        reference.insert(args[0], kind.expected(args[1]))
        return reference[args[0]]
    elif name == "insert_n":
        reference[args[0]:args[0]] = [kind.expected(args[2])] * args[1]
    elif name == "erase":
        del reference[args[0]]
        return reference[args[0]] if args[0] < len(reference) else "end"
    elif name == "erase_range":
        del reference[args[0]:args[1]]
        return reference[args[0]] if args[0] < len(reference) else "end"
    elif name == "front":
        return reference[0]
    elif name == "back":
        return reference[-1]
    elif name == "iterate":
        return list(reference)
    elif name == "walk_back":
        return list(reversed(reference))
    elif name == "len":
        return len(reference)
    elif name == "bool":
        return bool(reference)
    elif name == "resize":
        fill = kind.default if len(args) == 1 else kind.expected(args[1])
        reference[args[0]:] = []
        reference.extend([fill] * (args[0] - len(reference)))
    elif name == "assign":
        reference[:] = [kind.expected(args[1])] * args[0]
    elif name == "clear":
        reference.clear()
    elif name == "reserve":
        pass
    else:
        raise AssertionError(name)
    return None


def on_vector(vector, operation, kind):
    """The same operation on the wrapped vector, results turned into keys."""
    name, *args = operation
    if name == "get":
        return kind.key(vector[args[0]])
    if name == "set":
        vector[args[0]] = kind.value(args[1])
    elif name == "set_slice":
        vector[args[0]] = [kind.item(token) for token in args[1]]
    elif name == "set_self":
        vector[args[0]] = vector
    elif name == "del":
        del vector[args[0]]
    elif name == "get_slice":
        part = vector[args[0]]
        if type(part) is not kind.cls:
            raise AssertionError("slice read gave %r" % (part,))
        return [kind.key(part[i]) for i in range(len(part))]
    elif name == "pop":
        return kind.key(vector.pop())
    elif name in ("append", "push_back"):
        getattr(vector, name)(kind.value(args[0]))
    elif name == "pop_back":
        vector.pop_back()
    elif name == "insert":
        return kind.key(vector.insert(at(vector, args[0]), kind.value(args[1])).value())
    elif name == "insert_n":
        vector.insert(at(vector, args[0]), args[1], kind.value(args[2]))
    elif name in ("erase", "erase_range"):
        first = at(vector, args[0])
        following = vector.erase(first) if name == "erase" else vector.erase(first, at(vector, args[1]))
        return "end" if following == vector.end() else kind.key(following.value())
    elif name == "front":
        return kind.key(vector.front())
    elif name == "back":
        return kind.key(vector.back())
    elif name == "iterate":
        return [kind.key(element) for element in vector]
    elif name == "walk_back":
        return [kind.key(element) for element in walk_back(vector)]
    elif name == "len":
        return len(vector)
    elif name == "bool":
        return bool(vector)
    elif name == "resize":
        vector.resize(args[0], *[kind.value(token) for token in args[1:]])
    elif name == "assign":
        vector.assign(args[0], kind.value(args[1]))
    elif name == "clear":
        capacity = vector.capacity()
        vector.clear()
        if vector.capacity() != capacity:
            raise AssertionError("clear changed the capacity")
    elif name == "reserve":
        vector.reserve(args[0])
        if vector.capacity() < args[0]:
            raise AssertionError("reserve left capacity %d" % vector.capacity())
    else:
        raise AssertionError(name)
    return None


# Steps run on a vector of tokens 0..4 and on a list; results, raised
# exception types and contents must agree after every step.
OPERATIONS = [
    ("len",), ("bool",), ("iterate",), ("walk_back",), ("front",), ("back",),
    ("get", 0), ("get", 4), ("get", -1), ("get", -5), ("get", 5), ("get", -6), ("get", True),
    ("get_slice", slice(1, 3)), ("get_slice", slice(-2, None)), ("get_slice", slice(None, None, -1)),
    ("get_slice", slice(5, None)), ("get_slice", slice(7, 9)), ("get_slice", slice(10, 0, -1)),
    ("get_slice", slice(0, 5, 2)), ("get_slice", slice(4, None, -2)), ("get_slice", slice(-100, 100, 3)),
    ("get_slice", slice(None, None, 0)),
    ("set", 0, 5), ("set", -1, 6), ("set", 5, 0),
    ("set_slice", slice(0, 2), [1, 0]), ("set_slice", slice(1, 2), [2, 3, 4]), ("set_slice", slice(0, 4), [5]),
    ("set_slice", slice(7, 9), [6]), ("set_slice", slice(3, 1), [0]), ("set_slice", slice(None, None, -1), [0, 1, 2, 3, 4]),
    ("set_slice", slice(0, 5, 2), [6, 6]), ("set_slice", slice(0, 5, 2), [6, 5, 6]), ("set_slice", slice(None, None, 0), []),
    ("set_self", slice(1, 2)), ("set_self", slice(None, None, -1)), ("set_self", slice(0, 0)),
    ("len",), ("iterate",),
    ("del", 0), ("del", -1), ("del", 100), ("del", slice(1, 3)), ("del", slice(None, None, -2)),
    ("del", slice(None, None, 0)), ("iterate",),
    ("append", 0), ("push_back", 1), ("pop",), ("pop_back",), ("insert", 0, 2), ("insert", 1, 3),
    ("insert_n", 0, 2, 4), ("insert_n", 1, 0, 4), ("erase", 0), ("erase_range", 1, 3), ("erase_range", 1, 1),
    ("iterate",), ("walk_back",),
    ("resize", 6), ("resize", 8, 5), ("resize", 2), ("reserve", 20), ("len",), ("iterate",),
    ("assign", 3, 6), ("iterate",), ("clear",), ("len",), ("bool",),
    ("front",), ("back",), ("pop",), ("pop_back",), ("get", 0), ("get_slice", slice(-1, -1, -1)),
    ("del", slice(None, None, 0)), ("iterate",), ("walk_back",),
]


class AgainstListTest(unittest.TestCase):
    def run_steps(self, kind, steps):
        kind.prepare(self)
        vector = kind.cls([kind.item(token) for token in range(5)])
        reference = [kind.expected(token) for token in range(5)]
        for step in steps:
            with self.subTest(kind=kind.name, step=step):
                try:
                    expected = on_list(reference, step, kind)
                except (IndexError, ValueError) as error:
                    with self.assertRaises(type(error)):
                        on_vector(vector, step, kind)
                else:
                    self.assertEqual(on_vector(vector, step, kind), expected)
                self.assertEqual([kind.key(vector[i]) for i in range(len(vector))], reference)

    def test_every_type_behaves_as_a_list(self):
        for kind in KINDS:
            self.run_steps(kind, OPERATIONS)

    def test_swap_exchanges_contents(self):
        for kind in KINDS:
            with self.subTest(kind=kind.name):
                kind.prepare(self)
                first = kind.cls([kind.item(0), kind.item(1)])
                second = kind.cls([kind.item(2)])
                first.swap(second)
                self.assertEqual([kind.key(e) for e in first], [kind.expected(2)])
                self.assertEqual([kind.key(e) for e in second], [kind.expected(0), kind.expected(1)])
                first.swap(first)
                self.assertEqual([kind.key(e) for e in first], [kind.expected(2)])


P = "std::vector< std::string >"
SIZE = P + "::size_type"
VALUE = P + "::value_type const &"
DIFFERENCE = P + "::difference_type"
Q = "std::vector< std::string,std::allocator< std::string > >"


def overload(function, *prototypes):
    return ("Wrong number or type of arguments for overloaded function '%s'.\n"
            "  Possible C/C++ prototypes are:\n" % function + "".join("    %s\n" % p for p in prototypes))


NEW_MESSAGE = overload("new_VectorString", P + "::vector()", P + "::vector(" + P + " const &)",
                       P + "::vector(" + SIZE + ")", P + "::vector(" + SIZE + "," + VALUE + ")")
RESIZE_MESSAGE = overload("VectorString_resize", P + "::resize(" + SIZE + ")",
                          P + "::resize(" + SIZE + "," + VALUE + ")")
INSERT_MESSAGE = overload("VectorString_insert", P + "::insert(" + P + "::iterator," + VALUE + ")",
                          P + "::insert(" + P + "::iterator," + SIZE + "," + VALUE + ")")
ERASE_MESSAGE = overload("VectorString_erase", P + "::erase(" + P + "::iterator)",
                         P + "::erase(" + P + "::iterator," + P + "::iterator)")
GETITEM_MESSAGE = overload("VectorString___getitem__", P + "::__getitem__(PySliceObject *)",
                           P + "::__getitem__(" + DIFFERENCE + ") const")


def argument_error(function, number, text):
    return "in method '%s', argument %d of type '%s'" % (function, number, text)


def null_error(function, number, text):
    return "invalid null reference " + argument_error(function, number, text)


class StringVectorMessageTest(unittest.TestCase):
    def setUp(self):
        self.v = VectorString(["a", "b", "c", "d", "e"])

    def test_construction_forms(self):
        cases = [((), []), ((3,), ["", "", ""]), ((True,), [""]), ((["a", "b"],), ["a", "b"]),
                 ((("a", "b"),), ["a", "b"]), (("ab",), ["a", "b"]), ((2, "x"), ["x", "x"]),
                 ((VectorString(["q"]),), ["q"])]
        for args, expected in cases:
            with self.subTest(args=args):
                vector = VectorString(*args)
                self.assertEqual(list(vector), expected)
                self.assertEqual(vector.capacity(), len(expected))

    def test_refusals(self):
        v = self.v
        S = _module
        support.check_refusals(self, [
            (S.new_VectorString, (-1,), NotImplementedError, NEW_MESSAGE),
            (S.new_VectorString, (2 ** 32,), NotImplementedError, NEW_MESSAGE),
            (S.new_VectorString, (1.5,), NotImplementedError, NEW_MESSAGE),
            (S.new_VectorString, (["a", 1],), NotImplementedError, NEW_MESSAGE),
            (S.new_VectorString, (1, 2, 3), NotImplementedError, NEW_MESSAGE),
            (S.new_VectorString, (None,), ValueError, null_error("new_VectorString", 1, P + " const &")),
            (S.new_VectorString, (2, None), ValueError, null_error("new_VectorString", 2, VALUE)),
            (S.VectorString_swap, (v, ["a"]), TypeError, argument_error("VectorString_swap", 2, P + " &")),
            (S.VectorString_swap, (v, None), ValueError, null_error("VectorString_swap", 2, P + " &")),
            (S.VectorString_reserve, (v, -1), OverflowError, argument_error("VectorString_reserve", 2, SIZE)),
            (S.VectorString_reserve, (v, 2 ** 32), OverflowError, argument_error("VectorString_reserve", 2, SIZE)),
            (S.VectorString_reserve, (v, "1"), TypeError, argument_error("VectorString_reserve", 2, SIZE)),
            (S.VectorString_resize, (v, -1), NotImplementedError, RESIZE_MESSAGE),
            (S.VectorString_resize, (["a"], 2), TypeError, argument_error("VectorString_resize", 1, P + " *")),
            (S.VectorString_push_back, (v, None), ValueError, null_error("VectorString_push_back", 2, VALUE)),
            (S.VectorString_push_back, (v, 1), TypeError, argument_error("VectorString_push_back", 2, VALUE)),
            (S.VectorString_assign, (v, -1, "x"), OverflowError, argument_error("VectorString_assign", 2, SIZE)),
            (S.VectorString_size, (["a"],), TypeError, argument_error("VectorString_size", 1, P + " const *")),
            (S.VectorString_size, (None,), ValueError, null_error("VectorString_size", 1, P + " const *")),
            (S.VectorString___getitem__, (None, 0), ValueError,
             null_error("VectorString___getitem__", 1, P + " const *")),
            (S.VectorString_erase, (None, S.VectorString_begin(v)), ValueError,
             null_error("VectorString_erase", 1, P + " *")),
            (S.VectorString_erase, (v, S.VectorString_rbegin(v)), NotImplementedError, ERASE_MESSAGE),
            (S.VectorString_erase, (v, None), NotImplementedError, ERASE_MESSAGE),
            (S.VectorString_insert, (v, S.VectorString_begin(v), -1, "x"), NotImplementedError, INSERT_MESSAGE),
            (S.VectorString_insert, (v, S.VectorString_begin(v), None), ValueError,
             null_error("VectorString_insert", 3, VALUE)),
            (S.VectorString___getitem__, (v, "a"), NotImplementedError, GETITEM_MESSAGE),
            (S.VectorString___getitem__, (v, 2 ** 31), NotImplementedError, GETITEM_MESSAGE),
            (S.VectorString___getitem__, (["a"], 0), TypeError,
             argument_error("VectorString___getitem__", 1, P + " const *")),
            (S.VectorString___getslice__, (v, 2 ** 31, 3), OverflowError,
             argument_error("VectorString___getslice__", 2, DIFFERENCE)),
            (S.VectorString___setitem__, (v, 0, None), ValueError, null_error("VectorString___setitem__", 3, VALUE)),
            (S.VectorString___setitem__, (v, slice(0, 1), None), ValueError,
             null_error("VectorString___setitem__", 3, Q + " const &")),
            (S.VectorString___setitem__, (v, 5, "x"), IndexError, "index out of range"),
            (S.VectorString___getitem__, (v, -6), IndexError, "index out of range"),
            (S.VectorString___getitem__, (v, slice(None, None, 0)), ValueError, "slice step cannot be zero"),
            (S.VectorString___setitem__, (v, slice(0, 5, 2), ["x", "y"]), ValueError,
             "attempt to assign sequence of size 2 to extended slice of size 3"),
            (S.VectorString___delitem__, (v, slice(None, None, 0)), ValueError, "slice step cannot be zero"),
            (S.VectorString_pop, (VectorString(),), IndexError, "pop from empty container"),
            (S.VectorString_pop_back, (VectorString(),), IndexError, "pop from empty container"),
        ])
        self.assertEqual(list(v), ["a", "b", "c", "d", "e"])

    def test_wrong_argument_counts_are_the_interpreters(self):
        for function, args in [(_module.VectorString_size, ()), (_module.VectorString_front, (self.v, 1)),
                               (_module.VectorString_swap, (self.v,))]:
            with self.subTest(function=function.__name__):
                with self.assertRaises(TypeError):
                    function(*args)
        with self.assertRaises(NotImplementedError):
            _module.VectorString_resize(self.v)

    def test_explicit_position_slices(self):
        S = _module
        self.assertEqual(list(VectorString(S.VectorString___getslice__(self.v, -2, 5))), list("abcde"))
        S.VectorString___setslice__(self.v, 1, 3)
        self.assertEqual(list(self.v), ["a", "d", "e"])
        S.VectorString___setslice__(self.v, 1, 1, ["x", "y"])
        self.assertEqual(list(self.v), ["a", "x", "y", "d", "e"])
        S.VectorString___delslice__(self.v, 1, 100)
        self.assertEqual(list(self.v), ["a"])
        S.VectorString___setitem__(self.v, slice(0, 1))
        self.assertEqual(list(self.v), [])

    def test_front_of_empty_vector_is_an_index_error(self):
        for name in ("front", "back"):
            with self.subTest(name=name):
                with self.assertRaises(IndexError):
                    getattr(VectorString(), name)()

    def test_front_is_a_copy(self):
        first = self.v.front()
        self.v[0] = "z"
        self.assertEqual(first, "a")


class SliceObjectTest(unittest.TestCase):
    def test_slice_members_beyond_32_bits_or_not_ints_are_refused(self):
        v = VectorString(["a", "b", "c"])
        cases = [(slice(1, 2 ** 70), OverflowError), (slice(-2 ** 31 - 1, 2), OverflowError),
                 (slice(None, None, 2 ** 31), OverflowError), (slice("a", None), TypeError),
                 (slice(None, 1.5), TypeError), (slice(None, None, "x"), TypeError)]
        for index, exception in cases:
            for operation in (lambda: v[index], lambda: v.__setitem__(index, ["q"]), lambda: v.__delitem__(index)):
                with self.subTest(index=index):
                    with self.assertRaises(exception):
                        operation()
        self.assertEqual(list(v), ["a", "b", "c"])

    def test_32_bit_members_at_the_limits_are_clamped(self):
        v = VectorString(["a", "b", "c"])
        self.assertEqual(list(v[-2 ** 31:2 ** 31 - 1]), ["a", "b", "c"])
        self.assertEqual(list(v[2 ** 31 - 1:-2 ** 31:-1]), ["c", "b", "a"])


class LimitTest(unittest.TestCase):
    """Largest element counts of the 32-bit target."""

    LIMITS = [(VectorModulePackagePtr, 536870911), (VectorVectorVectorModulePackagePtr, 178956970),
              (VectorModuleProfile, 536870911), (VectorModuleDependencies, 536870911), (VectorString, 89478485),
              (VectorMapStringVectorString, 89478485)]

    def test_counts_beyond_the_largest_are_refused_without_change(self):
        for cls, limit in self.LIMITS:
            name = cls.__name__
            with self.subTest(name=name):
                new = getattr(_module, "new_" + name)
                for args in [(limit + 1,)]:
                    with self.assertRaises(RuntimeError) as caught:
                        new(*args)
                    self.assertEqual(str(caught.exception), "cannot create std::vector larger than max_size()")
                vector = cls()
                vector.resize(0)
                for operation, text in [(lambda: vector.reserve(limit + 1), "vector::reserve"),
                                        (lambda: vector.resize(limit + 1), "vector::_M_default_append"),
                                        (lambda: vector.resize(limit + 1, vector_value(cls)), "vector::_M_fill_insert"),
                                        (lambda: vector.assign(limit + 1, vector_value(cls)),
                                         "cannot create std::vector larger than max_size()"),
                                        (lambda: vector.insert(vector.begin(), limit + 1, vector_value(cls)),
                                         "vector::_M_fill_insert")]:
                    with self.assertRaises(RuntimeError) as caught:
                        operation()
                    self.assertEqual(str(caught.exception), text)
                self.assertEqual(len(vector), 0)

    def test_string_vector_limit_from_the_spec_example(self):
        with self.assertRaises(RuntimeError):
            _module.new_VectorString(10 ** 8)


# Vectors whose front vector_value hands out: an element reference does not keep its vector alive.
_VALUE_HOLDERS = []


def vector_value(cls):
    """A value argument accepted by every type's value conversion."""
    if cls is VectorString:
        return "x"
    if cls is VectorMapStringVectorString:
        return {}
    if cls is VectorModulePackagePtr:
        return None
    holder = cls(1)
    _VALUE_HOLDERS.append(holder)
    return holder.front()


class PositionTest(unittest.TestCase):
    """Positions must lie within the vector given as argument 1."""

    def setUp(self):
        self.v = VectorString(["a", "b", "c"])
        self.other = VectorString(["x", "y"])

    def test_positions_of_other_vectors_or_past_the_end_are_refused(self):
        v, other = self.v, self.other
        cases = [
            lambda: v.erase(other.begin()),
            lambda: v.erase(v.end()),
            lambda: v.erase(v.begin(), other.end()),
            lambda: v.erase(v.end(), v.begin()),
            lambda: v.insert(other.begin(), "q"),
            lambda: v.insert(v.end() + 1, "q"),
            lambda: v.insert(other.end(), 2, "q"),
        ]
        for number, case in enumerate(cases):
            with self.subTest(case=number):
                with self.assertRaises(ValueError):
                    case()
        self.assertEqual(list(v), ["a", "b", "c"])
        self.assertEqual(list(other), ["x", "y"])

    def test_position_into_replaced_storage_is_refused(self):
        position = self.v.begin()
        self.v.reserve(100)
        with self.assertRaises(ValueError):
            self.v.erase(position)
        self.assertEqual(list(self.v), ["a", "b", "c"])

    def test_insert_and_erase_results(self):
        inserted = self.v.insert(self.v.end(), "z")
        self.assertEqual(inserted.value(), "z")
        self.assertIsNone(self.v.insert(self.v.begin(), 2, "x"))
        self.assertEqual(list(self.v), ["x", "x", "a", "b", "c", "z"])
        self.assertEqual(self.v.erase(self.v.begin()).value(), "x")
        end = self.v.erase(self.v.begin(), self.v.end())
        self.assertTrue(end == self.v.end())
        self.assertEqual(len(self.v), 0)

    def test_only_the_closed_iterator_keeps_the_vector_alive(self):
        vector = VectorString(["a"])
        alive = weakref.ref(vector)
        iterator = vector.iterator()
        del vector
        gc.collect()
        self.assertIsNotNone(alive())
        self.assertEqual(list(iterator), ["a"])
        del iterator
        gc.collect()
        self.assertIsNone(alive())
        vector = VectorString(["a"])
        alive = weakref.ref(vector)
        begin = vector.begin()
        del vector
        gc.collect()
        self.assertIsNone(alive())
        del begin


class ElementKindTest(unittest.TestCase):
    def setUp(self):
        self.package = _peer_a.new_Package(RICH)
        self.addCleanup(_peer_a.delete_Package, self.package)

    def test_package_vector_stores_null_pointers(self):
        vector = VectorModulePackagePtr(3, None)
        self.assertEqual(list(vector), [None, None, None])
        vector[1] = self.package
        self.assertEqual(address(vector[1]), address(self.package))
        vector[1] = None
        self.assertIsNone(vector.front())
        self.assertIsNone(vector.pop())

    def test_profile_read_refers_into_the_vector_while_pop_copies(self):
        profiles = _peer_a.Package_profiles(self.package)
        vector = VectorModuleProfile(list(profiles[:2]))
        first = vector[0]
        front = vector.front()
        vector[0] = profiles[3]
        self.assertEqual(_peer_a.Profile_name(first), "p3")
        self.assertEqual(_peer_a.Profile_name(front), "p3")
        popped = vector.pop()
        self.assertTrue(popped.this.own())
        self.assertFalse(first.this.own())
        vector.push_back(profiles[4])
        self.assertEqual(_peer_a.Profile_name(popped), "p1")
        self.assertEqual([_peer_a.Profile_name(p) for p in VectorModuleProfile(2)], ["", ""])

    def test_table_values_only_as_wrapped_inner_tables(self):
        table = VectorVectorVectorModulePackagePtr([[[self.package]], []])
        self.assertEqual(len(table), 2)
        with self.assertRaises(TypeError) as caught:
            table.push_back([[self.package]])
        self.assertEqual(str(caught.exception), argument_error(
            "VectorVectorVectorModulePackagePtr_push_back", 2,
            "std::vector< std::vector< std::vector< libsorn::ModulePackage * > > >::value_type const &"))
        with self.assertRaises(NotImplementedError):
            table[0] = [[self.package]]
        table.push_back(table.front())
        table.push_back(table.front())
        self.assertEqual([len(_peer_a.to_package_table(row)[0]) for row in table], [1, 0, 1, 1])
        table[0:1] = [[[self.package, None]]]
        row, = _peer_a.to_package_table(table[0])[0]
        self.assertEqual([address(package) for package in row], [address(self.package), None])

    def test_map_vector_values(self):
        maps = VectorMapStringVectorString()
        maps.push_back({"k": ["a", "b"]})
        with self.assertRaises(TypeError):
            maps.push_back(["k"])
        front = maps.front()
        maps[0] = {"other": []}
        self.assertEqual(front.asdict(), {"k": ("a", "b")})

    def test_allocator_is_a_bare_object_that_leaks(self):
        stdout, _ = support.run_python(
            "import _module\n"
            "v = _module.new_VectorString()\n"
            "a = _module.VectorString_get_allocator(v)\n"
            "print(type(a).__name__)\n"
            "del a\n"
            "_module.delete_VectorString(v)\n")
        self.assertEqual(stdout, "SwigPyObject\nswig/python detected a memory leak of type "
                                 "'std::allocator< std::string > *', no destructor found.\n")

    def test_delete_of_none_deletes_nothing(self):
        for kind in KINDS:
            with self.subTest(kind=kind.name):
                self.assertIsNone(getattr(_module, "delete_" + kind.name)(None))


class MethodTableTest(unittest.TestCase):
    SUFFIXES = ["_iterator", "___nonzero__", "___bool__", "___len__", "___getslice__", "___setslice__",
                "___delslice__", "___delitem__", "___getitem__", "___setitem__", "_pop", "_append", "_empty", "_size",
                "_swap", "_begin", "_end", "_rbegin", "_rend", "_clear", "_get_allocator", "_pop_back", "_erase",
                None, "_push_back", "_front", "_back", "_assign", "_resize", "_insert", "_reserve", "_capacity",
                "delete", "_swigregister"]

    def test_each_type_has_its_34_functions(self):
        for kind in KINDS:
            for suffix in self.SUFFIXES:
                name = ("new_" + kind.name if suffix is None else "delete_" + kind.name if suffix == "delete"
                        else kind.name + suffix)
                with self.subTest(name=name):
                    self.assertTrue(callable(getattr(_module, name)))


if __name__ == "__main__":
    unittest.main()
