#ifndef LIBSORN_TYPES_HPP
#define LIBSORN_TYPES_HPP

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Package sack of the solver; passed through the binding untouched.
struct SornSack;

// Dependency record of one module stream: every entry maps a module name to
// the streams it accepts (an empty list accepts any stream).
struct VelmarDependencies
{
    std::vector<std::map<std::string, std::vector<std::string>>> requires_;
};

namespace libsorn
{

// Package identifier; always 32 bits wide.
typedef int32_t Id;

// Name, stream, version, context, arch pattern; an empty part matches any.
class Nsvcap
{
  public:
    std::string name, stream, version, context, arch;
};

// Set of solver packages, by package name.
class PackageSet
{
  public:
    std::vector<std::string> names;
};

} // namespace libsorn

#endif
