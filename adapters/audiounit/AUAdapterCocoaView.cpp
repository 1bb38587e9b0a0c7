/*
 * Shows a unit's framework editor inside a view. `initWithAudioUnit` reads the adapter pointer
 * through its private property, registers a close callback with it, then has it create an editor,
 * gives the editor a host interface, opens it in the view's window or headless, and sizes the
 * frame. A main-run-loop timer calls the editor's idle through a retained target. `closeUI` tears
 * everything down in reverse order, whether the view goes or the adapter calls its callback first.
 */
#include "adapters/audiounit/AUAdapterCocoaView.h"

#include <cstdint>
#include <vector>

#include "adapters/audiounit/AUAdapter.h"
#include "adapters/audiounit/AUAdapterCocoaViewHostInterface.h"
#include "adapters/audiounit/AUAdapterHostInterface.h"
#include "editor/framework/TQEditorInterface.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"

namespace {

constexpr double kMaxPixelsPerPoint = 8.0;

// These three functions adapt the CF timer callbacks to the target's own retain and release and to
// its fire method.
const void* retainTarget(const void* info) {
    const_cast<AUAdapterCocoaViewTimerTarget*>(static_cast<const AUAdapterCocoaViewTimerTarget*>(info))
        ->retain();
    return info;
}

void releaseTarget(const void* info) {
    const_cast<AUAdapterCocoaViewTimerTarget*>(static_cast<const AUAdapterCocoaViewTimerTarget*>(info))
        ->release();
}

void fireTarget(CFRunLoopTimerRef timer, void* info) {
    static_cast<AUAdapterCocoaViewTimerTarget*>(info)->timerFireMethod(timer);
}

} // namespace

void AUAdapterCocoaViewTimerTarget::timerFireMethod(CFRunLoopTimerRef) {
    if (_tqEditor != nullptr) _tqEditor->idle();
}

VMC_COCOA_VIEW_CLASS::VMC_COCOA_VIEW_CLASS(NSSize preferredSize, AKWindowID parentWindow)
    : NSView({{0, 0}, preferredSize}, parentWindow) {}

VMC_COCOA_VIEW_CLASS::~VMC_COCOA_VIEW_CLASS() {
    closeUI();
}

VMC_COCOA_VIEW_CLASS* VMC_COCOA_VIEW_CLASS::initWithAudioUnit(AudioUnit unit, NSSize preferredSize,
                                                              AKWindowID parentWindow) {
    auto* view = new VMC_COCOA_VIEW_CLASS(preferredSize, parentWindow);
    view->closeUI();
    if (unit != nullptr) view->linkUnit(unit);
    return view;
}

void VMC_COCOA_VIEW_CLASS::linkUnit(AudioUnit unit) {
    AUAdapter* adapter = nullptr;
    UInt32 size = sizeof adapter;
    // The property returns the adapter's pointer by value; a failed call, a size other than one
    // pointer, or null leaves the view empty.
    if (AudioUnitGetProperty(unit, AUAdapter::kAdapterObjectProperty, kAudioUnitScope_Global, 0, &adapter,
                             &size) != noErr ||
        size != sizeof adapter || adapter == nullptr)
        return;
    mAUAdapter = adapter;
    // Registered before the editor exists, so an adapter destroyed at any later point closes this
    // view first.
    mAUAdapter->setCloseViewCallback(this, [this] { closeUI(); });

    mTQEditor = mAUAdapter->createEditor();
    if (mTQEditor == nullptr) return;
    mHostInterface = new AUAdapterCocoaViewHostInterface(mAUAdapter->getHostInterface(), this);
    mTQEditor->setHost(mHostInterface);

    void* parent = nullptr;
    // When the editor cannot open, no idle timer starts; `closeUI` still frees the editor and the
    // host interface.
    if (!editorParent(parent) || !mTQEditor->open(parent)) return;

    ERect* rect = nullptr;
    if (mTQEditor->getRect(&rect) && rect != nullptr) {
        const auto scale = static_cast<double>(mTQEditor->getScale());
        // The frame is in points: a 400 by 300 rect at scale 1.5 gives 600 by 450.
        setFrame({{0, 0},
                  {static_cast<double>(rect->right - rect->left) * scale,
                   static_cast<double>(rect->bottom - rect->top) * scale}});
    }
    startIdleTimer();
}

