#pragma once

// Stand-in for the CoreFoundation subset the product uses.

#include "sdk/corefoundation/CFArray.h"
#include "sdk/corefoundation/CFBase.h"
#include "sdk/corefoundation/CFBundle.h"
#include "sdk/corefoundation/CFData.h"
#include "sdk/corefoundation/CFDate.h"
#include "sdk/corefoundation/CFDictionary.h"
#include "sdk/corefoundation/CFError.h"
#include "sdk/corefoundation/CFNumber.h"
#include "sdk/corefoundation/CFPreferences.h"
#include "sdk/corefoundation/CFPropertyList.h"
#include "sdk/corefoundation/CFRunLoop.h"
#include "sdk/corefoundation/CFString.h"
#include "sdk/corefoundation/CFURL.h"
