// The functions of SwigPyIterator, the iterator objects that the container
// functions hand out: reading, stepping, comparing, copying and the
// operators of the proxy class.

#include <memory>

#include "arguments.h"
#include "iterators.h"
#include "method_lists.h"
#include "module_types.h"
#include "registration.h"

namespace
{

// Turns Python calls on wrapped iterators into calls on native SwigPyIterator objects. A wrapper
// unpacks and converts its argument tuple first and returns null when that fails, so the native
// call runs on converted arguments. Reading and moving go through guardedStep and comparing
// through guardedCompare, which turn native exceptions into Python errors. New positions come back
// either as lent objects or as owned ones, and that choice settles which Python object deletes the
// native iterator. The method table at the end ties the wrappers to their Python names and is
// handed out with its length.
const char* const iterator_ptr = "swig::SwigPyIterator *";
// These texts only describe the argument to the converters; the type that is actually looked up
// comes from iteratorType(), whichever text is passed.
const char* const iterator_const_ptr = "swig::SwigPyIterator const *";
const char* const iterator_const_ref = "swig::SwigPyIterator const &";

using swig::SwigPyIterator;

swig_type_info* iteratorType()
{
    return moduleType(SWIGTYPE_p_swig__SwigPyIterator);
}

// The pointer behind iterator may be read only after a true result. Callers chain this call with
// || or &&, so a failure stops the later conversions. The default flags of 0 leave ownership with
// the Python object.
bool convertIterator(PyObject* object, const swig_argument& argument, SwigPyIterator** iterator, int flags = 0)
{
    return SWIG_ConvertNonNullArg(object, iterator, iteratorType(), argument, flags);
}

// The iterator of a function whose only argument is the iterator.
SwigPyIterator* unpackIterator(PyObject* args, const char* function, const char* type_text)
{
    PyObject* object;
    SwigPyIterator* iterator;
    // The order matters: SWIG_ParseArgs fills object, and the conversion reads it only if that
    // succeeded.
    if (!SWIG_ParseArgs(args, function, 1, &object) || !convertIterator(object, {function, 1, type_text}, &iterator))
        return nullptr;
    // The pointer is borrowed. The Python object in args keeps the ownership it had, so callers
    // must not delete the iterator.
    return iterator;
}

// (iterator, n) with n converted as int or size.
template <class Number, class Convert>
SwigPyIterator* unpackIteratorNumber(PyObject* args, const char* function, const char* type_text,
                                     const char* number_text, Convert convert, Number* number)
{
    PyObject* objects[2];
    SwigPyIterator* iterator;
    // Conversions run from left to right and stop at the first failure, so number may still be
    // unset when null is returned. Callers have to test the returned iterator before they read it.
    if (!SWIG_ParseArgs(args, function, 2, objects) ||
        !convertIterator(objects[0], {function, 1, type_text}, &iterator) ||
        !convert(objects[1], number, {function, 2, number_text}))
        return nullptr;
    return iterator;
}

// The step count arrives in 32 bits although the text says ptrdiff_t. Callers that negate it widen
// it to 64 bits first.
SwigPyIterator* unpackIteratorSteps(PyObject* args, const char* function, const char* type_text, int32_t* steps)
{
    return unpackIteratorNumber(args, function, type_text, "ptrdiff_t", SWIG_ConvertLongArg, steps);
}

// The iterator's stepping: stop_iteration becomes StopIteration with the
// value None, other native exceptions RuntimeError.
template <class Call> PyObject* guardedStep(Call&& call)
{
    // Two layers of handling: the inner try deals with the two iterator exceptions that have their
    // own Python error, and whatever else is thrown leaves the lambda and is left to SWIG_Guarded.
    return SWIG_Guarded(
        [&]() -> PyObject*
        {
            try
            {
                return call();
            }
            catch (const swig::stop_iteration&)
            {
                // SWIG_Python_SetErrorObj gives up one reference to the value it is passed, so
                // None needs an extra one here to keep its count balanced.
                Py_INCREF(Py_None);
                SWIG_Python_SetErrorObj(PyExc_StopIteration, Py_None);
            }
            catch (const swig::invalid_position& error)
            {
                PyErr_SetString(PyExc_ValueError, error.what());
            }
            // Reached from the catch branches only, with the Python error already set; null tells
            // the interpreter to raise it.
            return nullptr;
        });
}

// The iterator's comparisons: std::invalid_argument is raised as the class
// registered for "std::invalid_argument *" (RuntimeError without one) whose
// value is an owned copy of the exception.
template <class Call> PyObject* guardedCompare(Call&& call)
{
    return SWIG_Guarded(
        [&]() -> PyObject*
        {
            try
            {
                return call();
            }
            catch (const std::invalid_argument& error)
            {
                swig_type_info* type = moduleType(SWIGTYPE_p_std__invalid_argument);
                // The caught exception dies with its handler, so the Python value gets a heap copy
                // of its own. SWIG_POINTER_OWN makes that object delete it, using the function set
                // by registerIteratorExceptionDestroy.
                PyObject* value = SWIG_Python_NewPointerObj(new std::invalid_argument(error), type, SWIG_POINTER_OWN);
                // clientdata is null as long as no proxy class is registered for the type, hence
                // the test before klass is read.
                auto* data = static_cast<SwigPyClientData*>(type->clientdata);
                SWIG_Python_SetErrorObj(data ? data->klass : PyExc_RuntimeError, value);
            }
            catch (const swig::invalid_position& error)
            {
                PyErr_SetString(PyExc_ValueError, error.what());
            }
            return nullptr;
        });
}

// A second Python object for the same native iterator that does not own it.
PyObject* lentIterator(SwigPyIterator* iterator)
{
    // Flags of 0 leave the deletion to the object that already owns the iterator. Both objects
    // show the same position, so a step through one is seen through the other.
    return SWIG_Python_NewPointerObj(iterator, iteratorType(), 0);
}

// Hands the iterator to a new Python object that deletes it. The pointer must be a fresh copy or,
// as in movedInPlace, one that its former owner gives up right afterwards.
PyObject* ownedIterator(SwigPyIterator* iterator)
{
    return SWIG_Python_NewPointerObj(iterator, iteratorType(), SWIG_POINTER_OWN);
}

// (iterator, iterator): both converted, the second as a reference.
bool unpackIteratorPair(PyObject* args, const char* function, SwigPyIterator** first, SwigPyIterator** second)
{
    PyObject* objects[2];
    return SWIG_ParseArgs(args, function, 2, objects) &&
           convertIterator(objects[0], {function, 1, iterator_const_ptr}, first) &&
           convertIterator(objects[1], {function, 2, iterator_const_ref}, second);
}

// compare receives references, which is possible because both pointers went through the non-null
// conversion. It returns a Python object, so the same path serves truth values and distances.
template <class Compare> PyObject* compareIterators(PyObject* args, const char* function, Compare compare)
{
    SwigPyIterator *first, *second;
    if (!unpackIteratorPair(args, function, &first, &second))
        return nullptr;
    return guardedCompare([&] { return compare(*first, *second); });
}

// The iterator itself moved n places (n > 0 forward, otherwise back).
PyObject* movedInPlace(PyObject* args, const char* function, int direction)
{
    PyObject* objects[2];
    SwigPyIterator* iterator;
    int32_t steps;
    if (!SWIG_ParseArgs(args, function, 2, objects) ||
        !convertIterator(objects[0], {function, 1, iterator_ptr}, &iterator) ||
        !SWIG_ConvertLongArg(objects[1], &steps, {function, 2, "ptrdiff_t"}))
        return nullptr;
    // The widening comes before the multiplication: with steps -2147483648 and direction -1 the
    // product is 2147483648, which does not fit into int32_t.
    PyObject* result = guardedStep([&] { return ownedIterator(iterator->advance(direction * int64_t{steps})); });
    // Ownership moves to the result only when the step succeeded, so that a
    // failed step leaves argument 1 owning its iterator.
    if (result)
        SWIG_Python_ConvertPtrAndOwn(objects[0], nullptr, iteratorType(), SWIG_POINTER_DISOWN);
    return result;
}

// A copy of the iterator moved n places (n > 0 forward, otherwise back).
PyObject* movedCopy(SwigPyIterator* iterator, int64_t steps)
{
    return guardedStep(
        [&]
        {
            // The copy is moved and the argument stays where it was. If advance throws, for
            // instance stop_iteration, the unique_ptr deletes the copy while the exception passes
            // on to guardedStep.
            std::unique_ptr<SwigPyIterator> copy(iterator->copy());
            copy->advance(steps);
            return ownedIterator(copy.release());
        });
}

// Probes only answer whether an overload fits. The function chosen afterwards converts the
// arguments again and reports its own errors.
bool probeIterator(PyObject* object)
{
    return SWIG_CheckPointer(object, iteratorType());
}

bool probeIteratorOnly(PyObject* const* argv)
{
    return probeIterator(argv[0]);
}

// Reads argv[1], so it belongs only in forms that take two arguments.
bool probeIteratorSize(PyObject* const* argv)
{
    return probeIterator(argv[0]) && SWIG_CheckUnsignedLong(argv[1]);
}

// incr and decr: (iterator) one step, (iterator, n) n steps.
template <bool forward> PyObject* stepOnce(PyObject*, PyObject* args)
{
    const char* function = forward ? "SwigPyIterator_incr" : "SwigPyIterator_decr";
    SwigPyIterator* iterator = unpackIterator(args, function, iterator_ptr);
    if (!iterator)
        return nullptr;
    // incr and decr move the iterator itself, and the argument's object goes on owning it, so the
    // result is lent rather than owned.
    return guardedStep([&] { return lentIterator(forward ? iterator->incr() : iterator->decr()); });
}

template <bool forward> PyObject* stepMany(PyObject*, PyObject* args)
{
    const char* function = forward ? "SwigPyIterator_incr" : "SwigPyIterator_decr";
    // The count is unsigned because the direction is chosen by the function name; advance takes a
    // signed count instead.
    uint32_t steps;
    SwigPyIterator* iterator =
        unpackIteratorNumber(args, function, iterator_ptr, "size_t", SWIG_ConvertUnsignedLongArg, &steps);
    if (!iterator)
        return nullptr;
    return guardedStep([&] { return lentIterator(forward ? iterator->incr(steps) : iterator->decr(steps)); });
}

template <bool forward> PyObject* stepDispatch(PyObject* self, PyObject* args)
{
    // The argument count selects the form: a call with the iterator alone goes to stepOnce, and
    // one with the iterator and 3 goes to stepMany, which calls incr(3) or decr(3). The literal
    // counts passed to the dispatcher must follow the sizes of these arrays.
    static const swig_overload_form forms[] = {
        {1, probeIteratorOnly, stepOnce<forward>},
        {2, probeIteratorSize, stepMany<forward>},
    };
    static const char* const incr_prototypes[] = {"swig::SwigPyIterator::incr(size_t)", "swig::SwigPyIterator::incr()"};
    static const char* const decr_prototypes[] = {"swig::SwigPyIterator::decr(size_t)", "swig::SwigPyIterator::decr()"};
    return SWIG_Python_Dispatch(self, args, forward ? "SwigPyIterator_incr" : "SwigPyIterator_decr", forms, 2,
                                forward ? incr_prototypes : decr_prototypes, 2);
}

// Serves both next and __next__, which differ only in the name used for errors. A stop_iteration
// thrown at the end of the range becomes StopIteration, which is what ends a Python for loop.
PyObject* nextElement(PyObject* args, const char* function)
{
    SwigPyIterator* iterator = unpackIterator(args, function, iterator_ptr);
    if (!iterator)
        return nullptr;
    return guardedStep([&] { return iterator->next(); });
}

} // namespace

