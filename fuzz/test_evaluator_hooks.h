// Included before the condition utility's source in its fuzz target: its main, exit and atexit
// become functions of the fuzz target, so that every evaluation returns to the fuzzer.
#ifndef FUZZ_TEST_EVALUATOR_HOOKS_H
#define FUZZ_TEST_EVALUATOR_HOOKS_H

#include <cstdlib>

extern "C" [[noreturn]] void lamira_fuzz_exit(int status);
extern "C" int lamira_fuzz_atexit(void (*handler)());

#define exit lamira_fuzz_exit
#define atexit lamira_fuzz_atexit
#define main test_main

#endif // FUZZ_TEST_EVALUATOR_HOOKS_H
