// chanhop: tunes a DVB frontend to a named channel, hands its programme map to the CAM and keeps
// the module informed until interrupted.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <polvane.h>
#include <quenta.h>
#include <tavrix.h>

#include "chanhop_ca.h"
#include "chanhop_dvb.h"

namespace
{

// A handler may only touch lock-free atomics, because a lock held by the interrupted code would
// deadlock it.
static_assert(std::atomic<bool>::is_always_lock_free, "the quit flag is set from a signal handler");
std::atomic<bool> quit_requested{false};

// Defaults apply to whatever the command line leaves out. The text members point into argv or at
// literals, so nothing here is owned or freed.
struct Options
{
    int adapter = 0;
    int frontend = 0;
    int demux = 0;
    int caslot = 0;
    const char* channels_file = "/etc/channels.conf";
    const char* secfile = nullptr;
    const char* secid = nullptr;
    int move_ca = 1;
    const char* channel_name = nullptr;
};

// Does not return, which lets the parsing helpers call it in place of a value.
[[noreturn]] void usage()
{
    static const char text[] = "\n"
                               " CHANHOP: A chanhopping application\n"
                               "\n"
                               " usage: chanhop <options> as follows:\n"
                               " -h\t\t\thelp\n"
                               " -adapter <id>\t\tadapter to use (default 0)\n"
                               " -frontend <id>\tfrontend to use (default 0)\n"
                               " -demux <id>\t\tdemux to use (default 0)\n"
                               " -caslotnum <id>\tca slot number to use (default 0)\n"
                               " -channels <filename>\tchannels.conf file.\n"
                               " -secfile <filename>\tOptional sec.conf file.\n"
                               " -secid <secid>\tID of the SEC configuration to use, one of:\n"
                               " -nomoveca\t\tDo not attempt to move CA descriptors from stream to programme level\n"
                               " <channel name>\n";
    std::fprintf(stderr, "%s\n", text);
    std::exit(1);
}

// Does nothing beyond setting the flag; the real shutdown runs in main, where joining threads and
// closing handles is allowed.
void signal_handler(int)
{
    if (!quit_requested.load())
    {
        quit_requested.store(true);
    }
}

// Callback for quenta_chanhopchannel_parse. `priv` is both input and output: its name selects the
// record, and on a match the whole record overwrites it. The 1 returned here is what
// find_channel_or_exit tests for.
int find_channel(quenta_chanhopchannel* channel, void* priv)
{
    auto* wanted = static_cast<quenta_chanhopchannel*>(priv);
    if (std::strcmp(channel->name, wanted->name) != 0)
    {
        return 0;
    }
    *wanted = *channel;
    return 1;
}

// The value of the option at argv[i], which must exist; usage otherwise.
const char* option_value(int argc, char** argv, int i)
{
    if (i + 1 >= argc)
    {
        usage();
    }
    return argv[i + 1];
}

// "%i" takes the base from the prefix, so "16", "0x10" and "020" all give 16. Text that does not
// start with a number ends in usage.
int number_value(int argc, char** argv, int i)
{
    int value;
    if (std::sscanf(option_value(argc, argv, i), "%i", &value) != 1)
    {
        usage();
    }
    return value;
}

Options parse_command_line(int argc, char** argv)
{
    if (argc < 2)
    {
        usage();
    }
    Options options;
    // Pairs an option with the Options member it sets, so another numeric option needs only a
    // member and a table row.
    struct NumberOption
    {
        const char* name;
        int Options::*value;
    };
    static const NumberOption number_options[] = {{"-adapter", &Options::adapter},
                                                  {"-caslotnum", &Options::caslot},
                                                  {"-demux", &Options::demux},
                                                  {"-frontend", &Options::frontend}};
    struct TextOption
    {
        const char* name;
        const char* Options::*value;
    };
    static const TextOption text_options[] = {
        {"-channels", &Options::channels_file}, {"-secfile", &Options::secfile}, {"-secid", &Options::secid}};

    // With "-adapter 1 News", argc is 4: i = 1 matches and takes the value at 2, then i = 3 equals
    // argc - 1 and News becomes the channel name.
    for (int i = 1; i < argc; i++)
    {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-h") == 0)
        {
            usage();
        }
        if (std::strcmp(argument, "-nomoveca") == 0)
        {
            options.move_ca = 0;
            continue;
        }
        // Needed because a continue inside the table loops would only advance those loops, not the
        // argument loop.
        bool matched = false;
        for (const NumberOption& option : number_options)
        {
            if (std::strcmp(argument, option.name) == 0)
            {
                // The helper gets the option's own index, while the increment makes the outer loop
                // skip the value. `argument` was read beforehand, so the remaining comparisons
                // still see the option name.
                options.*option.value = number_value(argc, argv, i++);
                matched = true;
            }
        }
        for (const TextOption& option : text_options)
        {
            if (std::strcmp(argument, option.name) == 0)
            {
                options.*option.value = option_value(argc, argv, i++);
                matched = true;
            }
        }
        if (matched)
        {
            continue;
        }
        // Only the last argument may be the channel name, so a name containing spaces has to be
        // quoted.
        if (i != argc - 1)
        {
            usage();
        }
        options.channel_name = argument;
    }
    if (options.channel_name == nullptr)
    {
        usage();
    }
    return options;
}

void install_signal_handlers()
{
    // Without SA_RESTART in the zeroed flags, SIGINT cuts short the sleep in main instead of
    // letting it run out.
    struct sigaction action = {};
    action.sa_handler = signal_handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a closed pipe then returns an error instead of killing the process before its
    // cleanup.
    std::signal(SIGPIPE, SIG_IGN);
}

// Fills `channel` with the first record of its name in the channels file; exits on failure.
void find_channel_or_exit(const Options& options, quenta_chanhopchannel& channel)
{
    // Using >= keeps room for the terminating null, which makes the strcpy below fit.
    if (std::strlen(options.channel_name) >= sizeof channel.name)
    {
        std::fprintf(stderr, "Channel name is too long %s\n", options.channel_name);
        std::exit(1);
    }
    FILE* channels = std::fopen(options.channels_file, "r");
    if (channels == nullptr)
    {
        std::fprintf(stderr, "Unable to open channels file %s: %s\n", options.channels_file, std::strerror(errno));
        std::exit(1);
    }
    // Clears the record first, then stores the name that find_channel compares against.
    channel = quenta_chanhopchannel{};
    std::strcpy(channel.name, options.channel_name);
    int found = quenta_chanhopchannel_parse(channels, find_channel, &channel);
    std::fclose(channels);
    if (found != 1)
    {
        std::fprintf(stderr, "Unable to find requested channel %s\n", options.channel_name);
        std::exit(1);
    }
}

// Chooses the SEC configuration: the one named by -secid, "UNIVERSAL" for a satellite channel,
// else none. Exits when a chosen one does not exist.
void choose_sec_or_exit(const Options& options, chanhop_dvb_params& params)
{
    const char* secid = options.secid;
    // Reads the channel type, so find_channel_or_exit must have filled params.channel before this
    // runs. An explicit -secid wins whatever the type.
    if (secid == nullptr && params.channel.type == TAVFE_DVBS)
    {
        secid = "UNIVERSAL";
    }
    params.use_sec = 0;
    if (secid == nullptr)
    {
        return;
    }
    if (polvane_cfg_find(options.secfile, secid, &params.sec) != 0)
    {
        std::fprintf(stderr, "Unable to find suitable sec/lnb configuration for channel\n");
        std::exit(1);
    }
    // Set only once params.sec is filled; tune passes params.sec on only when this is nonzero.
    params.use_sec = 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options = parse_command_line(argc, argv);
    install_signal_handlers();

    chanhop_ca_params ca_params = {options.adapter, options.caslot, options.move_ca};
    // Started before the DVB thread, which calls into the CA side as soon as it has a PMT or a
    // time. The CA side keeps no pointer to ca_params.
    chanhop_ca_start(&ca_params);

    // Lives in main's frame and is read by the DVB thread through a pointer, so it has to outlast
    // chanhop_dvb_stop.
    chanhop_dvb_params dvb_params = {};
    dvb_params.adapter = options.adapter;
    dvb_params.frontend = options.frontend;
    dvb_params.demux = options.demux;
    find_channel_or_exit(options, dvb_params.channel);
    choose_sec_or_exit(options, dvb_params);
    dvb_params.fe = tavfe_open(options.adapter, options.frontend, 0);
    if (dvb_params.fe == nullptr)
    {
        std::fprintf(stderr, "Failed to open frontend\n");
        std::exit(1);
    }
    chanhop_dvb_start(&dvb_params);

    while (!quit_requested.load())
    {
        // An interrupt ends the sleep early; one that lands between the check and the sleep is
        // noticed within about a second.
        sleep(1);
    }

    // The DVB thread goes first because it uses both the CA stack and the frontend handle. After
    // it is joined, both can be released.
    chanhop_dvb_stop();
    chanhop_ca_stop();
    tavfe_close(dvb_params.fe);
    return 0;
}