static PyObject* _wrap_delete_SwigPyIterator(PyObject*, PyObject* args)
{
    PyObject* object;
    SwigPyIterator* iterator;
    // SWIG_POINTER_DISOWN takes the ownership from the Python object before the iterator is
    // deleted, so that the object's own destruction does not delete it a second time.
    if (!SWIG_ParseArgs(args, "delete_SwigPyIterator", 1, &object) ||
        !SWIG_ConvertPointerArg(object, &iterator, iteratorType(), {"delete_SwigPyIterator", 1, iterator_ptr},
                                SWIG_POINTER_DISOWN))
        return nullptr;
    delete iterator;
    Py_RETURN_NONE;
}

static PyObject* _wrap_SwigPyIterator_value(PyObject*, PyObject* args)
{
    SwigPyIterator* iterator = unpackIterator(args, "SwigPyIterator_value", iterator_const_ptr);
    if (!iterator)
        return nullptr;
    return guardedStep([&] { return iterator->value(); });
}

static PyObject* _wrap_SwigPyIterator_incr(PyObject* self, PyObject* args)
{
    return stepDispatch<true>(self, args);
}

static PyObject* _wrap_SwigPyIterator_decr(PyObject* self, PyObject* args)
{
    return stepDispatch<false>(self, args);
}

