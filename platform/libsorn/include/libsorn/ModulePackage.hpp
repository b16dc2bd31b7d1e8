/*
 * Binds the metadata of one module stream to a repository name and an id, and gives read access to
 * it as C strings, copied strings and small handle objects. The metadata is held through a shared
 * pointer, while ModuleProfile and ModuleDependencies carry bare pointers, so those handles must
 * not outlive the records they point at.
 */
#ifndef LIBSORN_MODULEPACKAGE_HPP
#define LIBSORN_MODULEPACKAGE_HPP

#include <memory>
#include <string>
#include <vector>

#include "libsorn/ModuleDependencies.hpp"
#include "libsorn/ModuleMetadata.hpp"
#include "libsorn/ModuleProfile.hpp"
#include "libsorn/Types.hpp"

namespace libsorn
{

// One module stream of a repository. Normally owned by its container.
class ModulePackage
{
  public:
    ModulePackage(std::shared_ptr<ModuleMetadata> metadata, std::string repoID, Id id);
    ~ModulePackage();
    // Conflict lists refer to packages by address, so a copy would count as a different package.
    ModulePackage(const ModulePackage&) = delete;
    ModulePackage& operator=(const ModulePackage&) = delete;

    // The C-string getters point into the metadata.
    const char* getNameCStr() const;
    std::string getName() const;
    const char* getStreamCStr() const;
    std::string getStream() const;
    std::string getNameStream() const;
    std::string getNameStreamVersion() const;
    const std::string& getRepoID() const;
    std::string getVersion() const;
    long long getVersionNum() const;
    const char* getContextCStr() const;
    std::string getContext() const;
    const char* getArchCStr() const;
    std::string getArch() const;
    std::string getFullIdentifier() const;
    std::string getSummary() const;
    std::string getDescription() const;
    std::vector<std::string> getArtifacts() const;
    std::vector<ModuleProfile> getProfiles() const;
    std::vector<ModuleProfile> getProfiles(const std::string& name) const;
    std::vector<ModuleDependencies> getModuleDependencies() const;
    // A null package is ignored.
    void addStreamConflict(const ModulePackage* package);
    Id getId() const noexcept { return id; }

    // Dereferences without a check, so the package needs non-null metadata.
    const ModuleMetadata& getMetadata() const { return *metadata; }
    const std::vector<const ModulePackage*>& getStreamConflicts() const { return conflicts; }

  private:
    std::shared_ptr<ModuleMetadata> metadata;
    std::string repoID;
    Id id;
    // Not owned: the listed packages must stay alive for as long as this list is read.
    std::vector<const ModulePackage*> conflicts;
};

} // namespace libsorn

#endif
