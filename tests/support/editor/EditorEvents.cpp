/*
 * Sends synthetic mouse, wheel and keyboard events into a VSTGUI frame and reports whether a view
 * consumed them. Every sender answers false for a null frame. Click and drag are built from down,
 * move and up events.
 */
#include "editor/EditorEvents.h"

#include "vstgui/lib/cbuttonstate.h"
#include "vstgui/lib/cframe.h"

using namespace VSTGUI;

namespace EditorEvents {
namespace {

template <typename MouseEventType>
bool sendMouse(CFrame* frame, CPoint where, MouseButton button, Modifiers modifiers) {
    if (frame == nullptr) return false;
    MouseEventType event(where, MouseEventButtonState(button));
    event.modifiers = modifiers;
    if constexpr (std::is_same_v<MouseEventType, MouseDownEvent>) event.clickCount = 1;
    frame->dispatchEvent(event);
    return event.consumed;
}

bool sendKey(CFrame* frame, KeyboardEvent& event) {
    if (frame == nullptr) return false;
    frame->dispatchEvent(event);
    return event.consumed;
}

} // namespace

// Maps the kShift, kControl and kAlt button bits to modifier keys; any other bit is ignored.
Modifiers modifiersFromButtons(uint32_t buttons) {
    Modifiers modifiers;
    if (buttons & kShift) modifiers.add(ModifierKey::Shift);
    if (buttons & kControl) modifiers.add(ModifierKey::Control);
    if (buttons & kAlt) modifiers.add(ModifierKey::Alt);
    return modifiers;
}

bool mouseDown(CFrame* frame, CPoint where, MouseButton button, Modifiers modifiers) {
    return sendMouse<MouseDownEvent>(frame, where, button, modifiers);
}

bool mouseMove(CFrame* frame, CPoint where, MouseButton button, Modifiers modifiers) {
    return sendMouse<MouseMoveEvent>(frame, where, button, modifiers);
}

bool mouseUp(CFrame* frame, CPoint where, MouseButton button, Modifiers modifiers) {
    return sendMouse<MouseUpEvent>(frame, where, button, modifiers);
}

bool drag(CFrame* frame, CPoint from, CPoint to, Modifiers modifiers) {
    // drag answers only whether the down was consumed; the move and up are sent even when it was
    // not.
    const bool down = mouseDown(frame, from, MouseButton::Left, modifiers);
    // The pointer jumps to the target in one move, with no steps in between.
    mouseMove(frame, to, MouseButton::Left, modifiers);
    mouseUp(frame, to, MouseButton::Left, modifiers);
    return down;
}

bool click(CFrame* frame, CPoint where, MouseButton button, Modifiers modifiers) {
    // As with drag, the up is sent whatever became of the down.
    const bool down = mouseDown(frame, where, button, modifiers);
    mouseUp(frame, where, button, modifiers);
    return down;
}

bool wheel(CFrame* frame, CPoint where, double distance, Modifiers modifiers) {
    if (frame == nullptr) return false;
    // Only the vertical distance is set; the horizontal delta keeps its default.
    MouseWheelEvent event;
    event.mousePosition = where;
    event.deltaY = distance;
    event.modifiers = modifiers;
    frame->dispatchEvent(event);
    return event.consumed;
}

void focus(CFrame* frame, CView* view) {
    if (frame == nullptr) return;
    // The frame is activated before the focus view is set.
    frame->onActivate(true);
    frame->setFocusView(view);
}

// This overload sets a virtual key; the one below sets a character instead.
bool keyDown(CFrame* frame, VirtualKey key, Modifiers modifiers) {
    KeyboardEvent event(EventType::KeyDown);
    event.virt = key;
    event.modifiers = modifiers;
    return sendKey(frame, event);
}

bool keyDown(CFrame* frame, char32_t character, Modifiers modifiers) {
    KeyboardEvent event(EventType::KeyDown);
    event.character = character;
    event.modifiers = modifiers;
    return sendKey(frame, event);
}

} // namespace EditorEvents
