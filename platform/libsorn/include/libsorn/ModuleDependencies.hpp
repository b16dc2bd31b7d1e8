#ifndef LIBSORN_MODULEDEPENDENCIES_HPP
#define LIBSORN_MODULEDEPENDENCIES_HPP

#include <map>
#include <string>
#include <vector>

#include "libsorn/Types.hpp"

namespace libsorn
{

// The dependencies of a module stream; one reference into its metadata.
class ModuleDependencies
{
  public:
    ModuleDependencies() = default;
    explicit ModuleDependencies(VelmarDependencies* dependencies) : dependencies(dependencies) {}

    std::vector<std::map<std::string, std::vector<std::string>>> getRequires() const;

  private:
    VelmarDependencies* dependencies = nullptr;
};

} // namespace libsorn

#endif
