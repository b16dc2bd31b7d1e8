"""SwigPyIterator: the iterator protocol, stepping, comparison, ownership and errors."""

import textwrap
import unittest

import _module
from module_proxies import MapStringVectorString, SwigPyIterator

import support

INCR_MESSAGE = ("Wrong number or type of arguments for overloaded function 'SwigPyIterator_incr'.\n"
                "  Possible C/C++ prototypes are:\n"
                "    swig::SwigPyIterator::incr(size_t)\n"
                "    swig::SwigPyIterator::incr()\n")
DECR_MESSAGE = INCR_MESSAGE.replace("incr", "decr")


def three_keys():
    return MapStringVectorString({"a": ["x"], "b": [], "c": ["y", "z"]})


class ProtocolTest(unittest.TestCase):
    def setUp(self):
        self.wrapped = three_keys()
        self.keys = _module.MapStringVectorString_key_iterator(self.wrapped)

    def test_yields_each_element_once_then_stops(self):
        self.assertEqual([next(self.keys) for _ in range(3)], ["a", "b", "c"])
        with self.assertRaises(StopIteration) as caught:
            next(self.keys)
        self.assertIsNone(caught.exception.value)
        with self.assertRaises(StopIteration):
            self.keys.value()
        self.assertIs(type(self.keys.decr()), SwigPyIterator)
        self.assertEqual(self.keys.value(), "c")

    def test_next_at_last_element_leaves_iterator_at_end(self):
        self.keys.incr(2)
        self.assertEqual(self.keys.next(), "c")
        with self.assertRaises(StopIteration):
            self.keys.next()

    def test_incr_past_end_moves_to_end_then_stops(self):
        self.keys.incr(2)
        with self.assertRaises(StopIteration):
            self.keys.incr(3)
        with self.assertRaises(StopIteration):
            self.keys.value()
        self.assertEqual(self.keys.decr(1).value(), "c")

    def test_previous_at_first_element_stops_without_moving(self):
        with self.assertRaises(StopIteration):
            self.keys.previous()
        self.assertEqual(self.keys.value(), "a")
        self.keys.incr()
        self.assertEqual(self.keys.previous(), "a")

    def test_zero_steps_change_nothing_even_at_an_end(self):
        self.keys.incr(0)
        self.keys.decr(0)
        self.assertEqual(self.keys.value(), "a")

    def test_empty_range_stops_at_once(self):
        empty = MapStringVectorString()
        for step in ("value", "incr", "decr", "next", "previous"):
            with self.subTest(step=step):
                with self.assertRaises(StopIteration):
                    getattr(_module.MapStringVectorString_iterator(empty), step)()

    def test_advance_moves_both_ways(self):
        self.assertEqual(self.keys.advance(2).value(), "c")
        self.assertEqual(self.keys.advance(-1).value(), "b")
        self.assertEqual(self.keys.advance(0).value(), "b")
        with self.assertRaises(StopIteration):
            self.keys.advance(-5)

    def test_incr_and_decr_return_lent_objects_of_the_same_iterator(self):
        moved = self.keys.incr()
        self.assertEqual(int(moved.this), int(self.keys.this))
        self.assertIs(moved.this.own(), False)
        self.assertIs(self.keys.this.own(), True)


