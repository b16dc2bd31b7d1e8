#ifndef LAMIRA_BINDINGS_VECTOR_ELEMENTS_H
#define LAMIRA_BINDINGS_VECTOR_ELEMENTS_H

// The element kinds of the vector types: how a value argument is converted
// and probed, and what Python gets for an element read in place or removed.

#include "arguments.h"
#include "container_traits.h"
#include "module_types.h"

// Strings: a str, a wrapped char pointer or string; elements come back as str.
struct StringElement
{
    using value_type = std::string;

    class Argument
    {
      public:
        bool convert(PyObject* object, const swig_argument& argument)
        {
            return text.convertReference(object, argument);
        }
        const value_type& get() const { return text.get(); }

      private:
        SwigStringArg text;
    };

    static constexpr bool refers_into_vector = false;
    static bool probe(PyObject* object) { return SWIG_CheckStdString(object); }
    static PyObject* reference(value_type& element) { return SWIG_From_std_string(element); }
    static PyObject* removed(value_type&& element) { return SWIG_From_std_string(element); }
};

// Package pointers: the vector stores the pointer and never owns the
// package; None is a null pointer, and elements come back lent.
struct PackageElement
{
    using value_type = libsorn::ModulePackage*;

    class Argument
    {
      public:
        bool convert(PyObject* object, const swig_argument& argument)
        {
            return SWIG_ConvertPointerArg(object, &package, type(), argument);
        }
        const value_type& get() const { return package; }

      private:
        value_type package = nullptr;
    };

    static constexpr bool refers_into_vector = false;
    static swig_type_info* type() { return moduleType(SWIGTYPE_p_libsorn__ModulePackage); }
    static bool probe(PyObject* object) { return SWIG_CheckPointer(object, type()); }
    static PyObject* reference(value_type& element) { return SWIG_Python_NewPointerObj(element, type(), 0); }
    static PyObject* removed(value_type&& element) { return reference(element); }
};

// Values that reach Python only as wrapped objects of their own type: read in
// place they refer into the vector (guarded element references), removed they
// are owned copies.
template <class Value, ModuleTypeIndex Type> struct WrappedElement
{
    using value_type = Value;

    class Argument
    {
      public:
        bool convert(PyObject* object, const swig_argument& argument)
        {
            return SWIG_ConvertNonNullArg(object, &value, type(), argument);
        }
        const value_type& get() const { return *value; }

      private:
        value_type* value = nullptr;
    };

    static constexpr bool refers_into_vector = true;
    static swig_type_info* type() { return moduleType(Type); }
    static bool probe(PyObject* object) { return SWIG_CheckPointer(object, type()); }
    static PyObject* reference(value_type& element) { return SWIG_Python_NewPointerObj(&element, type(), 0); }
    static PyObject* removed(value_type&& element)
    {
        return SWIG_Python_NewPointerObj(new value_type(std::move(element)), type(), SWIG_POINTER_OWN);
    }
};

// Maps: a dict or a wrapped map; elements come back as copies by the map
// rule (a registered proxy or a dict).
struct MapElement
{
    using value_type = StringVectorMap;

    class Argument
    {
      public:
        bool convert(PyObject* object, const swig_argument& argument) { return map.convertReference(object, argument); }
        const value_type& get() const { return map.get(); }

      private:
        SwigValueArg<StringVectorMap> map;
    };

    static constexpr bool refers_into_vector = false;
    static bool probe(PyObject* object) { return SWIG_IsOK(swig::traits_asptr<value_type>::asptr(object, nullptr)); }
    static PyObject* reference(value_type& element) { return swig::from(element); }
    static PyObject* removed(value_type&& element) { return swig::from(element); }
};

#endif
