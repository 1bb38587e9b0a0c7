/*
 * Prepares a unit for showing its plug-in panel, optionally playing an input file through it. open
 * checks the input and state files, opens the unit and picks output channels. It then resolves the
 * settings, prepares the unit and applies the settings in that order, and finally attaches the
 * player. createView loads the panel's view factory once, through the unit's Cocoa UI property,
 * and asks it for a view; the destructor releases that factory.
 */
#include "tools/velmoranmc/PanelSession.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/velmoranmc/CFText.h"
#include "tools/velmoranmc/ChannelLayout.h"

namespace velmoranmc {
namespace {
// Used when there is no input file, together with a default of two channels.
constexpr double kSampleRateWithoutInput = 48000.0;
} // namespace

PanelSession::~PanelSession() {
    if (factory_ != nullptr) factory_->release();
}

bool PanelSession::open(const PanelRequest& request, ToolError& error) {
    // Files first: every problem with them is reported before the unit is touched.
    if (request.inputFile) {
        player_ = std::make_unique<FilePlayer>();
        if (!player_->open(*request.inputFile, error)) return false;
    }
    // The state file is only checked for read access here, before the unit is opened.
    if (request.settings.stateFile && ::access(request.settings.stateFile->c_str(), R_OK) != 0)
        return error.set(kExitInput, "cannot read state file '" + *request.settings.stateFile +
                                         "': " + std::strerror(errno));

    if (!host_.open(request.componentsFolder, error)) return false;
    const uint32_t channels = player_ != nullptr ? player_->channels() : 2;
    const double sampleRate = player_ != nullptr ? player_->sampleRate() : kSampleRateWithoutInput;
    const std::vector<AUChannelInfo> configurations = host_.supportedChannels();
    const uint32_t outputs = chooseOutputChannels(configurations, channels);
    // Inputs with more than eight channels are refused even when a configuration would accept
    // them.
    if (outputs == 0 || channels > 8) {
        const std::string accepted = configurations.empty() ? std::string("mono or stereo files")
                                                            : describeConfigurations(configurations);
        // Without an input file, the stereo default is what failed, so the message names the unit
        // instead of a file.
        if (!request.inputFile)
            return error.set(kExitFailure, "the unit takes no stereo input; it accepts " + accepted);
        return error.set(kExitInput, "input '" + *request.inputFile + "' has " + std::to_string(channels) +
                                         " channels; the compressor accepts " + accepted);
    }

    std::vector<ParameterDescription> parameters;
    if (!host_.describeParameters(parameters, error)) return false;
    ResolvedSettings resolved;
    if (!resolveSettings(host_, parameters, request.settings, resolved, error)) return false;
    // Settings are resolved before the unit is prepared and applied after it.
    if (!host_.prepare(sampleRate, channels, outputs, 0, kBlockFrames, error)) return false;
    if (!applySettings(host_, parameters, request.settings, resolved, error)) return false;
    if (player_ != nullptr) player_->attach(host_, outputs, kBlockFrames);
    return true;
}

std::string PanelSession::productName() const {
    const std::string& name = host_.componentName();
    // Keeps the text after the last ": ", so "Maker: Product" gives "Product"; a name without one
    // is returned whole.
    const size_t separator = name.rfind(": ");
    return separator == std::string::npos ? name : name.substr(separator + 2);
}

bool PanelSession::loadViewFactory(ToolError& error) {
    // The factory is made once and reused for later views.
    if (factory_ != nullptr) return true;
    AudioUnitCocoaViewInfo info{};
    UInt32 size = sizeof info;
    const OSStatus status = AudioUnitGetProperty(host_.unit(), kAudioUnitProperty_CocoaUI,
                                                 kAudioUnitScope_Global, 0, &info, &size);
    // A reply shorter than the structure counts as a failure, because info would be incomplete.
    if (status != noErr || size < sizeof info)
        return error.set(kExitFailure, "the unit names no panel view: " + UnitHost::statusText(status));
    factory_ = AKCreateViewFactory(info.mCocoaAUViewBundleLocation, info.mCocoaAUViewClass[0]);
    // The class name is copied before the CF objects are released, so the error message below can
    // still use it.
    const std::string className = toStdString(info.mCocoaAUViewClass[0]);
    if (info.mCocoaAUViewBundleLocation != nullptr) CFRelease(info.mCocoaAUViewBundleLocation);
    if (info.mCocoaAUViewClass[0] != nullptr) CFRelease(info.mCocoaAUViewClass[0]);
    if (factory_ == nullptr)
        return error.set(kExitComponent, "the component's bundle has no view factory '" + className + "'");
    return true;
}

NSView* PanelSession::createView(AKWindowID parentWindow, ToolError& error) {
    if (!loadViewFactory(error)) return nullptr;
    // Asked for no size at all: a view that opened its panel takes the panel's size.
    NSView* view = factory_->uiViewForAudioUnit(host_.unit(), NSSize{0, 0}, parentWindow);
    if (view == nullptr) {
        error.set(kExitFailure, "the unit's view factory made no view");
        return nullptr;
    }
    // A view smaller than one point in either direction is treated as holding no panel, and it is
    // released.
    if (view->frame().size.width < 1 || view->frame().size.height < 1) {
        view->release();
        error.set(kExitFailure, parentWindow != 0 ? "the panel did not open in the window"
                                                  : "the unit's view holds no panel");
        return nullptr;
    }
    return view;
}

} // namespace velmoranmc
