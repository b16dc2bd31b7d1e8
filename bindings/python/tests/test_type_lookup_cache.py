"""Type lookups of conversions are made once per process and remembered."""

import unittest

import _module  # noqa: F401
import _peer_b


class LookupCacheTest(unittest.TestCase):
    def test_absent_string_type_stays_absent_after_later_module(self):
        with self.assertRaisesRegex(TypeError, "^in method 'echo_reference'"):
            _peer_b.echo_reference(b"bytes")

        import _peer_a
        wrapped = _peer_a.new_String("late")
        self.addCleanup(_peer_a.delete_String, wrapped)
        self.assertEqual(_peer_a.echo_reference(wrapped), "late")
        self.assertEqual(_peer_b.type_query("std::string *"), "_p_std__string")
        with self.assertRaisesRegex(TypeError, "^in method 'echo_reference'"):
            _peer_b.echo_reference(wrapped)


if __name__ == "__main__":
    unittest.main()
