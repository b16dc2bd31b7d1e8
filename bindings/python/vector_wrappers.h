/*
 * Turns Python argument tuples into operations on a std::vector and the results back into Python
 * objects. methods() pairs names and C functions by their shared Operation index. A function first
 * unpacks the vector, then converts its remaining arguments, and only then touches the elements,
 * mostly inside a guard that takes the C++ exceptions. Operations with several signatures go
 * through a table of forms, each with an argument count, a probe and a handler, plus prototype
 * lines for the error message. Iterator arguments are reduced to an index into the current storage
 * before an edit. Names, type texts and tables are function-local statics, because Python and the
 * error messages hold raw pointers into them.
 */
#ifndef LAMIRA_BINDINGS_VECTOR_WRAPPERS_H
#define LAMIRA_BINDINGS_VECTOR_WRAPPERS_H

// The 34 functions of one vector type: construction and size, element access
// and positional edits, the sequence protocol with slices, and iterators.
// The six vector types differ only in their element kind (vector_elements.h),
// their largest element count on the target and the type texts of their
// messages, which a traits class gives:
//
//   element           the element kind
//   family            the type's Python name, the prefix of its functions
//   type, allocator   its descriptor slots
//   max_size          the target's largest element count
//   class_text        P of the messages: "std::vector< E >"
//   element_text      N: the text the member types are named after
//   whole_text        L: the written-out type of whole-vector arguments
//   sequence_text     Q: the written-out type of slice assignments
//   value_by_pointer  values are pointers: "value_type" without " const &",
//                     and the index read is no const method
//   swigregister      the type's registration function

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "arguments.h"
#include "element_guards.h"
#include "iterators.h"
#include "method_lists.h"
#include "module_types.h"
#include "slices.h"

