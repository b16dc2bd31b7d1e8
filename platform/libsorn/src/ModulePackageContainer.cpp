#include "libsorn/ModulePackageContainer.hpp"

#include "libsorn/Faults.hpp"

namespace libsorn
{

namespace
{

// Ids are unique in the process, as solver ids are.
Id nextPackageId()
{
    static Id last_id = 0;
    return ++last_id;
}

} // namespace

ModulePackageContainer::ModulePackageContainer(bool allArch, std::string installRoot, const char* arch,
                                               const char* persistDir)
    : allArch(allArch), installRoot(std::move(installRoot)), arch(arch ? arch : ""),
      persistDir(persistDir ? persistDir : "")
{
    testing::checkFault("ModulePackageContainer::ModulePackageContainer");
}

ModulePackageContainer::~ModulePackageContainer() = default;

void ModulePackageContainer::add(const std::string& document, const std::string& repoID)
{
    testing::checkFault("ModulePackageContainer::add");
    for (auto& metadata : ModuleMetadata::parse(document))
        packages.push_back(std::make_unique<ModulePackage>(metadata, repoID, nextPackageId()));
}

void ModulePackageContainer::add(SornSack*)
{
    testing::checkFault("ModulePackageContainer::add");
}

ModulePackage* ModulePackageContainer::getModulePackage(Id id)
{
    testing::checkFault("ModulePackageContainer::getModulePackage");
    for (auto& package : packages)
        if (package->getId() == id)
            return package.get();
    return nullptr;
}

std::vector<ModulePackage*> ModulePackageContainer::getModulePackages()
{
    testing::checkFault("ModulePackageContainer::getModulePackages");
    std::vector<ModulePackage*> result;
    for (auto& package : packages)
        result.push_back(package.get());
    return result;
}

} // namespace libsorn
