#pragma once

#include <string>
#include <vector>

#include "adapters/audiounit/AUAdapter.h"
#include "adapters/audiounit/AUAdapterCocoaView.h"
#include "editor/HeadlessEditor.h"
#include "sdk/audiounit/AudioUnit.h"

// What the test editors of one test did, in order.
struct EditorLog {
    std::vector<std::string> calls;
    int idles = 0;
};

// A framework editor of a fixed size in points and a given UI scale that logs its teardown.
class LoggingEditor : public HeadlessEditor {
public:
    LoggingEditor(TQEffectInterface* effect, EditorLog& log, double width, double height, float scale)
        : HeadlessEditor(effect, width, height), log_(log) {
        setUIScale(scale);
    }
    ~LoggingEditor() override { log_.calls.push_back("destroyed"); }
    void close() override {
        log_.calls.push_back("close");
        HeadlessEditor::close();
    }
    void clearHost() override {
        log_.calls.push_back("clearHost");
        HeadlessEditor::clearHost();
    }
    void idle() override {
        ++log_.idles;
        HeadlessEditor::idle();
    }

private:
    EditorLog& log_;
};

// The editor the next in-process unit creates: its size, scale, and where it logs. Without a log
// the unit has no editor.
struct TestEditorSettings {
    EditorLog* log = nullptr;
    double width = 1024;
    double height = 600;
    float scale = 1.0f;
};
TestEditorSettings& testEditorSettings();

// The product's adapter with a test editor in place of the panel.
class TestEditorAdapter : public AUAdapter {
public:
    using AUAdapter::AUAdapter;
    TQEditorInterface* createEditor() override;
};

// Components of this process, found through the registry as any other.
AudioComponent testEditorComponent();
// A unit that is no adapter: it does not answer the adapter property.
AudioComponent plainComponent();

// An instance, disposed at the end unless disposed before.
class TestUnit {
public:
    explicit TestUnit(AudioComponent component);
    ~TestUnit() { dispose(); }
    TestUnit(const TestUnit&) = delete;
    TestUnit& operator=(const TestUnit&) = delete;
    AudioUnit get() const { return unit_; }
    void dispose();
    AUAdapter* adapter() const;

private:
    AudioUnit unit_ = nullptr;
};

// A view that releases its reference at the end unless released before.
class ViewHandle {
public:
    explicit ViewHandle(VMC_COCOA_VIEW_CLASS* view) : view_(view) {}
    ~ViewHandle() { release(); }
    ViewHandle(const ViewHandle&) = delete;
    ViewHandle& operator=(const ViewHandle&) = delete;
    VMC_COCOA_VIEW_CLASS* operator->() const { return view_; }
    VMC_COCOA_VIEW_CLASS* get() const { return view_; }
    void release() {
        if (view_ != nullptr) view_->release();
        view_ = nullptr;
    }

private:
    VMC_COCOA_VIEW_CLASS* view_;
};
