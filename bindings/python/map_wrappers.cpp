// The functions of MapStringVectorString, the map from string to vector of
// strings: construction, size, access by key, views, searches, iterators and
// erasure.

#include <memory>

#include "arguments.h"
#include "container_traits.h"
#include "iterators.h"
#include "method_lists.h"
#include "module_types.h"
#include "registration.h"

namespace
{

// Gives Python access to a native ordered map from strings to string vectors. Shared helpers
// convert the map and key arguments, and the wrappers add just the operation and, where it may
// throw, a guard that turns exceptions into Python errors. Iterators created here refer back to
// the map, so operations that remove or exchange pairs, or delete the map, report it through the
// swig::container_ functions. Positions passed to erase are checked against the map before they
// are used. Overloaded functions are chosen by argument count and probes, and the method table at
// the end publishes everything.
const char* const map_ptr = "std::map< std::string,std::vector< std::string > > *";
// The const, reference and allocator spellings all describe the same map type to the converters;
// the conversion itself goes by mapType().
const char* const map_const_ptr = "std::map< std::string,std::vector< std::string > > const *";
const char* const key_ref = "std::map< std::string,std::vector< std::string > >::key_type const &";
const char* const mapped_ref = "std::map< std::string,std::vector< std::string > >::mapped_type const &";
const char* const map_ref = "std::map< std::string,std::vector< std::string,std::allocator< std::string > > > &";
const char* const map_const_ref =
    "std::map< std::string,std::vector< std::string,std::allocator< std::string > > > const &";
const char* const position_text = "std::map< std::string,std::vector< std::string > >::iterator";
const char* const less_ref = "std::less< std::string > const &";

using MapPosition = swig::SwigPyIterator_T<StringVectorMap::iterator, StringVectorMap>;

swig_type_info* mapType()
{
    return moduleType(SWIGTYPE_p_MapStringVectorString);
}

// The argument number is fixed at 1, so this suits only the map a function is called on. The
// second map of swap is converted separately with its own number.
bool convertMap(PyObject* object, const char* function, const char* type_text, StringVectorMap** map)
{
    return SWIG_ConvertNonNullArg(object, map, mapType(), {function, 1, type_text});
}

// The map of a function whose only argument is the map.
StringVectorMap* unpackMap(PyObject* args, const char* function, const char* type_text, PyObject** self = nullptr)
{
    PyObject* object;
    StringVectorMap* map;
    if (!SWIG_ParseArgs(args, function, 1, &object) || !convertMap(object, function, type_text, &map))
        return nullptr;
    // The object is borrowed from the argument tuple and is stored only on success. A caller that
    // needs it beyond the call has to have a reference taken.
    if (self)
        *self = object;
    return map;
}

// key belongs to the caller, so the converted string lives until the caller has finished with the
// map. Both outputs may be used only after a true result.
bool unpackMapKey(PyObject* args, const char* function, const char* type_text, StringVectorMap** map,
                  SwigStringArg& key)
{
    PyObject* objects[2];
    return SWIG_ParseArgs(args, function, 2, objects) && convertMap(objects[0], function, type_text, map) &&
           key.convertReference(objects[1], {function, 2, key_ref});
}

// The result of a function of (map, key).
template <class Result> PyObject* keyResult(PyObject* args, const char* function, const char* type_text, Result result)
{
    StringVectorMap* map;
    SwigStringArg key;
    if (!unpackMapKey(args, function, type_text, &map, key))
        return nullptr;
    // Nothing is caught here. A result function that may throw brings its own guard, as
    // __getitem__ and __delitem__ do.
    return result(*map, key.get());
}

// Takes over a newly made iterator: the Python object returned deletes it.
PyObject* newIterator(swig::SwigPyIterator* iterator)
{
    return SWIG_Python_NewPointerObj(iterator, swig::SwigPyIterator::descriptor(), SWIG_POINTER_OWN);
}

// A closed iterator over the whole map that keeps the map's Python object
// (argument 1 itself) alive.
template <class Make> PyObject* closedIterator(PyObject* args, const char* function, Make make)
{
    PyObject* self;
    StringVectorMap* map = unpackMap(args, function, map_ptr, &self);
    if (!map)
        return nullptr;
    // The arguments are current, first and last, so the iterator starts at the first pair and
    // knows both ends of its range. On an empty map all three positions are equal.
    return SWIG_Guarded([&] { return newIterator(make(map->begin(), map->begin(), map->end(), map, self)); });
}

// The factory gets the map alone, so unlike in closedIterator neither an end of the range nor the
// map's Python object is handed to the iterator.
PyObject* openIterator(PyObject* args, const char* function, swig::SwigPyIterator* (*make)(StringVectorMap&))
{
    StringVectorMap* map = unpackMap(args, function, map_ptr);
    if (!map)
        return nullptr;
    return SWIG_Guarded([&] { return newIterator(make(*map)); });
}

// The search's result is wrapped as it is. A find for an absent key therefore gives an iterator at
// the map's end and raises no error.
PyObject* searchIterator(PyObject* args, const char* function,
                         StringVectorMap::iterator (*search)(StringVectorMap&, const std::string&))
{
    return keyResult(
        args, function, map_ptr,
        [search](StringVectorMap& map, const std::string& key)
        { return SWIG_Guarded([&] { return newIterator(swig::make_output_iterator(search(map, key), &map)); }); });
}

// A new list of one item per pair, in key order.
template <class Item> PyObject* listOf(const StringVectorMap& map, Item item)
{
    // Tested before the cast below, as a larger size could not be expressed as a Python list
    // length.
    if (map.size() > swig::max_python_size)
    {
        PyErr_SetString(PyExc_OverflowError, "map size not valid in python");
        return nullptr;
    }
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(map.size()));
    Py_ssize_t i = 0;
    // Testing list first covers two cases: PyList_New failed, or an item failed and Py_CLEAR set
    // list to null. Either way the loop ends and null is returned.
    for (auto entry = map.begin(); list && entry != map.end(); ++entry, ++i)
    {
        PyObject* object = item(*entry);
        // On failure the unfinished list is released together with the items stored so far. On
        // success PyList_SET_ITEM takes over the new reference, so it is not released here.
        if (!object)
            Py_CLEAR(list);
        else
            PyList_SET_ITEM(list, i, object);
    }
    return list;
}

