"""Positions that no longer lead to live memory: refused with ValueError before anything is read.

A vector's storage moves when it grows past its capacity, a vector shrinks under a closed iterator,
map entries are erased or the map cleared, a container is deleted with its delete function while its
Python object or iterators live on. Correct use around such changes keeps working.
"""

import textwrap
import unittest

import _module
from module_proxies import MapStringVectorString, VectorString

import support

MOVED = "the vector's storage moved since the iterator was made"
REMOVED = "the iterator's element was removed from the container"
ERASED = "the iterator's map entry was erased"
DELETED = "the iterator's container was deleted"


def grow_past_capacity(vector):
    for i in range(len(vector) + 64):
        vector.append("grown %d" % i)


class StalePositionTest(unittest.TestCase):
    def assert_refused(self, use, text):
        with self.assertRaises(ValueError) as caught:
            use()
        self.assertEqual(str(caught.exception), text)

    def test_vector_iterators_after_the_storage_moved(self):
        cases = [
            ("closed value", lambda v: _module.VectorString_iterator(v), lambda it: it.value()),
            ("closed next", lambda v: _module.VectorString_iterator(v), lambda it: next(it)),
            ("closed step", lambda v: _module.VectorString_iterator(v), lambda it: it.incr()),
            ("open value", lambda v: v.begin(), lambda it: it.value()),
            ("open step back", lambda v: v.end(), lambda it: it.decr()),
            ("reverse value", lambda v: v.rbegin(), lambda it: it.value()),
            ("distance", lambda v: v.begin(), lambda it: it.distance(it)),
        ]
        for name, make, use in cases:
            with self.subTest(name):
                vector = VectorString(["a", "b", "c"])
                iterator = make(vector)
                grow_past_capacity(vector)
                self.assert_refused(lambda: use(iterator), MOVED)
                # A new iterator of the grown vector reads it.
                self.assertEqual(vector.begin().value(), "a")

    def test_iterators_at_elements_a_vector_no_longer_has(self):
        # Each iterator stands at "d" of a b c d (index 3); each change shrinks the vector below it.
        def closed_at_d(vector):
            iterator = _module.VectorString_iterator(vector)
            iterator.incr(3)  # returns a second object for the same iterator: keep the owning one
            return iterator

        # (name, the iterator at "d", a position of the same kind to measure distances to)
        makers = [
            ("closed", closed_at_d, lambda v: v.begin()),
            ("open", lambda v: v.begin() + 3, lambda v: v.begin()),
            ("reverse", lambda v: v.rbegin(), lambda v: v.rend()),
        ]
        changes = [
            ("pop_back", lambda v: v.pop_back()),
            ("pop", lambda v: v.pop()),
            ("resize", lambda v: v.resize(2)),
            ("clear", lambda v: v.clear()),
            ("erase", lambda v: _module.VectorString_erase(v, v.begin())),
            ("del", lambda v: v.__delitem__(0)),
        ]
        uses = [
            ("value", lambda it, other: it.value()),
            ("incr", lambda it, other: it.incr()),
            ("decr", lambda it, other: it.decr()),
            ("distance", lambda it, other: it.distance(other)),
            ("distance to it", lambda it, other: other.distance(it)),
        ]
        for maker, make, partner in makers:
            for change_name, change in changes:
                for use_name, use in uses:
                    with self.subTest(iterator=maker, change=change_name, use=use_name):
                        vector = VectorString(["a", "b", "c", "d"])
                        iterator = make(vector)
                        self.assertEqual(iterator.value(), "d")
                        change(vector)
                        self.assert_refused(lambda: use(iterator, partner(vector)), REMOVED)

    def test_iterators_where_a_vector_shrank_and_grew_again(self):
        vector = VectorString(["a", "b", "c", "d"])
        closed = _module.VectorString_iterator(vector)
        closed.incr(3)
        opened = vector.begin() + 1
        beyond = vector.end() + 2  # never at an element: reads beyond the vector stop
        vector.pop()
        vector.pop()
        self.assert_refused(closed.value, REMOVED)
        self.assertEqual(opened.value(), "b")  # above the cut: unchanged
        with self.assertRaises(StopIteration):
            beyond.value()
        vector.append("again")
        vector.append("more")  # within the capacity: the storage stays, index 3 holds an element again
        self.assertEqual(closed.value(), "more")
        self.assertEqual(opened.distance(closed), 2)

    def test_map_iterators_after_erasing_and_clearing(self):
        # Each change takes the entry at which the iterator stands: "b" for the forward ones; for the
        # reverse one, which reads "b" through its base at "c", the entry "c".
        def erase_key(wrapped, key):
            _module.MapStringVectorString_erase(wrapped, key)

        def del_item(wrapped, key):
            del wrapped[key]

        def erase_at(wrapped, key):
            _module.MapStringVectorString_erase(wrapped, wrapped.find(key))

        def clear(wrapped, key):
            wrapped.clear()

        def swap(wrapped, key):
            wrapped.swap(MapStringVectorString({key: []}))

        makers = [
            ("closed keys", "b", lambda w: _module.MapStringVectorString_key_iterator(w)),
            ("closed values", "b", lambda w: _module.MapStringVectorString_value_iterator(w)),
            ("closed pairs", "b", lambda w: _module.MapStringVectorString_iterator(w)),
            ("open", "b", lambda w: w.begin()),
            ("reverse", "c", lambda w: w.rbegin()),
        ]
        for change in (erase_key, del_item, erase_at, clear, swap):
            for name, key, make in makers:
                with self.subTest(change=change.__name__, iterator=name):
                    wrapped = MapStringVectorString({"a": ["x"], "b": ["y"], "c": []})
                    iterator = make(wrapped)
                    iterator.incr()
                    change(wrapped, key)
                    self.assert_refused(iterator.value, ERASED)
                    self.assert_refused(iterator.incr, ERASED)
                    self.assert_refused(lambda: iterator.distance(iterator), ERASED)
                    if name != "reverse":  # erase takes forward positions only
                        with self.assertRaises(ValueError) as caught:
                            _module.MapStringVectorString_erase(wrapped, iterator)
                        self.assertIn("argument 2", str(caught.exception))

    def test_map_iterators_at_entries_that_stay_go_on(self):
        wrapped = MapStringVectorString({"a": ["x"], "b": ["y"], "c": []})
        keys = _module.MapStringVectorString_key_iterator(wrapped)
        last = wrapped.rbegin()
        _module.MapStringVectorString_erase(wrapped, "b")
        self.assertEqual([next(keys), next(keys)], ["a", "c"])
        with self.assertRaises(StopIteration):
            next(keys)
        self.assertEqual(last.value(), ("c", ()))
        self.assertEqual(wrapped.begin().distance(wrapped.end()), 2)

    def test_containers_used_after_their_delete_function(self):
        vector = VectorString(["a", "b"])
        closed = _module.VectorString_iterator(vector)
        opened = vector.begin()
        _module.delete_VectorString(vector)
        for use in (lambda: _module.VectorString_size(vector), lambda: _module.VectorString_append(vector, "c")):
            with self.assertRaises(ValueError) as caught:
                use()
            self.assertIn("invalid null reference", str(caught.exception))
        self.assert_refused(closed.value, DELETED)
        self.assert_refused(opened.incr, DELETED)
        _module.delete_VectorString(vector)  # a second delete finds nothing to delete

        wrapped = MapStringVectorString({"a": []})
        keys = _module.MapStringVectorString_key_iterator(wrapped)
        _module.delete_MapStringVectorString(wrapped)
        with self.assertRaises(ValueError):
            _module.MapStringVectorString_size(wrapped)
        self.assert_refused(keys.value, DELETED)

    def test_distance_between_iterators_of_two_containers(self):
        out, _ = support.run_python(textwrap.dedent("""
            import _module, _peer_a
            from module_proxies import MapStringVectorString, VectorString

            class BadIterator(Exception):
                __swig_destroy__ = _peer_a.delete_InvalidArgument

            _peer_a.InvalidArgument_swigregister(BadIterator)
            first, second = VectorString(["a", "b"]), VectorString(["c"])
            one, other = MapStringVectorString({"a": []}), MapStringVectorString({"a": []})
            texts = []
            for a, b in ((first.begin(), second.end()), (first.rbegin(), second.rend()), (one.end(), other.begin()),
                         (first.begin() + 1, first.begin())):
                try:
                    texts.append(a.distance(b))
                except BadIterator as error:
                    texts.append(_peer_a.InvalidArgument_what(error))
            print(texts)
        """))
        self.assertEqual(out, "['iterators of different containers', 'iterators of different containers', "
                              "'iterators of different containers', -1]\n")


if __name__ == "__main__":
    unittest.main()
