// packrun: runs a JAR with the Java runtime of the installation it lies in.
#pragma once

// Fills buffer (PATH_MAX + 1 chars) with the resolved path, count directory
// levels up, followed by "/bin/java". Returns 0, or an errno value (also left
// in errno): the one from realpath, ENOENT when the path has fewer than count
// levels to cut, ENAMETOOLONG when the result would not fit.
int getJavaPath(const char *path, char *buffer, int count);

// Returns nullptr when the file's first ZIP entry carries the JAR marker, else
// the message to report, with errno set to the reason.
const char *isJar(const char *path);

// With a non-zero error: prints "message: <system error text>" on standard
// error and ends the process with status 1; with error 0, ends it with 0.
[[noreturn]] void errorExit(int error, const char *message);