// The item function alone decides what the list holds: the key, the value or the whole pair.
template <class Item> PyObject* mapList(PyObject* args, const char* function, Item item)
{
    StringVectorMap* map = unpackMap(args, function, map_ptr);
    if (!map)
        return nullptr;
    return SWIG_Guarded([&] { return listOf(*map, item); });
}

PyObject* mapSize(PyObject* args, const char* function)
{
    StringVectorMap* map = unpackMap(args, function, map_const_ptr);
    // A null map means that unpacking failed, so null is passed on as the failure. The size itself
    // is narrowed to 32 bits.
    return map ? SWIG_From_unsigned_SS_long(static_cast<uint32_t>(map->size())) : nullptr;
}

// Serves __nonzero__ and __bool__, the truth hooks of Python 2 and Python 3, so an empty map
// counts as false.
PyObject* mapNotEmpty(PyObject* args, const char* function)
{
    StringVectorMap* map = unpackMap(args, function, map_const_ptr);
    return map ? SWIG_From_bool(!map->empty()) : nullptr;
}

PyObject* mapHasKey(PyObject* args, const char* function, const char* type_text)
{
    return keyResult(args, function, type_text,
                     [](StringVectorMap& map, const std::string& key)
                     { return SWIG_From_bool(map.find(key) != map.end()); });
}

// Keys in a std::map are unique, so the counts passed here are 0 or 1 and the narrowing loses
// nothing.
PyObject* keyCount(StringVectorMap::size_type count)
{
    return SWIG_From_unsigned_SS_long(static_cast<uint32_t>(count));
}

// The key's pair; std::out_of_range "key not found" when it is absent.
StringVectorMap::iterator existingKey(StringVectorMap& map, const std::string& key)
{
    // find is used because operator[] would insert an empty vector for an absent key, and a mere
    // lookup would then change the map.
    auto found = map.find(key);
    // Callers run this inside SWIG_GuardedIndex, which has to catch the exception before it can
    // reach the interpreter.
    if (found == map.end())
        throw std::out_of_range("key not found");
    return found;
}

