#include "Application.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <omp.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "communication/CommandLine.h"
#include "communication/Communication.h"
#include "communication/NexilCommunication.h"
#include "progress/Progress.h"
#include "utils/logoutput.h"

namespace lamira
{

static const char* const version = "3.6.18";
static const char* const default_address = "127.0.0.1";
static const uint16_t default_port = 49674;

void signal_FPE(int /*signal*/)
{
    static const char message[] = "[ERROR] Arithmetic exception.\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof(message) - 1);
    (void)written;
    _exit(1);
}

Application::Application() : communication(nullptr), current_slice(nullptr), argc(0), argv(nullptr) {}

Application::~Application()
{
    delete communication;
}

Application& Application::getInstance()
{
    static Application instance;
    return instance;
}

/// Whole-string comparison with every character folded by tolower.
static bool equalsIgnoringCase(const char* text, const char* word)
{
    for (; *text && *word; text++, word++)
    {
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*word)))
        {
            return false;
        }
    }
    return *text == *word;
}

void Application::run(unsigned int argc, char** argv)
{
    this->argc = argc;
    this->argv = argv;
    printLicense();
    Progress::init();
    if (argc <= 1)
    {
        printHelp();
        std::exit(1);
    }

    log("OpenMP multithreading enabled, likely number of threads to be used: %u\n",
        static_cast<unsigned int>(omp_get_max_threads()));

    const char* command = argv[1];
    if (equalsIgnoringCase(command, "connect"))
    {
        connect();
    }
    else if (equalsIgnoringCase(command, "slice"))
    {
        slice();
    }
    else if (equalsIgnoringCase(command, "help"))
    {
        printHelp();
    }
    else
    {
        logError("Unknown command: %s\n", command);
        printCall();
        printHelp();
        std::exit(1);
    }

    if (!communication)
    {
        std::exit(0);
    }
    while (communication->hasSlice())
    {
        communication->sliceNext();
    }
}

/// The port after ':' as the standard string-to-int conversion reads it (white space and a sign,
/// trailing text ignored); false when it holds no digits or lies outside 0 to 65535.
static bool parsePort(const char* text, uint16_t& port)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < 0 || value > UINT16_MAX)
    {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

/// The decimal number at text (as many digits as there are, 0 when none), held below INT32_MAX.
/// Moves text past the digits.
static int readDigits(const char*& text)
{
    int64_t number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); text++)
    {
        number = std::min<int64_t>(number * 10 + (*text - '0'), INT32_MAX);
    }
    return static_cast<int>(number);
}

void Application::connect()
{
    std::string address = default_address;
    uint16_t port = default_port;
    if (argc > 2)
    {
        const std::string target = argv[2];
        const size_t colon = target.find(':');
        if (colon != std::string::npos)
        {
            address = target.substr(0, colon);
            if (!parsePort(target.c_str() + colon + 1, port))
            {
                logError("Invalid port in \"%s\": expected a number from 0 to 65535.\n", argv[2]);
                printCall();
                printHelp();
                std::exit(1);
            }
        }
    }

    for (uint32_t argn = 3; argn < argc; argn++)
    {
        if (argv[argn][0] != '-')
        {
            continue;
        }
        for (const char* letter = argv[argn] + 1; *letter;)
        {
            switch (*letter++)
            {
            case 'm':
                omp_set_num_threads(std::max(1, readDigits(letter)));
                break;
            case 'v':
                increaseVerboseLevel();
                break;
            default:
                logError("Unknown option: %c\n", letter[-1]);
                printCall();
                printHelp();
                break;
            }
        }
    }

    log("Slicing with up to %d threads.\n", omp_get_max_threads());
    logDebug("Verbose level %d.\n", getVerboseLevel());
    NexilCommunication* socket_front_end = new NexilCommunication();
    // Owned from the start, so that the process's exit closes the socket even while it connects.
    communication = socket_front_end;
    socket_front_end->connect(address, port);
}

void Application::slice()
{
    communication = new CommandLine(std::vector<std::string>(argv, argv + argc));
}

void Application::printCall() const
{
    logError("Command called:\n");
    for (uint32_t argn = 0; argn < argc; argn++)
    {
        logError("%s ", argv[argn]);
    }
    logError("\n");
}

void Application::printHelp() const
{
    logAlways("\n");
    logAlways("usage:\n");
    logAlways("LamiraEngine help\n");
    logAlways("\tShow this help message\n");
    logAlways("\n");
    logAlways("LamiraEngine connect <host>[:<port>] [-j <settings.def.json>]\n");
    logAlways("  --connect <host>[:<port>]\n\tConnect to <host> via a command socket, \n\tinstead of passing "
              "information via the command line\n");
    logAlways("  -v\n\tIncrease the verbose level (show log messages).\n");
    logAlways("  -m<thread_count>\n\tSet the desired number of threads. Supports only a single digit.\n");
    logAlways("\n");
    logAlways("LamiraEngine slice [-v] [-p] [-j <settings.json>] [-s <settingkey>=<value>] [-g] [-e<extruder_nr>] [-o "
              "<output.gcode>] [-l <model.stl>] [--next]\n");
    logAlways("  -v\n\tIncrease the verbose level (show log messages).\n");
    logAlways("  -m<thread_count>\n\tSet the desired number of threads.\n");
    logAlways("  -p\n\tLog progress information.\n");
    logAlways("  -j\n\tLoad settings.def.json file to register all settings and their defaults.\n");
    logAlways("  -s <setting>=<value>\n\tSet a setting to a value for the last supplied object, \n\textruder train, or "
              "general settings.\n");
    logAlways("  -l <model_file>\n\tLoad an STL model. \n");
    logAlways("  -g\n\tSwitch setting focus to the current mesh group only.\n\tUsed for one-at-a-time printing.\n");
    logAlways("  -e<extruder_nr>\n\tSwitch setting focus to the extruder train with the given number.\n");
    logAlways("  --next\n\tGenerate gcode for the previously supplied mesh group and append that to \n\tthe gcode of "
              "further models for one-at-a-time printing.\n");
    logAlways("  -o <output_file>\n\tSpecify a file to which to write the generated gcode.\n");
    logAlways("\n");
    logAlways("The settings are appended to the last supplied object:\n");
    logAlways("LamiraEngine slice [general settings] \n\t-g [current group settings] \n\t-e0 [extruder train 0 "
              "settings] \n\t-l obj_inheriting_from_last_extruder_train.stl [object settings] \n\t--next [next group "
              "settings]\n\t... etc.\n");
    logAlways("\n");
    logAlways("In order to load machine definitions from custom locations, you need to create the environment "
              "variable LAMIRA_ENGINE_SEARCH_PATH, which should contain all search paths delimited by a "
              "(semi-)colon.\n");
    logAlways("\n");
}

void Application::printLicense() const
{
    logAlways("\n");
    logAlways("Lamira_Forgeline version %s\n", version);
    logAlways("\n");
    logAlways("This program comes with ABSOLUTELY NO WARRANTY.\n");
    logAlways("You may use, change and share it under the terms of its licence,\n");
    logAlways("which is distributed together with its source code.\n");
    logAlways("\n");
}

} // namespace lamira