class OperatorTest(unittest.TestCase):
    def setUp(self):
        self.wrapped = three_keys()

    def test_add_returns_moved_owning_copy(self):
        first = self.wrapped.begin()
        later = first + 2
        self.assertEqual(later.value()[0], "c")
        self.assertEqual(first.value()[0], "a")
        self.assertNotEqual(int(later.this), int(first.this))
        self.assertIs(later.this.own(), True)
        self.assertTrue((first + 0) == first)
        self.assertTrue((first - 0) == first)

    def test_subtract_steps_and_distances(self):
        begin, end = self.wrapped.begin(), self.wrapped.end()
        self.assertEqual(end - begin, 3)
        self.assertEqual(begin.distance(end), 3)
        self.assertEqual(begin - begin, 0)
        self.assertEqual((end - 1).value()[0], "c")
        self.assertEqual((end - 3).value()[0], "a")
        self.assertEqual((begin - -2).value()[0], "c")

    def test_subtract_from_first_of_closed_range_stops(self):
        closed = _module.MapStringVectorString_iterator(self.wrapped)
        with self.assertRaises(StopIteration):
            closed - 1
        with self.assertRaises(StopIteration):
            closed + 4

    def test_subtract_of_other_objects_is_not_implemented(self):
        begin = self.wrapped.begin()
        for other in ("x", 1.5, 2**40, [1]):
            with self.subTest(other=other):
                self.assertIs(_module.SwigPyIterator___sub__(begin, other), NotImplemented)
        self.assertIs(_module.SwigPyIterator___sub__(begin), NotImplemented)
        self.assertIs(_module.SwigPyIterator___sub__(5, 1), NotImplemented)
        with self.assertRaises(TypeError):
            begin - "x"

    def test_in_place_operators_move_ownership(self):
        keys = _module.MapStringVectorString_key_iterator(self.wrapped)
        original = keys
        keys += 1
        self.assertIsNot(keys, original)
        self.assertEqual(int(keys.this), int(original.this))
        self.assertIs(original.this.own(), False)
        self.assertIs(keys.this.own(), True)
        self.assertEqual(keys.value(), "b")
        keys -= 1
        self.assertEqual(keys.value(), "a")
        keys -= -2
        self.assertEqual(keys.value(), "c")

    def test_failed_in_place_step_keeps_ownership(self):
        keys = _module.MapStringVectorString_key_iterator(self.wrapped)
        with self.assertRaises(StopIteration):
            _module.SwigPyIterator___iadd__(keys, 5)
        self.assertIs(keys.this.own(), True)
        # The places already moved stay moved: the iterator stands at the end.
        self.assertEqual(keys.decr().value(), "c")

    def test_equality(self):
        w = self.wrapped
        self.assertTrue(w.begin() == _module.MapStringVectorString_iterator(w))
        self.assertTrue(w.begin() == _module.MapStringVectorString_key_iterator(w))
        self.assertTrue(w.begin() != w.end())
        self.assertFalse(w.begin() != w.begin())
        self.assertTrue(w.find("b") == w.begin() + 1)


class ComparisonAcrossKindsTest(unittest.TestCase):
    def test_forward_against_reverse_is_bad_iterator_type(self):
        w = three_keys()
        forward, reverse = w.begin(), w.rbegin()
        for compare in (_module.SwigPyIterator_equal, _module.SwigPyIterator___eq__, _module.SwigPyIterator___ne__,
                        _module.SwigPyIterator_distance, _module.SwigPyIterator___sub__):
            with self.subTest(compare=compare.__name__):
                with self.assertRaises(RuntimeError) as caught:
                    compare(forward, reverse)
                self.assertIs(type(caught.exception), RuntimeError)
                (value,) = caught.exception.args
                self.assertEqual(type(value).__name__, "SwigPyObject")
                self.assertIn("'std::invalid_argument *'", repr(value))
                self.assertIs(value.own(), True)

    def test_distance_that_cannot_be_walked_is_refused(self):
        w = three_keys()
        other = three_keys()
        cases = [(w.end(), w.begin()), (w.find("c"), w.find("a")), (w.begin(), other.begin()),
                 (w.rend(), w.rbegin())]
        for first, second in cases:
            with self.subTest(first=first):
                with self.assertRaises(RuntimeError):
                    first.distance(second)
        self.assertEqual(w.rbegin().distance(w.rend()), 3)

    def test_registered_class_is_raised_with_the_exception_text(self):
        out, _ = support.run_python(textwrap.dedent("""
            import _module, _peer_a
            from module_proxies import MapStringVectorString

            class BadIterator(Exception):
                __swig_destroy__ = _peer_a.delete_InvalidArgument

            _peer_a.InvalidArgument_swigregister(BadIterator)
            w = MapStringVectorString({"a": []})
            texts = []
            for first, second in ((w.begin(), w.rend()), (w.end(), w.begin())):
                try:
                    first.distance(second)
                except BadIterator as error:
                    texts.append(_peer_a.InvalidArgument_what(error))
            print(texts)
        """))
        self.assertEqual(out, "['bad iterator type', 'iterator cannot reach the other position']\n")

    def test_unregistered_exception_value_is_released_without_leak(self):
        out, _ = support.run_python(textwrap.dedent("""
            import _module
            from module_proxies import MapStringVectorString
            w = MapStringVectorString({"a": []})
            for _ in range(3):
                try:
                    w.begin() == w.rbegin()
                except RuntimeError:
                    pass
        """))
        self.assertEqual(out, "")


