#ifndef LIBSORN_FAULTS_HPP
#define LIBSORN_FAULTS_HPP

#include <string>

// Test hook: makes chosen library calls fail. A call is named by its class and
// method, for example "ModulePackage::getName". An armed fault stays armed
// until it is replaced or reset.
namespace libsorn::testing
{

enum class Fault
{
    None = 0,
    RuntimeError = 1,    // throws std::runtime_error
    OutOfRange = 2,      // throws std::out_of_range
    InvalidArgument = 3, // throws std::invalid_argument
    NullText = 4,        // C-string getters return a null pointer
    NotStd = 5,          // throws an object that is no std::exception
};

void armFault(const std::string& call, Fault fault, const std::string& message);
void resetFaults();

// Throws what is armed for the call, if it throws; returns the armed fault.
Fault checkFault(const char* call);

// Number of ModulePackage objects alive in the process.
int livePackages();

} // namespace libsorn::testing

// The same hook for callers without C++ (Python tests load it through ctypes).
extern "C"
{
    void sorn_test_fail(const char* call, int fault, const char* message);
    void sorn_test_reset(void);
    int sorn_test_live_packages(void);
}

#endif