// All members are static, so no object of this class is needed. Each Traits instantiation has its
// own copy of the function-local statics, which keeps the names and messages of one vector type
// apart from those of another.
template <class Traits> class VectorWrappers
{
    using Element = typename Traits::element;
    using value_type = typename Element::value_type;
    using Vector = std::vector<value_type>;
    using Position = swig::SwigPyIterator_T<typename Vector::iterator, Vector>;
    using Value = typename Element::Argument;

  public:
    // The type's 34 method-table entries in table order.
    static MethodList methods()
    {
        // The table is static because CPython keeps pointers to PyMethodDef entries and to their
        // name strings for as long as the functions exist. It has one slot more than Operation has
        // values: 33 operations plus the registration function make 34 entries.
        static const std::array<PyMethodDef, operation_count + 1> entries = []
        {
            std::array<PyMethodDef, operation_count + 1> table{};
            for (size_t i = 0; i < operation_count; ++i)
                table[i] = {name(static_cast<Operation>(i)), functions[i], METH_VARARGS, nullptr};
            // The registration function has no Operation value, so it takes the extra slot at
            // index operation_count, that is 33, with a name from a separate static.
            table[operation_count] = {registration_name().c_str(), Traits::swigregister, METH_VARARGS, nullptr};
            return table;
        }();
        // The count is passed along because the table has no terminating null entry; code that
        // walks it must stop at the size.
        return {entries.data(), entries.size()};
    }

  private:
    // Each value is an index into three parallel lists: the suffixes in name(), the names built
    // from them, and functions at the end of the class. For example op_pop is 10, suffixes[10] is
    // "_pop" and functions[10] is _pop. A new operation must be put at the same place in all of
    // them.
    enum Operation : size_t
    {
        op_iterator,
        op_nonzero,
        op_bool,
        op_len,
        op_getslice,
        op_setslice,
        op_delslice,
        op_delitem,
        op_getitem,
        op_setitem,
        op_pop,
        op_append,
        op_empty,
        op_size,
        op_swap,
        op_begin,
        op_end,
        op_rbegin,
        op_rend,
        op_clear,
        op_get_allocator,
        op_pop_back,
        op_erase,
        op_new,
        op_push_back,
        op_front,
        op_back,
        op_assign,
        op_resize,
        op_insert,
        op_reserve,
        op_capacity,
        op_delete,
        // Must stay last: its value, 33, is the number of operations and sizes the parallel
        // arrays.
        operation_count
    };

    // The Python name of an operation of this type.
    static const char* name(Operation operation)
    {
        // The strings are built once and never changed afterwards, so the pointers from c_str()
        // stay valid for the method table and for messages.
        static const std::array<std::string, operation_count> names = []
        {
            // The three leading underscores are the separator after the family plus the two of the
            // Python special name. The null entries stand at op_new and op_delete, whose names
            // take a prefix instead. They hold the place so that later suffixes keep their index.
            static const char* const suffixes[operation_count] = {
                "_iterator",     "___nonzero__", "___bool__",      "___len__",     "___getslice__", "___setslice__",
                "___delslice__", "___delitem__", "___getitem__",   "___setitem__", "_pop",          "_append",
                "_empty",        "_size",        "_swap",          "_begin",       "_end",          "_rbegin",
                "_rend",         "_clear",       "_get_allocator", "_pop_back",    "_erase",        nullptr,
                "_push_back",    "_front",       "_back",          "_assign",      "_resize",       "_insert",
                "_reserve",      "_capacity",    nullptr,
            };
            std::array<std::string, operation_count> made;
            // A null suffix must be tested first, since building a std::string from a null pointer
            // is undefined. Such entries stay empty until the two assignments below fill them.
            for (size_t i = 0; i < operation_count; ++i)
                made[i] = suffixes[i] ? Traits::family + std::string(suffixes[i]) : std::string();
            made[op_new] = std::string("new_") + Traits::family;
            made[op_delete] = std::string("delete_") + Traits::family;
            return made;
        }();
        return names[operation].c_str();
    }

    // Kept apart from name() because registration is not an Operation. The static string keeps the
    // pointer in the method table valid.
    static const std::string& registration_name()
    {
        static const std::string made = Traits::family + std::string("_swigregister");
        return made;
    }

    // The type texts of the messages.
    struct Texts
    {
        // These strings only word the error messages; they do not choose a conversion. They are
        // kept together in one static object because swig_argument is given bare character
        // pointers.
        std::string self, self_const, whole_ref, whole_const_ref, size, value, difference, sequence_const_ref, position,
            read_self;
    };

    static const Texts& texts()
    {
        static const Texts made = []
        {
            const std::string P = Traits::class_text, N = Traits::element_text, L = Traits::whole_text;
            Texts t;
            t.self = P + " *";
            t.self_const = P + " const *";
            t.whole_ref = L + " &";
            t.whole_const_ref = L + " const &";
            t.size = N + "::size_type";
            // With N as the element text this gives "N::value_type" for pointer elements and
            // "N::value_type const &" for the others.
            t.value = N + (Traits::value_by_pointer ? "::value_type" : "::value_type const &");
            t.difference = N + "::difference_type";
            t.sequence_const_ref = Traits::sequence_text + std::string(" const &");
            t.position = N + "::iterator";
            // Used by the index read of __getitem__ alone: vectors of pointers name the vector as
            // non-const there, the others as const.
            t.read_self = Traits::value_by_pointer ? t.self : t.self_const;
            return t;
        }();
        return made;
    }

    // Prototype lines of an overload message: P "::" followed by each form.
    // Every function keeps its own lines for the life of the process.
    template <size_t N> static const char* const* prototypes(const std::array<std::string, N>& forms)
    {
        // A deque, because appending to it leaves existing elements where they are. A std::vector
        // would move its strings on growth, and the character pointers of short strings stored
        // inside the object would dangle.
        static std::deque<std::string> lines;
        // The pointer tables need stable addresses for the same reason: the caller keeps
        // table.data(). Both deques are shared by the calls with the same N.
        static std::deque<std::array<const char*, N>> tables;
        // Each call adds a new table, so a caller must store the result in a static and call once;
        // calling this on each dispatch would make the deques grow without end.
        std::array<const char*, N>& table = tables.emplace_back();
        for (size_t i = 0; i < N; ++i)
        {
            // With the class text "std::vector< E >" and the form "vector()" the line becomes
            // "std::vector< E >::vector()".
            lines.push_back(Traits::class_text + std::string("::") + forms[i]);
            table[i] = lines.back().c_str();
        }
        return table.data();
    }

    static swig_type_info* type() { return moduleType(Traits::type); }

    // Only the character pointer of type_text is handed on, so the string must outlive the
    // returned argument. Passing members of texts() meets this; a temporary string kept past its
    // expression would not.
    static swig_argument argument(Operation operation, int number, const std::string& type_text)
    {
        return {name(operation), number, type_text.c_str()};
    }

    // The arguments of a function whose first argument is the vector.
    static bool unpackArgs(PyObject* args, Operation operation, size_t count, PyObject** objects, Vector** vector,
                           const std::string& type_text = texts().self)
    {
        // The parse must come first, since it fills objects, and && skips the conversion when it
        // fails. count includes the vector itself, and objects needs room for that many entries.
        // Callers return nullptr on false without raising anything themselves, so the failing step
        // has to have set the Python error.
        return SWIG_ParseArgs(args, name(operation), count, objects) &&
               SWIG_ConvertNonNullArg(objects[0], vector, type(), argument(operation, 1, type_text));
    }

    // The vector of a function whose only argument is the vector.
    static Vector* unpackSelf(PyObject* args, Operation operation, const std::string& type_text,
                              PyObject** self = nullptr)
    {
        PyObject* object;
        Vector* vector;
        if (!unpackArgs(args, operation, 1, &object, &vector, type_text))
            return nullptr;
        // self is filled in only after a successful conversion, for callers that need the Python
        // object as well as the vector behind it. The pointer is taken from the argument tuple and
        // no reference is added here.
        if (self)
            *self = object;
        return vector;
    }

    // number is the 1-based position in the Python call and counts the vector, so objects[1] of a
    // method is argument 2. For the constructor there is no vector in front and objects[0] is
    // argument 1.
    static bool convertCount(PyObject* object, Operation operation, int number, uint32_t* count)
    {
        return SWIG_ConvertUnsignedLongArg(object, count, argument(operation, number, texts().size));
    }

    // Yields a signed position that has not been compared with the vector size; a caller that uses
    // it on an element passes it through swig::check_index first.
    static bool convertIndex(PyObject* object, Operation operation, int number, int32_t* index)
    {
        return SWIG_ConvertLongArg(object, index, argument(operation, number, texts().difference));
    }

    // The converted value stays inside the caller's Value object and is read later with get().
    // That object must therefore live until the vector operation is done, which is why handlers
    // declare it outside the lambda.
    static bool convertValue(PyObject* object, Operation operation, int number, Value& value)
    {
        return value.convert(object, argument(operation, number, texts().value));
    }

    static bool convertSequence(PyObject* object, Operation operation, int number, SwigValueArg<Vector>& sequence)
    {
        return sequence.convertReference(object, argument(operation, number, texts().sequence_const_ref));
    }

    // Sizes leave through 32 bits, the same width in which convertCount takes them in.
    static PyObject* fromSize(size_t size) { return SWIG_From_unsigned_SS_long(static_cast<uint32_t>(size)); }

    // Ownership passes to the Python object, so the caller must not delete the vector afterwards.
    static PyObject* ownedVector(Vector* vector) { return SWIG_Python_NewPointerObj(vector, type(), SWIG_POINTER_OWN); }

    // Element index of the vector as Python gets it in place: a copy, or a
    // reference into the vector that is refused once the element is gone.
    static PyObject* elementAt(Vector& vector, size_t index)
    {
        // operator[] does not test its index, so callers must have checked it: through
        // swig::check_index for __getitem__, and through the empty test for front and back.
        PyObject* element = Element::reference(vector[index]);
        // The test is made at compile time, so guarded_element is not instantiated for element
        // kinds whose Python objects do not refer into the vector.
        if constexpr (Element::refers_into_vector)
            return swig::guarded_element(element, vector, index);
        return element;
    }

    // Takes over the raw iterator object and makes Python its owner.
    static PyObject* newIterator(swig::SwigPyIterator* iterator)
    {
        return SWIG_Python_NewPointerObj(iterator, swig::SwigPyIterator::descriptor(), SWIG_POINTER_OWN);
    }

    // Growth beyond the target's largest element count fails as the
    // target's vector does.
    static void checkRoom(const Vector& vector, size_t added, const char* text)
    {
        // Written as a subtraction so that size plus added cannot overflow. It relies on the size
        // never exceeding max_size. With a maximum of 10 and 8 elements present, 2 more pass and 3
        // throw. The exception must be thrown inside a guard, because CPython's C callers cannot
        // take a C++ exception.
        if (added > Traits::max_size - vector.size())
            throw std::length_error(text);
    }

    // Growth of the vector to count elements.
    static void checkRoomFor(const Vector& vector, size_t count, const char* text)
    {
        // Shrinking needs no room and must skip the subtraction, which would wrap around in
        // unsigned arithmetic. Going from 5 to 8 elements checks for 3 more; going from 5 to 2
        // checks nothing.
        if (count > vector.size())
            checkRoom(vector, count - vector.size(), text);
    }

    static void checkCreate(size_t count, const char* text = "cannot create std::vector larger than max_size()")
    {
        // For operations where count is the whole new size or capacity rather than growth, so the
        // present size plays no part.
        if (count > Traits::max_size)
            throw std::length_error(text);
    }

    // Probes of the dispatched forms.
    static bool probeVector(PyObject* object) { return swig::check<Vector>(object); }
    static bool probeCount(PyObject* object) { return SWIG_CheckUnsignedLong(object); }
    // An exact type comparison is enough, since Python does not allow subclasses of slice.
    static bool probeSlice(PyObject* object) { return Py_TYPE(object) == &PySlice_Type; }
    static bool probePosition(PyObject* object) { return positionOf(object) != nullptr; }

    // The forward position behind an iterator argument of this vector type.
    static const Position* positionOf(PyObject* object)
    {
        // None is refused before the conversion, because SWIG converts it to a null pointer and
        // reports success.
        if (object == Py_None)
            return nullptr;
        void* address = nullptr;
        // The flags are 0, so ownership of the iterator stays with its Python object. A null
        // address is refused as well, because the cast below would hand it on to forward_position.
        if (!SWIG_IsOK(
                SWIG_Python_ConvertPtrAndOwn(object, &address, moduleType(SWIGTYPE_p_swig__SwigPyIterator), 0)) ||
            !address)
            return nullptr;
        // Forward and reverse iterators, and those of other vector types, share the one
        // Python-visible SwigPyIterator type. The conversion above therefore does not prove the
        // kind, and a null result here means it is not a Position of this Vector.
        return swig::forward_position<Vector>(static_cast<swig::SwigPyIterator*>(address));
    }

    // Repeats the lookup of probePosition, because a probe passes no result to the handler. On
    // failure it raises a TypeError that names the argument.
    static bool convertPosition(PyObject* object, Operation operation, int number, const Position** position)
    {
        *position = positionOf(object);
        if (*position)
            return true;
        SWIG_Python_ArgumentError(SWIG_TypeError, argument(operation, number, texts().position));
        return false;
    }

    // The index of a position within [0, size] of this vector (below size
    // when an element is needed), or -1 with ValueError set. Positions of
    // other vectors or of storage the vector no longer has are refused
    // before they are used.
    static int64_t indexOf(const Vector& vector, const Position& position, Operation operation, int number,
                           bool element)
    {
        // Addresses are compared as numbers: the position may point into
        // any storage.
        const auto first = reinterpret_cast<uintptr_t>(vector.data());
        // base() gives the raw element pointer inside the library's iterator. It is only turned
        // into a number and never dereferenced, so a stale position can be examined here.
        const auto current = reinterpret_cast<uintptr_t>(position.get_current().base());
        // For an insertion or a range bound the end position counts, so the limit is the size; for
        // an element it is one less. On an empty vector the latter wraps to the largest value,
        // which the vector.empty() test in the condition below makes up for.
        const uintptr_t limit = vector.size() - (element ? 1 : 0);
        // current >= first must be tested before the subtraction, which would wrap otherwise. With
        // 3 elements of 8 bytes starting at 1000, address 1024 gives index 3: accepted as a place
        // to insert, refused as an element. Address 1004 fails the remainder test. The index
        // refers to the vector's present contents, whatever the position pointed at when it was
        // made.
        if (current >= first && (current - first) % sizeof(value_type) == 0 &&
            (current - first) / sizeof(value_type) <= limit && !(element && vector.empty()))
            return static_cast<int64_t>((current - first) / sizeof(value_type));
        PyErr_Format(PyExc_ValueError, "in method '%s', argument %d is no position %sof this vector", name(operation),
                     number, element ? "of an element " : "");
        // Callers test for a negative index and return nullptr, passing on the ValueError set
        // above.
        return -1;
    }

    // iterator, begin, end, rbegin, rend.
    static PyObject* _iterator(PyObject*, PyObject* args)
    {
        PyObject* self;
        Vector* vector = unpackSelf(args, op_iterator, texts().self, &self);
        if (!vector)
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                // Unlike begin(), this hands over the bounds of the range as well as the current
                // position, together with the Python object of the vector.
                return SWIG_Python_NewPointerObj(
                    swig::make_output_iterator(vector->begin(), vector->begin(), vector->end(), vector, self),
                    moduleType(SWIGTYPE_p_swig__SwigPyIterator), SWIG_POINTER_OWN);
            });
    }

    // make gets the vector by reference and returns a new iterator object, which newIterator gives
    // to Python. The allocation happens inside the guard, so a failure there does not escape as a
    // C++ exception.
    template <class Make> static PyObject* openIterator(PyObject* args, Operation operation, Make make)
    {
        Vector* vector = unpackSelf(args, operation, texts().self);
        if (!vector)
            return nullptr;
        return SWIG_Guarded([&] { return newIterator(make(*vector)); });
    }

    static PyObject* _begin(PyObject*, PyObject* args)
    {
        return openIterator(args, op_begin, [](Vector& v) { return swig::make_output_iterator(v.begin(), &v); });
    }

    static PyObject* _end(PyObject*, PyObject* args)
    {
        return openIterator(args, op_end, [](Vector& v) { return swig::make_output_iterator(v.end(), &v); });
    }

    // v.rbegin() is a std::reverse_iterator, a different type from the Vector::iterator that
    // Position is built on, so insert and erase do not take it as a position.
    static PyObject* _rbegin(PyObject*, PyObject* args)
    {
        return openIterator(args, op_rbegin, [](Vector& v) { return swig::make_output_iterator(v.rbegin(), &v); });
    }

    static PyObject* _rend(PyObject*, PyObject* args)
    {
        return openIterator(args, op_rend, [](Vector& v) { return swig::make_output_iterator(v.rend(), &v); });
    }

    // Size and truth.
    template <class Result> static PyObject* query(PyObject* args, Operation operation, Result result)
    {
        // Shared by the read-only operations. result runs without a guard, so it must not throw;
        // _get_allocator, which allocates, brings a guard of its own.
        Vector* vector = unpackSelf(args, operation, texts().self_const);
        return vector ? result(*vector) : nullptr;
    }

    static PyObject* notEmpty(const Vector& v) { return SWIG_From_bool(!v.empty()); }
    static PyObject* sizeOf(const Vector& v) { return fromSize(v.size()); }

    // Python 2 asks for truth through __nonzero__ and Python 3 through __bool__; both names lead
    // to the same test and differ only in the name shown in errors.
    static PyObject* _nonzero(PyObject*, PyObject* args) { return query(args, op_nonzero, notEmpty); }
    static PyObject* _bool(PyObject*, PyObject* args) { return query(args, op_bool, notEmpty); }
    static PyObject* _len(PyObject*, PyObject* args) { return query(args, op_len, sizeOf); }
    static PyObject* _size(PyObject*, PyObject* args) { return query(args, op_size, sizeOf); }

    static PyObject* _empty(PyObject*, PyObject* args)
    {
        return query(args, op_empty, [](const Vector& v) { return SWIG_From_bool(v.empty()); });
    }

    static PyObject* _capacity(PyObject*, PyObject* args)
    {
        return query(args, op_capacity, [](const Vector& v) { return fromSize(v.capacity()); });
    }

    static PyObject* _get_allocator(PyObject*, PyObject* args)
    {
        return query(args, op_get_allocator,
                     [](const Vector& v)
                     {
                         return SWIG_Guarded(
                             [&]
                             {
                                 // get_allocator() returns a temporary, so a copy on the heap is
                                 // made for Python to own.
                                 return SWIG_Python_NewPointerObj(new
                                                                  typename Vector::allocator_type(v.get_allocator()),
                                                                  moduleType(Traits::allocator), SWIG_POINTER_OWN);
                             });
                     });
    }

    // Slices: (vector, i, j) with explicit positions and step 1.
    static bool unpackRange(PyObject* args, Operation operation, size_t count, PyObject** objects, Vector** vector,
                            int32_t* i, int32_t* j)
    {
        // count is 3, or 4 when a sequence follows the range. In that case objects[3] is filled in
        // but left for the caller to convert. Nothing here compares i and j with the vector size.
        return unpackArgs(args, operation, count, objects, vector) && convertIndex(objects[1], operation, 2, i) &&
               convertIndex(objects[2], operation, 3, j);
    }

    static PyObject* _getslice(PyObject*, PyObject* args)
    {
        PyObject* objects[3];
        Vector* vector;
        int32_t i, j;
        if (!unpackRange(args, op_getslice, 3, objects, &vector, &i, &j))
            return nullptr;
        // i and j go to swig::getslice as given, while slice objects are first resolved against
        // the size by onSlice. The result is a separate vector owned by Python, so later edits to
        // it do not change this one.
        return SWIG_GuardedContainer([&] { return ownedVector(swig::getslice(vector, i, j, 1)); });
    }

    static PyObject* _delslice(PyObject*, PyObject* args)
    {
        PyObject* objects[3];
        Vector* vector;
        int32_t i, j;
        if (!unpackRange(args, op_delslice, 3, objects, &vector, &i, &j))
            return nullptr;
        return SWIG_GuardedContainer(
            [&]
            {
                swig::delslice(vector, i, j, 1);
                // The macro returns from the lambda, not from the method; None then becomes the
                // result of the guard. The other guarded edits use it in the same way.
                Py_RETURN_NONE;
            });
    }

    // (vector, i, j): the positions are deleted.
    static PyObject* setsliceEmpty(PyObject*, PyObject* args)
    {
        PyObject* objects[3];
        Vector* vector;
        int32_t i, j;
        if (!unpackRange(args, op_setslice, 3, objects, &vector, &i, &j))
            return nullptr;
        return SWIG_GuardedContainer(
            [&]
            {
                // Deletion is expressed as replacing the range with an empty vector: with [a, b,
                // c, d] and the range 1 to 3, [a, d] remains.
                swig::setslice(vector, i, j, 1, Vector());
                Py_RETURN_NONE;
            });
    }

    static PyObject* setsliceSequence(PyObject*, PyObject* args)
    {
        PyObject* objects[4];
        Vector* vector;
        int32_t i, j;
        // Declared outside the lambda so that what get() returns stays valid for the whole of
        // setslice.
        SwigValueArg<Vector> sequence;
        if (!unpackRange(args, op_setslice, 4, objects, &vector, &i, &j) ||
            !convertSequence(objects[3], op_setslice, 4, sequence))
            return nullptr;
        return SWIG_GuardedContainer(
            [&]
            {
                swig::setslice(vector, i, j, 1, sequence.get());
                Py_RETURN_NONE;
            });
    }

    // A probe only inspects its arguments and converts nothing for later use; the chosen handler
    // parses the tuple again. The count in the form must cover the entries the probe reads, here
    // argv[0] to argv[2].
    static bool probeRange(PyObject* const* argv)
    {
        return probeVector(argv[0]) && SWIG_CheckLong(argv[1]) && SWIG_CheckLong(argv[2]);
    }

    static bool probeRangeSequence(PyObject* const* argv) { return probeRange(argv) && probeVector(argv[3]); }

    static PyObject* _setslice(PyObject* self, PyObject* args)
    {
        // The argument count separates these two forms: 3 deletes the range and 4 replaces it.
        static const swig_overload_form forms[] = {{3, probeRange, setsliceEmpty},
                                                   {4, probeRangeSequence, setsliceSequence}};
        const Texts& t = texts();
        // The static makes prototypes() run once per vector type. The lines serve only the error
        // message, so their order need not match the order of forms, and in some dispatchers it
        // does not.
        static const char* const* lines = prototypes(std::array<std::string, 2>{
            "__setslice__(" + t.difference + "," + t.difference + ")",
            "__setslice__(" + t.difference + "," + t.difference + "," + t.sequence_const_ref + ")"});
        return SWIG_Python_Dispatch(self, args, name(op_setslice), forms, 2, lines, 2);
    }

    // Slices given as slice objects.
    template <class Apply> static PyObject* onSlice(Vector& vector, PyObject* slice, Apply apply)
    {
        // The slice is resolved against the size before the edit begins; slice(1, 4) on 5 elements
        // gives 1, 4 and 1. The object must already be known to be a slice, which the probes of
        // the dispatched forms establish.
        int32_t start, stop, step;
        if (!SWIG_SliceIndices(slice, vector.size(), &start, &stop, &step))
            return nullptr;
        return SWIG_GuardedContainer([&] { return apply(start, stop, step); });
    }

    // Serves both __delitem__ and the two-argument __setitem__; operation only decides which
    // function name the errors show.
    static PyObject* deleteSlice(Operation operation, PyObject* args)
    {
        PyObject* objects[2];
        Vector* vector;
        if (!unpackArgs(args, operation, 2, objects, &vector))
            return nullptr;
        return onSlice(*vector, objects[1],
                       [&](int32_t i, int32_t j, int32_t step)
                       {
                           swig::delslice(vector, i, j, step);
                           Py_RETURN_NONE;
                       });
    }

    static PyObject* getitemSlice(PyObject*, PyObject* args)
    {
        PyObject* objects[2];
        Vector* vector;
        if (!unpackArgs(args, op_getitem, 2, objects, &vector))
            return nullptr;
        // The selected elements are copied into a new vector owned by Python, whereas getitemIndex
        // goes through elementAt and may return a reference into this one.
        return onSlice(*vector, objects[1],
                       [&](int32_t i, int32_t j, int32_t step)
                       { return ownedVector(swig::getslice(vector, i, j, step)); });
    }

    static PyObject* getitemIndex(PyObject*, PyObject* args)
    {
        PyObject* objects[2];
        Vector* vector;
        int32_t index;
        if (!unpackArgs(args, op_getitem, 2, objects, &vector, texts().read_self) ||
            !convertIndex(objects[1], op_getitem, 2, &index))
            return nullptr;
        // check_index has to come before the element access, because operator[] tests nothing. It
        // uses the size at the time of the call.
        return SWIG_GuardedIndex([&]
                                 { return elementAt(*vector, swig::check_index(index, vector->size())); });
    }

    static bool probeVectorSlice(PyObject* const* argv) { return probeVector(argv[0]) && probeSlice(argv[1]); }
    static bool probeVectorIndex(PyObject* const* argv) { return probeVector(argv[0]) && SWIG_CheckLong(argv[1]); }

    static PyObject* _getitem(PyObject* self, PyObject* args)
    {
        // Both forms take two arguments, so the probes alone decide: a slice object goes to the
        // first, an integer to the second.
        static const swig_overload_form forms[] = {{2, probeVectorSlice, getitemSlice},
                                                   {2, probeVectorIndex, getitemIndex}};
        static const char* const* lines = prototypes(
            std::array<std::string, 2>{"__getitem__(PySliceObject *)", "__getitem__(" + texts().difference + ")" +
                                                                           (Traits::value_by_pointer ? "" : " const")});
        return SWIG_Python_Dispatch(self, args, name(op_getitem), forms, 2, lines, 2);
    }

    // Assigning to a slice without giving a value deletes it.
    static PyObject* setitemDelete(PyObject*, PyObject* args) { return deleteSlice(op_setitem, args); }

    static PyObject* setitemSlice(PyObject*, PyObject* args)
    {
        PyObject* objects[3];
        Vector* vector;
        SwigValueArg<Vector> sequence;
        // The replacement is converted before the slice is resolved, so a wrong sequence type is
        // reported before a bad slice, and the vector is still untouched.
        if (!unpackArgs(args, op_setitem, 3, objects, &vector) || !convertSequence(objects[2], op_setitem, 3, sequence))
            return nullptr;
        return onSlice(*vector, objects[1],
                       [&](int32_t i, int32_t j, int32_t step)
                       {
                           swig::setslice(vector, i, j, step, sequence.get());
                           Py_RETURN_NONE;
                       });
    }

    static PyObject* setitemIndex(PyObject*, PyObject* args)
    {
        PyObject* objects[3];
        Vector* vector;
        int32_t index;
        Value value;
        if (!unpackArgs(args, op_setitem, 3, objects, &vector) || !convertIndex(objects[1], op_setitem, 2, &index) ||
            !convertValue(objects[2], op_setitem, 3, value))
            return nullptr;
        return SWIG_GuardedIndex(
            [&]
            {
                // The copy is what gets moved from, so the object behind the Python argument keeps
                // its value. If the index is out of range, the copy is simply dropped and the
                // vector stays as it was.
                value_type copy = value.get();
                (*vector)[swig::check_index(index, vector->size())] = std::move(copy);
                Py_RETURN_NONE;
            });
    }

    static bool probeVectorSliceSequence(PyObject* const* argv)
    {
        return probeVectorSlice(argv) && probeVector(argv[2]);
    }

    static bool probeVectorIndexValue(PyObject* const* argv)
    {
        return probeVectorIndex(argv) && Element::probe(argv[2]);
    }

    static PyObject* _setitem(PyObject* self, PyObject* args)
    {
        // Two arguments mean deletion of a slice. With three, the second argument separates slice
        // assignment from element assignment, and the third must fit as well or the form is not
        // taken.
        static const swig_overload_form forms[] = {{2, probeVectorSlice, setitemDelete},
                                                   {3, probeVectorSliceSequence, setitemSlice},
                                                   {3, probeVectorIndexValue, setitemIndex}};
        const Texts& t = texts();
        static const char* const* lines = prototypes(std::array<std::string, 3>{
            "__setitem__(PySliceObject *," + t.sequence_const_ref + ")", "__setitem__(PySliceObject *)",
            "__setitem__(" + t.difference + "," + t.value + ")"});
        return SWIG_Python_Dispatch(self, args, name(op_setitem), forms, 3, lines, 3);
    }

    static PyObject* delitemSlice(PyObject*, PyObject* args) { return deleteSlice(op_delitem, args); }

    static PyObject* delitemIndex(PyObject*, PyObject* args)
    {
        PyObject* objects[2];
        Vector* vector;
        int32_t index;
        if (!unpackArgs(args, op_delitem, 2, objects, &vector) || !convertIndex(objects[1], op_delitem, 2, &index))
            return nullptr;
        return SWIG_GuardedContainer(
            [&]
            {
                // erase moves all later elements down by one, so positions at or behind the index
                // no longer name the same element. The index is checked first, since erase on a
                // position outside the vector is undefined.
                vector->erase(vector->begin() + swig::check_index(index, vector->size()));
                Py_RETURN_NONE;
            });
    }

    static PyObject* _delitem(PyObject* self, PyObject* args)
    {
        static const swig_overload_form forms[] = {{2, probeVectorSlice, delitemSlice},
                                                   {2, probeVectorIndex, delitemIndex}};
        static const char* const* lines = prototypes(
            std::array<std::string, 2>{"__delitem__(" + texts().difference + ")", "__delitem__(PySliceObject *)"});
        return SWIG_Python_Dispatch(self, args, name(op_delitem), forms, 2, lines, 2);
    }

    static PyObject* _pop(PyObject*, PyObject* args)
    {
        Vector* vector = unpackSelf(args, op_pop, texts().self);
        if (!vector)
            return nullptr;
        // The element has already left the vector, so it is returned through Element::removed and
        // not through elementAt, which would tie it to a place in the storage.
        return SWIG_GuardedIndex([&] { return Element::removed(swig::pop(vector)); });
    }

    // Whole-vector changes.
    template <Operation operation> static PyObject* pushBack(PyObject*, PyObject* args)
    {
        // The operation is a template parameter so that append and push_back share this body while
        // their errors still show the name that was called.
        PyObject* objects[2];
        Vector* vector;
        Value value;
        if (!unpackArgs(args, operation, 2, objects, &vector) || !convertValue(objects[1], operation, 2, value))
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                // Checks the target's limit before the element is copied, so a full vector fails
                // without any change. The text becomes the message of the exception.
                checkRoom(*vector, 1, "vector::_M_realloc_insert");
                // Copying first leaves the caller's object intact, as only this local copy is
                // moved into the vector.
                value_type copy = value.get();
                vector->push_back(std::move(copy));
                Py_RETURN_NONE;
            });
    }

    static PyObject* _swap(PyObject*, PyObject* args)
    {
        PyObject* objects[2];
        Vector *vector, *other;
        if (!unpackArgs(args, op_swap, 2, objects, &vector) ||
            !SWIG_ConvertNonNullArg(objects[1], &other, type(), argument(op_swap, 2, texts().whole_ref)))
            return nullptr;
        // Swapping exchanges the storage and moves no elements, so it needs no guard. Iterators
        // follow the elements: a position taken from one vector is afterwards accepted by indexOf
        // for the other.
        vector->swap(*other);
        Py_RETURN_NONE;
    }

    static PyObject* _clear(PyObject*, PyObject* args)
    {
        Vector* vector = unpackSelf(args, op_clear, texts().self);
        if (!vector)
            return nullptr;
        // Destroys the elements but keeps the capacity. Since it does not throw, no guard is
        // needed.
        vector->clear();
        Py_RETURN_NONE;
    }

    static PyObject* _pop_back(PyObject*, PyObject* args)
    {
        Vector* vector = unpackSelf(args, op_pop_back, texts().self);
        if (!vector)
            return nullptr;
        // std::vector::pop_back on an empty vector is undefined, so this case is turned into an
        // IndexError. Unlike _pop, the removed element is not returned.
        if (vector->empty())
        {
            PyErr_SetString(PyExc_IndexError, "pop from empty container");
            return nullptr;
        }
        vector->pop_back();
        Py_RETURN_NONE;
    }

    static PyObject* _reserve(PyObject*, PyObject* args)
    {
        PyObject* objects[2];
        Vector* vector;
        uint32_t count;
        if (!unpackArgs(args, op_reserve, 2, objects, &vector) || !convertCount(objects[1], op_reserve, 2, &count))
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                // count is a total capacity, so it is compared with the limit directly and not
                // added to the size. A count at or below the present capacity changes nothing.
                checkCreate(count, "vector::reserve");
                vector->reserve(count);
                Py_RETURN_NONE;
            });
    }

    static PyObject* _assign(PyObject*, PyObject* args)
    {
        PyObject* objects[3];
        Vector* vector;
        uint32_t count;
        Value value;
        if (!unpackArgs(args, op_assign, 3, objects, &vector) || !convertCount(objects[1], op_assign, 2, &count) ||
            !convertValue(objects[2], op_assign, 3, value))
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                checkCreate(count);
                // std::vector::assign requires that the fill value not be an element of the vector
                // itself. The local copy meets this even if the Python argument refers to one of
                // them.
                const value_type copy = value.get();
                vector->assign(count, copy);
                Py_RETURN_NONE;
            });
    }

    static PyObject* resizeDefault(PyObject*, PyObject* args)
    {
        PyObject* objects[2];
        Vector* vector;
        uint32_t count;
        if (!unpackArgs(args, op_resize, 2, objects, &vector) || !convertCount(objects[1], op_resize, 2, &count))
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                checkRoomFor(*vector, count, "vector::_M_default_append");
                // Added elements are value-initialized, for example 0 for numbers and null for
                // pointers. A smaller count drops elements from the end.
                vector->resize(count);
                Py_RETURN_NONE;
            });
    }

    static PyObject* resizeValue(PyObject*, PyObject* args)
    {
        PyObject* objects[3];
        Vector* vector;
        uint32_t count;
        Value value;
        if (!unpackArgs(args, op_resize, 3, objects, &vector) || !convertCount(objects[1], op_resize, 2, &count) ||
            !convertValue(objects[2], op_resize, 3, value))
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                checkRoomFor(*vector, count, "vector::_M_fill_insert");
                // The value is used only when the vector grows, but it is converted and copied in
                // either case, so a wrong type is reported even when shrinking.
                const value_type copy = value.get();
                vector->resize(count, copy);
                Py_RETURN_NONE;
            });
    }

    static bool probeVectorCount(PyObject* const* argv) { return probeVector(argv[0]) && probeCount(argv[1]); }
    static bool probeVectorCountValue(PyObject* const* argv)
    {
        return probeVectorCount(argv) && Element::probe(argv[2]);
    }

    static PyObject* _resize(PyObject* self, PyObject* args)
    {
        // The forms differ in argument count, so a third argument always means a fill value and
        // cannot fall back to the default form.
        static const swig_overload_form forms[] = {{2, probeVectorCount, resizeDefault},
                                                   {3, probeVectorCountValue, resizeValue}};
        const Texts& t = texts();
        static const char* const* lines =
            prototypes(std::array<std::string, 2>{"resize(" + t.size + ")", "resize(" + t.size + "," + t.value + ")"});
        return SWIG_Python_Dispatch(self, args, name(op_resize), forms, 2, lines, 2);
    }

    // Construction and release.
    static PyObject* newVector(Vector* vector)
    {
        // NOSHADOW returns the bare pointer object without a Python proxy around it, because the
        // proxy's own constructor is the caller and stores it. ownedVector leaves the flag out,
        // since there a complete proxy is wanted.
        return SWIG_Python_NewPointerObj(vector, type(), SWIG_POINTER_OWN | SWIG_POINTER_NOSHADOW);
    }

    static PyObject* newEmpty(PyObject*, PyObject* args)
    {
        // With a count of 0 there is nothing to store, so no objects array is passed.
        if (!SWIG_ParseArgs(args, name(op_new), 0, nullptr))
            return nullptr;
        return SWIG_Guarded([] { return newVector(new Vector()); });
    }

    static PyObject* newCount(PyObject*, PyObject* args)
    {
        PyObject* object;
        uint32_t count;
        if (!SWIG_ParseArgs(args, name(op_new), 1, &object) || !convertCount(object, op_new, 1, &count))
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                // The limit is tested before the allocation, so a count too large for the target
                // fails even where the host could provide the memory.
                checkCreate(count);
                return newVector(new Vector(count));
            });
    }

    static PyObject* newCopy(PyObject*, PyObject* args)
    {
        PyObject* object;
        SwigValueArg<Vector> source;
        if (!SWIG_ParseArgs(args, name(op_new), 1, &object) ||
            !source.convertReference(object, argument(op_new, 1, texts().whole_const_ref)))
            return nullptr;
        // The new vector has storage of its own. For pointer elements only the pointers are
        // copied, so both vectors then point at the same objects.
        return SWIG_Guarded([&] { return newVector(new Vector(source.get())); });
    }

    static PyObject* newFilled(PyObject*, PyObject* args)
    {
        PyObject* objects[2];
        uint32_t count;
        Value value;
        if (!SWIG_ParseArgs(args, name(op_new), 2, objects) || !convertCount(objects[0], op_new, 1, &count) ||
            !convertValue(objects[1], op_new, 2, value))
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                checkCreate(count);
                // No local copy is needed here, unlike in assign: the vector is new, so the value
                // cannot lie inside it.
                return newVector(new Vector(count, value.get()));
            });
    }

    // The form takes no arguments, so the count alone decides and there is nothing left to
    // inspect.
    static bool probeNothing(PyObject* const*) { return true; }
    static bool probeCountOnly(PyObject* const* argv) { return probeCount(argv[0]); }
    static bool probeVectorOnly(PyObject* const* argv) { return probeVector(argv[0]); }
    static bool probeCountValue(PyObject* const* argv) { return probeCount(argv[0]) && Element::probe(argv[1]); }

    static PyObject* _new(PyObject* self, PyObject* args)
    {
        // Two forms take one argument: an integer is read as a count, a vector or a sequence that
        // converts to one as the source of a copy. The count is listed first.
        static const swig_overload_form forms[] = {{0, probeNothing, newEmpty},
                                                   {1, probeCountOnly, newCount},
                                                   {1, probeVectorOnly, newCopy},
                                                   {2, probeCountValue, newFilled}};
        const Texts& t = texts();
        static const char* const* lines =
            prototypes(std::array<std::string, 4>{"vector()", "vector(" + t.whole_const_ref + ")",
                                                  "vector(" + t.size + ")", "vector(" + t.size + "," + t.value + ")"});
        return SWIG_Python_Dispatch(self, args, name(op_new), forms, 4, lines, 4);
    }

    static PyObject* _delete(PyObject*, PyObject* args)
    {
        PyObject* object;
        Vector* vector;
        // DISOWN takes ownership away from the Python object, so it does not free the vector a
        // second time. CLEAR empties its pointer, so later use of that object does not reach freed
        // memory.
        if (!SWIG_ParseArgs(args, name(op_delete), 1, &object) ||
            !SWIG_ConvertPointerArg(object, &vector, type(), argument(op_delete, 1, texts().self),
                                    SWIG_POINTER_DISOWN | SWIG_POINTER_CLEAR))
            return nullptr;
        // Must come before the delete, while the vector still exists.
        swig::container_deleted(vector);
        delete vector;
        Py_RETURN_NONE;
    }

    // Element access and positional edits.
    template <Operation operation> static PyObject* endElement(PyObject*, PyObject* args)
    {
        Vector* vector = unpackSelf(args, operation, texts().self_const);
        if (!vector)
            return nullptr;
        // Without this test, back would compute size() - 1 on an empty vector, which wraps to the
        // largest size_t, and front would read an element that does not exist.
        if (vector->empty())
        {
            PyErr_Format(PyExc_IndexError, "%s of empty container", operation == op_front ? "front" : "back");
            return nullptr;
        }
        // front reads index 0 and back the last index, 3 with four elements.
        return SWIG_Guarded([&]
                            { return elementAt(*vector, operation == op_front ? 0 : vector->size() - 1); });
    }

    static PyObject* insertOne(PyObject*, PyObject* args)
    {
        PyObject* objects[3];
        Vector* vector;
        const Position* position;
        Value value;
        if (!unpackArgs(args, op_insert, 3, objects, &vector) ||
            !convertPosition(objects[1], op_insert, 2, &position) || !convertValue(objects[2], op_insert, 3, value))
            return nullptr;
        // The end position is allowed, and inserting there appends. From here on only the index is
        // used, because the insertion may reallocate the storage and invalidate the position that
        // was passed in.
        int64_t index = indexOf(*vector, *position, op_insert, 2, false);
        if (index < 0)
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                checkRoom(*vector, 1, "vector::_M_realloc_insert");
                value_type copy = value.get();
                vector->insert(vector->begin() + index, std::move(copy));
                // begin() is read again after the insertion, so the returned iterator points at
                // the new element in the current storage.
                return newIterator(swig::make_output_iterator(vector->begin() + index, vector));
            });
    }

    static PyObject* insertMany(PyObject*, PyObject* args)
    {
        PyObject* objects[4];
        Vector* vector;
        const Position* position;
        uint32_t count;
        Value value;
        if (!unpackArgs(args, op_insert, 4, objects, &vector) ||
            !convertPosition(objects[1], op_insert, 2, &position) || !convertCount(objects[2], op_insert, 3, &count) ||
            !convertValue(objects[3], op_insert, 4, value))
            return nullptr;
        int64_t index = indexOf(*vector, *position, op_insert, 2, false);
        if (index < 0)
            return nullptr;
        return SWIG_Guarded(
            [&]
            {
                // The whole count must fit, so either all copies are inserted or the call fails
                // before any change. A count of 0 passes and inserts nothing.
                checkRoom(*vector, count, "vector::_M_fill_insert");
                // One local copy serves as the source of all inserted elements, so the fill value
                // does not depend on elements that the insertion moves.
                const value_type copy = value.get();
                vector->insert(vector->begin() + index, count, copy);
                Py_RETURN_NONE;
            });
    }

    static bool probeVectorPosition(PyObject* const* argv) { return probeVector(argv[0]) && probePosition(argv[1]); }
    static bool probeVectorPositionValue(PyObject* const* argv)
    {
        return probeVectorPosition(argv) && Element::probe(argv[2]);
    }
    static bool probeVectorPositionCountValue(PyObject* const* argv)
    {
        return probeVectorPosition(argv) && probeCount(argv[2]) && Element::probe(argv[3]);
    }

    static PyObject* _insert(PyObject* self, PyObject* args)
    {
        // The argument count decides between one element and several. insertOne returns an
        // iterator to the new element, insertMany returns None.
        static const swig_overload_form forms[] = {{3, probeVectorPositionValue, insertOne},
                                                   {4, probeVectorPositionCountValue, insertMany}};
        const Texts& t = texts();
        static const char* const* lines = prototypes(std::array<std::string, 2>{
            "insert(" + t.position + "," + t.value + ")", "insert(" + t.position + "," + t.size + "," + t.value + ")"});
        return SWIG_Python_Dispatch(self, args, name(op_insert), forms, 2, lines, 2);
    }

    static PyObject* eraseOne(PyObject*, PyObject* args)
    {
        PyObject* objects[2];
        Vector* vector;
        const Position* position;
        if (!unpackArgs(args, op_erase, 2, objects, &vector) || !convertPosition(objects[1], op_erase, 2, &position))
            return nullptr;
        // An element is needed here, so the end position is refused, as is any position on an
        // empty vector.
        int64_t index = indexOf(*vector, *position, op_erase, 2, true);
        if (index < 0)
            return nullptr;
        // erase returns the position after the removed element; removing index 2 of 3 elements
        // gives the new end.
        return SWIG_Guarded(
            [&] { return newIterator(swig::make_output_iterator(vector->erase(vector->begin() + index), vector)); });
    }

    static PyObject* eraseRange(PyObject*, PyObject* args)
    {
        PyObject* objects[3];
        Vector* vector;
        const Position *first, *last;
        if (!unpackArgs(args, op_erase, 3, objects, &vector) || !convertPosition(objects[1], op_erase, 2, &first) ||
            !convertPosition(objects[2], op_erase, 3, &last))
            return nullptr;
        // The range is half-open, so either bound may be the end position. Equal bounds are
        // accepted and remove nothing.
        int64_t from = indexOf(*vector, *first, op_erase, 2, false);
        // The second position is examined only if the first was good, so the error raised for
        // argument 2 is not replaced by one for argument 3.
        int64_t to = from < 0 ? -1 : indexOf(*vector, *last, op_erase, 3, false);
        if (to < 0)
            return nullptr;
        // std::vector::erase with reversed bounds is undefined, so the order is checked on the
        // indices.
        if (to < from)
        {
            PyErr_Format(PyExc_ValueError, "in method '%s', argument 3 lies before argument 2", name(op_erase));
            return nullptr;
        }
        return SWIG_Guarded(
            [&]
            {
                // With 4 elements and bounds 1 and 3 two elements go, and the returned iterator
                // stands at index 1, on the former last element.
                auto next = vector->erase(vector->begin() + from, vector->begin() + to);
                return newIterator(swig::make_output_iterator(next, vector));
            });
    }

    static bool probeVectorRange(PyObject* const* argv) { return probeVectorPosition(argv) && probePosition(argv[2]); }

    static PyObject* _erase(PyObject* self, PyObject* args)
    {
        static const swig_overload_form forms[] = {{2, probeVectorPosition, eraseOne},
                                                   {3, probeVectorRange, eraseRange}};
        const Texts& t = texts();
        static const char* const* lines = prototypes(
            std::array<std::string, 2>{"erase(" + t.position + ")", "erase(" + t.position + "," + t.position + ")"});
        return SWIG_Python_Dispatch(self, args, name(op_erase), forms, 2, lines, 2);
    }

    // Must follow the order of Operation exactly, as methods() pairs entries by index. An entry
    // left out would still compile: the later functions would move to the wrong names and the last
    // slot would be null. pushBack and endElement appear twice, once for each operation they
    // serve.
    static constexpr PyCFunction functions[operation_count] = {
        _iterator,
        _nonzero,
        _bool,
        _len,
        _getslice,
        _setslice,
        _delslice,
        _delitem,
        _getitem,
        _setitem,
        _pop,
        pushBack<op_append>,
        _empty,
        _size,
        _swap,
        _begin,
        _end,
        _rbegin,
        _rend,
        _clear,
        _get_allocator,
        _pop_back,
        _erase,
        _new,
        pushBack<op_push_back>,
        endElement<op_front>,
        endElement<op_back>,
        _assign,
        _resize,
        _insert,
        _reserve,
        _capacity,
        _delete,
    };
};

#endif
