"""Helpers shared by the tests of _module."""

import ctypes
import os
import subprocess
import sys
import unittest


class Faults:
    """The fault hook of the libsorn stand-in."""

    RUNTIME_ERROR = 1
    OUT_OF_RANGE = 2
    INVALID_ARGUMENT = 3
    NULL_TEXT = 4
    NOT_STD = 5

    def __init__(self):
        self.library = ctypes.CDLL(os.environ["LIBSORN_PATH"])

    def arm(self, call, fault, message=""):
        self.library.sorn_test_fail(call.encode(), fault, message.encode())

    def reset(self):
        self.library.sorn_test_reset()

    def live_packages(self):
        return self.library.sorn_test_live_packages()


def run_python(source):
    """Runs source in a fresh interpreter; returns (stdout, stderr)."""
    result = subprocess.run([sys.executable, "-c", source], capture_output=True, text=True,
                            env=os.environ.copy(), check=False)
    if result.returncode != 0:
        raise AssertionError("child failed (%d):\n%s" % (result.returncode, result.stderr))
    return result.stdout, result.stderr


def check_refusals(test, cases):
    """Each (function, args, exception, message) raises exactly that exception with that text."""
    for function, args, exception, message in cases:
        with test.subTest(function=getattr(function, "__name__", function), args=args):
            with test.assertRaises(exception) as caught:
                function(*args)
            test.assertIs(type(caught.exception), exception)
            test.assertEqual(str(caught.exception), message)


class FaultTestCase(unittest.TestCase):
    def setUp(self):
        self.faults = Faults()
        self.addCleanup(self.faults.reset)
