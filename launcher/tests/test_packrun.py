"""packrun run as a user runs it: copied into an installation tree two levels
below a bin/java that is either the machine's Java launcher or a stub that
records its process id and arguments."""
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zipfile

PACKRUN = os.environ.get('PACKRUN_BIN', 'packrun')
JAVA = os.environ.get('JAVA_BIN', 'java')
JAVAC = os.environ.get('JAVAC_BIN', 'javac')
JAR = os.environ.get('JAR_BIN', 'jar')

ENV = dict(os.environ, LC_ALL='C')
ENV.pop('LANGUAGE', None)

STUB_JAVA = """#!/bin/sh
# Records its process id and arguments, NUL-separated, beside itself.
printf '%s\\0' "$$" "$@" > "${0%/*}/record"
"""

JAVA_PROGRAM = """
public class Main {
    public static void main(String[] args) {
        System.out.println("pid " + ProcessHandle.current().pid());
        for (String arg : args)
            System.out.println("arg [" + arg + "]");
        System.exit(args.length);
    }
}
"""

CAFE = struct.pack('<HH', 0xCAFE, 0)
OTHER_RECORD = struct.pack('<HH', 0x5455, 5) + b'\x01\x02\x03\x04\x05'


def local_header(name=b'META-INF/', extra=b'', signature=0x04034b50, extra_length=None):
    """A ZIP local file header (30 bytes), the file name and the extra field."""
    if extra_length is None:
        extra_length = len(extra)
    return struct.pack('<IHHHHHIIIHH', signature, 20, 0x0800, 0, 0, 0, 0, 0, 0,
                       len(name), extra_length) + name + extra


def with_rest(header):
    """A header followed by more archive bytes, as in a real file."""
    return header + b'PK\x01\x02' + bytes(40)


def zip_with_marker_in_second_entry():
    path = os.path.join(tempfile.mkdtemp(prefix='packrun-zip-'), 'second.zip')
    with zipfile.ZipFile(path, 'w') as archive:
        archive.writestr('first.txt', 'no marker here')
        second = zipfile.ZipInfo('second.txt')
        second.extra = CAFE
        archive.writestr(second, 'marker here')
    with open(path, 'rb') as archive:
        data = archive.read()
    shutil.rmtree(os.path.dirname(path))
    return data


BAD_MAGIC = 'invalid file (bad magic number): Exec format error\n'
INVALID_FILE = 'invalid file: Exec format error\n'

ACCEPTED = [
    ('marker as the only record, no data', with_rest(local_header(extra=CAFE))),
    ('marker after other records', with_rest(local_header(extra=OTHER_RECORD + OTHER_RECORD + CAFE))),
    ('35 bytes', local_header(name=b'M', extra=CAFE)),
]
REFUSED = [
    ('34 bytes', local_header(name=b'M', extra=CAFE)[:34], INVALID_FILE),
    ('empty', b'', INVALID_FILE),
    ('no local header signature', with_rest(local_header(extra=CAFE, signature=0x02014b50)),
     BAD_MAGIC),
    ('no extra field', with_rest(local_header()), BAD_MAGIC),
    ('other records only', with_rest(local_header(extra=OTHER_RECORD)), BAD_MAGIC),
    ('marker inside the data of a record',
     with_rest(local_header(extra=struct.pack('<HH', 0x5455, 4) + CAFE)), BAD_MAGIC),
    ('marker header cut by the end of the extra field',
     with_rest(local_header(extra=CAFE, extra_length=3)), BAD_MAGIC),
    ('extra field past the bytes read',
     local_header(extra=CAFE, extra_length=200), BAD_MAGIC),
    ('extra field past 65,535 bytes',
     local_header(name=b'n' * 65535, extra=CAFE) + bytes(100), BAD_MAGIC),
    ('zip without marker in its first entry', zip_with_marker_in_second_entry(), BAD_MAGIC),
]


