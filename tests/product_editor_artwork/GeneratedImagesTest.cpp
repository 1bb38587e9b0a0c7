/*
 * Checks the generated panel artwork files against what the editor expects of them, reading each
 * PNG through PngImage at two pixels per point. The list from editorImages drives the size and
 * frame checks, while imageSpec, panelControls, lampPositions and knobBodyRadius supply the
 * geometry the images are tested against. Filmstrip frames are stacked vertically, so frame k of
 * an image with frame height h starts k·h down; frameDifference, darkMarkDegrees and PngImage::at
 * all rely on that layout. The last test paints the plate in memory rather than loading a file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "ArtworkExpectations.h"
#include "PngImage.h"
#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/EffectTexts.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"

using namespace VelmoranMC::PanelArt;

namespace {

// Sums, over one frame's pixels, the gap in alpha-weighted luminance plus the gap in alpha between
// frames a and b, so a change in colour and a change in coverage both count; identical frames give
// 0. frameHeightPixels is in pixels, not points.
double frameDifference(const PngImage& image, int frameHeightPixels, int a, int b) {
    double sum = 0;
    for (int y = 0; y < frameHeightPixels; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const auto p = image.pixel(x, y + a * frameHeightPixels);
            const auto q = image.pixel(x, y + b * frameHeightPixels);
            sum += std::abs(p.luminance() * p.a - q.luminance() * q.a) + std::abs(p.a - q.a);
        }
    return sum;
}

// The direction of the dark mark on a circle about `centre` (points) in one frame, clockwise from the
// top: the circular mean of the directions darker than `threshold`.
double darkMarkDegrees(const PngImage& image, Point centre, double radius, int frame, double frameHeight,
                       double threshold) {
    double x = 0;
    double y = 0;
    // Steps through 3600 directions a tenth of a degree apart, from -180 up to 179.9 degrees.
    for (int tenth = -1800; tenth < 1800; ++tenth) {
        const Point p = onDial(centre, radius, tenth / 10.0);
        // Only samples darker than threshold count, each weighted by how much darker it is, so
        // faint shading near the threshold barely moves the result.
        const double darkness = threshold - image.at(p.x, p.y, frame, frameHeight).luminance();
        if (darkness <= 0) continue;
        // Summing sine and cosine rather than the angles themselves lets a mark straddling ±180
        // average to about 180 instead of 0; putting the sine in x makes atan2 yield degrees
        // clockwise from the top. If nothing is dark, both sums stay zero and the result is 0.
        x += darkness * std::sin(radians(tenth / 10.0));
        y += darkness * std::cos(radians(tenth / 10.0));
    }
    return degrees(std::atan2(x, y));
}

} // namespace

TEST(GeneratedImages, EveryImageTheEditorLoadsHasItsFramesAtTwoPixelsPerPoint) {
    for (const EditorImage& expected : editorImages()) {
        SCOPED_TRACE(expected.file);
        const PngImage image(artworkPath(expected.file));
        ASSERT_TRUE(image.loaded());
        // The frame height is the image height divided by the frame count, so it must divide
        // exactly; MeterVU.png with 91 frames needs a height that is a multiple of 91.
        ASSERT_EQ(image.height() % expected.frames, 0);
        const int frameHeight = image.height() / expected.frames;
        // At two pixels per point, every width and frame height in pixels is even.
        EXPECT_EQ(image.width() % 2, 0);
        EXPECT_EQ(frameHeight % 2, 0);
        // The layout places controls with these sizes: they must be the files' own.
        const ImageSpec& shape = imageSpec(expected.file);
        EXPECT_EQ(shape.frames, expected.frames);
        // imageSpec sizes are in points, so doubling and rounding them must give the file's pixel
        // sizes.
        EXPECT_EQ(image.width(), std::lround(shape.width * 2));
        EXPECT_EQ(frameHeight, std::lround(shape.height * 2));
    }
}

TEST(GeneratedImages, PanelToolbarAndSplashSizes) {
    const PngImage background(artworkPath("Background.png"));
    // 2048 pixels is the 1024-point panel width the other tests use.
    EXPECT_EQ(background.width(), 2048);
    EXPECT_GE(background.height(), 900);
    EXPECT_LE(background.height(), 940);

    // The splash holds the version label at y 410-430 and the reference field at (265,343)-(335,359),
    // and opens centred over the panel.
    const PngImage about(artworkPath("About.png"));
    // The splash must reach the bottom of its version label and the right edge of its reference
    // field, doubled into pixels, yet be no larger than the background so it can open centred over
    // it.
    EXPECT_GE(about.height(), 2 * 430);
    EXPECT_GE(about.width(), 2 * 335);
    EXPECT_LE(about.width(), background.width());
    EXPECT_LE(about.height(), background.height());

    // Icons are checked in pixels: 48 for the single-frame icons and twice that for the two-frame
    // keyInToolbar strip.
    for (const char* icon : {"Mix.png", "SideChain.png"})
        EXPECT_EQ(PngImage(artworkPath(icon)).height(), 48) << icon;
    EXPECT_EQ(PngImage(artworkPath("keyInToolbar.png")).height(), 2 * 48);

    // The Left and Right images of each knob family must share their dimensions.
    for (const char* family : {"KnobSmall3", "KnobSmall6", "KnobMedium6", "KnobMedium24", "KnobBig24"}) {
        const PngImage left(artworkPath(std::string(family) + "Left.png"));
        const PngImage right(artworkPath(std::string(family) + "Right.png"));
        EXPECT_EQ(left.width(), right.width()) << family;
        EXPECT_EQ(left.height(), right.height()) << family;
    }
}

TEST(GeneratedImages, EveryFrameOfAFilmstripShowsSomethingNew) {
    for (const EditorImage& expected : editorImages()) {
        // A single-frame image has no neighbour to compare with.
        if (expected.frames < 2) continue;
        SCOPED_TRACE(expected.file);
        const PngImage image(artworkPath(expected.file));
        const int frameHeight = image.height() / expected.frames;
        // Each frame is compared only with the one before it; 20 is a sum over every pixel of the
        // frame.
        for (int frame = 1; frame < expected.frames; ++frame)
            EXPECT_GT(frameDifference(image, frameHeight, frame - 1, frame), 20.0) << "frame " << frame;
    }
}

TEST(GeneratedImages, ControlsFitThePanelAndOnlyTheModeLampsShareRoomWithTheModeKnob) {
    const PngImage background(artworkPath("Background.png"));
    // The background's height in points, since controls are placed in points.
    const double height = background.height() / 2.0;
    const std::vector<PanelControl> controls = panelControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const Rect r = controlRect(controls[i]);
        EXPECT_GE(r.left, 0) << controls[i].file;
        EXPECT_LE(r.right, 1024) << controls[i].file;
        EXPECT_GE(r.top, 0) << controls[i].file;
        EXPECT_LE(r.bottom, height) << controls[i].file;
        for (size_t j = i + 1; j < controls.size(); ++j) {
            // Only this ordered pair may overlap: the check needs LightsMode.png to come before
            // KnobTiny2.png in panelControls, and every other pair must not intersect.
            const bool modePair = controls[i].file == "LightsMode.png" && controls[j].file == "KnobTiny2.png";
            EXPECT_EQ(r.intersects(controlRect(controls[j])), modePair)
                << controls[i].file << " at " << controls[i].centre.x << "," << controls[i].centre.y
                << " and " << controls[j].file << " at " << controls[j].centre.x << ","
                << controls[j].centre.y;
        }
    }
}

TEST(GeneratedImages, ModeLampsLeaveTheKnobsCornerClear) {
    // The two rectangles overlap; the lamps' image must be empty where the knob sits.
    const PngImage lamps(artworkPath("LightsMode.png"));
    const ImageSpec& shape = imageSpec("LightsMode.png");
    const ImageSpec& knobSpec = imageSpec("KnobTiny2.png");
    // Centres (512, 268) and (512, 280): the knob sits 12 points below the lamps' centre.
    const Rect knob =
        Rect::centred({shape.width / 2, shape.height / 2 + 12}, knobSpec.width, knobSpec.height);
    // Half-point steps visit each pixel once at two pixels per point; rows start at 0 where the
    // knob reaches above the image and end at the lamps image's bottom.
    for (int frame = 0; frame < shape.frames; ++frame)
        for (double y = std::max(knob.top, 0.0); y < shape.height; y += 0.5)
            for (double x = knob.left; x < knob.right; x += 0.5)
                ASSERT_EQ(lamps.at(x, y, frame, shape.height).a, 0.0) << x << "," << y;
}

TEST(GeneratedImages, EachLampFrameLightsItsOwnLamp) {
    for (const char* file : {"LightsTransformer.png", "LightsMeter.png", "LightsMode.png"}) {
        SCOPED_TRACE(file);
        const PngImage image(artworkPath(file));
        const ImageSpec& shape = imageSpec(file);
        // lampPositions gives offsets in points from the image centre, one lamp per frame.
        const std::vector<Point> lamps = lampPositions(file);
        ASSERT_EQ(static_cast<int>(lamps.size()), shape.frames);
        for (int frame = 0; frame < shape.frames; ++frame)
            for (size_t lamp = 0; lamp < lamps.size(); ++lamp) {
                const double luminance = image
                                             .at(shape.width / 2 + lamps[lamp].x,
                                                 shape.height / 2 + lamps[lamp].y, frame, shape.height)
                                             .luminance();
                // Frame k must light lamp k (luminance above 0.7) and leave every other lamp below
                // 0.25.
                if (static_cast<int>(lamp) == frame)
                    EXPECT_GT(luminance, 0.7) << "frame " << frame;
                else
                    EXPECT_LT(luminance, 0.25) << "frame " << frame << " lamp " << lamp;
            }
    }
    // The in/out lamp: lit in its first frame (stage in), dark in its second.
    const PngImage inOut(artworkPath("LightsInOut.png"));
    // Point (9,9) with an 18-point frame height reads pixel (18,18) in frame 0 and pixel (18,54)
    // in frame 1.
    EXPECT_GT(inOut.at(9, 9, 0, 18).luminance(), 0.7);
    EXPECT_LT(inOut.at(9, 9, 1, 18).luminance(), 0.25);
}

TEST(GeneratedImages, MagicEyeClosesAsTheLevelRises) {
    const PngImage eye(artworkPath("MeterEye.png"));
    const ImageSpec& shape = imageSpec("MeterEye.png");
    // Starts high so that frame 0 always passes the non-increasing check.
    int previousShadow = 1 << 30;
    for (int frame = 0; frame < shape.frames; ++frame) {
        int shadow = 0;
        // The right half of the target: the glass's reflection lies over the left.
        for (double degrees = 0; degrees <= 90; degrees += 0.5) {
            // 0 to 90 degrees in half-degree steps gives 181 samples on a circle a quarter of the
            // image width in radius.
            const Point p = onDial({shape.width / 2, shape.height / 2}, shape.width * 0.25, degrees);
            // A sample counts as shadow when its green channel is below 0.2.
            shadow += eye.at(p.x, p.y, frame, shape.height).g < 0.2 ? 1 : 0;
        }
        if (frame == 0) {
            EXPECT_GT(shadow, 80); // wide open: more than 40 degrees each side
        }
        // The shadow may only shrink from frame to frame, and the last frame must have none.
        EXPECT_LE(shadow, previousShadow) << "frame " << frame;
        previousShadow = shadow;
    }
    EXPECT_EQ(previousShadow, 0); // closed
}

TEST(GeneratedImages, KnobPointersTakeTheToolkitsAngleInEveryFrame) {
    for (const char* file :
         {"KnobSmall6Left.png", "KnobSmall6Right.png", "KnobMedium6Left.png", "KnobMedium6Right.png",
          "KnobMedium24Left.png", "KnobMedium24Right.png", "KnobBig24Left.png", "KnobBig24Right.png"}) {
        SCOPED_TRACE(file);
        const PngImage image(artworkPath(file));
        const ImageSpec& shape = imageSpec(file);
        // Files with 24 in the name take a 345-degree range and the others 150, so a 150-degree
        // knob runs from -75 to 75 degrees and a 345-degree one from -172.5 to 172.5; KnobMedium6
        // frame 2 of 6 gives value 0.4, start 165, alpha 105 and -15 degrees.
        const double range = std::string(file).find("24") != std::string::npos ? 345.0 : 150.0;
        // The pointer is looked for at half the knob body's radius.
        const double radius = knobBodyRadius(file) * 0.5;
        for (int frame = 0; frame < shape.frames; ++frame) {
            const double expected =
                toolkitKnobDegrees(range, static_cast<double>(frame) / (shape.frames - 1));
            const double found =
                darkMarkDegrees(image, {shape.width / 2, shape.height / 2}, radius, frame, shape.height, 0.2);
            // remainder folds the difference into -180..180, so 359 against -1 counts as 0; 1.5
            // degrees of slack is allowed.
            EXPECT_NEAR(std::remainder(found - expected, 360.0), 0.0, 1.5) << "frame " << frame;
        }
    }
}

TEST(GeneratedImages, PlateIsMirrorSymmetricWithoutItsLegends) {
    const EffectTexts texts;
    // The plate is painted without legends, so text cannot break the symmetry.
    const auto plate = paintBackground(texts, {.legends = false});
    // This constructor takes its own reference to the painted surface and flushes it before
    // reading.
    const PngImage image(plate->surface());
    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x) {
            const auto left = image.pixel(x, y);
            const auto right = image.pixel(image.width() - 1 - x, y);
            // The mirror of column x is width-1-x; a luminance gap above 0.08 counts as a
            // mismatch.
            const bool differs = std::abs(left.luminance() - right.luminance()) > 0.08;
            // Only the first five mismatches are reported one by one; the total is checked
            // afterwards.
            if (differs && mismatches < 5) ADD_FAILURE() << "first differences at pixel " << x << "," << y;
            mismatches += differs ? 1 : 0;
        }
    EXPECT_EQ(mismatches, 0);
}
