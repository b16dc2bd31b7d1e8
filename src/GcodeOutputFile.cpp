#include "GcodeOutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/logoutput.h"

namespace lamira
{

namespace
{

std::string couldNotWrite(const std::string& name, int error_number)
{
    return "could not write " + name + ": " + std::strerror(error_number);
}

/// The directory part of name, with its trailing slash ("" for a name in the working directory).
std::string directoryOf(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

/// The name a symbolic link leads to, or name itself when it is not a link or leads nowhere yet.
std::string resolvedName(const std::string& name)
{
    char resolved[PATH_MAX];
    struct stat status;
    if (lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && realpath(name.c_str(), resolved))
    {
        return resolved;
    }
    return name;
}

std::mutex temporaries_mutex;

/// The temporary files of this process not renamed or removed yet. Never destroyed: the output file
/// of the process-wide writer is destroyed after every function's own statics.
std::set<std::string>& temporaries()
{
    static std::set<std::string>* const names = new std::set<std::string>();
    return *names;
}

/// Removes every temporary file left; for a process that ends without running destructors (the
/// lock is only tried: the thread ending the process may not wait for it).
void removeTemporaries()
{
    if (!temporaries_mutex.try_lock())
    {
        return;
    }
    for (const std::string& name : temporaries())
    {
        unlink(name.c_str());
    }
    temporaries_mutex.unlock();
}

void rememberTemporary(const std::string& name)
{
    std::lock_guard<std::mutex> guard(temporaries_mutex);
    temporaries().insert(name);
    setAbruptExitCleanup(removeTemporaries);
}

void forgetTemporary(const std::string& name)
{
    std::lock_guard<std::mutex> guard(temporaries_mutex);
    temporaries().erase(name);
}

void removeTemporary(const std::string& name)
{
    unlink(name.c_str());
    forgetTemporary(name);
}

/// Creates a new empty file beside name that no other process uses; its name, or "" with errno set.
std::string createTemporaryBeside(const std::string& name, mode_t mode)
{
    const std::string directory = directoryOf(name);
    const std::string prefix = directory + "." + name.substr(directory.size()) + "." + std::to_string(getpid()) + ".";
    for (unsigned attempt = 0; attempt < 100; attempt++)
    {
        const std::string candidate = prefix + std::to_string(attempt) + ".part";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
        {
            ::close(fd);
            rememberTemporary(candidate);
            return candidate;
        }
        if (errno != EEXIST)
        {
            return "";
        }
    }
    return "";
}

/// Copies count bytes (all that remain when count is negative) from in to out; false on a read error.
bool copyBytes(std::ifstream& in, std::ofstream& out, std::streamoff count)
{
    std::vector<char> buffer(1 << 20);
    while (count != 0 && in && out)
    {
        const std::streamsize wanted =
            count < 0 ? static_cast<std::streamsize>(buffer.size())
                      : static_cast<std::streamsize>(std::min<std::streamoff>(count, buffer.size()));
        in.read(buffer.data(), wanted);
        const std::streamsize got = in.gcount();
        out.write(buffer.data(), got);
        if (count > 0)
        {
            count -= got;
        }
        if (got < wanted)
        {
            return count <= 0 && in.eof();
        }
    }
    return count <= 0 && !in.bad();
}

} // namespace

GcodeOutputFile::~GcodeOutputFile()
{
    discard();
}

bool GcodeOutputFile::open(const std::string& name, std::string& error)
{
    const std::string target = resolvedName(name);
    struct stat status;
    const bool exists = stat(target.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
    {
        return openDirect(name, error);
    }
    // A new file gets the usual mode for the umask; a replaced one keeps its own.
    const mode_t mode = exists ? (status.st_mode & 07777) : 0666;
    temporary_name = createTemporaryBeside(target, mode);
    if (temporary_name.empty())
    {
        error = couldNotWrite(name, errno);
        return false;
    }
    if (exists)
    {
        chmod(temporary_name.c_str(), mode);
    }
    final_name = target;
    header_begin = -1;
    body.open(temporary_name, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!body.is_open())
    {
        error = couldNotWrite(name, errno);
        discard();
        return false;
    }
    return true;
}

bool GcodeOutputFile::openDirect(const std::string& name, std::string& error)
{
    final_name = name;
    temporary_name.clear();
    header_begin = -1;
    body.open(name, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!body.is_open())
    {
        error = couldNotWrite(name, errno);
        return false;
    }
    return true;
}

bool GcodeOutputFile::isOpen() const
{
    return body.is_open();
}

std::ostream& GcodeOutputFile::stream()
{
    return body;
}

void GcodeOutputFile::markHeader(std::streamoff begin, std::streamoff length)
{
    header_begin = begin;
    header_length = length;
}

bool GcodeOutputFile::commit(const std::string* final_header, std::string& error)
{
    errno = 0;
    body.flush();
    const bool written = body.good();
    const int write_error = errno != 0 ? errno : EIO;
    body.close();
    if (!written || body.fail())
    {
        error = couldNotWrite(final_name, errno != 0 ? errno : write_error);
        discard();
        return false;
    }
    if (temporary_name.empty())
    {
        return true;
    }
    if (final_header && header_begin >= 0)
    {
        return assemble(*final_header, error);
    }
    return rename(temporary_name, error);
}

bool GcodeOutputFile::assemble(const std::string& final_header, std::string& error)
{
    struct stat status;
    const mode_t mode = stat(temporary_name.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0666;
    const std::string assembled_name = createTemporaryBeside(final_name, mode);
    if (assembled_name.empty())
    {
        error = couldNotWrite(final_name, errno);
        discard();
        return false;
    }
    chmod(assembled_name.c_str(), mode);
    std::ifstream in(temporary_name, std::ios::in | std::ios::binary);
    std::ofstream out(assembled_name, std::ios::out | std::ios::trunc | std::ios::binary);
    errno = 0;
    bool copied = in.is_open() && out.is_open() && copyBytes(in, out, header_begin);
    out << final_header;
    in.seekg(header_begin + header_length);
    copied = copied && copyBytes(in, out, -1);
    out.flush();
    copied = copied && out.good();
    const int copy_error = errno != 0 ? errno : EIO;
    out.close();
    if (!copied || out.fail())
    {
        error = couldNotWrite(final_name, copy_error);
        removeTemporary(assembled_name);
        discard();
        return false;
    }
    removeTemporary(temporary_name);
    temporary_name = assembled_name;
    return rename(assembled_name, error);
}

bool GcodeOutputFile::rename(const std::string& from, std::string& error)
{
    if (std::rename(from.c_str(), final_name.c_str()) != 0)
    {
        error = couldNotWrite(final_name, errno);
        discard();
        return false;
    }
    forgetTemporary(from);
    temporary_name.clear();
    return true;
}

void GcodeOutputFile::discard()
{
    if (body.is_open())
    {
        body.close();
    }
    if (!temporary_name.empty())
    {
        removeTemporary(temporary_name);
        temporary_name.clear();
    }
}

} // namespace lamira
