#pragma once

// Stand-in for the AppKit pieces the product uses. There is no window system here: an alert
// hands its texts to a message sink that the host may install.

#include "sdk/appkit/AKAlert.h"
