#ifndef LIBSORN_MODULEPACKAGECONTAINER_HPP
#define LIBSORN_MODULEPACKAGECONTAINER_HPP

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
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
    // Reads the defaults files "*.defaults" of <installRoot>/etc/sorn/defaults.d
    // in name order: lines "module:stream" or "module:stream:profile,profile".
    void addDefaultsFromDisk();
    // Modules without a state take their default stream.
    void moduleDefaultsResolve();
    // The platform module "name:stream" given, or else the PLATFORM_ID line of
    // the os-release file; 1 when a platform package was added, else 0.
    int addPlatformPackage(const std::string& osReleasePath, const char* platformModule);
    int addPlatformPackage(SornSack* sack, const std::vector<std::string>& osReleasePaths, const char* platformModule);
    // Every two streams of one module conflict.
    void createConflictsBetweenStreams();

    bool empty() const noexcept { return packages.empty(); }
    // Null for an unknown id.
    ModulePackage* getModulePackage(Id id);
    std::vector<ModulePackage*> getModulePackages();
    // Per repository, per module name, the packages of the highest version
    // among the given ones whose module is in the state (UNKNOWN: any).
    std::vector<std::vector<std::vector<ModulePackage*>>> getLatestModulesPerRepo(ModuleState state,
                                                                                  std::vector<ModulePackage*> list);
    // The packages of inactive modules whose artifacts name a package of the set.
    std::vector<ModulePackage*> requiresModuleEnablement(const PackageSet& set);

    // State changes; a null package throws std::invalid_argument. Enabling a
    // second stream of a module in one transaction throws std::runtime_error.
    bool enable(const std::string& name, const std::string& stream);
    bool enable(const ModulePackage* package);
    void disable(const std::string& name);
    void disable(const ModulePackage* package);
    void reset(const std::string& name);
    void reset(const ModulePackage* package);
    void install(const std::string& name, const std::string& stream, const std::string& profile);
    void install(const ModulePackage* package, const std::string& profile);
    void uninstall(const std::string& name, const std::string& stream, const std::string& profile);
    void uninstall(const ModulePackage* package, const std::string& profile);
    // The saved state becomes the current one (written to persistDir when set).
    void save();
    // The current state returns to the saved one.
    void rollback();
    bool isChanged();
    bool isEnabled(const std::string& name, const std::string& stream);
    bool isEnabled(const ModulePackage* package);
    bool isDisabled(const std::string& name);
    bool isDisabled(const ModulePackage* package);
    ModuleState getModuleState(const std::string& name);
    // Package names of the installed profiles' content.
    std::set<std::string> getInstalledPkgNames();
    std::string getReport();
    std::vector<std::string> getDefaultProfiles(std::string name, std::string stream);
    const std::string& getDefaultStream(const std::string& name) const;
    const std::string& getEnabledStream(const std::string& name);
    // Changes against the saved state.
    std::map<std::string, std::string> getEnabledStreams();
    std::vector<std::string> getDisabledModules();
    std::map<std::string, std::string> getDisabledStreams();
    std::vector<std::string> getResetModules();
    std::map<std::string, std::string> getResetStreams();
    std::map<std::string, std::pair<std::string, std::string>> getSwitchedStreams();
    std::map<std::string, std::vector<std::string>> getInstalledProfiles();
    std::vector<std::string> getInstalledProfiles(std::string name);
    std::map<std::string, std::vector<std::string>> getRemovedProfiles();
    std::vector<ModulePackage*> query(Nsvcap& nsvcap);
    std::vector<ModulePackage*> query(std::string subject);
    std::vector<ModulePackage*> query(std::string name, std::string stream, std::string version, std::string context,
                                      std::string arch);
    // Enables every package of the list and appends the packages that they
    // require (the first stream a requirement accepts).
    void enableDependencyTree(std::vector<ModulePackage*>& modulePackages);
    // Problems (one list of texts each) of the active modules: enabled or
    // default streams that no package provides.
    std::pair<std::vector<std::vector<std::string>>, ModuleErrorType> resolveActiveModulePackages(bool debugSolver);
    bool isModuleActive(Id id);
    bool isModuleActive(const ModulePackage* package);
    // The fail-safe copies in <persistDir>/failsafe of the enabled streams.
    void loadFailSafeData();
    void updateFailSafeData();

    bool getAllArch() const { return allArch; }
    const std::string& getInstallRoot() const { return installRoot; }
    const std::string& getArch() const { return arch; }
    const std::string& getPersistDir() const { return persistDir; }

  private:
    bool allArch;
    std::string installRoot;
    std::string arch;
    std::string persistDir;
    struct ModuleRecord
    {
        ModuleState state = ModuleState::UNKNOWN;
        std::string stream;
        std::set<std::string> profiles;
        bool operator==(const ModuleRecord& other) const
        {
            return state == other.state && stream == other.stream && profiles == other.profiles;
        }
    };
    using Records = std::map<std::string, ModuleRecord>;

    const ModuleRecord& recordOf(const Records& records, const std::string& name) const;
    // The modules that have entered state since the last save, with their
    // current stream or the one they had at the save.
    std::map<std::string, std::string> streamsEntering(ModuleState state, bool current_stream) const;
    const ModulePackage* findPackage(const std::string& name, const std::string& stream) const;
    static const ModulePackage& checked(const ModulePackage* package);
    bool isActive(const ModulePackage& package) const;
    void addPackage(std::shared_ptr<ModuleMetadata> metadata, const std::string& repoID);

    std::vector<std::unique_ptr<ModulePackage>> packages;
    Records current;
    Records saved;
    std::map<std::string, std::string> defaultStreams;
    std::map<std::string, std::vector<std::string>> defaultProfiles; // by "name:stream"
};

} // namespace libsorn

#endif
