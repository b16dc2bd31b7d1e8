/*
 * Finds type descriptors by name, finds cast entries by source type, and spreads client data along
 * cast lists. A query enters at SWIG_TypeQuery, starts at this module's table and walks the
 * circular module list, first bisecting each table by mangled name and then scanning readable
 * names. SWIG_TypeQuery finds nothing until SWIG_InitializeModule has run. Checks reorder the cast
 * lists in place, so even a lookup writes to a descriptor that other modules may be using.
 */
#include "swig_types.h"

#include <cstring>

#include "shared_table.h"

// A hit moves to the front, so repeated checks for the same type end at the first comparison; a
// miss leaves the order alone.
swig_cast_entry* SWIG_TypeCheck(const char* mangled_name, swig_type_info* ty)
{
    if (!ty)
        return nullptr;
    for (swig_cast_entry* entry = ty->cast; entry; entry = entry->next)
    {
        if (std::strcmp(entry->type->name, mangled_name) != 0)
            continue;
        if (entry == ty->cast)
            return entry;
        // Not being the head, the entry has a prev. With A, B, C and a hit on B, A is linked to C
        // and the list becomes B, A, C.
        entry->prev->next = entry->next;
        if (entry->next)
            entry->next->prev = entry->prev;
        entry->next = ty->cast;
        entry->prev = nullptr;
        ty->cast->prev = entry;
        ty->cast = entry;
        return entry;
    }
    return nullptr;
}

void SWIG_TypeClientData(swig_type_info* ty, void* clientdata)
{
    // Stored before the walk, so that the self cast entry finds non-null data and does not recurse
    // into this descriptor again.
    ty->clientdata = clientdata;
    for (swig_cast_entry* entry = ty->cast; entry; entry = entry->next)
    {
        if (!entry->converter && !entry->type->clientdata)
            SWIG_TypeClientData(entry->type, clientdata);
    }
}

// Bisection over one module's slots, which are sorted by mangled name.
static swig_type_info* findMangled(const swig_module_table* table, const char* mangled_name)
{
    size_t low = 0;
    size_t high = table->size;
    while (low < high)
    {
        size_t middle = low + (high - low) / 2;
        const swig_type_info* candidate = table->types[middle];
        // An unfilled slot ends the search as a miss.
        if (!candidate || !candidate->name)
            return nullptr;
        int order = std::strcmp(mangled_name, candidate->name);
        if (order == 0)
            return table->types[middle];
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

swig_type_info* SWIG_MangledTypeQueryModule(swig_module_table* start, swig_module_table* end, const char* mangled_name)
{
    swig_module_table* table = start;
    do
    {
        if (swig_type_info* found = findMangled(table, mangled_name))
            return found;
        // The end test follows the advance, so start == end still visits the whole circle; a null
        // next stops at an unjoined table.
        table = table->next;
    } while (table && table != end);
    return nullptr;
}

bool SWIG_TypeNameEqual(const char* a, size_t a_length, const char* b, size_t b_length)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a_length && j < b_length)
    {
        while (i < a_length && a[i] == ' ')
            ++i;
        while (j < b_length && b[j] == ' ')
            ++j;
        if (i == a_length || j == b_length)
            break;
        if (a[i] != b[j])
            return false;
        ++i;
        ++j;
    }
    // A blank left on one side only counts: "int *" ends at 5 while "int * " still has one
    // character to go.
    return i == a_length && j == b_length;
}

// Whether any of the descriptor's '|'-separated readable names equals name.
static bool hasReadableName(const swig_type_info* ty, const char* name)
{
    if (!ty->str)
        return false;
    size_t name_length = std::strlen(name);
    const char* part = ty->str;
    for (;;)
    {
        const char* bar = std::strchr(part, '|');
        size_t part_length = bar ? static_cast<size_t>(bar - part) : std::strlen(part);
        if (SWIG_TypeNameEqual(part, part_length, name, name_length))
            return true;
        if (!bar)
            return false;
        part = bar + 1;
    }
}

swig_type_info* SWIG_TypeQueryModule(swig_module_table* start, swig_module_table* end, const char* name)
{
    if (swig_type_info* found = SWIG_MangledTypeQueryModule(start, end, name))
        return found;
    swig_module_table* table = start;
    do
    {
        for (size_t i = 0; i < table->size && table->types[i]; ++i)
        {
            if (hasReadableName(table->types[i], name))
                return table->types[i];
        }
        table = table->next;
    } while (table && table != end);
    return nullptr;
}

swig_type_info* SWIG_TypeQuery(const char* name)
{
    swig_module_table* own = SWIG_Python_OwnModuleTable();
    if (!own)
        return nullptr;
    return SWIG_TypeQueryModule(own, own, name);
}

const char* SWIG_TypeDisplayName(const swig_type_info* ty)
{
    if (!ty->str)
        return ty->name;
    const char* last = std::strrchr(ty->str, '|');
    return last ? last + 1 : ty->str;
}
