#ifndef LAMIRA_BINDINGS_CONTAINER_TRAITS_H
#define LAMIRA_BINDINGS_CONTAINER_TRAITS_H

// The native types of _module's conversions and the names under which their
// descriptors are looked up (and which element messages name).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "libsorn/ModuleDependencies.hpp"
#include "libsorn/ModulePackage.hpp"
#include "libsorn/ModuleProfile.hpp"
#include "sequences.h"

using StringVector = std::vector<std::string>;
using StringVectorMap = std::map<std::string, StringVector>;
using StringMap = std::map<std::string, std::string>;
using SwitchedStreamMap = std::map<std::string, std::pair<std::string, std::string>>;
using PackageVector = std::vector<libsorn::ModulePackage*>;
using PackageVectorVector = std::vector<PackageVector>;
using PackageVectorVectorVector = std::vector<PackageVectorVector>;
using ProfileVector = std::vector<libsorn::ModuleProfile>;
using DependenciesVector = std::vector<libsorn::ModuleDependencies>;
using StringVectorMapVector = std::vector<StringVectorMap>;

namespace swig
{

#define LAMIRA_SWIG_TYPE_NAME(type, name)                                                                              \
    template <> struct traits<type>                                                                                    \
    {                                                                                                                  \
        static const char* type_name() { return name; }                                                                \
    }

LAMIRA_SWIG_TYPE_NAME(libsorn::ModulePackage, "libsorn::ModulePackage");
LAMIRA_SWIG_TYPE_NAME(libsorn::ModuleProfile, "libsorn::ModuleProfile");
LAMIRA_SWIG_TYPE_NAME(libsorn::ModuleDependencies, "libsorn::ModuleDependencies");
LAMIRA_SWIG_TYPE_NAME(StringVector, "std::vector<std::string,std::allocator< std::string > >");
LAMIRA_SWIG_TYPE_NAME(PackageVector,
                      "std::vector<libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > >");
LAMIRA_SWIG_TYPE_NAME(PackageVectorVector,
                      "std::vector< std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > "
                      ">,std::allocator< std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage "
                      "* > > > >");
LAMIRA_SWIG_TYPE_NAME(PackageVectorVectorVector,
                      "std::vector<std::vector< std::vector< libsorn::ModulePackage *,std::allocator< "
                      "libsorn::ModulePackage * > >,std::allocator< std::vector< libsorn::ModulePackage "
                      "*,std::allocator< libsorn::ModulePackage * > > > >,std::allocator< std::vector< std::vector< "
                      "libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > >,std::allocator< "
                      "std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > > > > > >");
LAMIRA_SWIG_TYPE_NAME(ProfileVector, "std::vector<libsorn::ModuleProfile,std::allocator< libsorn::ModuleProfile > >");
LAMIRA_SWIG_TYPE_NAME(DependenciesVector,
                      "std::vector<libsorn::ModuleDependencies,std::allocator< libsorn::ModuleDependencies > >");
LAMIRA_SWIG_TYPE_NAME(StringVectorMapVector,
                      "std::vector<std::map< std::string,std::vector< std::string,std::allocator< std::string > "
                      ">,std::less< std::string >,std::allocator< std::pair< std::string const,std::vector< "
                      "std::string,std::allocator< std::string > > > > >,std::allocator< std::map< "
                      "std::string,std::vector< std::string,std::allocator< std::string > >,std::less< std::string "
                      ">,std::allocator< std::pair< std::string const,std::vector< std::string,std::allocator< "
                      "std::string > > > > > > >");
LAMIRA_SWIG_TYPE_NAME(StringVectorMap, "std::map<std::string,std::vector< std::string,std::allocator< std::string > "
                                       ">,std::less< std::string >,std::allocator< std::pair< std::string "
                                       "const,std::vector< std::string,std::allocator< std::string > > > > >");
LAMIRA_SWIG_TYPE_NAME(StringMap, "std::map<std::string,std::string,std::less< std::string >,std::allocator< "
                                 "std::pair< std::string const,std::string > > >");
LAMIRA_SWIG_TYPE_NAME(SwitchedStreamMap,
                      "std::map<std::string,std::pair< std::string,std::string >,std::less< std::string "
                      ">,std::allocator< std::pair< std::string const,std::pair< std::string,std::string > > > >");
using StringVectorPair = std::pair<std::string, StringVector>;
LAMIRA_SWIG_TYPE_NAME(StringVectorPair, "std::pair<std::string,std::vector< std::string,std::allocator< std::string > "
                                        "> >");

#undef LAMIRA_SWIG_TYPE_NAME

} // namespace swig

#endif
