/*
 * Shows the effect's editor as a VST3 view embedded in an X11 window. The constructor makes the
 * editor and measures it. attached opens the editor in the host's window and registers a Pump with
 * the host's run loop, on a timer and on the X connection's file descriptor; close undoes both.
 * Each pump runs the toolkit's pending work, idles the editor and lets the effect announce its own
 * changes. Edits from the panel come back through VST3ViewHostInterface into performEdit and
 * gesture, which update the controller and tell the host's component handler.
 */
#include "adapters/vst3/VST3View.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "adapters/vst3/VST3Effect.h"
#include "adapters/vst3/VST3HostInterface.h"
#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQEditorBase.h"
#include "editor/framework/TQEditorInterface.h"
#include "editor/framework/TQEditorRuntime.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "framework/effect/TQEffectInterface.h"
#include "sdk/corefoundation/CFRunLoop.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include <xcb/xcb.h>

using namespace Steinberg;

// The panel's host interface inside the VST3 view: parameter writes and gestures go to the host's
// component handler, resizing to the host's plug frame; every other request to the plug-in's.
class VST3ViewHostInterface : public TQDefaultHostInterface {
public:
    // It has no effect of its own (nullptr); every request it does not override goes on to the
    // plug-in's inner host interface.
    VST3ViewHostInterface(TQHostInterface* inner, VST3View& view)
        : TQDefaultHostInterface(nullptr, inner), view_(view) {}
    void AutomateParameter(int32_t index, float normalisedValue) override {
        view_.performEdit(index, normalisedValue);
    }
    void BeginEdit(int32_t index) override {
        // The base call comes first on begin and last on end, so the host's beginEdit/endEdit pair
        // sits inside the base's pair.
        TQDefaultHostInterface::BeginEdit(index);
        view_.gesture(index, true);
    }
    void EndEdit(int32_t index) override {
        view_.gesture(index, false);
        TQDefaultHostInterface::EndEdit(index);
    }
    bool ResizeEditor(int32_t width, int32_t height) override { return view_.resizeTo(width, height); }

private:
    VST3View& view_;
};

// What the host's run loop calls: one pump of the view per timer tick and per X input.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class VST3View::Pump : public FObject, public Linux::IEventHandler, public Linux::ITimerHandler {
public:
    explicit Pump(VST3View& view) : view_(&view) {}
    // Called from close, so that a run loop callback arriving after this finds no view and does
    // nothing.
    void detach() { view_ = nullptr; }
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override {
        if (view_ != nullptr) view_->pump();
    }
    void PLUGIN_API onTimer() override {
        if (view_ != nullptr) view_->pump();
    }

    OBJ_METHODS(Pump, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    VST3View* view_;
};
#pragma GCC diagnostic pop

VST3View::VST3View(VST3Effect& effect) : effect_(effect) {
    // Holds a reference to the effect through the IPtr, which keeps the effect alive at least as
    // long as the view.
    effectReference_ = static_cast<Vst::IAudioProcessor*>(&effect);
    // The panel's images load from the bundle as the editor is made.
    TQEditorHelpers::initEditorToolkit(VST3ResourceFolder());
    TQEffectInterface* tq = effect.effect();
    editor_ = tq != nullptr ? tq->createEditor() : nullptr;
    if (editor_ != nullptr) {
        hostInterface_ = std::make_unique<VST3ViewHostInterface>(effect.hostInterface(), *this);
        editor_->setHost(hostInterface_.get());
        // Hosts ask for the size before they make the window: the panel is laid out without one
        // to know it.
        if (editor_->open(nullptr)) editor_->close();
    }
    rect = panelSize();
}

VST3View::~VST3View() {
    close();
    if (editor_ != nullptr) {
        editor_->clearHost();
        delete editor_;
    }
}

ViewRect VST3View::panelSize() const {
    ERect* size = nullptr;
    // Without an editor or a rect, the view reports an empty 0x0 size.
    if (editor_ == nullptr || !editor_->getRect(&size) || size == nullptr) return ViewRect(0, 0, 0, 0);
    const double scale = editor_->getScale();
    // The unscaled panel size times the editor's scale, rounded: a 400x300 panel at scale 1.5
    // reports 600x450.
    return ViewRect(0, 0, static_cast<int32>(std::lround((size->right - size->left) * scale)),
                    static_cast<int32>(std::lround((size->bottom - size->top) * scale)));
}

tresult PLUGIN_API VST3View::isPlatformTypeSupported(FIDString type) {
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                                    : kResultFalse;
}

