/*
 * Opens the built product through the component registry as a host would, reads its Cocoa UI
 * property, and uses the bundle location and class name it gives to create a view factory. The
 * factory's view is checked for size and ownership, and its PNG rendering for pixel dimensions,
 * including refusals for scales that make no sense. A second test feeds factory creation bad
 * locations and class names and expects no factory for any of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "audiounit/ProductUnit.h"
#include "corefoundation/CFTestHelpers.h"
#include "sdk/appkit/AKCocoaViewFactory.h"
#include "sdk/audiounit/AudioComponentRegistry.h"
#include "sdk/audiounit/AudioUnit.h"

namespace {

// The product from the built bundle, as a host opens it.
class BundleFactory : public ::testing::Test {
protected:
    void SetUp() override {
        AudioComponent component = productComponent();
        ASSERT_NE(component, nullptr);
        ASSERT_EQ(AudioComponentInstanceNew(component, &unit), noErr);
        UInt32 size = sizeof info;
        // The view info is zeroed at declaration, so if SetUp stops early, TearDown only releases
        // fields that were filled in.
        ASSERT_EQ(
            AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, &size),
            noErr);
    }
    void TearDown() override {
        if (info.mCocoaAUViewBundleLocation != nullptr) CFRelease(info.mCocoaAUViewBundleLocation);
        // Only the first class name is released, because that is the only entry these tests read.
        if (info.mCocoaAUViewClass[0] != nullptr) CFRelease(info.mCocoaAUViewClass[0]);
        if (unit != nullptr) AudioComponentInstanceDispose(unit);
    }

    AudioUnit unit = nullptr;
    AudioUnitCocoaViewInfo info{};
};

TEST_F(BundleFactory, TheCocoaViewPropertyLeadsToAFactoryWhoseViewDrawsThePanel) {
    AUCocoaUIBase* factory = AKCreateViewFactory(info.mCocoaAUViewBundleLocation, info.mCocoaAUViewClass[0]);
    ASSERT_NE(factory, nullptr) << toStdString(info.mCocoaAUViewClass[0]);
    EXPECT_EQ(factory->interfaceVersion(), 0u);
    EXPECT_EQ(toStdString(factory->description()), "Cocoa View");

    NSView* view = factory->uiViewForAudioUnit(unit, {0, 0}, 0);
    ASSERT_NE(view, nullptr);
    // The caller holds the only reference to the view, released at the end of the test, and the
    // view is not yet in any window.
    EXPECT_EQ(view->retainCount(), 1);
    EXPECT_EQ(view->window(), 0u);
    const NSSize size = view->frame().size;
    EXPECT_EQ(size.width, 1024);
    EXPECT_GT(size.height, 48); // the panel between toolbar and information bar

    CFDataRef png = view->copyPNGRepresentation(2.0);
    ASSERT_NE(png, nullptr);
    // A PNG needs at least 24 bytes to reach past the header's height field, which ends at byte
    // 24.
    ASSERT_GE(CFDataGetLength(png), 24);
    const UInt8* bytes = CFDataGetBytePtr(png);
    // Reads a big-endian 32-bit word, the byte order PNG uses for its header fields.
    const auto word = [bytes](int at) {
        return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
               (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
    };
    // The PNG header stores width at byte 16 and height at byte 20; at scale 2 each is twice the
    // size in points, for example 1024 points wide gives 2048 pixels.
    EXPECT_EQ(word(16), static_cast<uint32_t>(2 * size.width));
    EXPECT_EQ(word(20), static_cast<uint32_t>(2 * size.height));
    CFRelease(png);
    // Pictures are bounded: no picture for a scale that makes no sense.
    for (double scale : {0.0, -1.0, 1e9})
        EXPECT_EQ(view->copyPNGRepresentation(scale), nullptr) << scale;

    view->release();
    factory->release();
}

TEST_F(BundleFactory, FactoriesAreLookedUpOnlyByPlainClassNamesInRealBundles) {
    // The length 24 is the exact byte count of the path string, which is not read beyond that
    // length.
    CFURLRef notABundle = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>("/nonexistent/x.component"), 24, true);
    const struct {
        CFURLRef location;
        CFStringRef className;
    } refused[] = {
        {info.mCocoaAUViewBundleLocation, CFSTR("NoSuchFactory")},
        {info.mCocoaAUViewBundleLocation, CFSTR("../../evil")},
        {info.mCocoaAUViewBundleLocation, CFSTR("")},
        {info.mCocoaAUViewBundleLocation, nullptr},
        {notABundle, info.mCocoaAUViewClass[0]},
        {nullptr, info.mCocoaAUViewClass[0]},
    };
    // Every request must fail, whether the class is unknown, has path parts, is empty or null, or
    // the location is not a bundle or is null.
    for (const auto& request : refused)
        EXPECT_EQ(AKCreateViewFactory(request.location, request.className), nullptr)
            << toStdString(request.className);
    CFRelease(notABundle);
}

} // namespace
