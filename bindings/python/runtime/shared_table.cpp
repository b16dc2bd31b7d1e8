/*
 * Joins a binding module's type table to a ring of tables shared through a capsule, so that
 * modules in one process can use the same descriptor for a type. SWIG_InitializeModule finds or
 * publishes the ring, enters the table and only then merges its types, since merging searches the
 * other tables. The rest attaches proxy classes and constants, and releases registrations when the
 * capsule dies.
 */
#include "shared_table.h"

#include "pyobject.h"

static swig_module_table* own_table;
// Head of the shared list; stays empty until the capsule is found.
static swig_module_table* cached_head;

swig_module_table* SWIG_Python_OwnModuleTable()
{
    return own_table;
}

static swig_module_table* sharedHead()
{
    if (cached_head)
        return cached_head;
    // Only a hit is cached; after a miss the next call tries the import again.
    cached_head = static_cast<swig_module_table*>(PyCapsule_Import(SWIG_CAPSULE_NAME, 0));
    if (!cached_head)
        PyErr_Clear();
    return cached_head;
}

// Makes table the head of a new shared list; without success the module
// works with its own types only.
static void publish(swig_module_table* table)
{
    PyObject* holder = PyImport_AddModule("swig_runtime_data4");
    PyObject* capsule = holder ? PyCapsule_New(table, SWIG_CAPSULE_NAME, SWIG_Python_DestroyModule) : nullptr;
    if (capsule && PyModule_AddObject(holder, "type_pointer_capsule", capsule) == 0)
        return;
    // PyModule_AddObject takes over the reference only on success, so on failure it is dropped
    // here.
    Py_XDECREF(capsule);
    PyErr_Clear();
}

// Inserts table after the head; false when it is in the list already.
static bool insertAfterHead(swig_module_table* head, swig_module_table* table)
{
    swig_module_table* iter = head;
    do
    {
        if (iter == table)
            return false;
        iter = iter->next;
    } while (iter != head);
    // The old successor is read before the head changes; the other order would link table to
    // itself. Adding C to A, B gives A, C, B.
    table->next = head->next;
    head->next = table;
    return true;
}

static swig_type_info* findInOthers(swig_module_table* table, const char* mangled_name)
{
    if (table->next == table)
        return nullptr;
    return SWIG_MangledTypeQueryModule(table->next, table, mangled_name);
}

static void pushCast(swig_type_info* ty, swig_cast_entry* entry)
{
    entry->prev = nullptr;
    entry->next = ty->cast;
    if (ty->cast)
        ty->cast->prev = entry;
    ty->cast = entry;
}

// Chooses the descriptor for slot i and joins its cast entries.
static void mergeType(swig_module_table* table, size_t i)
{
    swig_type_info* own = table->type_initial[i];
    swig_type_info* ty = own;
    // A descriptor found in another table replaces the own one and receives its client data, if
    // set.
    if (swig_type_info* found = findInOthers(table, own->name))
    {
        if (own->clientdata)
            found->clientdata = own->clientdata;
        ty = found;
    }
    for (swig_cast_entry* entry = table->cast_initial[i]; entry->type; ++entry)
    {
        swig_type_info* found = findInOthers(table, entry->type->name);
        // A type new to the ring points its cast at the shared descriptor; a shared type skips a
        // cast it already has, which avoids duplicates.
        if (found && ty == own)
            entry->type = found;
        else if (found && SWIG_TypeCheck(found->name, ty))
            continue;
        pushCast(ty, entry);
    }
    table->types[i] = ty;
}

void SWIG_InitializeModule(swig_module_table* table)
{
    own_table = table;
    bool merge = false;
    if (!table->next)
    {
        table->next = table;
        merge = true;
    }
    swig_module_table* head = sharedHead();
    if (!head)
        publish(table);
    else if (!insertAfterHead(head, table))
        return;
    // A table that came in with next set is not merged again, as its cast entries would be linked
    // twice.
    if (!merge)
        return;
    for (size_t i = 0; i < table->size; ++i)
        mergeType(table, i);
    // The list ends in null, so types needs size + 1 slots.
    table->types[table->size] = nullptr;
}

void SWIG_Python_DestroyModule(PyObject* capsule)
{
    auto* table = static_cast<swig_module_table*>(PyCapsule_GetPointer(capsule, SWIG_CAPSULE_NAME));
    if (!table)
    {
        PyErr_Clear();
        return;
    }
    for (size_t i = 0; i < table->size; ++i)
    {
        swig_type_info* ty = table->types[i];
        if (ty && ty->owndata && ty->clientdata)
            SwigPyClientData_Release(static_cast<SwigPyClientData*>(ty->clientdata));
    }
    SWIG_Python_ReleaseThisName();
}

void SWIG_Python_SetConstant(PyObject* dictionary, const char* name, PyObject* value)
{
    if (!value)
        return;
    // The dictionary takes its own reference, so the one passed in is consumed here.
    PyDict_SetItemString(dictionary, name, value);
    Py_DECREF(value);
}

PyObject* SWIG_Python_RegisterClass(PyObject* args, swig_type_info* ty)
{
    PyObject* klass;
    if (!PyArg_ParseTuple(args, "O:swigregister", &klass))
        return nullptr;
    SwigPyClientData* data = SwigPyClientData_New(klass);
    if (!data)
        return PyErr_NoMemory();
    SWIG_TypeClientData(ty, data);
    // Marks the record for release in SWIG_Python_DestroyModule.
    ty->owndata = 1;
    Py_RETURN_NONE;
}

PyObject* SWIG_PyInstanceMethod_New(PyObject*, PyObject* function)
{
    // A builtin function does not bind self when looked up through an instance; this wrapper does.
    return PyInstanceMethod_New(function);
}
