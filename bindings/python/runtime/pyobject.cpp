#include "pyobject.h"

#include <cstdio>
#include <cstring>

#include "element_guards.h"
#include "errors.h"

static PyObject* this_name;

static PyObject* thisName()
{
    if (!this_name)
        this_name = PyUnicode_InternFromString("this");
    return this_name;
}

void SWIG_Python_ReleaseThisName()
{
    Py_CLEAR(this_name);
}

// This module's type once it is ready.
static PyTypeObject* ready_type;

bool SwigPyObject_Check(PyObject* object)
{
    PyTypeObject* type = Py_TYPE(object);
    return type == ready_type || std::strcmp(type->tp_name, "SwigPyObject") == 0;
}

static SwigPyObject* asSwig(PyObject* object)
{
    return reinterpret_cast<SwigPyObject*>(object);
}

static const char* displayName(const swig_type_info* ty)
{
    return ty ? SWIG_TypeDisplayName(ty) : "unknown";
}

// Calls the class's destroy function for an owned object; never raises.
static void destroyNative(SwigPyObject* object, SwigPyClientData* data)
{
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* result = nullptr;
    if (data->delargs)
    {
        PyObject* temporary = SwigPyObject_New(object->ptr, object->ty, 0);
        if (temporary)
            result = PyObject_CallFunctionObjArgs(data->destroy, temporary, nullptr);
        Py_XDECREF(temporary);
    }
    else
    {
        PyCFunction function = PyCFunction_GET_FUNCTION(data->destroy);
        result = function(PyCFunction_GET_SELF(data->destroy), reinterpret_cast<PyObject*>(object));
    }
    if (!result)
        PyErr_WriteUnraisable(data->destroy);
    PyErr_Restore(type, value, traceback);
    Py_XDECREF(result);
}

struct NativeDestroy
{
    swig_type_info* ty;
    swig_native_destroy destroy;
};

static NativeDestroy native_destroys[8];

void SWIG_Python_SetNativeDestroy(swig_type_info* ty, swig_native_destroy destroy)
{
    for (NativeDestroy& entry : native_destroys)
    {
        if (entry.ty && entry.ty != ty)
            continue;
        entry = NativeDestroy{ty, destroy};
        return;
    }
}

static swig_native_destroy nativeDestroy(const swig_type_info* ty)
{
    for (const NativeDestroy& entry : native_destroys)
    {
        if (entry.ty && entry.ty == ty)
            return entry.destroy;
    }
    return nullptr;
}

// Deletes the native object of an owned SwigPyObject, or reports the leak.
static void releaseNative(SwigPyObject* object)
{
    auto* data = object->ty ? static_cast<SwigPyClientData*>(object->ty->clientdata) : nullptr;
    if (data && data->destroy)
    {
        destroyNative(object, data);
        return;
    }
    if (swig_native_destroy destroy = object->ty ? nativeDestroy(object->ty) : nullptr)
    {
        destroy(object->ptr);
        return;
    }
    std::printf("swig/python detected a memory leak of type '%s', no destructor found.\n", displayName(object->ty));
}

static void SwigPyObject_dealloc(PyObject* self)
{
    SwigPyObject* object = asSwig(self);
    swig::forget_element(object);
    PyObject* next = object->next;
    if (object->own == SWIG_POINTER_OWN)
        releaseNative(object);
    Py_XDECREF(next);
    PyObject_Free(self);
}

PyObject* SwigPyObject_repr(PyObject* self)
{
    SwigPyObject* object = asSwig(self);
    PyObject* repr =
        PyUnicode_FromFormat("<Swig Object of type '%s' at %p>", displayName(object->ty), static_cast<void*>(object));
    if (!repr || !object->next)
        return repr;
    PyObject* next_repr = PyObject_Repr(object->next);
    if (!next_repr)
    {
        Py_DECREF(repr);
        return nullptr;
    }
    PyObject* joined = PyUnicode_Concat(repr, next_repr);
    Py_DECREF(repr);
    Py_DECREF(next_repr);
    return joined;
}

PyObject* SwigPyObject_richcompare(PyObject* a, PyObject* b, int operation)
{
    if ((operation != Py_EQ && operation != Py_NE) || !SwigPyObject_Check(b))
        Py_RETURN_NOTIMPLEMENTED;
    bool same = asSwig(a)->ptr == asSwig(b)->ptr;
    return PyBool_FromLong((operation == Py_EQ) == same);
}

static PyObject* SwigPyObject_long(PyObject* self)
{
    return PyLong_FromVoidPtr(asSwig(self)->ptr);
}