class ArgumentErrorTest(unittest.TestCase):
    def setUp(self):
        self.wrapped = three_keys()
        self.begin = self.wrapped.begin()

    def test_refused_arguments(self):
        b = self.begin
        cases = [
            (_module.SwigPyIterator_value, (5,), TypeError,
             "in method 'SwigPyIterator_value', argument 1 of type 'swig::SwigPyIterator const *'"),
            (_module.SwigPyIterator_value, (self.wrapped,), TypeError,
             "in method 'SwigPyIterator_value', argument 1 of type 'swig::SwigPyIterator const *'"),
            (_module.SwigPyIterator_value, (None,), ValueError,
             "invalid null reference in method 'SwigPyIterator_value', argument 1 of type "
             "'swig::SwigPyIterator const *'"),
            (_module.SwigPyIterator_next, (None,), ValueError,
             "invalid null reference in method 'SwigPyIterator_next', argument 1 of type 'swig::SwigPyIterator *'"),
            (_module.SwigPyIterator___eq__, (b, None), ValueError,
             "invalid null reference in method 'SwigPyIterator___eq__', argument 2 of type "
             "'swig::SwigPyIterator const &'"),
            (_module.SwigPyIterator_distance, (b, 1), TypeError,
             "in method 'SwigPyIterator_distance', argument 2 of type 'swig::SwigPyIterator const &'"),
            (_module.SwigPyIterator___sub__, (b, None), ValueError,
             "invalid null reference in method 'SwigPyIterator___sub__', argument 2 of type "
             "'swig::SwigPyIterator const &'"),
            (_module.SwigPyIterator_advance, (b, "1"), TypeError,
             "in method 'SwigPyIterator_advance', argument 2 of type 'ptrdiff_t'"),
            (_module.SwigPyIterator_advance, (b, 2**31), OverflowError,
             "in method 'SwigPyIterator_advance', argument 2 of type 'ptrdiff_t'"),
            (_module.SwigPyIterator___add__, (b, 1.0), TypeError,
             "in method 'SwigPyIterator___add__', argument 2 of type 'ptrdiff_t'"),
            (_module.SwigPyIterator___iadd__, (b, -2**31 - 1), OverflowError,
             "in method 'SwigPyIterator___iadd__', argument 2 of type 'ptrdiff_t'"),
            (_module.SwigPyIterator_incr, (b, -1), NotImplementedError, INCR_MESSAGE),
            (_module.SwigPyIterator_incr, (b, 2**32), NotImplementedError, INCR_MESSAGE),
            (_module.SwigPyIterator_incr, (), NotImplementedError, INCR_MESSAGE),
            (_module.SwigPyIterator_incr, ("x",), NotImplementedError, INCR_MESSAGE),
            (_module.SwigPyIterator_decr, (b, 1, 2), NotImplementedError, DECR_MESSAGE),
            (_module.SwigPyIterator_incr, (None,), ValueError,
             "invalid null reference in method 'SwigPyIterator_incr', argument 1 of type 'swig::SwigPyIterator *'"),
        ]
        support.check_refusals(self, cases)
        self.assertEqual(b.value()[0], "a")

    def test_delete_of_none_deletes_nothing(self):
        self.assertIsNone(_module.delete_SwigPyIterator(None))

    def test_wrong_argument_count_is_the_interpreters_error(self):
        with self.assertRaisesRegex(TypeError, r"SwigPyIterator_value\(\)"):
            _module.SwigPyIterator_value(self.begin, 1)


if __name__ == "__main__":
    unittest.main()
