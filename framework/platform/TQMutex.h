#pragma once

#include <pthread.h>

// The framework's lock: one plain (non-recursive) POSIX mutex.
class TQMutex {
public:
    TQMutex();
    virtual ~TQMutex();
    TQMutex(const TQMutex&) = delete;
    TQMutex& operator=(const TQMutex&) = delete;

    virtual void lock();
    // True when acquired; never waits.
    virtual bool tryLock();
    virtual void unlock();

private:
    pthread_mutex_t* mutex_;
};
