#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sdk/appkit/AKCocoaViewFactory.h"
#include "tools/velmoranmc/FilePlayer.h"
#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitHost.h"
#include "tools/velmoranmc/UnitSettings.h"

namespace velmoranmc {

struct PanelRequest {
    std::optional<std::string> inputFile;
    std::optional<std::string> componentsFolder;
    SettingsRequest settings;
};

// The unit opened and set up to show its panel, as a host does: formats from the input file
// (stereo at 48 kHz without one), initialised, the settings applied; then its view, made by the
// view factory that the unit's Cocoa user interface property names.
class PanelSession {
public:
    static constexpr uint32_t kBlockFrames = 512;

    PanelSession() = default;
    ~PanelSession();
    PanelSession(const PanelSession&) = delete;
    PanelSession& operator=(const PanelSession&) = delete;

    bool open(const PanelRequest& request, ToolError& error);
    UnitHost& host() { return host_; }
    // Null without an input file.
    FilePlayer* player() { return player_.get(); }
    // The product's name from its registration ("Maker: Product" gives "Product").
    std::string productName() const;

    // A new view showing the panel (one reference, for the caller) in `parentWindow`, or without a
    // window (0) for pictures. Null, with the error set, when the unit has no panel to show.
    NSView* createView(AKWindowID parentWindow, ToolError& error);

private:
    bool loadViewFactory(ToolError& error);

    UnitHost host_;
    std::unique_ptr<FilePlayer> player_;
    AUCocoaUIBase* factory_ = nullptr;
};

} // namespace velmoranmc