// The position behind an iterator argument when it is a forward iterator of
// this map type, else null.
const MapPosition* mapPosition(PyObject* object)
{
    // None would convert successfully to a null pointer, so it is turned away before the
    // conversion.
    if (object == Py_None)
        return nullptr;
    void* address = nullptr;
    // A failed conversion is an answer here and not yet an error: the probes let the dispatcher go
    // on to another form, and convertPosition raises the TypeError itself.
    if (!SWIG_IsOK(SWIG_Python_ConvertPtrAndOwn(object, &address, moduleType(SWIGTYPE_p_swig__SwigPyIterator), 0)) ||
        !address)
        return nullptr;
    // Reverse iterators, such as those from rbegin and rend, give null here, so erase does not
    // accept them.
    return swig::forward_position<StringVectorMap>(static_cast<swig::SwigPyIterator*>(address));
}

// The function name in the error is fixed, so this helper serves erase only; number tells whether
// argument 2 or 3 was wrong.
bool convertPosition(PyObject* object, int number, const MapPosition** position)
{
    *position = mapPosition(object);
    if (*position)
        return true;
    SWIG_Python_ArgumentError(SWIG_TypeError, {"MapStringVectorString_erase", number, position_text});
    return false;
}

// Whether the position stands at a pair of this map (or, with end allowed,
// at its end). Positions of other maps are refused before they are read.
bool positionInMap(StringVectorMap& map, const MapPosition& position, bool end_allowed)
{
    // The container is compared first and the position's own state second. Only when both are in
    // order is the stored iterator read, since one from another map or an erased pair must not be
    // dereferenced.
    if (position.get_container() != &map || position.position_problem())
        return false;
    StringVectorMap::iterator current = position.get_current();
    // Has to come before current->first is read, because the end position has no pair to read.
    if (current == map.end())
        return end_allowed;
    // Keys are unique, so looking up the pair's key must lead back to the same position if the
    // pair is in this map.
    return map.find(current->first) == current;
}

// Removes the key's pair when there is one, telling the iterators of the map;
// the number of removed pairs.
size_t eraseKeyOf(StringVectorMap& map, const std::string& key)
{
    // erase by key returns 0 or 1. The iterators are told only when a pair was really removed, so
    // a miss leaves them undisturbed.
    const size_t erased = map.erase(key);
    if (erased > 0)
        swig::container_erased(&map);
    return erased;
}

// Always returns null, so that callers can refuse and return in one statement. With number 3 and
// the reason "lies before argument 2" the message ends in "argument 3 lies before argument 2".
PyObject* refusePosition(const char* reason, int number)
{
    PyErr_Format(PyExc_ValueError, "in method 'MapStringVectorString_erase', argument %d %s", number, reason);
    return nullptr;
}

// Whether last can be reached from first by stepping through the map.
bool reaches(StringVectorMap& map, StringVectorMap::iterator first, StringVectorMap::iterator last)
{
    // Equality is tested before the end, so last may itself be the end. With keys a, b and c,
    // going from a to the end succeeds after three steps, while going from c to a arrives at the
    // end first and gives false. The cost grows with the length of the range.
    for (; first != last; ++first)
    {
        if (first == map.end())
            return false;
    }
    return true;
}

bool probeMap(PyObject* object)
{
    // Null in place of the result pointer asks for the status alone, so no converted map has to be
    // released.
    return SWIG_IsOK(swig::traits_asptr<StringVectorMap>::asptr(object, nullptr));
}

bool probeMapKey(PyObject* const* argv)
{
    return probeMap(argv[0]) && SWIG_CheckStdString(argv[1]);
}

} // namespace

static PyObject* _wrap_MapStringVectorString_iterator(PyObject*, PyObject* args)
{
    return closedIterator(args, "MapStringVectorString_iterator",
                          [](auto current, auto first, auto last, StringVectorMap* map, PyObject* self)
                          { return swig::make_output_iterator(current, first, last, map, self); });
}

static PyObject* _wrap_MapStringVectorString___nonzero__(PyObject*, PyObject* args)
{
    return mapNotEmpty(args, "MapStringVectorString___nonzero__");
}

static PyObject* _wrap_MapStringVectorString___bool__(PyObject*, PyObject* args)
{
    return mapNotEmpty(args, "MapStringVectorString___bool__");
}