static PyObject* _wrap_SwigPyIterator_distance(PyObject*, PyObject* args)
{
    // Measures from argument 1 to argument 2, the opposite direction of the subtraction operator.
    // With iterators at places 2 and 5 this gives 3, while first - second gives -3. The result is
    // narrowed to 32 bits.
    return compareIterators(args, "SwigPyIterator_distance",
                            [](const SwigPyIterator& first, const SwigPyIterator& second)
                            { return PyLong_FromLong(static_cast<int32_t>(first.distance(second))); });
}

static PyObject* _wrap_SwigPyIterator_equal(PyObject*, PyObject* args)
{
    return compareIterators(args, "SwigPyIterator_equal",
                            [](const SwigPyIterator& first, const SwigPyIterator& second)
                            { return SWIG_From_bool(first.equal(second)); });
}

static PyObject* _wrap_SwigPyIterator_copy(PyObject*, PyObject* args)
{
    SwigPyIterator* iterator = unpackIterator(args, "SwigPyIterator_copy", iterator_const_ptr);
    if (!iterator)
        return nullptr;
    // Copying neither steps nor compares, so the general guard is enough. The result is
    // independent of the argument and owns its native iterator.
    return SWIG_Guarded([&] { return ownedIterator(iterator->copy()); });
}

static PyObject* _wrap_SwigPyIterator_next(PyObject*, PyObject* args)
{
    return nextElement(args, "SwigPyIterator_next");
}

