// packrun <jar> [arguments...]: replaces itself with <root>/bin/java -jar <jar>
// [arguments...], where <root> is two directory levels above packrun itself.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

#include "packrun.h"

namespace {

// The argument vector's byte size must be representable on the 32-bit target.
constexpr uint64_t kMaxVectorBytes = 536870911;
constexpr uint64_t kTargetPointerSize = 4;

} // namespace

int main(int argc, char **argv)
{
    if (argc <= 0 || argv == nullptr)
        errorExit(ENOEXEC, "missing args");

    char javaPath[PATH_MAX + 1];
    int error = getJavaPath(argv[0], javaPath, 2);
    if (error != 0)
        errorExit(error, "can't locate java");

    const uint64_t vectorSize = static_cast<uint64_t>(argc) + 2;
    if (vectorSize * kTargetPointerSize > kMaxVectorBytes)
        errorExit(errno != 0 ? errno : E2BIG, "incorrect number of arguments");

    char **javaArgv = static_cast<char **>(malloc(vectorSize * sizeof(char *)));
    if (javaArgv == nullptr)
        errorExit(errno, "memory allocation failed");
    javaArgv[0] = javaPath;
    javaArgv[1] = const_cast<char *>("-jar");
    javaArgv[2] = nullptr;

    char jarPath[PATH_MAX + 1];
    if (argc > 1) {
        if (realpath(argv[1], jarPath) == nullptr)
            errorExit(errno, "invalid path");
        const char *message = isJar(jarPath);
        if (message != nullptr)
            errorExit(errno, message);
        javaArgv[2] = jarPath;
        for (int i = 2; i < argc; ++i)
            javaArgv[i + 1] = argv[i];
        javaArgv[argc + 1] = nullptr;
    }

    execv(javaPath, javaArgv);
    error = errno;
    free(javaArgv);
    errorExit(error, "packrun failed");
}
