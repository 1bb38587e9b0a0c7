#pragma once

#include <cstdint>

#include "vstgui/lib/cpoint.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/vstguifwd.h"

// Mouse, wheel and key events sent through VSTGUI's own event dispatch, as a platform window
// would send them. Points are in frame coordinates; each call answers whether the event was
// consumed.
namespace EditorEvents {

using VSTGUI::CPoint;
using VSTGUI::Modifiers;
using VSTGUI::MouseButton;

// The modifiers of a VSTGUI button state (kShift, kControl, kAlt bits), e.g. a modifier mask.
Modifiers modifiersFromButtons(uint32_t buttons);

bool mouseDown(VSTGUI::CFrame* frame, CPoint where, MouseButton button = MouseButton::Left,
               Modifiers modifiers = {});
bool mouseMove(VSTGUI::CFrame* frame, CPoint where, MouseButton button = MouseButton::Left,
               Modifiers modifiers = {});
bool mouseUp(VSTGUI::CFrame* frame, CPoint where, MouseButton button = MouseButton::Left,
             Modifiers modifiers = {});
// Down at `from`, one move to `to`, up at `to`.
bool drag(VSTGUI::CFrame* frame, CPoint from, CPoint to, Modifiers modifiers = {});
// A click: down and up at one point.
bool click(VSTGUI::CFrame* frame, CPoint where, MouseButton button = MouseButton::Left,
           Modifiers modifiers = {});
// One wheel event; positive distances are up (towards larger values).
bool wheel(VSTGUI::CFrame* frame, CPoint where, double distance, Modifiers modifiers = {});
// Gives the view the keyboard focus as an active window would (a frame drawn without a window is
// never activated by a platform, and an inactive frame keeps no focus view).
void focus(VSTGUI::CFrame* frame, VSTGUI::CView* view);
bool keyDown(VSTGUI::CFrame* frame, VSTGUI::VirtualKey key, Modifiers modifiers = {});
bool keyDown(VSTGUI::CFrame* frame, char32_t character, Modifiers modifiers = {});

} // namespace EditorEvents
