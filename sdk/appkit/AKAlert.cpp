/*
 * Hands informational alerts to a replaceable sink, guarded by one mutex; the default sink prints
 * to standard error.
 */
#include "sdk/appkit/AKAlert.h"

#include <cstdio>
#include <mutex>

namespace {

// The flush makes the line appear at once even when standard error is buffered.
void writeToStandardError(void*, const char* title, const char* text) {
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
}

std::mutex& sinkMutex() {
    // Never destroyed, so the mutex stays valid for calls made while other statics are torn down.
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

AKMessageSink currentSink = writeToStandardError;
void* currentContext = nullptr;

} // namespace

void AKSetMessageSink(AKMessageSink sink, void* context) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    currentSink = sink ? sink : writeToStandardError;
    // The context is dropped with a null sink so the default never receives a stale one.
    currentContext = sink ? context : nullptr;
}

bool NSAlertRunInformational(const char* title, const char* text) {
    if (title == nullptr || text == nullptr) return false;
    AKMessageSink sink;
    void* context;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = currentSink;
        context = currentContext;
    }
    // Outside the lock: the sink may install another sink.
    sink(context, title, text);
    return true;
}
