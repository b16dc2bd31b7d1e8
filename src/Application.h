#ifndef APPLICATION_H
#define APPLICATION_H

#include <cstdint>

namespace lamira
{

class Communication;
class Slice;

/// The handler of SIGFPE: writes "[ERROR] Arithmetic exception.\n" and ends the process with
/// status 1, using only async-signal-safe calls (it may interrupt a thread that holds the log lock).
void signal_FPE(int signal);

/// The one object of the process: the front end in use, the current job and the arguments.
class Application
{
  public:
    Communication* communication; //!< owned; null until "connect" or "slice" creates one
    Slice* current_slice;         //!< not owned; the job being processed, set by the front end
    uint32_t argc;                //!< number of arguments, program name included
    char** argv;                  //!< not owned

    static Application& getInstance();

    /// Prints the banner, dispatches the command and runs the main loop; returns only after it.
    void run(unsigned int argc, char** argv);

    /// "connect <host>[:<port>] [-v] [-m<threads>]": parses the address and options, creates and
    /// connects the socket front end.
    void connect();

    /// "slice ...": creates the command-line front end from all arguments.
    void slice();

    /// Writes the whole command line as an error.
    void printCall() const;

    /// Writes the usage text.
    void printHelp() const;

    /// Writes the version and licence banner.
    void printLicense() const;

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

  private:
    Application();
    ~Application();
};

} // namespace lamira

#endif // APPLICATION_H