static PyObject* _wrap_MapStringVectorString___len__(PyObject*, PyObject* args)
{
    return mapSize(args, "MapStringVectorString___len__");
}

static PyObject* _wrap_MapStringVectorString___getitem__(PyObject*, PyObject* args)
{
    // An absent key raises an error and adds nothing to the map, unlike operator[] in C++.
    return keyResult(args, "MapStringVectorString___getitem__", map_ptr,
                     [](StringVectorMap& map, const std::string& key)
                     { return SWIG_GuardedIndex([&] { return swig::from(existingKey(map, key)->second); }); });
}

static PyObject* _wrap_MapStringVectorString___delitem__(PyObject*, PyObject* args)
{
    return keyResult(args, "MapStringVectorString___delitem__", map_ptr,
                     [](StringVectorMap& map, const std::string& key)
                     {
                         return SWIG_GuardedIndex(
                             [&]
                             {
                                 // existingKey throws before anything is erased, so a failed
                                 // deletion leaves the map and its iterators as they were. The
                                 // notice follows only after a successful erase.
                                 map.erase(existingKey(map, key));
                                 swig::container_erased(&map);
                                 Py_RETURN_NONE;
                             });
                     });
}

static PyObject* _wrap_MapStringVectorString_has_key(PyObject*, PyObject* args)
{
    return mapHasKey(args, "MapStringVectorString_has_key", map_const_ptr);
}

// keys, values and items are all built in the map's key order, so entries at the same index belong
// to the same pair as long as the map is not changed between the calls.
static PyObject* _wrap_MapStringVectorString_keys(PyObject*, PyObject* args)
{
    return mapList(args, "MapStringVectorString_keys", [](const auto& entry) { return swig::from(entry.first); });
}

static PyObject* _wrap_MapStringVectorString_values(PyObject*, PyObject* args)
{
    return mapList(args, "MapStringVectorString_values", [](const auto& entry) { return swig::from(entry.second); });
}

static PyObject* _wrap_MapStringVectorString_items(PyObject*, PyObject* args)
{
    return mapList(args, "MapStringVectorString_items", [](const auto& entry) { return swig::from(entry); });
}

static PyObject* _wrap_MapStringVectorString___contains__(PyObject*, PyObject* args)
{
    return mapHasKey(args, "MapStringVectorString___contains__", map_ptr);
}

static PyObject* _wrap_MapStringVectorString_key_iterator(PyObject*, PyObject* args)
{
    // Covers the same range and keeps the same object alive as the plain iterator; only the
    // factory differs.
    return closedIterator(args, "MapStringVectorString_key_iterator",
                          [](auto current, auto first, auto last, StringVectorMap* map, PyObject* self)
                          { return swig::make_output_key_iterator(current, first, last, map, self); });
}

static PyObject* _wrap_MapStringVectorString_value_iterator(PyObject*, PyObject* args)
{
    return closedIterator(args, "MapStringVectorString_value_iterator",
                          [](auto current, auto first, auto last, StringVectorMap* map, PyObject* self)
                          { return swig::make_output_value_iterator(current, first, last, map, self); });
}

// (map, key): removes the key when it is present.
static PyObject* setItemRemove(PyObject*, PyObject* args)
{
    return keyResult(args, "MapStringVectorString___setitem__", map_ptr,
                     [](StringVectorMap& map, const std::string& key)
                     {
                         // The count is ignored, so removing an absent key succeeds silently here,
                         // whereas __delitem__ raises an error.
                         eraseKeyOf(map, key);
                         Py_RETURN_NONE;
                     });
}

// (map, key, value): sets the key's value to a copy of value.
static PyObject* setItemValue(PyObject*, PyObject* args)
{
    const char* function = "MapStringVectorString___setitem__";
    PyObject* objects[3];
    StringVectorMap* map;
    SwigStringArg key;
    SwigValueArg<StringVector> value;
    // All three arguments are converted before the map is touched, so an unsuitable value cannot
    // leave behind a new key with an empty vector.
    if (!SWIG_ParseArgs(args, function, 3, objects) || !convertMap(objects[0], function, map_ptr, &map) ||
        !key.convertReference(objects[1], {function, 2, key_ref}) ||
        !value.convertReference(objects[2], {function, 3, mapped_ref}))
        return nullptr;
    // operator[] inserts an empty vector for a new key, and the assignment then fills it or
    // replaces the old value. Neither step invalidates iterators of a std::map, so no notice is
    // sent.
    return SWIG_GuardedIndex(
        [&]
        {
            (*map)[key.get()] = value.get();
            Py_RETURN_NONE;
        });
}

