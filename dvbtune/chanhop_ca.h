// CAM side of chanhop: the EN 50221 stack of one CA slot and the thread that runs it.
#ifndef CHANHOP_CA_H
#define CHANHOP_CA_H

#include <ctime>

#include <parvex.h>

struct chanhop_ca_params
{
    int adapter;
    int caslot;
    int move_ca; // move CA descriptors from stream to programme level
};

// Sets up the stack and starts the CAM thread; without a usable module chanhop runs on without
// a CAM and the other calls do nothing.
void chanhop_ca_start(const chanhop_ca_params* params);
// Stops the CAM thread and releases the stack.
void chanhop_ca_stop();

// Hands a PMT to the module: -1 no CAM or failure, 0 module not ready yet, 1 sent.
int chanhop_ca_new_pmt(const mpeg_pmt_section* pmt);
// Passes the current time (seconds since 1970) to the module.
void chanhop_ca_new_dvbtime(time_t dvb_time);

#endif
