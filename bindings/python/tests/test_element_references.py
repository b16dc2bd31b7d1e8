"""Element references (the in-place reads of vectors of objects: [i], front, back) after their vector
changed: refused with ValueError before the element is read once the vector was deleted, replaced its
storage or shrank below the element; usable while the element stays in place."""

import unittest

import _module
import _peer_a
from module_proxies import VectorModuleDependencies, VectorModuleProfile, VectorVectorVectorModulePackagePtr

DELETED = "the element's vector was deleted"
MOVED = "the vector's storage moved since the element was read"
REMOVED = "the element was removed from its vector"

RICH = ("name: rich\nstream: 1\n" + "".join("profile: p%d | profile %d | pkg%d\n" % (i, i, i) for i in range(4)) +
        "".join("requires: dep%d=s%d\n" % (i, i) for i in range(4)))


class Kind:
    """A vector type of objects: what makes a vector of four, values to put in, and a read of an
    element through _module."""

    def __init__(self, name, vector_class, initial, values, read, in_sequences=True):
        self.name, self.vector_class, self.initial, self.values, self.read = name, vector_class, initial, values, read
        self.in_sequences = in_sequences  # whether a wrapped value may be an item of a sequence argument


def push_into_new(vector_class):
    """Reads an element by copying it into a new vector of vector_class."""
    def read(element):
        vector_class().push_back(element)
    return read


def kinds(test):
    package = _peer_a.new_Package(RICH)
    test.addCleanup(_peer_a.delete_Package, package)
    profiles = list(_peer_a.Package_profiles(package))
    dependencies = list(_peer_a.Package_dependencies(package))
    # Inner tables reach a vector as wrapped tables (the front of a holder) or as nested lists.
    nested = [[[package]], [[package, None]], [], [[None]]]
    holders = [VectorVectorVectorModulePackagePtr([table]) for table in nested]
    return [
        Kind("profiles", VectorModuleProfile, profiles, profiles, _module.ModuleProfile_getName),
        Kind("dependencies", VectorModuleDependencies, dependencies, dependencies,
             _module.ModuleDependencies_getRequires),
        Kind("tables", VectorVectorVectorModulePackagePtr, nested, [holder.front() for holder in holders],
             push_into_new(VectorVectorVectorModulePackagePtr), in_sequences=False),
    ], holders


def grow_past_capacity(kind, vector):
    for _ in range(vector.capacity() + 1):
        vector.push_back(kind.values[0])


# (name, how the reference is taken, what is done to the vector, the refusal or None: still readable)
CHANGES = [
    ("grown past its capacity", lambda v: v[1], grow_past_capacity, MOVED),
    ("reserved more", lambda v: v.front(), lambda k, v: v.reserve(v.capacity() + 8), MOVED),
    ("assigned more", lambda v: v.back(), lambda k, v: v.assign(v.capacity() + 1, k.values[0]), MOVED),
    ("swapped", lambda v: v[0], lambda k, v: v.swap(k.vector_class(k.initial[:1])), MOVED),
    ("popped back", lambda v: v.back(), lambda k, v: v.pop_back(), REMOVED),
    ("popped", lambda v: v[-1], lambda k, v: v.pop(), REMOVED),
    ("resized smaller", lambda v: v[2], lambda k, v: v.resize(1), REMOVED),
    ("cleared", lambda v: v.front(), lambda k, v: v.clear(), REMOVED),
    ("erased", lambda v: v[3], lambda k, v: v.erase(v.begin()), REMOVED),
    ("item deleted", lambda v: v[3], lambda k, v: v.__delitem__(0), REMOVED),
    ("slice deleted", lambda v: v[2], lambda k, v: v.__delitem__(slice(1, 4)), REMOVED),
    ("deleted", lambda v: v[0], lambda k, v: _module.__dict__["delete_" + type(v).__name__](v), DELETED),
    # Changes that keep the element in place and alive.
    ("grown within its capacity", lambda v: v[0], lambda k, v: (v.pop_back(), v.push_back(k.values[1])), None),
    ("shrunk above the element", lambda v: v.front(), lambda k, v: v.resize(2), None),
    ("element replaced", lambda v: v[1], lambda k, v: v.__setitem__(1, k.values[2]), None),
]


class ElementReferenceTest(unittest.TestCase):
    def test_references_after_their_vector_changed(self):
        all_kinds, _holders = kinds(self)
        for kind in all_kinds:
            for name, take, change, refusal in CHANGES:
                with self.subTest(kind=kind.name, change=name):
                    vector = kind.vector_class(kind.initial)
                    reference = take(vector)
                    kind.read(reference)  # readable while the vector is as it was
                    change(kind, vector)
                    if refusal is None:
                        kind.read(reference)
                        continue
                    with self.assertRaises(ValueError) as caught:
                        kind.read(reference)
                    self.assertEqual(str(caught.exception), refusal)
                    # The same refusal wherever the reference goes in: as the value of an edit, and as
                    # an item of a sequence that is converted to a vector.
                    with self.assertRaises(ValueError) as caught:
                        kind.vector_class().push_back(reference)
                    self.assertEqual(str(caught.exception), refusal)
                    sequence_uses = (lambda: kind.vector_class([reference]),
                                     lambda: kind.vector_class().__setitem__(slice(0, 0), [reference]))
                    for use in sequence_uses if kind.in_sequences else ():
                        with self.assertRaises(ValueError) as caught:
                            use()
                        self.assertEqual(str(caught.exception), refusal + " (in sequence element 0)")

    def test_reference_reads_the_element_that_now_stands_in_its_place(self):
        package = _peer_a.new_Package(RICH)
        self.addCleanup(_peer_a.delete_Package, package)
        profiles = list(_peer_a.Package_profiles(package))
        vector = VectorModuleProfile(profiles[:3])
        last = vector.back()
        vector.pop_back()
        with self.assertRaises(ValueError):
            _module.ModuleProfile_getName(last)
        vector.push_back(profiles[3])  # within the capacity: index 2 holds an element again
        self.assertEqual(_module.ModuleProfile_getName(last), "p3")

    def test_references_and_their_vector_released_in_any_order(self):
        package = _peer_a.new_Package(RICH)
        self.addCleanup(_peer_a.delete_Package, package)
        vector = VectorModuleProfile(list(_peer_a.Package_profiles(package)))
        references = [vector[0], vector.front(), vector.back()]
        del vector  # the proxy's destroy function deletes the vector
        for reference in references:
            with self.assertRaises(ValueError) as caught:
                _module.ModuleProfile_getName(reference)
            self.assertEqual(str(caught.exception), DELETED)
        del references
        # Copies handed out by pop and by iteration own their objects and outlive the vector.
        vector = VectorModuleProfile(list(_peer_a.Package_profiles(package)))
        popped, listed = vector.pop(), list(vector)
        del vector
        self.assertEqual(_module.ModuleProfile_getName(popped), "p3")
        self.assertEqual([_module.ModuleProfile_getName(p) for p in listed], ["p0", "p1", "p2"])


if __name__ == "__main__":
    unittest.main()