static PyObject* _wrap_SwigPyIterator___next__(PyObject*, PyObject* args)
{
    return nextElement(args, "SwigPyIterator___next__");
}

static PyObject* _wrap_SwigPyIterator_previous(PyObject*, PyObject* args)
{
    SwigPyIterator* iterator = unpackIterator(args, "SwigPyIterator_previous", iterator_ptr);
    if (!iterator)
        return nullptr;
    return guardedStep([&] { return iterator->previous(); });
}

static PyObject* _wrap_SwigPyIterator_advance(PyObject*, PyObject* args)
{
    int32_t steps;
    SwigPyIterator* iterator = unpackIteratorSteps(args, "SwigPyIterator_advance", iterator_ptr, &steps);
    if (!iterator)
        return nullptr;
    // A negative count moves back. The result is lent and the argument keeps its ownership,
    // whereas += and -= hand the ownership to their result.
    return guardedStep([&] { return lentIterator(iterator->advance(steps)); });
}

static PyObject* _wrap_SwigPyIterator___eq__(PyObject*, PyObject* args)
{
    return compareIterators(args, "SwigPyIterator___eq__",
                            [](const SwigPyIterator& first, const SwigPyIterator& second)
                            { return SWIG_From_bool(first.equal(second)); });
}

// Derived from equal, so it raises the same errors as __eq__ and gives the opposite answer for the
// same pair.
static PyObject* _wrap_SwigPyIterator___ne__(PyObject*, PyObject* args)
{
    return compareIterators(args, "SwigPyIterator___ne__",
                            [](const SwigPyIterator& first, const SwigPyIterator& second)
                            { return SWIG_From_bool(!first.equal(second)); });
}

static PyObject* _wrap_SwigPyIterator___iadd__(PyObject*, PyObject* args)
{
    return movedInPlace(args, "SwigPyIterator___iadd__", 1);
}

static PyObject* _wrap_SwigPyIterator___isub__(PyObject*, PyObject* args)
{
    return movedInPlace(args, "SwigPyIterator___isub__", -1);
}

