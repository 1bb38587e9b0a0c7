#pragma once

#include "sdk/corefoundation/CFBase.h"

CF_EXTERN_C_BEGIN

typedef double CFTimeInterval;
// Seconds since 1 January 2001 00:00:00 UTC.
typedef CFTimeInterval CFAbsoluteTime;
typedef const struct __CFDate* CFDateRef;

static const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

// Dates exist so that property lists holding them survive a read and write unchanged.
CFTypeID CFDateGetTypeID(void);
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);

CF_EXTERN_C_END
