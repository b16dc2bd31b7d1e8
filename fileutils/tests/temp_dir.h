// A temporary directory for tests that work on real files, removed with
// everything in it; optionally the working directory while it lives.
#ifndef FILEUTILS_TESTS_TEMP_DIR_H
#define FILEUTILS_TESTS_TEMP_DIR_H

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class TempDir
{
  public:
    // The directory is made readable and searchable by everyone, so that
    // cases run as an unprivileged user can reach it.
    explicit TempDir(bool enter = false)
    {
        char pattern[] = "/tmp/fileutils-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        chmod(path_.c_str(), 0755);
        if (enter)
        {
            saved_cwd_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }

    ~TempDir()
    {
        if (!saved_cwd_.empty())
            std::filesystem::current_path(saved_cwd_);
        // Make everything removable again, whatever a test left behind.
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 path_, std::filesystem::directory_options::skip_permission_denied, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                chmod(it->path().c_str(), 0755);
        }
        chmod(path_.c_str(), 0755);
        std::filesystem::remove_all(path_, ignored);
    }

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    std::filesystem::path saved_cwd_;
};

inline void write_file(const std::string& name, const std::string& content)
{
    std::ofstream out(name, std::ios::binary);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

inline std::string read_file(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Permission bits and type of name, not following a final link; 0 when it
// does not exist.
inline mode_t mode_of(const std::string& name)
{
    struct stat st;
    return lstat(name.c_str(), &st) == 0 ? st.st_mode : 0;
}

inline bool exists(const std::string& name)
{
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
}

// Text of a library result in new memory, freed here; "(null)" for null.
inline std::string owned(char* text)
{
    if (!text)
        return "(null)";
    std::string result = text;
    free(text);
    return result;
}

#endif
