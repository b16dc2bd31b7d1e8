/*
 * Checks the module's own type table against the rules that the runtime's lookups rely on, and the
 * blank handling of readable-name comparison. The table tests read the descriptors and their
 * initial casts directly, without any Python object. The client data check holds only while no
 * proxy class has been registered in the test process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module_types.h"

namespace
{

// Bisection needs ascending strcmp order; the strict comparison of neighbours also rules out
// duplicate names.
TEST(ModuleTypes, SortedByMangledNameForBisection)
{
    const swig_type_info* types = moduleOwnTypes();
    for (size_t i = 1; i < MODULE_TYPE_COUNT; ++i)
        EXPECT_LT(std::strcmp(types[i - 1].name, types[i].name), 0) << types[i].name;
}

TEST(ModuleTypes, EverySlotHasOneSelfCastAndNoClientData)
{
    swig_module_table* table = moduleTypeTable();
    ASSERT_EQ(table->size, MODULE_TYPE_COUNT);
    for (size_t i = 0; i < MODULE_TYPE_COUNT; ++i)
    {
        EXPECT_EQ(table->type_initial[i], &moduleOwnTypes()[i]);
        EXPECT_EQ(table->cast_initial[i][0].type, table->type_initial[i]);
        EXPECT_EQ(table->cast_initial[i][0].converter, nullptr);
        // The entry without a type ends the array, so the self cast is the only initial one.
        EXPECT_EQ(table->cast_initial[i][1].type, nullptr);
        EXPECT_EQ(table->type_initial[i]->clientdata, nullptr);
    }
}

// Ties enum indices to mangled and display names, so that moving a descriptor without its index,
// or the reverse, fails here.
TEST(ModuleTypes, SlotsNamedByTheWrappersHoldTheirTypes)
{
    struct Case
    {
        ModuleTypeIndex index;
        const char* mangled;
        const char* display;
    };
    const Case cases[] = {
        {SWIGTYPE_p_SornSack, "_p_SornSack", "SornSack *"},
        {SWIGTYPE_p_char, "_p_char", "char *"},
        {SWIGTYPE_p_libsorn__ModuleDependencies, "_p_libsorn__ModuleDependencies", "ModuleDependencies *"},
        {SWIGTYPE_p_libsorn__ModulePackage, "_p_libsorn__ModulePackage", "libsorn::ModulePackage *"},
        {SWIGTYPE_p_libsorn__ModulePackageContainer, "_p_libsorn__ModulePackageContainer",
         "libsorn::ModulePackageContainer *"},
        {SWIGTYPE_p_libsorn__ModuleProfile, "_p_libsorn__ModuleProfile", "ModuleProfile *"},
        {SWIGTYPE_p_allocator_VectorString, "_p_std__allocatorT_std__string_t", "std::allocator< std::string > *"},
        {SWIGTYPE_p_VectorString, "_p_std__vectorT_std__string_std__allocatorT_std__string_t_t",
         "std::vector< std::string > *"},
        {SWIGTYPE_p_swig__SwigPyIterator, "_p_swig__SwigPyIterator", "swig::SwigPyIterator *"},
        {SWIGTYPE_p_value_type, "_p_value_type", "value_type *"},
    };
    for (const Case& c : cases)
    {
        const swig_type_info& type = moduleOwnTypes()[c.index];
        EXPECT_STREQ(type.name, c.mangled);
        EXPECT_STREQ(SWIG_TypeDisplayName(&type), c.display);
    }
}

// Blanks are skipped only while both texts have characters left. After the shared "int *" one text
// is used up, so a further blank in the other makes them unequal.
TEST(TypeNames, ComparisonIgnoresBlanksButNotTrailingOnes)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"std::vector<std::string,std::allocator< std::string > > *",
         "std::vector< std::string,std::allocator< std::string > > *", true},
        {"int *", "int*", true},
        {" int *", "int *", true},
        {"int *", "int * ", false},
        {"int * ", "int *", false},
        {"int *", "int **", false},
        {"", "", true},
        {"a", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SWIG_TypeNameEqual(c.a, std::strlen(c.a), c.b, std::strlen(c.b)), c.equal)
            << "'" << c.a << "' vs '" << c.b << "'";
}

} // namespace
