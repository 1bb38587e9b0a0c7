#pragma once

#include <string>

#include "vstgui/lib/vstguifwd.h"

// Compares a frame drawn headless at 2x with a committed PNG (channel differences up to 8 on at
// most 1 % of the pixels are rounding). With VMC_UPDATE_GOLDEN=1 the picture is written instead
// and the test skipped.
void expectMatchesGolden(VSTGUI::CFrame* frame, const std::string& folder, const std::string& name);