static bool probeMapKeyValue(PyObject* const* argv)
{
    return probeMapKey(argv) && swig::check<StringVector>(argv[2]);
}

static PyObject* _wrap_MapStringVectorString___setitem__(PyObject* self, PyObject* args)
{
    // The argument count tells the two forms apart: two arguments remove the key, three set its
    // value.
    static const swig_overload_form forms[] = {
        {2, probeMapKey, setItemRemove},
        {3, probeMapKeyValue, setItemValue},
    };
    static const char* const prototypes[] = {
        "std::map< std::string,std::vector< std::string > >::__setitem__(std::map< std::string,std::vector< "
        "std::string > >::key_type const &)",
        "std::map< std::string,std::vector< std::string > >::__setitem__(std::map< std::string,std::vector< "
        "std::string > >::key_type const &,std::map< std::string,std::vector< std::string > >::mapped_type const &)",
    };
    return SWIG_Python_Dispatch(self, args, "MapStringVectorString___setitem__", forms, 2, prototypes, 2);
}

static PyObject* _wrap_MapStringVectorString_asdict(PyObject*, PyObject* args)
{
    StringVectorMap* map = unpackMap(args, "MapStringVectorString_asdict", map_ptr);
    if (!map)
        return nullptr;
    return SWIG_Guarded([&] { return swig::traits_from<StringVectorMap>::asdict(*map); });
}

// SWIG_POINTER_NOSHADOW leaves the result a bare pointer object, because the constructor of the
// proxy class makes the call and attaches the result to its own instance. SWIG_POINTER_OWN makes
// Python responsible for deleting the map.
static PyObject* newMap(StringVectorMap* map)
{
    return SWIG_Python_NewPointerObj(map, mapType(), SWIG_POINTER_OWN | SWIG_POINTER_NOSHADOW);
}

static PyObject* newEmptyMap(PyObject*, PyObject* args)
{
    if (!SWIG_ParseArgs(args, "new_MapStringVectorString", 0, nullptr))
        return nullptr;
    return SWIG_Guarded([] { return newMap(new StringVectorMap()); });
}

// (less): the comparator only has to be there.
static PyObject* newMapWithLess(PyObject*, PyObject* args)
{
    PyObject* object;
    std::less<std::string>* less;
    if (!SWIG_ParseArgs(args, "new_MapStringVectorString", 1, &object) ||
        !SWIG_ConvertNonNullArg(object, &less, moduleType(SWIGTYPE_p_std__lessT_std__string_t),
                                {"new_MapStringVectorString", 1, less_ref}))
        return nullptr;
    // std::less carries no state, so a default-constructed map orders its keys exactly as one
    // built with the argument would.
    return SWIG_Guarded([] { return newMap(new StringVectorMap()); });
}

static PyObject* newMapCopy(PyObject*, PyObject* args)
{
    PyObject* object;
    SwigValueArg<StringVectorMap> source;
    if (!SWIG_ParseArgs(args, "new_MapStringVectorString", 1, &object) ||
        !source.convertReference(object, {"new_MapStringVectorString", 1, map_const_ref}))
        return nullptr;
    // The new map is a full copy, so later changes to it do not reach the source.
    return SWIG_Guarded([&] { return newMap(new StringVectorMap(source.get())); });
}

// The form without arguments has nothing to examine; the argument count alone decides.
static bool probeNothing(PyObject* const*)
{
    return true;
}

static bool probeLess(PyObject* const* argv)
{
    return SWIG_CheckPointer(argv[0], moduleType(SWIGTYPE_p_std__lessT_std__string_t));
}

static bool probeMapArgument(PyObject* const* argv)
{
    return probeMap(argv[0]);
}

