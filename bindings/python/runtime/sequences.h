#ifndef LAMIRA_PYRUNTIME_SEQUENCES_H
#define LAMIRA_PYRUNTIME_SEQUENCES_H

// Conversions between Python objects and standard containers: a wrapped
// container passes through unchanged, any other Python sequence (or dict, for
// maps) is copied element by element into a new container; native containers
// returned by value become tuples, dicts or owned wrapped copies.
//
// Every type that crosses the boundary has a swig::traits specialisation with
// its type name; its descriptor is found once per process under that name and
// " *" (blanks do not count in the lookup).

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "errors.h"
#include "pyobject.h"
#include "scalars.h"

namespace swig
{

// Python's sizes are signed 32-bit values on the target.
constexpr size_t max_python_size = INT32_MAX;

// Thrown when an item of a sequence is an element reference whose element is
// gone; its ValueError is pending.
struct stale_element
{
};

// traits<T>::type_name(): the name of T in messages and descriptor lookups.
template <class T> struct traits;

template <> struct traits<std::string>
{
    static const char* type_name() { return "std::string"; }
};

template <class T> struct traits<T*>
{
    static const char* type_name()
    {
        static const std::string name = std::string(traits<T>::type_name()) + " *";
        return name.c_str();
    }
};

// The descriptor of T, or null when no binding module of the process has it.
template <class T> struct traits_info
{
    static swig_type_info* type_info()
    {
        static swig_type_info* const info = SWIG_TypeQuery((std::string(traits<T>::type_name()) + " *").c_str());
        return info;
    }
};

// Python object to a pointer to T: wrapped objects of T's type (None gives a
// null pointer). Without output the call only probes.
template <class T> struct traits_asptr
{
    static int asptr(PyObject* object, T** value)
    {
        swig_type_info* info = traits_info<T>::type_info();
        if (!info)
            return SWIG_ERROR;
        void* address = nullptr;
        int status = SWIG_Python_ConvertPtrAndOwn(object, value ? &address : nullptr, info, 0);
        if (SWIG_IsOK(status) && value)
            *value = static_cast<T*>(address);
        return status;
    }
};

// Python object to a value of T, copied from what traits_asptr gives; a null
// result fails. Without output the call probes (None passes the probe).
template <class T> struct traits_asval
{
    static int asval(PyObject* object, T* value)
    {
        if (!value)
            return traits_asptr<T>::asptr(object, nullptr);
        T* converted = nullptr;
        int status = traits_asptr<T>::asptr(object, &converted);
        if (status == SWIG_ValueError)
            return status; // an element reference whose element is gone, with its ValueError raised
        if (!SWIG_IsOK(status) || !converted)
            return SWIG_ERROR;
        if (SWIG_IsNewObj(status))
        {
            *value = std::move(*converted);
            delete converted;
        }
        else
        {
            *value = *converted;
        }
        return SWIG_OK;
    }
};

// Pointer elements are the wrapped pointers themselves; None gives null.
template <class T> struct traits_asval<T*>
{
    static int asval(PyObject* object, T** value) { return traits_asptr<T>::asptr(object, value); }
};

template <> struct traits_asptr<std::string>
{
    static int asptr(PyObject* object, std::string** value) { return SWIG_AsPtr_std_string(object, value); }
};

template <> struct traits_asval<std::string>
{
    static int asval(PyObject* object, std::string* value) { return SWIG_AsVal_std_string(object, value); }
};

template <class T> bool check(PyObject* object)
{
    return SWIG_IsOK(traits_asval<T>::asval(object, nullptr));
}

// A Python sequence seen as a container of T: its size is read anew on each
// use and its items are converted on demand.
template <class T> class SwigPySequence_Cont
{
  public:
    explicit SwigPySequence_Cont(PyObject* sequence) : sequence(sequence) { Py_INCREF(sequence); }
    ~SwigPySequence_Cont() { Py_DECREF(sequence); }
    SwigPySequence_Cont(const SwigPySequence_Cont&) = delete;
    SwigPySequence_Cont& operator=(const SwigPySequence_Cont&) = delete;

    Py_ssize_t size() const { return PySequence_Size(sequence); }

    // Probe of every item; the first failure raises RuntimeError
    // "in sequence element %d". A size that cannot be read passes as empty.
    bool check() const
    {
        Py_ssize_t count = size();
        if (count < 0)
            PyErr_Clear();
        for (Py_ssize_t i = 0; i < count; ++i)
        {
            PyObject* item = PySequence_GetItem(sequence, i);
            bool passed = item && swig::check<T>(item);
            Py_XDECREF(item);
            if (passed)
                continue;
            char message[64];
            std::snprintf(message, sizeof message, "in sequence element %d", static_cast<int>(i));
            PyErr_SetString(PyExc_RuntimeError, message);
            return false;
        }
        return true;
    }

    // Item i converted; throws std::invalid_argument with the element's
    // message pending when it cannot be converted.
    T item(Py_ssize_t i) const
    {
        T value{};
        PyObject* object = PySequence_GetItem(sequence, i);
        int status = object ? traits_asval<T>::asval(object, &value) : SWIG_ERROR;
        Py_XDECREF(object);
        if (SWIG_IsOK(status))
            return value;
        if (status == SWIG_ValueError && PyErr_Occurred())
        {
            char message[64];
            std::snprintf(message, sizeof message, "(in sequence element %d)", static_cast<int>(i));
            SWIG_Python_AddErrorMsg(message);
            throw stale_element();
        }
        try
        {
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_TypeError, traits<std::remove_pointer_t<T>>::type_name());
            throw std::invalid_argument("bad type");
        }
        catch (const std::invalid_argument& error)
        {
            char message[64];
            std::snprintf(message, sizeof message, "in sequence element %d ", static_cast<int>(i));
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_TypeError, traits<T>::type_name());
            SWIG_Python_AddErrorMsg(message);
            SWIG_Python_AddErrorMsg(error.what());
            throw;
        }
    }

    // Converts item after item while the index differs from the current
    // size. A size that cannot be read fails at once: the items of such a
    // sequence could go on for ever.
    template <class Seq> void appendTo(Seq& target) const
    {
        if (size() < 0)
            throw std::invalid_argument("sequence size cannot be read");
        for (Py_ssize_t i = 0; i != size(); ++i)
            insert(target, item(i));
    }

  private:
    template <class E> static void insert(std::vector<E>& target, E&& value) { target.push_back(std::move(value)); }
    // A key already present keeps its earlier value.
    template <class K, class V> static void insert(std::map<K, V>& target, std::pair<K, V>&& value)
    {
        target.insert(std::move(value));
    }

    PyObject* sequence;
};

