"""ModulePackageContainer, ModulePackage, ModuleProfile and ModuleDependencies through the proxy classes."""

import os
import tempfile
import unittest

import _module
import _peer_a
from module_proxies import (MapStringVectorString, ModuleDependencies, ModulePackage, ModulePackageContainer,
                            ModuleProfile, VectorModulePackagePtr)

import support

DOCUMENT = """# the module documents of one repository
name: perl
stream: 5.30
version: 8000000001
context: abc
arch: x86_64
summary: Practical Extraction and Report Language
description: Perl interpreter
artifact: perl-5.30.1-1.x86_64
artifact: perl-libs-5.30.1-1.x86_64
profile: default | Default set | perl, Bzip, abc
profile: minimal | Small set | perl-libs
requires: perl-libs=5.30 platform=
---
name: perl
stream: 5.32
version: 1
artifact: perl-5.32.0-1.x86_64
---
name: perl-libs
stream: 5.30
version: 3
profile: common | Common | perl-libs
---
name: perl-libs
stream: 5.30
version: 2
"""

STATE = "ModulePackageContainer_ModuleState_"
C = "libsorn::ModulePackageContainer::"


def overload(function, *prototypes):
    return ("Wrong number or type of arguments for overloaded function '%s'.\n"
            "  Possible C/C++ prototypes are:\n" % function + "".join("    %s\n" % p for p in prototypes))


def argument_error(function, number, text):
    return "in method '%s', argument %d of type '%s'" % (function, number, text)


def null_error(function, number, text):
    return "invalid null reference " + argument_error(function, number, text)


def names(packages):
    return [(package.getName(), package.getStream()) for package in packages]


