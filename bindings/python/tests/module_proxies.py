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


def _define(name):
    namespace = {}
    destroy = getattr(_module, "delete_" + name, None)
    if destroy is not None:
        namespace["__swig_destroy__"] = destroy
    cls = type(name, (SwigProxy,), namespace)
    getattr(_module, name + "_swigregister")(cls)
    return cls


for _name in CLASS_NAMES:
    globals()[_name] = _define(_name)