// Python object to a container: a wrapped container of the type itself (or
// None), else a Python sequence copied into a new container (status 512).
template <class Seq, class T = typename Seq::value_type> struct traits_asptr_stdseq
{
    static int asptr(PyObject* object, Seq** value)
    {
        if (object == Py_None || SWIG_Python_GetSwigThis(object))
        {
            swig_type_info* info = traits_info<Seq>::type_info();
            void* address = nullptr;
            if (!info || !SWIG_IsOK(SWIG_Python_ConvertPtrAndOwn(object, value ? &address : nullptr, info, 0)))
                return SWIG_ERROR;
            if (value)
                *value = static_cast<Seq*>(address);
            return SWIG_OK;
        }
        if (!PySequence_Check(object))
            return SWIG_ERROR;
        SwigPySequence_Cont<T> view(object);
        if (!value)
            return view.check() ? SWIG_OK : SWIG_ERROR;
        try
        {
            auto copy = std::make_unique<Seq>();
            view.appendTo(*copy);
            *value = copy.release();
            return SWIG_NEWOBJ;
        }
        catch (const stale_element&)
        {
            return SWIG_ValueError;
        }
        catch (const std::exception& error)
        {
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_TypeError, error.what());
            return SWIG_ERROR;
        }
    }
};

template <class T> struct traits_asptr<std::vector<T>> : traits_asptr_stdseq<std::vector<T>>
{
};

// A pair is a tuple or another sequence of exactly two items, or a wrapped
// pair where a binding module of the process has that type.
template <class T, class U> struct traits_asval<std::pair<T, U>>
{
    static int asval(PyObject* object, std::pair<T, U>* value)
    {
        if (PyTuple_Check(object))
        {
            if (PyTuple_GET_SIZE(object) != 2)
                return SWIG_ERROR;
            return fromItems(PyTuple_GET_ITEM(object, 0), PyTuple_GET_ITEM(object, 1), value);
        }
        if (PySequence_Check(object))
        {
            if (PySequence_Size(object) != 2)
            {
                PyErr_Clear();
                return SWIG_ERROR;
            }
            PyObject* first = PySequence_GetItem(object, 0);
            PyObject* second = first ? PySequence_GetItem(object, 1) : nullptr;
            int status = second ? fromItems(first, second, value) : SWIG_ERROR;
            Py_XDECREF(first);
            Py_XDECREF(second);
            return status;
        }
        return wrapped(object, value);
    }

  private:
    static int fromItems(PyObject* first, PyObject* second, std::pair<T, U>* value)
    {
        if (!value)
            return check<T>(first) && check<U>(second) ? SWIG_OK : SWIG_ERROR;
        if (!SWIG_IsOK(traits_asval<T>::asval(first, &value->first)))
            return SWIG_ERROR;
        return SWIG_IsOK(traits_asval<U>::asval(second, &value->second)) ? SWIG_OK : SWIG_ERROR;
    }

    static int wrapped(PyObject* object, std::pair<T, U>* value)
    {
        std::pair<T, U>* converted = nullptr;
        int status = traits_asptr<std::pair<T, U>>::asptr(object, value ? &converted : nullptr);
        if (!SWIG_IsOK(status))
            return SWIG_ERROR;
        if (!value)
            return SWIG_OK;
        if (!converted)
            return SWIG_ERROR;
        *value = *converted;
        return SWIG_OK;
    }
};