class ContainerTestCase(support.FaultTestCase):
    def setUp(self):
        super().setUp()
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.persist = os.path.join(self.directory.name, "persist")
        os.mkdir(self.persist)
        self.container = ModulePackageContainer(True, self.directory.name, "x86_64", self.persist)
        self.container.add(DOCUMENT, "repo-a")
        self.perl, self.perl532, self.libs, self.old_libs = self.container.getModulePackages()

    def write(self, relative, text):
        path = os.path.join(self.directory.name, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(text)
        return path


class PackageTest(ContainerTestCase):
    def test_readers_give_what_the_document_says(self):
        perl = self.perl
        self.assertIs(type(perl), ModulePackage)
        self.assertFalse(perl.this.own())
        cases = [("getName", "perl"), ("getNameCStr", "perl"), ("getStream", "5.30"), ("getStreamCStr", "5.30"),
                 ("getNameStream", "perl:5.30"), ("getNameStreamVersion", "perl:5.30:8000000001"),
                 ("getVersion", "8000000001"), ("getVersionNum", 8000000001), ("getContext", "abc"),
                 ("getContextCStr", "abc"), ("getArch", "x86_64"), ("getArchCStr", "x86_64"),
                 ("getFullIdentifier", "perl:5.30:8000000001:abc:x86_64"),
                 ("getSummary", "Practical Extraction and Report Language"), ("getDescription", "Perl interpreter"),
                 ("getRepoID", "repo-a"),
                 ("getArtifacts", ("perl-5.30.1-1.x86_64", "perl-libs-5.30.1-1.x86_64"))]
        for method, expected in cases:
            with self.subTest(method=method):
                self.assertEqual(getattr(perl, method)(), expected)
        self.assertEqual(self.perl532.getContextCStr(), "")
        self.assertEqual(self.perl532.getArtifacts(), ("perl-5.32.0-1.x86_64",))
        self.assertIn("name: perl", perl.getYaml())
        self.assertEqual(self.container.getModulePackage(perl.getId()).getId(), perl.getId())

    def test_null_c_string_is_none(self):
        self.faults.arm("ModulePackage::getNameCStr", support.Faults.NULL_TEXT)
        self.assertIsNone(self.perl.getNameCStr())

    def test_profiles_and_dependencies_are_owned_copies(self):
        profiles = self.perl.getProfiles()
        self.assertEqual([type(p) for p in profiles], [ModuleProfile, ModuleProfile])
        self.assertTrue(all(p.this.own() for p in profiles))
        self.assertEqual([p.getName() for p in profiles], ["default", "minimal"])
        self.assertEqual(profiles[0].getDescription(), "Default set")
        self.assertEqual(profiles[0].getContent(), ("perl", "Bzip", "abc"))
        minimal = self.perl.getProfiles("minimal")
        self.assertEqual([p.getName() for p in minimal], ["minimal"])
        del profiles
        self.assertEqual(minimal[0].getContent(), ("perl-libs",))
        self.assertEqual(self.perl532.getProfiles(), ())
        requires = self.perl.getModuleDependencies()
        self.assertEqual(len(requires), 1)
        maps = requires[0].getRequires()
        self.assertIs(type(maps[0]), MapStringVectorString)
        self.assertEqual(maps[0].asdict(), {"perl-libs": ("5.30",), "platform": ()})

    def test_stream_conflicts_accept_none(self):
        self.assertIsNone(self.perl.addStreamConflict(self.perl532))
        self.assertIsNone(self.perl.addStreamConflict(None))

    def test_refusals(self):
        M = _module
        getprofiles = overload("ModulePackage_getProfiles", "libsorn::ModulePackage::getProfiles(std::string const &) const",
                               "libsorn::ModulePackage::getProfiles() const")
        support.check_refusals(self, [
            (M.ModulePackage_getName, (self.container,), TypeError,
             argument_error("ModulePackage_getName", 1, "libsorn::ModulePackage const *")),
            (M.ModulePackage_getName, (None,), ValueError,
             null_error("ModulePackage_getName", 1, "libsorn::ModulePackage const *")),
            (M.ModulePackage_getProfiles, (self.perl, None), ValueError,
             null_error("ModulePackage_getProfiles", 2, "std::string const &")),
            (M.ModulePackage_getProfiles, (self.perl, "a", "b"), NotImplementedError, getprofiles),
            (M.ModulePackage_addStreamConflict, (self.perl, "x"), TypeError,
             argument_error("ModulePackage_addStreamConflict", 2, "libsorn::ModulePackage const *")),
        ])

    def test_library_exceptions_become_runtime_errors(self):
        for fault in (support.Faults.RUNTIME_ERROR, support.Faults.OUT_OF_RANGE, support.Faults.INVALID_ARGUMENT):
            with self.subTest(fault=fault):
                self.faults.arm("ModulePackage::getName", fault, "broken metadata")
                with self.assertRaises(RuntimeError) as caught:
                    self.perl.getName()
                self.assertEqual(str(caught.exception), "broken metadata")
        self.faults.arm("ModulePackage::getName", support.Faults.NOT_STD)
        with self.assertRaises(RuntimeError):
            self.perl.getName()

    def test_lent_packages_leave_the_container_intact(self):
        live = self.faults.live_packages()
        packages = self.container.getModulePackages()
        del packages, self.perl
        self.assertEqual(self.faults.live_packages(), live)
        self.assertEqual(len(self.container.getModulePackages()), 4)


class QueryTest(ContainerTestCase):
    def test_queries(self):
        c = self.container
        self.assertFalse(c.empty())
        self.assertTrue(ModulePackageContainer(False, "/", None).empty())
        self.assertIsNone(c.getModulePackage(-1))
        self.assertEqual(names(c.query("perl")), [("perl", "5.30"), ("perl", "5.32")])
        self.assertEqual(names(c.query("perl:5.32")), [("perl", "5.32")])
        self.assertEqual(names(c.query("perl-libs", "5.30", "2", "", "")), [("perl-libs", "5.30")])
        self.assertEqual(c.query("none", "", "", "", ""), ())

    def test_pattern_and_package_set_queries(self):
        c = self.container
        pattern = _peer_a.new_Nsvcap("perl", "5.32")
        self.addCleanup(_peer_a.delete_Nsvcap, pattern)
        self.assertEqual(names(c.query(pattern)), [("perl", "5.32")])
        wanted = _peer_a.new_PackageSet(["perl-libs-5.30.1-1.x86_64", "other"])
        self.addCleanup(_peer_a.delete_PackageSet, wanted)
        self.assertEqual(names(c.requiresModuleEnablement(wanted)), [("perl", "5.30")])
        c.enable(self.perl)
        self.assertEqual(c.requiresModuleEnablement(wanted), ())
        with self.assertRaises(TypeError):
            c.requiresModuleEnablement(pattern)

    def test_latest_modules_per_repo(self):
        c = self.container
        everything = c.getModulePackages()
        latest = c.getLatestModulesPerRepo(_module.__dict__[STATE + "UNKNOWN"], everything)
        self.assertEqual(len(latest), 1)
        self.assertEqual([names(group) for group in latest[0]],
                         [[("perl", "5.30")], [("perl-libs", "5.30")]])
        self.assertEqual(latest[0][1][0].getVersionNum(), 3)
        self.assertEqual(c.getLatestModulesPerRepo(1, []), ())
        c.enable(self.perl532)
        self.assertEqual(names(c.getLatestModulesPerRepo(1, VectorModulePackagePtr(everything))[0][0]),
                         [("perl", "5.32")])

    def test_refusals(self):
        M = _module
        c = self.container
        query = overload("ModulePackageContainer_query", C + "query(libsorn::Nsvcap &)", C + "query(std::string)",
                         C + "query(std::string,std::string,std::string,std::string,std::string)")
        support.check_refusals(self, [
            (M.ModulePackageContainer_query, (c, None), ValueError,
             null_error("ModulePackageContainer_query", 2, "libsorn::Nsvcap &")),
            (M.ModulePackageContainer_query, (c, "x", "y"), NotImplementedError, query),
            (M.ModulePackageContainer_getModulePackage, (c, "1"), TypeError,
             argument_error("ModulePackageContainer_getModulePackage", 2, "Id")),
            (M.ModulePackageContainer_requiresModuleEnablement, (c, None), ValueError,
             null_error("ModulePackageContainer_requiresModuleEnablement", 2, "libsorn::PackageSet const &")),
            (M.ModulePackageContainer_getLatestModulesPerRepo, (c, 1, None), TypeError,
             argument_error("ModulePackageContainer_getLatestModulesPerRepo", 3,
                            "std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > >")),
            (M.ModulePackageContainer_resolveActiveModulePackages, (c, 1), TypeError,
             argument_error("ModulePackageContainer_resolveActiveModulePackages", 2, "bool")),
            (M.ModulePackageContainer_getModulePackages, (None,), ValueError,
             null_error("ModulePackageContainer_getModulePackages", 1, "libsorn::ModulePackageContainer *")),
        ])

    def test_resolved_pair_is_released_without_leak_line(self):
        stdout, _ = support.run_python(
            "import _module, module_proxies\n"
            "c = module_proxies.ModulePackageContainer(True, '/', None)\n"
            "c.add('name: a\\nstream: 1\\n', 'r')\n"
            "c.enable('a', '1')\n"
            "c.enable('b', '2')\n"
            "pair = c.resolveActiveModulePackages(False)\n"
            "print(type(pair).__name__, pair.own())\n"
            "del pair\n"
            "print('released')\n")
        self.assertEqual(stdout, "SwigPyObject True\nreleased\n")


class StateTest(ContainerTestCase):
    def state(self, name):
        return self.container.getModuleState(name)

    def test_enable_disable_reset_and_queries_of_state(self):
        c = self.container
        self.assertEqual(self.state("perl"), _module.__dict__[STATE + "UNKNOWN"])
        self.assertTrue(c.enable(self.perl))
        self.assertFalse(c.enable("perl", "5.30"))
        self.assertTrue(c.isEnabled(self.perl))
        self.assertTrue(c.isEnabled("perl", "5.30"))
        self.assertFalse(c.isEnabled(self.perl532))
        self.assertEqual(self.state("perl"), _module.__dict__[STATE + "ENABLED"])
        self.assertTrue(c.isModuleActive(self.perl))
        self.assertTrue(c.isModuleActive(self.perl.getId()))
        self.assertFalse(c.isModuleActive(5000))
        self.assertEqual(c.getEnabledStream("perl"), "5.30")
        self.assertEqual(c.getEnabledStreams(), {"perl": "5.30"})
        with self.assertRaises(RuntimeError) as caught:
            c.enable(self.perl532)
        self.assertEqual(str(caught.exception), "Cannot enable multiple streams for module 'perl'")
        c.disable(self.libs)
        self.assertTrue(c.isDisabled("perl-libs"))
        self.assertTrue(c.isDisabled(self.libs))
        self.assertEqual(c.getDisabledModules(), ("perl-libs",))
        c.reset("perl-libs")
        self.assertFalse(c.isDisabled(self.libs))
        self.assertIn("perl: enabled 5.30\n", c.getReport())

    def test_install_and_uninstall_profiles(self):
        c = self.container
        c.enable(self.perl)
        c.install(self.perl, "default")
        c.install("perl", "5.30", "minimal")
        self.assertEqual(c.getInstalledProfiles("perl"), ("default", "minimal"))
        installed = c.getInstalledProfiles()
        self.assertIs(type(installed), MapStringVectorString)
        self.assertEqual(installed.asdict(), {"perl": ("default", "minimal")})
        self.assertEqual(c.getInstalledPkgNames(), ("Bzip", "abc", "perl", "perl-libs"))
        c.save()
        c.uninstall(self.perl, "minimal")
        self.assertEqual(c.getRemovedProfiles().asdict(), {"perl": ("minimal",)})
        c.uninstall("perl", "5.30", "default")
        self.assertEqual(c.getInstalledProfiles("perl"), ())
        with self.assertRaises(RuntimeError) as caught:
            c.install("perl", "5.30", "absent")
        self.assertEqual(str(caught.exception), "No profile 'absent' in module stream 'perl:5.30'")

    def test_save_and_rollback(self):
        c = self.container
        c.enable(self.perl)
        self.assertTrue(c.isChanged())
        c.save()
        self.assertFalse(c.isChanged())
        with open(os.path.join(self.persist, "perl.module")) as file:
            self.assertEqual(file.read(), "state: enabled\nstream: 5.30\nprofiles:\n")
        c.enable(self.perl532)
        c.disable("perl-libs")
        self.assertEqual(c.getSwitchedStreams(), {"perl": ("5.30", "5.32")})
        self.assertEqual(c.getDisabledStreams(), {"perl-libs": ""})
        c.rollback()
        self.assertFalse(c.isChanged())
        self.assertTrue(c.isEnabled(self.perl))
        self.assertEqual(c.getSwitchedStreams(), {})
        c.reset(self.perl)
        self.assertEqual(c.getResetModules(), ("perl",))
        self.assertEqual(c.getResetStreams(), {"perl": "5.30"})

    def test_dependency_tree_changes_the_wrapped_vector(self):
        tree = VectorModulePackagePtr([self.perl])
        self.container.enableDependencyTree(tree)
        self.assertEqual(names(tree), [("perl", "5.30"), ("perl-libs", "5.30")])
        self.assertTrue(self.container.isEnabled("perl-libs", "5.30"))

    def test_refusals(self):
        M = _module
        c = self.container
        tree_text = "std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > > &"
        support.check_refusals(self, [
            (M.ModulePackageContainer_enable, (c, "perl"), NotImplementedError,
             overload("ModulePackageContainer_enable", C + "enable(std::string const &,std::string const &)",
                      C + "enable(libsorn::ModulePackage const *)")),
            (M.ModulePackageContainer_disable, (c, None), ValueError,
             null_error("ModulePackageContainer_disable", 2, "libsorn::ModulePackage const *")),
            (M.ModulePackageContainer_install, (c, self.perl, None), ValueError,
             null_error("ModulePackageContainer_install", 3, "std::string const &")),
            (M.ModulePackageContainer_install, (c, "perl", "5.30"), NotImplementedError,
             overload("ModulePackageContainer_install",
                      C + "install(std::string const &,std::string const &,std::string const &)",
                      C + "install(libsorn::ModulePackage const *,std::string const &)")),
            (M.ModulePackageContainer_enable, (c, "perl", None), ValueError,
             null_error("ModulePackageContainer_enable", 3, "std::string const &")),
            (M.ModulePackageContainer_isModuleActive, (c, "perl"), NotImplementedError,
             overload("ModulePackageContainer_isModuleActive", C + "isModuleActive(Id)",
                      C + "isModuleActive(libsorn::ModulePackage const *)")),
            (M.ModulePackageContainer_getModuleState, (c, None), ValueError,
             null_error("ModulePackageContainer_getModuleState", 2, "std::string const &")),
            (M.ModulePackageContainer_enableDependencyTree, (c, [self.perl]), TypeError,
             argument_error("ModulePackageContainer_enableDependencyTree", 2, tree_text)),
            (M.ModulePackageContainer_enableDependencyTree, (c, None), ValueError,
             null_error("ModulePackageContainer_enableDependencyTree", 2, tree_text)),
        ])
        self.assertFalse(c.isChanged())


class ReportTest(ContainerTestCase):
    def test_defaults_from_disk(self):
        c = self.container
        self.write("etc/sorn/defaults.d/b.defaults", "perl:5.32\n")
        self.write("etc/sorn/defaults.d/a.defaults", "perl:5.30:default,minimal\nperl-libs:5.30\n")
        self.write("etc/sorn/defaults.d/ignored.txt", "perl:9\n")
        c.addDefaultsFromDisk()
        self.assertEqual(c.getDefaultStream("perl"), "5.32")
        self.assertEqual(c.getDefaultStream("absent"), "")
        self.assertEqual(c.getDefaultProfiles("perl", "5.30"), ("default", "minimal"))
        c.disable("perl-libs")
        c.moduleDefaultsResolve()
        self.assertEqual(c.getModuleState("perl"), _module.__dict__[STATE + "DEFAULT"])
        self.assertTrue(c.isModuleActive(self.perl532))
        self.assertTrue(c.isDisabled("perl-libs"))

    def test_empty_reports(self):
        c = self.container
        self.assertEqual(c.getEnabledStreams(), {})
        self.assertEqual(c.getSwitchedStreams(), {})
        self.assertEqual(c.getDisabledModules(), ())
        self.assertEqual(c.getInstalledProfiles().asdict(), {})
        self.assertEqual(c.getInstalledPkgNames(), ())
        self.assertEqual(c.getEnabledStream("perl"), "")

    def test_refusals(self):
        M = _module
        c = self.container
        support.check_refusals(self, [
            (M.ModulePackageContainer_getInstalledProfiles, (c, None), TypeError,
             argument_error("ModulePackageContainer_getInstalledProfiles", 2, "std::string")),
            (M.ModulePackageContainer_getEnabledStream, (c, None), ValueError,
             null_error("ModulePackageContainer_getEnabledStream", 2, "std::string const &")),
            (M.ModulePackageContainer_getDefaultProfiles, (c, "perl", None), TypeError,
             argument_error("ModulePackageContainer_getDefaultProfiles", 3, "std::string")),
            (M.ModulePackageContainer_getDefaultStream, (1, "perl"), TypeError,
             argument_error("ModulePackageContainer_getDefaultStream", 1, "libsorn::ModulePackageContainer const *")),
        ])

    def test_profile_map_is_a_dict_before_registration(self):
        stdout, _ = support.run_python(
            "import _module\n"
            "c = _module.new_ModulePackageContainer(True, '/', None)\n"
            "_module.ModulePackageContainer_add(c, 'name: a\\nstream: 1\\nprofile: p | d | x\\n', 'r')\n"
            "_module.ModulePackageContainer_install(c, 'a', '1', 'p')\n"
            "print(_module.ModulePackageContainer_getInstalledProfiles(c))\n"
            "_module.delete_ModulePackageContainer(c)\n")
        self.assertEqual(stdout, "{'a': ('p',)}\n")


class ConstructionTest(ContainerTestCase):
    def test_construction_forms_and_refusals(self):
        M = _module
        constructor = overload("new_ModulePackageContainer",
                               C + "ModulePackageContainer(bool,std::string,char const *,char const *)",
                               C + "ModulePackageContainer(bool,std::string,char const *)")
        add = overload("ModulePackageContainer_add", C + "add(std::string const &,std::string const &)",
                       C + "add(SornSack *)")
        platform = overload("ModulePackageContainer_addPlatformPackage",
                            C + "addPlatformPackage(std::string const &,char const *)",
                            C + "addPlatformPackage(SornSack *,std::vector< std::string,std::allocator< std::string > "
                                "> const &,char const *)")
        c = self.container
        support.check_refusals(self, [
            (M.new_ModulePackageContainer, (1, "x", None), NotImplementedError, constructor),
            (M.new_ModulePackageContainer, (True, "x"), NotImplementedError, constructor),
            (M.ModulePackageContainer_add, (c, 1), NotImplementedError, add),
            (M.ModulePackageContainer_add, (c, "name: x", None), ValueError,
             null_error("ModulePackageContainer_add", 3, "std::string const &")),
            (M.ModulePackageContainer_add, (c, "name x", "r"), RuntimeError,
             "libsorn: line 1: expected 'key: value'"),
            (M.ModulePackageContainer_addPlatformPackage, (c, None, ["a", 1], "p"), NotImplementedError, platform),
            (M.ModulePackageContainer_addPlatformPackage, (c, None, None, "p"), ValueError,
             null_error("ModulePackageContainer_addPlatformPackage", 3,
                        "std::vector< std::string,std::allocator< std::string > > const &")),
            (M.ModulePackageContainer_save, (self.perl,), TypeError,
             argument_error("ModulePackageContainer_save", 1, "libsorn::ModulePackageContainer *")),
        ])
        bare = M.new_ModulePackageContainer(True, "x", None)
        self.assertEqual(type(bare).__name__, "SwigPyObject")
        self.assertTrue(bare.own())
        M.delete_ModulePackageContainer(bare)
        self.assertIsNone(M.delete_ModulePackageContainer(None))
        self.assertIsNone(c.add(None))

    def test_throwing_constructor_leaves_no_object(self):
        self.faults.arm("ModulePackageContainer::ModulePackageContainer", support.Faults.RUNTIME_ERROR, "no root")
        with self.assertRaises(RuntimeError) as caught:
            ModulePackageContainer(True, "/", None, None)
        self.assertEqual(str(caught.exception), "no root")

    def test_platform_package(self):
        c = self.container
        release = self.write("os-release", 'NAME=Test\nPLATFORM_ID="platform:f31"\n')
        self.assertEqual(c.addPlatformPackage(release, None), 1)
        self.assertEqual(c.addPlatformPackage(os.path.join(self.directory.name, "missing"), None), 0)
        self.assertEqual(c.addPlatformPackage(None, ["/nonexistent", release], None), 1)
        self.assertEqual(c.addPlatformPackage(None, [], "host:1"), 1)
        platforms = c.query("platform")
        self.assertEqual([p.getRepoID() for p in platforms], ["@System", "@System"])
        self.assertTrue(c.isEnabled("host", "1"))

    def test_conflicts_and_fail_safe_data(self):
        c = self.container
        c.createConflictsBetweenStreams()
        c.enable(self.perl)
        c.updateFailSafeData()
        self.assertTrue(os.path.exists(os.path.join(self.persist, "failsafe", "perl:5.30")))
        other = ModulePackageContainer(True, self.directory.name, "x86_64", self.persist)
        other.enable("perl", "5.30")
        other.loadFailSafeData()
        restored, = other.getModulePackages()
        self.assertEqual((restored.getNameStreamVersion(), restored.getRepoID()),
                         ("perl:5.30:8000000001", "@modulefailsafe"))
        self.assertEqual([p.getName() for p in restored.getProfiles()], ["default", "minimal"])

    def test_library_exception_of_a_whole_container_operation(self):
        self.faults.arm("ModulePackageContainer::save", support.Faults.OUT_OF_RANGE, "disk full")
        with self.assertRaises(RuntimeError) as caught:
            self.container.save()
        self.assertEqual(str(caught.exception), "disk full")


class ValueClassTest(unittest.TestCase):
    def test_default_values(self):
        profile = ModuleProfile()
        self.assertEqual((profile.getName(), profile.getDescription(), profile.getContent()), ("", "", ()))
        self.assertEqual(ModuleDependencies().getRequires(), ())
        self.assertEqual(ModuleDependencies(None).getRequires(), ())

    def test_refusals(self):
        support.check_refusals(self, [
            (_module.new_ModuleDependencies, (1, 2), NotImplementedError,
             overload("new_ModuleDependencies", "libsorn::ModuleDependencies::ModuleDependencies()",
                      "libsorn::ModuleDependencies::ModuleDependencies(VelmarDependencies *)")),
            (_module.new_ModuleProfile, (1,), TypeError, "new_ModuleProfile() takes exactly 0 arguments (1 given)"),
            (_module.ModuleProfile_getName, (ModuleDependencies(),), TypeError,
             argument_error("ModuleProfile_getName", 1, "libsorn::ModuleProfile const *")),
        ])
        self.assertIsNone(_module.delete_ModuleProfile(None))


if __name__ == "__main__":
    unittest.main()