tresult PLUGIN_API VST3View::attached(void* parent, FIDString type) {
    // Refused when the view is already attached, so the editor is never opened twice.
    if (editor_ == nullptr || parent == nullptr || isPlatformTypeSupported(type) != kResultTrue ||
        isAttached())
        return kResultFalse;
    // The host's run loop: its plug frame offers it, some hosts only their context.
    runLoop_ = nullptr;
    if (plugFrame != nullptr) runLoop_ = FUnknownPtr<Linux::IRunLoop>(plugFrame);
    if (runLoop_ == nullptr && effect_.hostContext() != nullptr)
        runLoop_ = FUnknownPtr<Linux::IRunLoop>(effect_.hostContext());
    if (runLoop_ == nullptr) {
        std::fprintf(stderr, "%s: the host offers no run loop; the panel cannot open\n",
                     effect_.effect()->getEffectName());
        return kResultFalse;
    }
    // The host's content scale is applied before opening, so the panel opens at the right size.
    if (auto* base = dynamic_cast<TQEditorBase*>(editor_)) base->setBaseScale(contentScale_);
    if (!editor_->open(parent)) {
        // An editor that failed to open but still made a frame is closed again.
        if (editor_->getFrame() != nullptr) editor_->close();
        return kResultFalse;
    }
    if (!TQEditorHelpers::unreadableBitmapFiles().empty())
        std::fprintf(stderr, "%s: the panel's images are missing or damaged in '%s'; reinstall the plug-in\n",
                     effect_.effect()->getEffectName(), TQEditorHelpers::bitmapResourceFolder().c_str());
    // The base records the parent only after the editor has opened, so a failed open leaves the
    // view detached and attached can be called again.
    CPluginView::attached(parent, type);
    rect = panelSize();
    // owned() adopts the new Pump's initial reference instead of adding a second one.
    pump_ = owned(new Pump(*this));
    runLoop_->registerTimer(pump_, kPumpInterval);
    xcb_connection_t* connection = VSTGUI::X11::RunLoop::instance().getXcbConnection();
    // Without an X connection there is no descriptor to watch, and only the timer pumps.
    connectionFd_ = connection != nullptr ? xcb_get_file_descriptor(connection) : -1;
    if (connectionFd_ >= 0) runLoop_->registerEventHandler(pump_, connectionFd_);
    // One pump right away, so the panel draws before the first timer tick.
    pump();
    return kResultOk;
}

// Runs from both removed and the destructor; each step checks and then clears its state, so a
// second call does nothing.
void VST3View::close() {
    if (runLoop_ != nullptr && pump_ != nullptr) {
        runLoop_->unregisterTimer(pump_);
        if (connectionFd_ >= 0) runLoop_->unregisterEventHandler(pump_);
    }
    // The Pump is detached even when there was no run loop to unregister from, so a late callback
    // cannot reach this view.
    if (pump_ != nullptr) pump_->detach();
    pump_ = nullptr;
    runLoop_ = nullptr;
    connectionFd_ = -1;
    if (editor_ != nullptr && editor_->getFrame() != nullptr) editor_->close();
}

tresult PLUGIN_API VST3View::removed() {
    close();
    return CPluginView::removed();
}

void VST3View::pump() {
    // With a timeout of zero, this runs what is pending and returns without blocking.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    if (editor_ != nullptr && editor_->getFrame() != nullptr) editor_->idle();
    // Runs on every pump, so the changes the effect marked reach the host at the pump rate.
    effect_.announceEffectChanges();
}

tresult PLUGIN_API VST3View::getSize(ViewRect* size) {
    if (size == nullptr) return kInvalidArgument;
    *size = panelSize();
    return kResultTrue;
}

tresult PLUGIN_API VST3View::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    // Taken as given: canResize refuses, and getSize and checkSizeConstraint always answer
    // panelSize.
    rect = *newSize;
    return kResultTrue;
}

// The panel has one size at a time: the scale menu changes it, not the host's window edges.
tresult PLUGIN_API VST3View::canResize() {
    return kResultFalse;
}

tresult PLUGIN_API VST3View::checkSizeConstraint(ViewRect* size) {
    if (size == nullptr) return kInvalidArgument;
    *size = panelSize();
    return kResultTrue;
}

tresult PLUGIN_API VST3View::setContentScaleFactor(ScaleFactor factor) {
    // NaN, infinity, zero and negative factors are refused and leave the stored scale unchanged.
    if (!std::isfinite(factor) || factor <= 0.0f) return kResultFalse;
    contentScale_ = factor;
    // The factor is stored even when the editor is not a TQEditorBase, and attached applies it on
    // the next open.
    if (auto* base = dynamic_cast<TQEditorBase*>(editor_)) base->setBaseScale(factor);
    return kResultTrue;
}

void VST3View::performEdit(int32_t index, float normalised) {
    TQEffectInterface* effect = effect_.effect();
    const Vst::ParamID id = effect_.parameterID(index);
    if (effect == nullptr || id == Vst::kNoParamId) return;
    // The controller holds the value before the host hears of it (the host may not set it back).
    effect_.setParamNormalized(id, effect_.toHostValue(index, normalised));
    if (Vst::IComponentHandler* handler = effect_.getComponentHandler())
        handler->performEdit(id, effect_.getParamNormalized(id));
}

void VST3View::gesture(int32_t index, bool begin) {
    const Vst::ParamID id = effect_.parameterID(index);
    Vst::IComponentHandler* handler = effect_.getComponentHandler();
    // An index without a host parameter, or a missing handler, sends no gesture.
    if (id == Vst::kNoParamId || handler == nullptr) return;
    if (begin)
        handler->beginEdit(id);
    else
        handler->endEdit(id);
}

bool VST3View::resizeTo(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    ViewRect size(0, 0, width, height);
    // Before attach, or without a plug frame, the size is only stored in rect and success is
    // reported.
    if (!isAttached() || plugFrame == nullptr) {
        rect = size;
        return true;
    }
    // While attached the host decides; the result is true only when the host accepted the resize.
    return plugFrame->resizeView(this, &size) == kResultTrue;
}
