/*
 * Keeps a process-wide table of armed faults, keyed by call name, and a count of live packages.
 * Library methods pass their own name to checkFault, which throws the armed exception or returns
 * the fault for the caller to act on. The C functions at the end forward to the same table.
 */
#include "libsorn/Faults.hpp"

#include <atomic>
#include <map>
#include <stdexcept>

namespace libsorn::testing
{

namespace
{

struct ArmedFault
{
    Fault fault;
    std::string message;
};

std::map<std::string, ArmedFault>& armedFaults()
{
    static std::map<std::string, ArmedFault> faults;
    return faults;
}

// Atomic, so changes from several threads are not lost.
std::atomic<int> live_packages{0};

} // namespace

void armFault(const std::string& call, Fault fault, const std::string& message)
{
    if (fault == Fault::None)
    {
        armedFaults().erase(call);
        return;
    }
    armedFaults()[call] = ArmedFault{fault, message};
}

void resetFaults()
{
    armedFaults().clear();
}

Fault checkFault(const char* call)
{
    // Uses find rather than indexing, so a check adds no entry.
    auto found = armedFaults().find(call);
    if (found == armedFaults().end())
        return Fault::None;
    const ArmedFault& armed = found->second;
    switch (armed.fault)
    {
    case Fault::RuntimeError:
        throw std::runtime_error(armed.message);
    case Fault::OutOfRange:
        throw std::out_of_range(armed.message);
    case Fault::InvalidArgument:
        throw std::invalid_argument(armed.message);
    case Fault::NotStd:
        // Throws a std::string, which a handler for std::exception does not catch.
        throw armed.message;
    case Fault::None:
    case Fault::NullText:
        break;
    }
    return armed.fault;
}

int livePackages()
{
    return live_packages.load();
}

void countPackage(int delta)
{
    live_packages += delta;
}

} // namespace libsorn::testing

extern "C"
{

    void sorn_test_fail(const char* call, int fault, const char* message)
    {
        // A std::string must not be built from a null pointer, so a missing message becomes empty
        // text.
        libsorn::testing::armFault(call, static_cast<libsorn::testing::Fault>(fault), message ? message : "");
    }

    void sorn_test_reset(void)
    {
        libsorn::testing::resetFaults();
    }

    int sorn_test_live_packages(void)
    {
        return libsorn::testing::livePackages();
    }
}
