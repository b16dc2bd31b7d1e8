// DVB side of chanhop: tuning, the status line and the PAT, PMT and TDT section filters.
#ifndef CHANHOP_DVB_H
#define CHANHOP_DVB_H

#include <polvane.h>
#include <quenta.h>
#include <tavrix.h>

struct chanhop_dvb_params
{
    int adapter;
    int frontend;
    int demux;
    quenta_chanhopchannel channel;
    polvane_sec sec;
    int use_sec;
    tavfe_handle* fe;
};

// Starts the DVB thread; `params` must stay unchanged until chanhop_dvb_stop. Returns 0.
int chanhop_dvb_start(const chanhop_dvb_params* params);
// Stops the DVB thread and waits for it.
void chanhop_dvb_stop();

#endif