static PyObject* _wrap_new_MapStringVectorString(PyObject* self, PyObject* args)
{
    // Two forms take one argument, so their probes decide: a std::less object leads to an empty
    // map, and a map leads to a copy of it.
    static const swig_overload_form forms[] = {
        {0, probeNothing, newEmptyMap},
        {1, probeLess, newMapWithLess},
        {1, probeMapArgument, newMapCopy},
    };
    static const char* const prototypes[] = {
        "std::map< std::string,std::vector< std::string > >::map(std::less< std::string > const &)",
        "std::map< std::string,std::vector< std::string > >::map()",
        "std::map< std::string,std::vector< std::string > >::map(std::map< std::string,std::vector< "
        "std::string,std::allocator< std::string > > > const &)",
    };
    return SWIG_Python_Dispatch(self, args, "new_MapStringVectorString", forms, 3, prototypes, 3);
}

static PyObject* _wrap_MapStringVectorString_empty(PyObject*, PyObject* args)
{
    StringVectorMap* map = unpackMap(args, "MapStringVectorString_empty", map_const_ptr);
    return map ? SWIG_From_bool(map->empty()) : nullptr;
}

static PyObject* _wrap_MapStringVectorString_size(PyObject*, PyObject* args)
{
    return mapSize(args, "MapStringVectorString_size");
}

static PyObject* _wrap_MapStringVectorString_swap(PyObject*, PyObject* args)
{
    const char* function = "MapStringVectorString_swap";
    PyObject* objects[2];
    StringVectorMap *map, *other;
    // Both arguments are converted by pointer, because swap changes both maps and a temporary
    // converted from another object would lose the result.
    if (!SWIG_ParseArgs(args, function, 2, objects) || !convertMap(objects[0], function, map_ptr, &map) ||
        !SWIG_ConvertNonNullArg(objects[1], &other, mapType(), {function, 2, map_ref}))
        return nullptr;
    map->swap(*other);
    // After a swap, std::map iterators stay valid but belong to the other map, while wrapped
    // positions still name the old container. The iterators of both maps are therefore told.
    swig::container_erased(map);
    swig::container_erased(other);
    Py_RETURN_NONE;
}

static PyObject* _wrap_MapStringVectorString_begin(PyObject*, PyObject* args)
{
    return openIterator(args, "MapStringVectorString_begin",
                        [](StringVectorMap& map) { return swig::make_output_iterator(map.begin(), &map); });
}

static PyObject* _wrap_MapStringVectorString_end(PyObject*, PyObject* args)
{
    // The end position is accepted by erase as either bound of a range, but not as the single
    // position to erase.
    return openIterator(args, "MapStringVectorString_end",
                        [](StringVectorMap& map) { return swig::make_output_iterator(map.end(), &map); });
}

static PyObject* _wrap_MapStringVectorString_rbegin(PyObject*, PyObject* args)
{
    return openIterator(args, "MapStringVectorString_rbegin",
                        [](StringVectorMap& map) { return swig::make_output_iterator(map.rbegin(), &map); });
}

static PyObject* _wrap_MapStringVectorString_rend(PyObject*, PyObject* args)
{
    return openIterator(args, "MapStringVectorString_rend",
                        [](StringVectorMap& map) { return swig::make_output_iterator(map.rend(), &map); });
}

static PyObject* _wrap_MapStringVectorString_clear(PyObject*, PyObject* args)
{
    StringVectorMap* map = unpackMap(args, "MapStringVectorString_clear", map_ptr);
    if (!map)
        return nullptr;
    map->clear();
    // The native iterators into the map became invalid with clear, so the notice is sent even if
    // the map was already empty.
    swig::container_erased(map);
    Py_RETURN_NONE;
}

static PyObject* _wrap_MapStringVectorString_get_allocator(PyObject*, PyObject* args)
{
    StringVectorMap* map = unpackMap(args, "MapStringVectorString_get_allocator", map_const_ptr);
    if (!map)
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            // get_allocator returns by value, so the allocator needs a heap copy that the Python
            // object can own and delete.
            return SWIG_Python_NewPointerObj(new StringVectorMap::allocator_type(map->get_allocator()),
                                             moduleType(SWIGTYPE_p_allocator_MapStringVectorString), SWIG_POINTER_OWN);
        });
}

