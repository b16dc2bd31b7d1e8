/*
 * Copies out the requirement maps behind a dependency handle; a default-constructed handle yields
 * an empty list.
 */
#include "libsorn/ModuleDependencies.hpp"

#include "libsorn/Faults.hpp"

namespace libsorn
{

std::vector<std::map<std::string, std::vector<std::string>>> ModuleDependencies::getRequires() const
{
    testing::checkFault("ModuleDependencies::getRequires");
    if (!dependencies)
        return {};
    return dependencies->requires_;
}

} // namespace libsorn
