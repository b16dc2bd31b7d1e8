#ifndef LIBSORN_MODULEPROFILE_HPP
#define LIBSORN_MODULEPROFILE_HPP

#include <string>
#include <vector>

#include "libsorn/ModuleMetadata.hpp"

namespace libsorn
{

// A profile of a module stream; one reference into the stream's metadata.
class ModuleProfile
{
  public:
    ModuleProfile() = default;
    explicit ModuleProfile(const ProfileRecord* record) : record(record) {}

    std::string getName() const;
    std::string getDescription() const;
    std::vector<std::string> getContent() const;

  private:
    const ProfileRecord* record = nullptr;
};

} // namespace libsorn

#endif
