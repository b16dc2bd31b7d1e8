"""Proxy classes of _module for the tests, in the manner of the proxy module
that users import: one class per wrapped type, registered at import."""

import _module


class SwigProxy:
    """Forwards obj.method(*args) to _module.<Class>_method(obj, *args)."""

    def __init__(self, *args):
        this = getattr(_module, "new_" + type(self).__name__)(*args)
        try:
            self.this.append(this)
        except AttributeError:
            self.this = this

    def __getattr__(self, name):
        if name == "this":
            raise AttributeError(name)
        function = getattr(_module, type(self).__name__ + "_" + name)
        return lambda *args: function(self, *args)

    def __repr__(self):
        return "<%s proxy of %r>" % (type(self).__name__, self.this)


CLASS_NAMES = (
    "SwigPyIterator",
    "VectorModulePackagePtr",
    "VectorVectorVectorModulePackagePtr",
    "VectorModuleProfile",
    "VectorModuleDependencies",
    "VectorString",
    "MapStringVectorString",
    "VectorMapStringVectorString",
    "ModulePackage",
    "ModulePackageContainer",
    "ModuleProfile",
    "ModuleDependencies",
)

# Python's special methods are looked up on the class: each one that the
# module has for a class becomes a method of it.
SPECIAL_METHODS = ("__len__", "__bool__", "__getitem__", "__setitem__", "__delitem__", "__contains__",
                   "__next__", "__eq__", "__ne__", "__iadd__", "__isub__", "__add__", "__sub__")

# What iter() of a proxy gives: a map iterates over its keys like a dict.
ITERATION = {"MapStringVectorString": "key_iterator"}


def _forward(function):
    return lambda self, *args: function(self, *args)


def _define(name):
    namespace = {}
    destroy = getattr(_module, "delete_" + name, None)
    if destroy is not None:
        namespace["__swig_destroy__"] = destroy
    for special in SPECIAL_METHODS:
        function = getattr(_module, name + "_" + special, None)
        if function is not None:
            namespace[special] = _forward(function)
    if name == "SwigPyIterator":
        namespace["__iter__"] = lambda self: self
    else:
        iteration = getattr(_module, name + "_" + ITERATION.get(name, "iterator"), None)
        if iteration is not None:
            namespace["__iter__"] = _forward(iteration)
    cls = type(name, (SwigProxy,), namespace)
    getattr(_module, name + "_swigregister")(cls)
    return cls


for _name in CLASS_NAMES:
    globals()[_name] = _define(_name)
