/*
 * Blocks SIGINT around pthread_create because a new thread inherits its creator's signal mask,
 * then restores the caller's own mask.
 */
#include "worker_thread.h"

#include <csignal>

int start_worker_thread(pthread_t* thread, void* (*function)(void*), void* arg)
{
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
    int result = pthread_create(thread, nullptr, function, arg);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}