static PyObject* _wrap_MapStringVectorString_count(PyObject*, PyObject* args)
{
    return keyResult(args, "MapStringVectorString_count", map_const_ptr,
                     [](StringVectorMap& map, const std::string& key) { return keyCount(map.count(key)); });
}

// (map, position): removes the pair at the position.
static PyObject* eraseAt(PyObject*, PyObject* args)
{
    const char* function = "MapStringVectorString_erase";
    PyObject* objects[2];
    StringVectorMap* map;
    const MapPosition* position;
    if (!SWIG_ParseArgs(args, function, 2, objects) || !convertMap(objects[0], function, map_ptr, &map) ||
        !convertPosition(objects[1], 2, &position))
        return nullptr;
    // The end is refused here, since erasing at end() is undefined for std::map. The check must
    // pass before get_current() is handed to erase.
    if (!positionInMap(*map, *position, false))
        return refusePosition("is no position of a pair of this map", 2);
    map->erase(position->get_current());
    swig::container_erased(map);
    Py_RETURN_NONE;
}

// (map, key): removes the key; the number of removed pairs.
static PyObject* eraseKey(PyObject*, PyObject* args)
{
    // Reports 1 for a removed key and 0 for an absent one, without raising an error for the
    // latter.
    return keyResult(args, "MapStringVectorString_erase", map_ptr,
                     [](StringVectorMap& map, const std::string& key) { return keyCount(eraseKeyOf(map, key)); });
}

// (map, first, last): removes the pairs from first up to last.
static PyObject* eraseRange(PyObject*, PyObject* args)
{
    const char* function = "MapStringVectorString_erase";
    PyObject* objects[3];
    StringVectorMap* map;
    const MapPosition *first, *last;
    if (!SWIG_ParseArgs(args, function, 3, objects) || !convertMap(objects[0], function, map_ptr, &map) ||
        !convertPosition(objects[1], 2, &first) || !convertPosition(objects[2], 3, &last))
        return nullptr;
    // The end is allowed for both bounds, so the pair (end, end) is a valid empty range.
    if (!positionInMap(*map, *first, true))
        return refusePosition("is no position of this map", 2);
    if (!positionInMap(*map, *last, true))
        return refusePosition("is no position of this map", 3);
    // Can run only after both positions are known to belong to this map, because the walk compares
    // and steps their iterators. It is needed because std::map's erase has undefined behavior for
    // a range whose last comes before its first.
    if (!reaches(*map, first->get_current(), last->get_current()))
        return refusePosition("lies before argument 2", 3);
    // last itself stays: with keys a, b, c and d, erasing from b to d removes b and c. Equal
    // positions remove nothing.
    map->erase(first->get_current(), last->get_current());
    swig::container_erased(map);
    Py_RETURN_NONE;
}

static bool probeMapPosition(PyObject* const* argv)
{
    return probeMap(argv[0]) && mapPosition(argv[1]);
}

// Builds on the probe for two arguments and also reads argv[2], so it fits only the form with
// three.
static bool probeMapRange(PyObject* const* argv)
{
    return probeMapPosition(argv) && mapPosition(argv[2]);
}

static PyObject* _wrap_MapStringVectorString_erase(PyObject* self, PyObject* args)
{
    // Two forms take two arguments and are told apart by the second one: a forward iterator of
    // this map type goes to eraseAt, a string to eraseKey. Whether the position belongs to this
    // particular map is checked later, in eraseAt.
    static const swig_overload_form forms[] = {
        {2, probeMapPosition, eraseAt},
        {2, probeMapKey, eraseKey},
        {3, probeMapRange, eraseRange},
    };
    static const char* const prototypes[] = {
        "std::map< std::string,std::vector< std::string > >::erase(std::map< std::string,std::vector< std::string "
        "> >::key_type const &)",
        "std::map< std::string,std::vector< std::string > >::erase(std::map< std::string,std::vector< std::string "
        "> >::iterator)",
        "std::map< std::string,std::vector< std::string > >::erase(std::map< std::string,std::vector< std::string "
        "> >::iterator,std::map< std::string,std::vector< std::string > >::iterator)",
    };
    return SWIG_Python_Dispatch(self, args, "MapStringVectorString_erase", forms, 3, prototypes, 3);
}

