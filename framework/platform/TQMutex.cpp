/*
 * Implements TQMutex over a heap-allocated pthread mutex with default attributes, made in the
 * constructor and destroyed then freed in the destructor.
 */
#include "framework/platform/TQMutex.h"

TQMutex::TQMutex() : mutex_(new pthread_mutex_t) {
    pthread_mutex_init(mutex_, nullptr);
}

TQMutex::~TQMutex() {
    pthread_mutex_destroy(mutex_);
    delete mutex_;
}

void TQMutex::lock() {
    pthread_mutex_lock(mutex_);
}

bool TQMutex::tryLock() {
    return pthread_mutex_trylock(mutex_) == 0;
}

void TQMutex::unlock() {
    pthread_mutex_unlock(mutex_);
}