class PackrunTestCase(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='packrun-test-')
        self.addCleanup(work.cleanup)
        self.directory = os.path.realpath(work.name)

    def make_tree(self, java='stub', name='jre'):
        """<name>/lib/packrun with <name>/bin/java as given; returns packrun's path."""
        root = os.path.join(self.directory, name)
        os.makedirs(os.path.join(root, 'lib'))
        os.makedirs(os.path.join(root, 'bin'))
        launcher = os.path.join(root, 'lib', 'packrun')
        shutil.copy(PACKRUN, launcher)
        java_path = os.path.join(root, 'bin', 'java')
        if java == 'stub':
            with open(java_path, 'w') as stub:
                stub.write(STUB_JAVA)
            os.chmod(java_path, 0o755)
        elif java == 'real':
            os.symlink(os.path.realpath(shutil.which(JAVA)), java_path)
        self.root = root
        return launcher

    def make_deep_directory(self, length):
        """Creates directories below the test's directory whose path has the
        given length (beyond PATH_MAX if asked); returns the path."""
        path = self.directory
        fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
        try:
            while len(path) < length:
                name = 'd' * min(200, length - len(path) - 1)
                os.mkdir(name, dir_fd=fd)
                next_fd = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
                os.close(fd)
                fd = next_fd
                path = os.path.join(path, name)
        finally:
            os.close(fd)
        return path

    def write_file(self, name, data):
        path = os.path.join(self.directory, name)
        with open(path, 'wb') as target:
            target.write(data)
        return path

    def run_packrun(self, argv, executable=None, cwd=None):
        process = subprocess.Popen(argv, executable=executable, cwd=cwd or self.directory, env=ENV,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        out, err = process.communicate(timeout=120)
        return process.pid, process.returncode, out, err

    def recorded(self):
        with open(os.path.join(self.root, 'bin', 'record'), 'rb') as record:
            fields = record.read().decode().split('\0')[:-1]
        return int(fields[0]), fields[1:]

    def assertFails(self, run, message):
        pid, status, out, err = run
        self.assertEqual((status, err), (1, message))
        self.assertFalse(os.path.exists(os.path.join(self.root, 'bin', 'record')))


class StubRuntimeTest(PackrunTestCase):
    def setUp(self):
        super().setUp()
        self.launcher = self.make_tree()
        self.jar = self.write_file('app.jar', ACCEPTED[0][1])

    def test_replaces_itself_with_java_jar(self):
        pid, status, out, err = self.run_packrun(
            [self.launcher, self.jar, 'one', '', 'two words', '-jar', 'one'])
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(self.recorded(),
                         (pid, ['-jar', self.jar, 'one', '', 'two words', '-jar', 'one']))

    def test_jar_path_arrives_resolved(self):
        os.makedirs(os.path.join(self.directory, 'links'))
        link = os.path.join(self.directory, 'links', 'app-link.jar')
        os.symlink('../app.jar', link)
        for given, cwd in [('app.jar', self.directory), ('./links/../app.jar', self.directory),
                           (link, None), ('app-link.jar', os.path.dirname(link))]:
            with self.subTest(given):
                pid, status, out, err = self.run_packrun([self.launcher, given, 'x'], cwd=cwd)
                self.assertEqual(status, 0, err)
                self.assertEqual(self.recorded(), (pid, ['-jar', self.jar, 'x']))

    def test_launcher_found_through_relative_name(self):
        pid, status, out, err = self.run_packrun(['./packrun', self.jar],
                                                 cwd=os.path.join(self.root, 'lib'))
        self.assertEqual(status, 0, err)
        self.assertEqual(self.recorded(), (pid, ['-jar', self.jar]))

    def test_without_jar_argument_runs_java_jar_alone(self):
        pid, status, out, err = self.run_packrun([self.launcher])
        self.assertEqual(status, 0, err)
        self.assertEqual(self.recorded(), (pid, ['-jar']))

    def test_accepted_first_entries(self):
        for name, data in ACCEPTED:
            with self.subTest(name):
                jar = self.write_file('accepted.jar', data)
                pid, status, out, err = self.run_packrun([self.launcher, jar])
                self.assertEqual(status, 0, err)
                self.assertEqual(self.recorded(), (pid, ['-jar', jar]))

    def test_refused_files(self):
        for name, data, message in REFUSED:
            with self.subTest(name):
                jar = self.write_file('refused.jar', data)
                self.assertFails(self.run_packrun([self.launcher, jar, 'arg']), message)

    def test_bad_paths(self):
        deep = self.make_deep_directory(4200)
        cases = [
            ('missing file', os.path.join(self.directory, 'missing.jar'),
             'invalid path: No such file or directory\n'),
            ('name too long', 'x' * 300 + '.jar', 'invalid path: File name too long\n'),
            ('path too long', os.path.join(deep, 'app.jar'), 'invalid path: File name too long\n'),
            ('directory', self.directory, INVALID_FILE),
        ]
        for name, path, message in cases:
            with self.subTest(name):
                self.assertFails(self.run_packrun([self.launcher, path]), message)


class LauncherLocationTest(PackrunTestCase):
    def test_missing_java_runtime(self):
        launcher = self.make_tree(java=None)
        jar = self.write_file('app.jar', ACCEPTED[0][1])
        self.assertFails(self.run_packrun([launcher, jar]),
                         'packrun failed: No such file or directory\n')

    def test_unresolvable_own_name(self):
        launcher = self.make_tree()
        jar = self.write_file('app.jar', ACCEPTED[0][1])
        self.assertFails(self.run_packrun(['packrun', jar], executable=launcher),
                         "can't locate java: No such file or directory\n")

    def test_own_path_too_long_for_java_path(self):
        # A launcher at a 4093-character path ending in "/a/p": the Java path
        # would need 4098 characters.
        launcher = self.make_tree()
        jar = self.write_file('app.jar', ACCEPTED[0][1])
        deep = self.make_deep_directory(4093 - len('/a/p'))
        os.mkdir(os.path.join(deep, 'a'))
        shutil.copy(launcher, os.path.join(deep, 'a', 'p'))
        self.assertEqual(len(os.path.join(deep, 'a', 'p')), 4093)
        self.assertFails(self.run_packrun(['./p', jar], cwd=os.path.join(deep, 'a')),
                         "can't locate java: File name too long\n")


class RealRuntimeTest(PackrunTestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = tempfile.TemporaryDirectory(prefix='packrun-jar-')
        source = os.path.join(cls.build.name, 'Main.java')
        with open(source, 'w') as program:
            program.write(JAVA_PROGRAM)
        classes = os.path.join(cls.build.name, 'classes')
        subprocess.run([JAVAC, '-d', classes, source], check=True)
        cls.jar = os.path.join(cls.build.name, 'app.jar')
        subprocess.run([JAR, '--create', '--file', cls.jar, '--main-class', 'Main', '-C', classes,
                        '.'], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.build.cleanup()

    def test_java_program_runs_in_place(self):
        launcher = self.make_tree(java='real')
        pid, status, out, err = self.run_packrun([launcher, self.jar, 'alpha', 'beta gamma'])
        self.assertEqual(out, 'pid %d\narg [alpha]\narg [beta gamma]\n' % pid)
        self.assertEqual(status, 2, err)

    def test_without_jar_argument_java_refuses(self):
        launcher = self.make_tree(java='real')
        pid, status, out, err = self.run_packrun([launcher])
        self.assertEqual(status, 1)
        self.assertIn('-jar', err)


if __name__ == '__main__':
    unittest.main()