bool VMC_COCOA_VIEW_CLASS::editorParent(void*& parent) const {
    parent = nullptr;
    // No parent window from the host means a headless editor with a null parent.
    if (parentWindow() == 0) return true;
    if (window() == 0) return false;
    parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window()));
    return true;
}

void VMC_COCOA_VIEW_CLASS::startIdleTimer() {
    mTimerTarget = new AUAdapterCocoaViewTimerTarget(mTQEditor);
    CFRunLoopTimerContext context{0, mTimerTarget, &retainTarget, &releaseTarget, nullptr};
    // The first idle comes one interval after creation, not at once.
    mTimer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + kIdleInterval,
                                  kIdleInterval, 0, 0, &fireTarget, &context);
    // The target was made autoreleased: from here on the timer holds it alone.
    mTimerTarget->release();
    if (mTimer == nullptr) {
        mTimerTarget = nullptr;
        return;
    }
    // A little late is not seen on the panel, and lets the loop wake once for this and the toolkit.
    CFRunLoopTimerSetTolerance(mTimer, kIdleInterval / 2);
    CFRunLoopAddTimer(CFRunLoopGetMain(), mTimer, kCFRunLoopCommonModes);
}

void VMC_COCOA_VIEW_CLASS::closeUI() {
    // `tryLock` makes a nested call, such as the adapter's callback during this teardown, return
    // at once.
    if (!mCloseUiMutex.tryLock()) return;
    if (mTimer != nullptr) {
        // Invalidating lets go of the target; the callout is not called again.
        CFRunLoopTimerInvalidate(mTimer);
        CFRelease(mTimer);
        mTimer = nullptr;
        mTimerTarget = nullptr;
    }
    if (mTQEditor != nullptr) {
        // Only an editor with a frame was opened, so only that one is closed.
        if (mTQEditor->getFrame() != nullptr) mTQEditor->close();
        // The host is cleared while its interface still exists, then both are deleted.
        mTQEditor->clearHost();
    }
    delete mHostInterface;
    mHostInterface = nullptr;
    delete mTQEditor;
    mTQEditor = nullptr;
    if (mAUAdapter != nullptr) {
        mAUAdapter->clearCloseViewCallback(this);
        mAUAdapter = nullptr;
    }
    mCloseUiMutex.unlock();
}

CFDataRef VMC_COCOA_VIEW_CLASS::copyPNGRepresentation(double pixelsPerPoint) {
    // Accepts 0 < pixelsPerPoint <= 8 only; NaN fails every comparison and is refused.
    if (!(pixelsPerPoint > 0.0 && pixelsPerPoint <= kMaxPixelsPerPoint) || mTQEditor == nullptr ||
        mTQEditor->getFrame() == nullptr)
        return nullptr;
    VSTGUI::CFrame* frame = mTQEditor->getFrame();
    if (frame == nullptr) return nullptr;
    // Meters, lamps and the information bar show the present moment.
    mTQEditor->refreshControls();
    // The frame is zoomed by the editor's scale; the picture counts pixels per editor point.
    const double zoom = frame->getZoom() > 0.0 ? frame->getZoom() : 1.0;
    VSTGUI::CBitmap* bitmap = TQEditorHelpers::drawFrameToBitmap(frame, pixelsPerPoint / zoom);
    if (bitmap == nullptr) return nullptr;
    const std::vector<uint8_t> png = TQEditorHelpers::encodePNG(bitmap);
    // Drops the bitmap reference from `drawFrameToBitmap` once the PNG bytes are copied.
    bitmap->forget();
    if (png.empty()) return nullptr;
    // An empty encoding returns null; otherwise the caller owns the new data object.
    return CFDataCreate(kCFAllocatorDefault, png.data(), static_cast<CFIndex>(png.size()));
}
