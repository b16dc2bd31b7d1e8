#include "packrun.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kJavaSuffix[] = "/bin/java";
constexpr size_t kReadBufferSize = 65536;
constexpr ssize_t kMinimumRead = 35;         // fewer bytes cannot hold a header worth looking at
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr size_t kNameLengthOffset = 26;
constexpr size_t kExtraLengthOffset = 28;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kExtraRecordHeaderSize = 4;
constexpr uint16_t kJarMarker = 0xCAFE;

constexpr char kInvalidFile[] = "invalid file";
constexpr char kBadMagic[] = "invalid file (bad magic number)";

uint16_t readLe16(const unsigned char *bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t readLe32(const unsigned char *bytes)
{
    return static_cast<uint32_t>(readLe16(bytes)) | (static_cast<uint32_t>(readLe16(bytes + 2)) << 16);
}

// Checks the first local file header among the n bytes read.
const char *checkFirstEntry(const unsigned char *bytes, ssize_t n)
{
    if (n < kMinimumRead)
        return kInvalidFile;
    if (readLe32(bytes) != kLocalHeaderSignature)
        return kBadMagic;

    const size_t start = kLocalHeaderSize + readLe16(bytes + kNameLengthOffset);
    const size_t end = start + readLe16(bytes + kExtraLengthOffset);
    if (end > static_cast<size_t>(n))
        return kBadMagic;

    for (size_t offset = start; offset + kExtraRecordHeaderSize <= end;
         offset += kExtraRecordHeaderSize + readLe16(bytes + offset + 2)) {
        if (readLe16(bytes + offset) == kJarMarker)
            return nullptr;
    }
    return kBadMagic;
}

} // namespace

int getJavaPath(const char *path, char *buffer, int count)
{
    if (realpath(path, buffer) == nullptr)
        return errno;

    for (int level = 0; level < count; ++level) {
        char *slash = strrchr(buffer, '/');
        if (slash == nullptr) {
            errno = ENOENT;
            return errno;
        }
        *slash = '\0';
    }

    // The buffer holds PATH_MAX characters and the terminating null.
    if (strlen(buffer) + strlen(kJavaSuffix) > PATH_MAX) {
        errno = ENAMETOOLONG;
        return errno;
    }
    strcat(buffer, kJavaSuffix);
    return 0;
}

const char *isJar(const char *path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return kInvalidFile;

    static unsigned char bytes[kReadBufferSize];
    const ssize_t n = read(fd, bytes, kReadBufferSize - 1);
    const char *message = checkFirstEntry(bytes, n);
    close(fd);
    if (message != nullptr)
        errno = ENOEXEC;
    return message;
}

void errorExit(int error, const char *message)
{
    if (error == 0)
        exit(EXIT_SUCCESS);
    errno = error;
    perror(message != nullptr ? message : "unknown error");
    exit(EXIT_FAILURE);
}
