/*
 * Reads the fields of a profile record held elsewhere, giving empty values when there is no
 * record, after checkFault has had its chance to throw.
 */
#include "libsorn/ModuleProfile.hpp"

#include "libsorn/Faults.hpp"

namespace libsorn
{

std::string ModuleProfile::getName() const
{
    testing::checkFault("ModuleProfile::getName");
    return record ? record->name : std::string();
}

std::string ModuleProfile::getDescription() const
{
    testing::checkFault("ModuleProfile::getDescription");
    return record ? record->description : std::string();
}

std::vector<std::string> ModuleProfile::getContent() const
{
    testing::checkFault("ModuleProfile::getContent");
    return record ? record->content : std::vector<std::string>();
}

} // namespace libsorn
