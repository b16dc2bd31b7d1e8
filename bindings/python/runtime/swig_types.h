#ifndef LAMIRA_PYRUNTIME_SWIG_TYPES_H
#define LAMIRA_PYRUNTIME_SWIG_TYPES_H

// Type descriptors shared by every binding module of the runtime family in a
// process. The layouts are part of what modules share through the capsule:
// keep them identical in every module.

#include <cstddef>

struct swig_type_info;

// Turns the address of an object of the entry's type into one of the owner.
typedef void* (*swig_converter_func)(void* address, int* new_memory);
typedef swig_type_info* (*swig_dycast_func)(void** address);

// One type whose objects convert to the owner of the cast list.
struct swig_cast_entry
{
    swig_type_info* type;          // null ends an initial cast array
    swig_converter_func converter; // null: the address is used unchanged
    swig_cast_entry* next;
    swig_cast_entry* prev;
};

struct swig_type_info
{
    const char* name;       // mangled name, the key modules share by
    const char* str;        // readable names joined by '|'; the last is displayed
    swig_dycast_func dcast; // always null here
    swig_cast_entry* cast;  // most recently used first
    void* clientdata;       // SwigPyClientData of the registered proxy class
    int owndata;            // 1: clientdata was made by a registration
};

// A binding module's slot table; the tables of all modules form a circular
// list whose head is published in the capsule.
struct swig_module_table
{
    swig_type_info** types; // size slots and a final null slot
    size_t size;
    swig_module_table* next;        // null until the module is initialised
    swig_type_info** type_initial;  // own descriptors, sorted by mangled name
    swig_cast_entry** cast_initial; // per own descriptor, ended by an entry without type
};

// Storage of one module's descriptors: every descriptor gets its single self
// cast entry, and the table starts unjoined.
template <size_t N> class swig_module_storage
{
  public:
    explicit swig_module_storage(swig_type_info (&own)[N])
    {
        for (size_t i = 0; i < N; ++i)
        {
            type_initial[i] = &own[i];
            self_casts[i][0] = swig_cast_entry{&own[i], nullptr, nullptr, nullptr};
            self_casts[i][1] = swig_cast_entry{nullptr, nullptr, nullptr, nullptr};
            cast_initial[i] = self_casts[i];
            slots[i] = nullptr;
        }
        slots[N] = nullptr;
        table = swig_module_table{slots, N, nullptr, type_initial, cast_initial};
    }

    swig_module_table* moduleTable() { return &table; }
    swig_type_info* type(size_t index) const { return slots[index]; }

  private:
    swig_type_info* slots[N + 1];
    swig_type_info* type_initial[N];
    swig_cast_entry self_casts[N][2];
    swig_cast_entry* cast_initial[N];
    swig_module_table table;
};

// The cast entry of ty for the mangled name, moved to the head of the list.
swig_cast_entry* SWIG_TypeCheck(const char* mangled_name, swig_type_info* ty);

// Stores client data in the descriptor and in the converter-less entries of
// its cast list that have none yet.
void SWIG_TypeClientData(swig_type_info* ty, void* clientdata);

// Looks a descriptor up in the modules from start up to (not including) end;
// start == end searches the whole list once.
swig_type_info* SWIG_MangledTypeQueryModule(swig_module_table* start, swig_module_table* end, const char* mangled_name);
// The same by mangled or readable name; readable names compare without blanks.
swig_type_info* SWIG_TypeQueryModule(swig_module_table* start, swig_module_table* end, const char* name);

// Lookups through the shared list, starting at this module's table.
swig_type_info* SWIG_TypeQuery(const char* name);

// The last readable name, else the mangled name.
const char* SWIG_TypeDisplayName(const swig_type_info* ty);

// Readable-name equality that ignores blanks on both sides.
bool SWIG_TypeNameEqual(const char* a, size_t a_length, const char* b, size_t b_length);

#endif
