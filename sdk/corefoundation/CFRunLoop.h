#pragma once

#include "sdk/corefoundation/CFBase.h"
#include "sdk/corefoundation/CFDate.h"

CF_EXTERN_C_BEGIN

// Run loops do nothing by themselves: timers fire only inside CFRunLoopRunInMode on the
// loop's own thread, which the host calls between its other work.
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopTimer* CFRunLoopTimerRef;
typedef CFStringRef CFRunLoopMode;

extern const CFRunLoopMode kCFRunLoopDefaultMode;
// The common modes hold the default mode.
extern const CFRunLoopMode kCFRunLoopCommonModes;

typedef SInt32 CFRunLoopRunResult;
enum {
    kCFRunLoopRunFinished = 1,
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4,
};

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);
typedef struct {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
} CFRunLoopTimerContext;

CFTypeID CFRunLoopGetTypeID(void);
CFTypeID CFRunLoopTimerGetTypeID(void);

CFRunLoopRef CFRunLoopGetCurrent(void);
CFRunLoopRef CFRunLoopGetMain(void);
// Fires the due timers of the mode until `seconds` have passed (0: one pass). Answers
// kCFRunLoopRunFinished at once when the mode has no timers.
CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled);
void CFRunLoopStop(CFRunLoopRef rl);
void CFRunLoopWakeUp(CFRunLoopRef rl);

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);

// interval > 0 repeats; a repeating timer that missed firings fires once and moves on to
// the next date after now. The context's info is retained here and released when the timer
// is destroyed.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                       CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context);
// Safe from any thread and from the timer's own callout; the callout is not called again
// once this returns (one that is running finishes).
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
// How late the timer may run so that the loop wakes less often (0 by default; at most the
// interval of a repeating timer).
void CFRunLoopTimerSetTolerance(CFRunLoopTimerRef timer, CFTimeInterval tolerance);
CFTimeInterval CFRunLoopTimerGetTolerance(CFRunLoopTimerRef timer);

// Linux stand-in extension: file-descriptor sources, so that a windowing toolkit can live on
// the loop. A source's callout runs on every round of the loop in any mode, not only when its
// descriptor is readable (some clients queue input where poll cannot see it); a readable
// descriptor also wakes a waiting loop. A loop with sources does not finish for lack of timers.
typedef void (*CFRunLoopFileDescriptorCallBack)(int fd, void* info);
Boolean CFRunLoopAddFileDescriptor(CFRunLoopRef rl, int fd, CFRunLoopFileDescriptorCallBack callout,
                                   void* info);
// Removes the source with this descriptor and info; safe from inside a callout.
void CFRunLoopRemoveFileDescriptor(CFRunLoopRef rl, int fd, void* info);

CF_EXTERN_C_END