static PyObject* _wrap_MapStringVectorString_find(PyObject*, PyObject* args)
{
    return searchIterator(args, "MapStringVectorString_find",
                          [](StringVectorMap& map, const std::string& key) { return map.find(key); });
}

// Finds the first key not less than the given one, while upper_bound finds the first greater one.
// With keys a and c, searching for a gives a here and c there; searching for b gives c in both,
// and searching for d gives the end.
static PyObject* _wrap_MapStringVectorString_lower_bound(PyObject*, PyObject* args)
{
    return searchIterator(args, "MapStringVectorString_lower_bound",
                          [](StringVectorMap& map, const std::string& key) { return map.lower_bound(key); });
}

static PyObject* _wrap_MapStringVectorString_upper_bound(PyObject*, PyObject* args)
{
    return searchIterator(args, "MapStringVectorString_upper_bound",
                          [](StringVectorMap& map, const std::string& key) { return map.upper_bound(key); });
}

static PyObject* _wrap_delete_MapStringVectorString(PyObject*, PyObject* args)
{
    PyObject* object;
    StringVectorMap* map;
    // Besides giving up ownership, SWIG_POINTER_CLEAR empties the pointer in the Python object, so
    // that later calls through that object cannot reach the deleted map.
    if (!SWIG_ParseArgs(args, "delete_MapStringVectorString", 1, &object) ||
        !SWIG_ConvertPointerArg(object, &map, mapType(), {"delete_MapStringVectorString", 1, map_ptr},
                                SWIG_POINTER_DISOWN | SWIG_POINTER_CLEAR))
        return nullptr;
    // Has to come before the delete, so that iterators still referring to the map are told while
    // it exists.
    swig::container_deleted(map);
    delete map;
    Py_RETURN_NONE;
}

// One token yields both the Python name and the _wrap_ function, so the two cannot drift apart. A
// new wrapper becomes callable only once it is listed in the table below.
#define MAP_METHOD(name)                                                                                               \
    {                                                                                                                  \
#name, _wrap_##name, METH_VARARGS, nullptr                                                                     \
    }

static const PyMethodDef map_methods[] = {
    MAP_METHOD(MapStringVectorString_iterator),
    MAP_METHOD(MapStringVectorString___nonzero__),
    MAP_METHOD(MapStringVectorString___bool__),
    MAP_METHOD(MapStringVectorString___len__),
    MAP_METHOD(MapStringVectorString___getitem__),
    MAP_METHOD(MapStringVectorString___delitem__),
    MAP_METHOD(MapStringVectorString_has_key),
    MAP_METHOD(MapStringVectorString_keys),
    MAP_METHOD(MapStringVectorString_values),
    MAP_METHOD(MapStringVectorString_items),
    MAP_METHOD(MapStringVectorString___contains__),
    MAP_METHOD(MapStringVectorString_key_iterator),
    MAP_METHOD(MapStringVectorString_value_iterator),
    MAP_METHOD(MapStringVectorString___setitem__),
    MAP_METHOD(MapStringVectorString_asdict),
    MAP_METHOD(new_MapStringVectorString),
    MAP_METHOD(MapStringVectorString_empty),
    MAP_METHOD(MapStringVectorString_size),
    MAP_METHOD(MapStringVectorString_swap),
    MAP_METHOD(MapStringVectorString_begin),
    MAP_METHOD(MapStringVectorString_end),
    MAP_METHOD(MapStringVectorString_rbegin),
    MAP_METHOD(MapStringVectorString_rend),
    MAP_METHOD(MapStringVectorString_clear),
    MAP_METHOD(MapStringVectorString_get_allocator),
    MAP_METHOD(MapStringVectorString_count),
    MAP_METHOD(MapStringVectorString_erase),
    MAP_METHOD(MapStringVectorString_find),
    MAP_METHOD(MapStringVectorString_lower_bound),
    MAP_METHOD(MapStringVectorString_upper_bound),
    MAP_METHOD(delete_MapStringVectorString),
    {"MapStringVectorString_swigregister", MapStringVectorString_swigregister, METH_VARARGS, nullptr},
};

#undef MAP_METHOD

// The length is computed from the array, so entries can be added without changing a number here.
// No null entry marks the end.
MethodList mapMethods()
{
    return {map_methods, sizeof(map_methods) / sizeof(map_methods[0])};
}
