// Starting worker threads with SIGINT blocked, so the interrupt always reaches the main thread's
// wait and never breaks a worker's blocking call.
#ifndef CHANHOP_WORKER_THREAD_H
#define CHANHOP_WORKER_THREAD_H

#include <pthread.h>

// pthread_create's result.
int start_worker_thread(pthread_t* thread, void* (*function)(void*), void* arg);

#endif
