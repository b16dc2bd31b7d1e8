/*
 * Runs one thread that tunes the frontend, prints its status until it locks, and polls three
 * section filters throughout. The PAT gives the PID of the wanted service's PMT, and process_pat
 * opens the PMT filter on it. Each PMT goes to the CA side and each TDT supplies it with the time.
 * Versions already handled are remembered so that repeated PAT and PMT sections are skipped. Apart
 * from the stop flag, the working state lives in one DvbState on the thread's stack and needs no
 * locking.
 */
#include "chanhop_dvb.h"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <parvex.h>

#include "chanhop_ca.h"
#include "worker_thread.h"

namespace
{

constexpr int SECTION_BUFFER_SIZE = 4096;
constexpr int FILTER_SIZE = 18;
constexpr int PAT_PID = 0x0000;
constexpr int TDT_PID = 0x0014;
constexpr int PAT_TABLE_ID = 0x00;
constexpr int PMT_TABLE_ID = 0x02;
constexpr int TDT_TABLE_ID = 0x70;
constexpr unsigned STATUS_FIELDS =
    TAVFE_INFO_STATUS | TAVFE_INFO_BER | TAVFE_INFO_SIGNAL_STRENGTH | TAVFE_INFO_SNR | TAVFE_INFO_UNCORRECTED_BLOCKS;
// Bounds how long a quiet poll can delay the check of the stop flag.
constexpr int POLL_TIMEOUT_MS = 100;
constexpr useconds_t STATUS_INTERVAL_US = 500000;

// Moves only forward: tune sets REPORT_STATUS, report_status sets LOCKED, and after that the loop
// just serves the filters.
enum TuningState
{
    TUNE = 0,
    REPORT_STATUS = 1,
    LOCKED = 2
};
// Indexes into DvbState::slots; SLOT_COUNT sizes that array and is the count passed to poll.
enum PollSlot
{
    PAT_SLOT = 0,
    TDT_SLOT = 1,
    PMT_SLOT = 2,
    SLOT_COUNT = 3
};

pthread_t dvbthread;
std::atomic<bool> dvbthread_stop{false};

// State of the DVB thread.
struct DvbState
{
    const chanhop_dvb_params* params;
    pollfd slots[SLOT_COUNT];
    int pmt_fd = -1;
    int last_pat_version = -1;
    int last_pmt_version = -1;
    TuningState tuning = TUNE;
    uint8_t section[SECTION_BUFFER_SIZE];
};

// Returns a descriptor the caller must close, or -1. Only the first filter byte, the table id, is
// compared; the zero mask bytes let the rest match anything.
int create_section_filter(int adapter, int demux, int pid, int table_id)
{
    int fd = tavdemux_open_demux(adapter, demux, 0);
    if (fd < 0)
    {
        return -1;
    }
    uint8_t filter[FILTER_SIZE] = {};
    uint8_t mask[FILTER_SIZE] = {};
    filter[0] = static_cast<uint8_t>(table_id);
    mask[0] = 0xff;
    if (tavdemux_set_section_filter(fd, pid, filter, mask, 1, 1) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// Converts the 16-bit big-endian word at `at` to host byte order in place.
uint16_t word_to_host(uint8_t* at)
{
    uint16_t word;
    std::memcpy(&word, at, sizeof word);
    word = ntohs(word);
    std::memcpy(at, &word, sizeof word);
    return word;
}

// Reads one section; its size when it is whole, 0 otherwise.
size_t read_section(int fd, uint8_t* section)
{
    ssize_t size = read(fd, section, SECTION_BUFFER_SIZE);
    // The signed comparison also catches a read error of -1. Three bytes are needed to hold the
    // table id and the length word.
    if (size < 3)
    {
        return 0;
    }
    // The low 12 bits count the bytes after the first three. For B0 0D the word is 0xB00D, the
    // length 13, and a whole section has 16 bytes.
    unsigned section_length = word_to_host(section + 1) & 0x0fff;
    return static_cast<size_t>(size) == section_length + 3u ? static_cast<size_t>(size) : 0;
}

// Reads one section with the syntax indicator; its size and version, or 0.
size_t read_syntax_section(int fd, uint8_t* section, int* version)
{
    size_t size = read_section(fd, section);
    // Eight bytes cover the extended header, so the accesses up to byte 5 below stay inside the
    // data read.
    if (size < 8)
    {
        return 0;
    }
    uint16_t length_word;
    // read_section already put this word in host order, so it is copied as it is; swapping again
    // would test the wrong bit. 0xB00D has the top bit set and passes.
    std::memcpy(&length_word, section + 1, sizeof length_word);
    if ((length_word & 0x8000) == 0)
    {
        return 0;
    }
    // Converts the table id extension, which table_id_extension then reads without swapping. The
    // version sits in bits 1 to 5 of byte 5: 0xC3 gives 1.
    word_to_host(section + 3);
    *version = (section[5] >> 1) & 0x1f;
    return size;
}

// Only valid after read_syntax_section, which leaves this word in host order. memcpy avoids an
// unaligned access at offset 3.
uint16_t table_id_extension(const uint8_t* section)
{
    uint16_t extension;
    std::memcpy(&extension, section + 3, sizeof extension);
    return extension;
}

// On failure both the descriptor and the slot become -1, and poll ignores a slot with a negative
// descriptor.
void replace_pmt_filter(DvbState& state, int pid)
{
    if (state.pmt_fd >= 0)
    {
        close(state.pmt_fd);
    }
    state.pmt_fd = create_section_filter(state.params->adapter, state.params->demux, pid, PMT_TABLE_ID);
    state.slots[PMT_SLOT].fd = state.pmt_fd;
}

void process_pat(DvbState& state)
{
    int version;
    size_t size = read_syntax_section(state.slots[PAT_SLOT].fd, state.section, &version);
    if (size == 0 || version == state.last_pat_version)
    {
        return;
    }
    std::optional<mpeg_pat_section> pat = mpeg_pat_section_codec(state.section, size);
    if (!pat)
    {
        return;
    }
    for (const mpeg_pat_programme& programme : pat->programmes)
    {
        if (programme.programme_number != state.params->channel.service_id)
        {
            continue;
        }
        replace_pmt_filter(state, programme.pid);
        // The PAT version stays unrecorded, so the next PAT section tries to open the filter
        // again.
        if (state.pmt_fd < 0)
        {
            return;
        }
        // The new PID may carry a PMT with the same version number as the old one; forgetting the
        // old version keeps it from being skipped.
        state.last_pmt_version = -1;
        state.last_pat_version = version;
        return;
    }
    state.last_pat_version = version;
}

void process_pmt(DvbState& state)
{
    int version;
    size_t size = read_syntax_section(state.slots[PMT_SLOT].fd, state.section, &version);
    // One PID can carry the PMTs of several services, so the extension, which holds the programme
    // number, is checked too.
    if (size == 0 || table_id_extension(state.section) != state.params->channel.service_id ||
        version == state.last_pmt_version)
    {
        return;
    }
    std::optional<mpeg_pmt_section> pmt = mpeg_pmt_section_codec(state.section, size);
    // The version is recorded only once the CA side reports the PMT as sent. With 0 or -1 the next
    // section is tried again.
    if (pmt && chanhop_ca_new_pmt(&*pmt) == 1)
    {
        state.last_pmt_version = version;
    }
}

void process_tdt(DvbState& state)
{
    // Uses read_section directly, because a TDT has the short header without a version or
    // extension.
    size_t size = read_section(state.slots[TDT_SLOT].fd, state.section);
    if (size == 0)
    {
        return;
    }
    std::optional<dvb_tdt_section> tdt = dvb_tdt_section_codec(state.section, size);
    if (tdt)
    {
        chanhop_ca_new_dvbtime(dvbdate_to_unixtime(tdt->utc_time));
    }
}

const char* frontend_type_name(int type)
{
    static const char* const names[] = {"DVB-S", "DVB-C", "DVB-T", "ATSC"};
    // The range check guards the array: 3 gives "ATSC", 4 or -1 gives "Unknown".
    return type >= 0 && type < 4 ? names[type] : "Unknown";
}

void tune(DvbState& state)
{
    const chanhop_dvb_params& params = *state.params;
    tavfe_info info{};
    tavfe_get_info(params.fe, 0, &info, 0, 0);
    std::fprintf(stderr, "Using frontend \"%s\", type %s\n", info.name, frontend_type_name(info.type));
    const quenta_chanhopchannel& channel = params.channel;
    // The two low bits of diseqc become two separate values of 1 or 2: diseqc 2 gives 1 and 2,
    // diseqc 3 gives 2 and 2.
    if (polvane_set(params.fe, params.use_sec ? &params.sec : nullptr, channel.polarization, (channel.diseqc & 1) + 1,
                    ((channel.diseqc >> 1) & 1) + 1, &channel.fe_params, 0) != 0)
    {
        std::fprintf(stderr, "Failed to set frontend\n");
        std::exit(1);
    }
    state.tuning = REPORT_STATUS;
}

void report_status(DvbState& state)
{
    tavfe_info info{};
    // The call returns the set of fields it filled. If some are missing, the line is still
    // printed, from a struct that started zeroed.
    if (tavfe_get_info(state.params->fe, STATUS_FIELDS, &info, 0, 0) != STATUS_FIELDS)
    {
        std::fprintf(stderr, "Problem retrieving frontend information: %s\n", std::strerror(errno));
    }
    auto flag = [&info](uint32_t bit, char letter) { return (info.status & bit) ? letter : ' '; };
    bool locked = (info.status & TAVFE_HAS_LOCK) != 0;
    // The carriage return makes each report overwrite the last on a terminal; the newline printed
    // on lock keeps the final one.
    std::fprintf(stderr, "status %c%c%c%c%c | signal %04x | snr %04x | ber %08x | unc %08x | %s\r",
                 flag(TAVFE_HAS_SIGNAL, 'S'), flag(TAVFE_HAS_CARRIER, 'C'), flag(TAVFE_HAS_VITERBI, 'V'),
                 flag(TAVFE_HAS_SYNC, 'Y'), flag(TAVFE_HAS_LOCK, 'L'), info.signal_strength, info.snr, info.ber,
                 info.ucblocks, locked ? "FE_HAS_LOCK" : "");
    std::fflush(stderr);
    if (locked)
    {
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
        state.tuning = LOCKED;
        return;
    }
    // Paces the reports while there is no lock. The filters are served only between these pauses.
    usleep(STATUS_INTERVAL_US);
}

// The exit ends the whole process, not just the DVB thread.
int open_filter_or_exit(const chanhop_dvb_params& params, int pid, int table_id, const char* failure)
{
    int fd = create_section_filter(params.adapter, params.demux, pid, table_id);
    if (fd < 0)
    {
        std::fprintf(stderr, "%s", failure);
        std::exit(1);
    }
    return fd;
}

void dvb_loop(DvbState& state)
{
    while (!dvbthread_stop.load())
    {
        if (state.tuning == TUNE)
        {
            tune(state);
        }
        else if (state.tuning == REPORT_STATUS)
        {
            report_status(state);
        }
        int ready = poll(state.slots, SLOT_COUNT, POLL_TIMEOUT_MS);
        if (ready < 0)
        {
            std::fprintf(stderr, "Poll error\n");
            // Ends only the DVB thread, which then closes its filters; main keeps waiting for an
            // interrupt.
            return;
        }
        if (ready == 0)
        {
            continue;
        }
        auto has_data = [&state](PollSlot slot) { return (state.slots[slot].revents & (POLLIN | POLLPRI)) != 0; };
        // The PAT is handled before the PMT, so a changed PID takes effect within the same pass.
        if (has_data(PAT_SLOT))
        {
            process_pat(state);
        }
        if (has_data(TDT_SLOT))
        {
            process_tdt(state);
        }
        if (has_data(PMT_SLOT))
        {
            process_pmt(state);
        }
    }
}

void* dvbthread_func(void* arg)
{
    DvbState state;
    state.params = static_cast<const chanhop_dvb_params*>(arg);
    const chanhop_dvb_params& params = *state.params;
    int pat_fd = open_filter_or_exit(params, PAT_PID, PAT_TABLE_ID, "Failed to create PAT section filter\n");
    int tdt_fd = open_filter_or_exit(params, TDT_PID, TDT_TABLE_ID, "Failed to create TDT section filter\n");
    const short events = POLLIN | POLLPRI | POLLERR;
    state.slots[PAT_SLOT] = {pat_fd, events, 0};
    state.slots[TDT_SLOT] = {tdt_fd, events, 0};
    // Idle until process_pat finds the service and puts a real descriptor here.
    state.slots[PMT_SLOT] = {-1, events, 0};
    dvb_loop(state);
    close(pat_fd);
    if (state.pmt_fd >= 0)
    {
        close(state.pmt_fd);
    }
    close(tdt_fd);
    return nullptr;
}

} // namespace

int chanhop_dvb_start(const chanhop_dvb_params* params)
{
    // The cast only fits pthread's void* argument; the thread turns it back into a pointer to
    // const.
    if (start_worker_thread(&dvbthread, dvbthread_func, const_cast<chanhop_dvb_params*>(params)) != 0)
    {
        std::fprintf(stderr, "Failed to start DVB thread\n");
        std::exit(1);
    }
    return 0;
}

void chanhop_dvb_stop()
{
    dvbthread_stop.store(true);
    // Once this returns, the thread no longer uses the parameters, the frontend or the CA side.
    pthread_join(dvbthread, nullptr);
}