static PyObject* SwigPyObject_disown(PyObject* self, PyObject*)
{
    asSwig(self)->own = 0;
    Py_RETURN_NONE;
}

static PyObject* SwigPyObject_acquire(PyObject* self, PyObject*)
{
    asSwig(self)->own = SWIG_POINTER_OWN;
    Py_RETURN_NONE;
}

static PyObject* SwigPyObject_own(PyObject* self, PyObject* args)
{
    PyObject* value = nullptr;
    if (!PyArg_UnpackTuple(args, "own", 0, 1, &value))
        return nullptr;
    SwigPyObject* object = asSwig(self);
    PyObject* previous = PyBool_FromLong(object->own);
    if (!value)
        return previous;
    int truth = PyObject_IsTrue(value);
    if (truth < 0)
    {
        Py_XDECREF(previous);
        return nullptr;
    }
    object->own = truth ? SWIG_POINTER_OWN : 0;
    return previous;
}

static PyObject* SwigPyObject_append(PyObject* self, PyObject* next)
{
    if (!SwigPyObject_Check(next))
    {
        PyErr_SetString(PyExc_TypeError, "Attempt to append a non SwigPyObject");
        return nullptr;
    }
    SwigPyObject* object = asSwig(self);
    Py_INCREF(next);
    Py_XSETREF(object->next, next);
    Py_RETURN_NONE;
}

static PyObject* SwigPyObject_next(PyObject* self, PyObject*)
{
    PyObject* next = asSwig(self)->next;
    if (!next)
        Py_RETURN_NONE;
    Py_INCREF(next);
    return next;
}

static PyObject* SwigPyObject_repr_method(PyObject* self, PyObject*)
{
    return SwigPyObject_repr(self);
}

