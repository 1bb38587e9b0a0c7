#pragma once

// Everything a host or a plug-in of this system includes.

#include "sdk/audiounit/AUComponent.h"
#include "sdk/audiounit/AudioComponent.h"
#include "sdk/audiounit/AudioComponentRegistry.h"
#include "sdk/audiounit/AudioUnitProperties.h"
#include "sdk/audiounit/AudioUnitUtilities.h"
#include "sdk/audiounit/Components.h"
#include "sdk/audiounit/CoreAudioTypes.h"
#include "sdk/audiounit/MusicDevice.h"