// Python object to a map: a dict is copied through its items, a wrapped map
// (or None) passes through unchanged; nothing else, a list of pairs neither,
// is a map.
template <class K, class V> struct traits_asptr<std::map<K, V>>
{
    using map_type = std::map<K, V>;

    static int asptr(PyObject* object, map_type** value)
    {
        if (!PyDict_Check(object))
            return wrapped(object, value);
        PyObject* items = PyObject_CallMethod(object, "items", nullptr);
        if (!items)
            return SWIG_ERROR;
        PyObject* list = PySequence_Fast(items, ".items() didn't return a sequence!");
        Py_DECREF(items);
        if (!list)
            return SWIG_ERROR;
        int status = traits_asptr_stdseq<map_type, std::pair<K, V>>::asptr(list, value);
        Py_DECREF(list);
        return status;
    }

  private:
    static int wrapped(PyObject* object, map_type** value)
    {
        swig_type_info* info = traits_info<map_type>::type_info();
        void* address = nullptr;
        if (!info || !SWIG_IsOK(SWIG_Python_ConvertPtrAndOwn(object, value ? &address : nullptr, info, 0)))
            return SWIG_ERROR;
        if (value)
            *value = static_cast<map_type*>(address);
        return SWIG_OK;
    }
};

// Native value to a new Python object. Value objects become owned wrapped
// copies.
template <class T> struct traits_from
{
    static PyObject* from(const T& value)
    {
        return SWIG_Python_NewPointerObj(new T(value), traits_info<T>::type_info(), SWIG_POINTER_OWN);
    }
};

// Pointers are lent: Python never deletes what they point to.
template <class T> struct traits_from<T*>
{
    static PyObject* from(T* value) { return SWIG_Python_NewPointerObj(value, traits_info<T>::type_info(), 0); }
};

template <> struct traits_from<std::string>
{
    static PyObject* from(const std::string& value) { return SWIG_From_std_string(value); }
};

template <class T> PyObject* from(const T& value)
{
    return traits_from<std::remove_const_t<T>>::from(value);
}

// A new tuple of the converted elements; null when one fails.
template <class Iterator> PyObject* tupleOf(Iterator first, size_t count)
{
    if (count > max_python_size)
    {
        PyErr_SetString(PyExc_OverflowError, "sequence size not valid in python");
        return nullptr;
    }
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(count));
    for (size_t i = 0; tuple && i < count; ++i, ++first)
    {
        PyObject* item = swig::from(*first);
        if (!item)
            Py_CLEAR(tuple);
        else
            PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), item);
    }
    return tuple;
}

template <class T, class U> struct traits_from<std::pair<T, U>>
{
    static PyObject* from(const std::pair<T, U>& value)
    {
        PyObject* first = swig::from(value.first);
        PyObject* second = first ? swig::from(value.second) : nullptr;
        PyObject* tuple = second ? PyTuple_Pack(2, first, second) : nullptr;
        Py_XDECREF(first);
        Py_XDECREF(second);
        return tuple;
    }
};

template <class T> struct traits_from<std::vector<T>>
{
    static PyObject* from(const std::vector<T>& value) { return tupleOf(value.begin(), value.size()); }
};

// Sets keep their order (ascending) in the tuple.
template <class T> struct traits_from<std::set<T>>
{
    static PyObject* from(const std::set<T>& value) { return tupleOf(value.begin(), value.size()); }
};

// A map becomes an owned wrapped copy when a proxy class is registered for
// its type, else a dict in key order.
template <class K, class V> struct traits_from<std::map<K, V>>
{
    using map_type = std::map<K, V>;

    static PyObject* from(const map_type& value)
    {
        swig_type_info* info = traits_info<map_type>::type_info();
        if (info && info->clientdata)
            return SWIG_Python_NewPointerObj(new map_type(value), info, SWIG_POINTER_OWN);
        return asdict(value);
    }

    static PyObject* asdict(const map_type& value)
    {
        if (value.size() > max_python_size)
        {
            PyErr_SetString(PyExc_OverflowError, "map size not valid in python");
            return nullptr;
        }
        PyObject* dict = PyDict_New();
        for (auto entry = value.begin(); dict && entry != value.end(); ++entry)
        {
            PyObject* key = swig::from(entry->first);
            PyObject* item = key ? swig::from(entry->second) : nullptr;
            if (!item || PyDict_SetItem(dict, key, item) < 0)
                Py_CLEAR(dict);
            Py_XDECREF(key);
            Py_XDECREF(item);
        }
        return dict;
    }
};

} // namespace swig

#endif
