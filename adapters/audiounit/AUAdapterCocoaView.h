#pragma once

#include <memory>

#include "VmcVersion.h"
#include "framework/platform/TQMutex.h"
#include "sdk/appkit/AKView.h"
#include "sdk/audiounit/AUComponent.h"
#include "sdk/corefoundation/CFRunLoop.h"

class AUAdapter;
class AUAdapterCocoaViewHostInterface;
class TQEditorInterface;

// What the view's idle timer calls: the editor's idle. The timer holds the only reference.
class AUAdapterCocoaViewTimerTarget : public NSObject {
public:
    explicit AUAdapterCocoaViewTimerTarget(TQEditorInterface* editor) : _tqEditor(editor) {}
    void timerFireMethod(CFRunLoopTimerRef timer);

protected:
    ~AUAdapterCocoaViewTimerTarget() override { _tqEditor = nullptr; }

private:
    TQEditorInterface* _tqEditor;
};

// The view that shows the framework editor of one unit. It finds the unit's adapter through the
// adapter's private property, opens the editor into its own window (or headless, for pictures,
// when the host gives no window), runs the editor's idle timer on the main run loop and closes
// everything in a fixed order: from the host releasing the view, or from the adapter going
// first. Main thread only.
class VMC_COCOA_VIEW_CLASS : public NSView {
public:
    static constexpr double kIdleInterval = 0.04;

    // A new view (one reference, for the caller). It is always made: without a unit, without the
    // adapter property or without an editor it stays empty at the preferred size.
    static VMC_COCOA_VIEW_CLASS* initWithAudioUnit(AudioUnit unit, NSSize preferredSize,
                                                   AKWindowID parentWindow);

    AUAdapter* getAUAdapter() const { return mAUAdapter; }
    bool isFlipped() const override { return true; }
    // Stops the timer, closes and destroys the editor and unlinks the adapter. Any number of
    // times; an entry while one runs returns at once.
    void closeUI();
    // The editor's whole frame, refreshed first; at most 8 pixels per point.
    CFDataRef copyPNGRepresentation(double pixelsPerPoint) override;

    TQEditorInterface* editor() const { return mTQEditor; }
    bool hasIdleTimer() const { return mTimer != nullptr; }

protected:
    ~VMC_COCOA_VIEW_CLASS() override;

private:
    VMC_COCOA_VIEW_CLASS(NSSize preferredSize, AKWindowID parentWindow);
    void linkUnit(AudioUnit unit);
    // The editor's parent: the view's window, or null for a headless editor; false when the
    // host gave a window the view could not join.
    bool editorParent(void*& parent) const;
    void startIdleTimer();

    AUAdapter* mAUAdapter = nullptr;
    AUAdapterCocoaViewHostInterface* mHostInterface = nullptr;
    TQEditorInterface* mTQEditor = nullptr;
    CFRunLoopTimerRef mTimer = nullptr;
    AUAdapterCocoaViewTimerTarget* mTimerTarget = nullptr;
    TQMutex mCloseUiMutex;
};
