#pragma once

#include <memory>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/common/pluginview.h"

class TQEditorInterface;
class VST3Effect;
class VST3ViewHostInterface;

// The panel as a VST3 view, embedded in the host's X11 window (kPlatformTypeX11EmbedWindowID).
// A VST3 plug-in on Linux has no event loop of its own: the toolkit's X11 events and timers are
// pumped from the host's run loop (Linux::IRunLoop, offered by the host's plug frame or its
// context), on a timer and whenever the X connection has input. The panel keeps its size (its
// scale menu and the host's content scale change it; the view asks the host to follow). Every call
// is on the host's UI thread.
// Released only through its reference count (the SDK's interfaces have no virtual destructors).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class VST3View : public Steinberg::CPluginView, public Steinberg::IPlugViewContentScaleSupport {
public:
    // How often the run loop pumps the panel (milliseconds): the panel's refresh needs no faster.
    static constexpr Steinberg::uint64 kPumpInterval = 20;

    explicit VST3View(VST3Effect& effect);
    ~VST3View() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    OBJ_METHODS(VST3View, CPluginView)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugViewContentScaleSupport)
    END_DEFINE_INTERFACES(CPluginView)
    REFCOUNT_METHODS(CPluginView)

    // From the panel, through its host interface.
    void performEdit(int32_t index, float normalised);
    void gesture(int32_t index, bool begin);
    bool resizeTo(int32_t width, int32_t height);
    // One round: the toolkit's events and timers, the panel's refresh, the effect's own changes.
    void pump();

private:
    class Pump;
    Steinberg::ViewRect panelSize() const;
    void close();

    VST3Effect& effect_;
    Steinberg::IPtr<Steinberg::FUnknown> effectReference_;
    std::unique_ptr<VST3ViewHostInterface> hostInterface_;
    TQEditorInterface* editor_ = nullptr;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop_;
    Steinberg::IPtr<Pump> pump_;
    int connectionFd_ = -1;
    float contentScale_ = 1.0f;
};
#pragma GCC diagnostic pop