static PyMethodDef swigobject_methods[] = {
    {"disown", SwigPyObject_disown, METH_NOARGS, "releases ownership of the pointer"},
    {"acquire", SwigPyObject_acquire, METH_NOARGS, "acquires ownership of the pointer"},
    {"own", SwigPyObject_own, METH_VARARGS, "returns/sets ownership of the pointer"},
    {"append", SwigPyObject_append, METH_O, "appends another 'this' object"},
    {"next", SwigPyObject_next, METH_NOARGS, "returns the next 'this' object"},
    {"__repr__", SwigPyObject_repr_method, METH_NOARGS, "returns object representation"},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject* SwigPyObject_type()
{
    static PyNumberMethods number_methods;
    static PyTypeObject type;
    if (ready_type)
        return ready_type;
    Py_SET_REFCNT(reinterpret_cast<PyObject*>(&type), 1);
    number_methods.nb_int = SwigPyObject_long;
    type.tp_name = "SwigPyObject";
    type.tp_basicsize = sizeof(SwigPyObject);
    type.tp_dealloc = SwigPyObject_dealloc;
    type.tp_repr = SwigPyObject_repr;
    type.tp_as_number = &number_methods;
    type.tp_getattro = PyObject_GenericGetAttr;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_doc = "Swig object carries a C/C++ instance pointer";
    type.tp_richcompare = SwigPyObject_richcompare;
    type.tp_methods = swigobject_methods;
    if (PyType_Ready(&type) < 0)
        return nullptr;
    ready_type = &type;
    return ready_type;
}

PyObject* SwigPyObject_New(void* address, swig_type_info* ty, int own)
{
    PyTypeObject* type = SwigPyObject_type();
    if (!type)
        return nullptr;
    auto* object = static_cast<SwigPyObject*>(PyObject_Malloc(sizeof(SwigPyObject)));
    if (!object)
        return PyErr_NoMemory();
    PyObject_Init(reinterpret_cast<PyObject*>(object), type);
    object->ptr = address;
    object->ty = ty;
    object->own = own;
    object->next = nullptr;
    return reinterpret_cast<PyObject*>(object);
}

// An instance of the registered class made without running its initialiser.
static PyObject* newProxyInstance(SwigPyClientData* data)
{
    if (data->newraw)
        return PyObject_Call(data->newraw, data->newargs, nullptr);
    auto* klass = reinterpret_cast<PyTypeObject*>(data->newargs);
    PyObject* no_args = PyTuple_New(0);
    if (!no_args)
        return nullptr;
    PyObject* instance = klass->tp_new(klass, no_args, nullptr);
    Py_DECREF(no_args);
    if (instance)
        Py_TYPE(instance)->tp_flags &= ~Py_TPFLAGS_VALID_VERSION_TAG;
    return instance;
}

PyObject* SWIG_Python_NewPointerObj(void* address, swig_type_info* ty, int flags)
{
    if (!address)
        Py_RETURN_NONE;
    PyObject* object = SwigPyObject_New(address, ty, flags & SWIG_POINTER_OWN);
    if (!object)
        return nullptr;
    auto* data = ty ? static_cast<SwigPyClientData*>(ty->clientdata) : nullptr;
    bool shadow = data && !(flags & SWIG_POINTER_NOSHADOW);
    if (!shadow || !data->newargs || (!data->newraw && !PyType_Check(data->newargs)))
        return object;
    PyObject* instance = newProxyInstance(data);
    if (instance && PyObject_SetAttr(instance, thisName(), object) < 0)
        PyErr_Clear();
    Py_DECREF(object);
    return instance;
}

SwigPyObject* SWIG_Python_GetSwigThis(PyObject* object)
{
    while (object)
    {
        if (SwigPyObject_Check(object))
            return asSwig(object);
        PyObject* name = thisName();
        PyObject* attribute = name ? PyObject_GetAttr(object, name) : nullptr;
        if (!attribute)
        {
            PyErr_Clear();
            return nullptr;
        }
        // The result is borrowed: the owner must keep its "this" alive. A "this"
        // made afresh on each read (a property) would be gone after the call.
        bool kept = Py_REFCNT(attribute) > 1;
        Py_DECREF(attribute);
        if (!kept)
            return nullptr;
        object = attribute;
    }
    return nullptr;
}

// The first link of the chain whose type converts to ty, with its address.
static SwigPyObject* matchingLink(SwigPyObject* chain, swig_type_info* ty, void** address)
{
    for (SwigPyObject* link = chain; link; link = link->next ? asSwig(link->next) : nullptr)
    {
        if (link->ty == ty)
        {
            *address = link->ptr;
            return link;
        }
        swig_cast_entry* entry = link->ty ? SWIG_TypeCheck(link->ty->name, ty) : nullptr;
        if (!entry)
            continue;
        int new_memory = 0;
        *address = entry->converter ? entry->converter(link->ptr, &new_memory) : link->ptr;
        return link;
    }
    return nullptr;
}

int SWIG_Python_ConvertPtrAndOwn(PyObject* object, void** address, swig_type_info* ty, int flags)
{
    if (!object)
        return SWIG_ERROR;
    if (object == Py_None)
    {
        if (address)
            *address = nullptr;
        return SWIG_OK;
    }
    SwigPyObject* chain = SWIG_Python_GetSwigThis(object);
    if (!chain)
        return SWIG_ERROR;
    void* found = chain->ptr;
    SwigPyObject* link = ty ? matchingLink(chain, ty, &found) : chain;
    if (!link)
        return SWIG_ERROR;
    // An element reference whose element is gone is refused before anyone reads it; probes
    // (no address wanted) still see its type.
    if (const char* problem = address ? swig::element_problem(link) : nullptr)
    {
        PyErr_SetString(PyExc_ValueError, problem);
        return SWIG_ValueError;
    }
    if (flags & SWIG_POINTER_DISOWN)
        link->own = 0;
    if (flags & SWIG_POINTER_CLEAR)
        link->ptr = nullptr;
    if (address)
        *address = found;
    return SWIG_OK;
}

SwigPyClientData* SwigPyClientData_New(PyObject* klass)
{
    if (!klass)
        return nullptr;
    auto* data = static_cast<SwigPyClientData*>(PyMem_Calloc(1, sizeof(SwigPyClientData)));
    if (!data)
        return nullptr;
    Py_INCREF(klass);
    data->klass = klass;
    if (!PyType_Check(klass))
        data->newraw = PyObject_GetAttrString(klass, "__new__");
    if (data->newraw)
    {
        data->newargs = PyTuple_Pack(1, klass);
    }
    else
    {
        PyErr_Clear();
        Py_INCREF(klass);
        data->newargs = klass;
    }
    data->destroy = PyObject_GetAttrString(klass, "__swig_destroy__");
    if (!data->destroy)
        PyErr_Clear();
    bool single_object =
        data->destroy && PyCFunction_Check(data->destroy) && (PyCFunction_GET_FLAGS(data->destroy) & METH_O);
    data->delargs = data->destroy && !single_object;
    return data;
}

void SwigPyClientData_Release(SwigPyClientData* data)
{
    Py_CLEAR(data->newraw);
    Py_CLEAR(data->newargs);
    Py_CLEAR(data->destroy);
}
