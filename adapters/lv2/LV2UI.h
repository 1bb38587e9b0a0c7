#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lv2/core/lv2.h"
#include "lv2/ui/ui.h"

class LV2Plugin;
class LV2UIHostInterface;
class TQEditorInterface;

// The X11 UI: the product's editor, embedded in the host's parent window, on the plug-in's effect
// (instance access). The user's gestures go to the host through its write function (and touch,
// when offered), so the host's automation records them; changes the effect makes itself are sent
// on as well. Every call is on the host's UI thread, which must be the process's main thread: the
// editor toolkit's X11 run loop is the main run loop, pumped from idle().
class LV2UI {
public:
    // Null without a parent window, instance access or an editor.
    static LV2UI* create(const char* bundlePath, LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features);
    ~LV2UI();
    LV2UI(const LV2UI&) = delete;
    LV2UI& operator=(const LV2UI&) = delete;

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // 0 while the UI lives.
    int idle();

    // From the editor, through its host interface.
    void writeParameter(int32_t index, float normalised);
    void touch(int32_t index, bool grabbed);
    bool resize(int32_t width, int32_t height);

private:
    LV2UI(LV2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller);
    bool open(void* parent, const LV2_Feature* const* features);
    void sendToHost(int32_t index, float portValue);
    void sendEffectChanges();

    LV2Plugin& plugin_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2UI_Resize* resize_ = nullptr;
    const LV2UI_Touch* touch_ = nullptr;
    std::unique_ptr<LV2UIHostInterface> hostInterface_;
    TQEditorInterface* editor_ = nullptr;
    // The editor's X11 window: the widget handed to the host.
    uint32_t window_ = 0;
    // The control values the host last told or was told.
    std::vector<float> portValues_;
    std::vector<uint8_t> portKnown_;
};
