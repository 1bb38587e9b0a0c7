#pragma once

// Stand-in for the AppKit pieces the product uses. An alert hands its texts to a message sink
// that the host may install; a view owns a child X11 window of the window its host gives.

#include "sdk/appkit/AKAlert.h"
#include "sdk/appkit/AKCocoaViewFactory.h"
#include "sdk/appkit/AKObject.h"
#include "sdk/appkit/AKView.h"