static PyObject* _wrap_SwigPyIterator___add__(PyObject*, PyObject* args)
{
    int32_t steps;
    SwigPyIterator* iterator = unpackIteratorSteps(args, "SwigPyIterator___add__", iterator_const_ptr, &steps);
    // steps has a value only when the conversion succeeded, so it is read in the non-null branch
    // alone.
    return iterator ? movedCopy(iterator, steps) : nullptr;
}

// iterator - iterator: the places from argument 2 to argument 1.
static PyObject* subtractIterator(PyObject* args)
{
    return compareIterators(args, "SwigPyIterator___sub__",
                            [](const SwigPyIterator& first, const SwigPyIterator& second)
                            { return PyLong_FromLong(static_cast<int32_t>(second.distance(first))); });
}

// iterator - n: a copy moved n places back.
static PyObject* subtractSteps(PyObject* args)
{
    int32_t steps;
    SwigPyIterator* iterator = unpackIteratorSteps(args, "SwigPyIterator___sub__", iterator_const_ptr, &steps);
    // Widened before the sign changes: -2147483648 becomes 2147483648, which int32_t could not
    // hold.
    return iterator ? movedCopy(iterator, -int64_t{steps}) : nullptr;
}

// Anything else than an iterator or an int on the right is NotImplemented,
// so that the interpreter can try the other operand.
static PyObject* _wrap_SwigPyIterator___sub__(PyObject*, PyObject* args)
{
    // PyTuple_GET_ITEM checks nothing itself, so the tuple type and size have to be tested first.
    // A wrong argument count therefore ends in NotImplemented as well, not in an argument error.
    if (PyTuple_Check(args) && PyTuple_GET_SIZE(args) == 2 && probeIterator(PyTuple_GET_ITEM(args, 0)))
    {
        PyObject* right = PyTuple_GET_ITEM(args, 1);
        if (probeIterator(right))
            return subtractIterator(args);
        if (SWIG_CheckLong(right))
            return subtractSteps(args);
    }
    Py_RETURN_NOTIMPLEMENTED;
}

// Builds the Python name and the function name from one token, so a wrapper must be called _wrap_
// followed by its exact Python name. The swigregister function has no such prefix and is entered
// by hand.
#define ITERATOR_METHOD(name)                                                                                          \
    {                                                                                                                  \
#name, _wrap_##name, METH_VARARGS, nullptr                                                                     \
    }

static const PyMethodDef iterator_methods[] = {
    ITERATOR_METHOD(delete_SwigPyIterator),
    ITERATOR_METHOD(SwigPyIterator_value),
    ITERATOR_METHOD(SwigPyIterator_incr),
    ITERATOR_METHOD(SwigPyIterator_decr),
    ITERATOR_METHOD(SwigPyIterator_distance),
    ITERATOR_METHOD(SwigPyIterator_equal),
    ITERATOR_METHOD(SwigPyIterator_copy),
    ITERATOR_METHOD(SwigPyIterator_next),
    ITERATOR_METHOD(SwigPyIterator___next__),
    ITERATOR_METHOD(SwigPyIterator_previous),
    ITERATOR_METHOD(SwigPyIterator_advance),
    ITERATOR_METHOD(SwigPyIterator___eq__),
    ITERATOR_METHOD(SwigPyIterator___ne__),
    ITERATOR_METHOD(SwigPyIterator___iadd__),
    ITERATOR_METHOD(SwigPyIterator___isub__),
    ITERATOR_METHOD(SwigPyIterator___add__),
    ITERATOR_METHOD(SwigPyIterator___sub__),
    {"SwigPyIterator_swigregister", SwigPyIterator_swigregister, METH_VARARGS, nullptr},
};

#undef ITERATOR_METHOD

// The table has no terminating null entry, so its users depend on the count computed here.
MethodList iteratorMethods()
{
    return {iterator_methods, sizeof(iterator_methods) / sizeof(iterator_methods[0])};
}

// Gives the descriptor the function that deletes the exception copies made in guardedCompare. The
// cast must name the type that was allocated there, because the address arrives as void*.
void registerIteratorExceptionDestroy()
{
    SWIG_Python_SetNativeDestroy(moduleType(SWIGTYPE_p_std__invalid_argument),
                                 [](void* address) { delete static_cast<std::invalid_argument*>(address); });
}
