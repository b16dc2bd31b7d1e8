#ifndef LIBSORN_MODULEPACKAGECONTAINER_HPP
#define LIBSORN_MODULEPACKAGECONTAINER_HPP

#include <memory>
#include <string>
#include <vector>

#include "libsorn/ModulePackage.hpp"
#include "libsorn/Types.hpp"

namespace libsorn
{

// All module streams known to the package manager; owns its packages.
class ModulePackageContainer
{
  public:
    enum class ModuleState
    {
        UNKNOWN = 0,
        ENABLED = 1,
        DISABLED = 2,
        DEFAULT = 3,
        INSTALLED = 4
    };
    enum class ModuleErrorType
    {
        NO_ERROR = 0,
        ERROR_IN_DEFAULTS = 1,
        ERROR = 2,
        CANNOT_RESOLVE_MODULES = 3
    };

    // arch and persistDir may be null.
    ModulePackageContainer(bool allArch, std::string installRoot, const char* arch, const char* persistDir = nullptr);
    ~ModulePackageContainer();
    ModulePackageContainer(const ModulePackageContainer&) = delete;
    ModulePackageContainer& operator=(const ModulePackageContainer&) = delete;

    // Adds every stream of a module document (format of ModuleMetadata).
    void add(const std::string& document, const std::string& repoID);
    // A sack holds no module metadata in this library; a null sack is ignored.
    void add(SornSack* sack);

    bool empty() const noexcept { return packages.empty(); }
    // Null for an unknown id.
    ModulePackage* getModulePackage(Id id);
    std::vector<ModulePackage*> getModulePackages();

    bool getAllArch() const { return allArch; }
    const std::string& getInstallRoot() const { return installRoot; }
    const std::string& getArch() const { return arch; }
    const std::string& getPersistDir() const { return persistDir; }

  private:
    bool allArch;
    std::string installRoot;
    std::string arch;
    std::string persistDir;
    std::vector<std::unique_ptr<ModulePackage>> packages;
};

} // namespace libsorn

#endif
