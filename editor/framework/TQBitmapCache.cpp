#include "editor/framework/TQBitmapCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "framework/base/TQBlockMeans.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/platform/iplatformbitmap.h"
#include "vstgui/lib/platform/platformfactory.h"

namespace TQEditorHelpers {
namespace {

// Largest image file read into memory; anything bigger is not an editor image.
constexpr int64_t kMaxImageFileBytes = 64 * 1024 * 1024;

// A cached image, whose resolutions the cache changes as scales are shown.
class CachedBitmap : public VSTGUI::CBitmap {
public:
    explicit CachedBitmap(const VSTGUI::PlatformBitmapPtr& image) : CBitmap(image) {}
    // The first is the one copies and tints are made from.
    void setImages(std::vector<VSTGUI::PlatformBitmapPtr> images) {
        if (!images.empty()) bitmaps = std::move(images);
    }
};

std::map<TQBitmapSource, CachedBitmap*>& cache() {
    static auto* entries = new std::map<TQBitmapSource, CachedBitmap*>;
    return *entries;
}
std::atomic<int32_t> entryCount{0};

std::vector<std::string>& unreadableFiles() {
    static std::vector<std::string> names;
    return names;
}
std::string& resourceFolder() {
    static auto* folder = new std::string;
    return *folder;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int64_t size = fileSize(path.c_str());
    if (size <= 0 || size > kMaxImageFileBytes) return bytes;
    FILE* file = openFile(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    bytes.resize(static_cast<size_t>(size));
    const size_t got = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    bytes.resize(got);
    return bytes;
}

std::vector<double>& preparedScales() {
    static auto* scales = new std::vector<double>;
    return *scales;
}

bool wholeReduction(double from, double to) {
    const double ratio = from / to;
    const auto factor = std::lround(ratio);
    return factor >= 2 && factor <= 8 && std::abs(ratio - static_cast<double>(factor)) <= 1e-9;
}

// Whether every scale shown so far is one pixel per point or a whole reduction of it.
bool onlyOnePixelPerPointOrLess() {
    const auto& scales = preparedScales();
    return !scales.empty() && std::all_of(scales.begin(), scales.end(), [](double scale) {
        return scale == 1.0 || wholeReduction(1.0, scale);
    });
}

VSTGUI::CBitmap* decodeSource(const TQBitmapSource& source) {
    if (source.kind == kTQBitmapFile && !source.name.empty() && source.name.find("..") == std::string::npos) {
        // A 2x image shown at no more than one pixel per point: its copy made with the panel
        // (NAME@1x.png, the same block means) decodes in a quarter of the time.
        const size_t dot = source.name.rfind(".png");
        if (source.resolution == 2 && dot != std::string::npos && dot + 4 == source.name.size() &&
            onlyOnePixelPerPointOrLess()) {
            const std::vector<uint8_t> small =
                readFile(resourceFolder() + source.name.substr(0, dot) + "@1x.png");
            if (VSTGUI::CBitmap* copy = decodePNG(small.data(), static_cast<int64_t>(small.size()), 1))
                return copy;
        }
        const std::vector<uint8_t> bytes = readFile(resourceFolder() + source.name);
        return decodePNG(bytes.data(), static_cast<int64_t>(bytes.size()), source.resolution);
    }
    if (source.kind == kTQBitmapMemory) return decodePNG(source.address, source.byteCount, source.resolution);
    return nullptr;
}

// Adds a copy of the decoded image reduced by a whole factor, each pixel the mean of its block
// (premultiplied, so transparent edges keep their colour).
void addReducedCopy(VSTGUI::CBitmap* bitmap, double pixelsPerPoint) {
    const VSTGUI::PlatformBitmapPtr source = bitmap->getPlatformBitmap();
    if (!source || !(pixelsPerPoint > 0) || !wholeReduction(source->getScaleFactor(), pixelsPerPoint)) return;
    const auto factor = static_cast<int32_t>(std::lround(source->getScaleFactor() / pixelsPerPoint));
    const VSTGUI::CPoint size = source->getSize();
    const auto width = static_cast<int32_t>(size.x);
    const auto height = static_cast<int32_t>(size.y);
    if (width < factor || height < factor || width % factor != 0 || height % factor != 0) return;
    if (bitmap->getBestPlatformBitmapForScaleFactor(pixelsPerPoint)->getScaleFactor() == pixelsPerPoint)
        return;
    VSTGUI::PlatformBitmapPtr reduced =
        VSTGUI::getPlatformFactory().createBitmap(VSTGUI::CPoint(width / factor, height / factor));
    if (!reduced) return;
    {
        auto in = source->lockPixels(true);
        auto out = reduced->lockPixels(true);
        if (!in || !out || in->getPixelFormat() != out->getPixelFormat()) return;
        reduceByBlockMeans(in->getAddress(), in->getBytesPerRow(), width, height, factor, out->getAddress(),
                           out->getBytesPerRow());
    }
    reduced->setScaleFactor(pixelsPerPoint);
    bitmap->addBitmap(reduced);
}

// An image shown only at scales its reduced copies serve keeps only those: a 2x image shown at 1x
// would take four times the memory of its copy. It is decoded again when a scale needs it.
void fitToShownScales(const TQBitmapSource& source, CachedBitmap* bitmap) {
    const double decoded = source.resolution > 0 ? source.resolution : 1;
    VSTGUI::PlatformBitmapPtr full;
    std::vector<VSTGUI::PlatformBitmapPtr> copies;
    for (const auto& image : *bitmap) {
        if (image->getSize().x < 1) return; // an unreadable image: nothing to fit
        if (image->getScaleFactor() == decoded)
            full = image;
        else
            copies.push_back(image);
    }
    const auto& scales = preparedScales();
    bool needsFull = scales.empty();
    for (const double scale : scales) {
        const bool copied = std::any_of(copies.begin(), copies.end(), [scale](const auto& image) {
            return image->getScaleFactor() == scale;
        });
        if (!wholeReduction(decoded, scale) || !copied) needsFull = true;
    }
    if (needsFull && full == nullptr) {
        VSTGUI::CBitmap* again = decodeSource(source);
        if (again == nullptr) return; // gone meanwhile: the copies are drawn scaled
        full = again->getPlatformBitmap();
        again->forget();
    }
    if (!needsFull) full = nullptr;
    std::vector<VSTGUI::PlatformBitmapPtr> images;
    if (full) images.push_back(full);
    images.insert(images.end(), copies.begin(), copies.end());
    bitmap->setImages(std::move(images));
}

} // namespace

TQBitmapSource TQBitmapSource::file(const char* name, int32_t resolution) {
    TQBitmapSource source;
    source.kind = kTQBitmapFile;
    source.name = name != nullptr ? name : "";
    source.resolution = resolution;
    return source;
}

TQBitmapSource TQBitmapSource::memory(const void* address, int64_t byteCount, int32_t resolution) {
    TQBitmapSource source;
    source.kind = kTQBitmapMemory;
    source.address = address;
    source.byteCount = byteCount;
    source.resolution = resolution;
    return source;
}

bool operator<(const TQBitmapSource& a, const TQBitmapSource& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    switch (a.kind) {
    case kTQBitmapResourceNumber:
        if (a.number != b.number) return a.number < b.number;
        break;
    case kTQBitmapFile:
        if (int order = a.name.compare(b.name)) return order < 0;
        break;
    default:
        if (a.address != b.address) return std::less<const void*>()(a.address, b.address);
        if (a.byteCount != b.byteCount) return a.byteCount < b.byteCount;
        break;
    }
    return a.resolution < b.resolution;
}

VSTGUI::CBitmap* decodePNG(const void* bytes, int64_t byteCount, int32_t resolution) {
    if (bytes == nullptr || byteCount <= 0 || byteCount > UINT32_MAX) return nullptr;
    auto platformBitmap =
        VSTGUI::getPlatformFactory().createBitmapFromMemory(bytes, static_cast<uint32_t>(byteCount));
    // Bytes that are no image give a 0 x 0 bitmap, not null.
    if (!platformBitmap || platformBitmap->getSize().x < 1 || platformBitmap->getSize().y < 1) return nullptr;
    platformBitmap->setScaleFactor(resolution > 0 ? resolution : 1);
    return new VSTGUI::CBitmap(platformBitmap);
}

VSTGUI::CBitmap* getBitmap(const TQBitmapSource& source) {
    auto& entries = cache();
    auto found = entries.find(source);
    if (found != entries.end()) {
        found->second->remember();
        return found->second;
    }
    CachedBitmap* bitmap = nullptr;
    if (VSTGUI::CBitmap* decoded = decodeSource(source)) {
        bitmap = new CachedBitmap(decoded->getPlatformBitmap());
        decoded->forget();
    } else {
        // Unreadable: an empty image (0 x 0 pixels) that draws nothing; a bitmap without any
        // platform image would crash the toolkit when drawn.
        bitmap = new CachedBitmap(VSTGUI::getPlatformFactory().createBitmap(VSTGUI::CPoint(0, 0)));
        if (source.kind == kTQBitmapFile) unreadableFiles().push_back(source.name);
    }
    for (const double scale : preparedScales())
        addReducedCopy(bitmap, scale);
    fitToShownScales(source, bitmap);
    entries.emplace(source, bitmap); // the cache's reference
    entryCount.fetch_add(1, std::memory_order_relaxed);
    bitmap->remember(); // the caller's
    return bitmap;
}

VSTGUI::CBitmap* getBitmap(const char* fileName) {
    return getBitmap(TQBitmapSource::file(fileName));
}

void setBitmapResourceFolder(const std::string& folder) {
    resourceFolder() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string bitmapResourceFolder() {
    return resourceFolder();
}

std::vector<std::string> unreadableBitmapFiles() {
    return unreadableFiles();
}

void prepareBitmapsForScale(double pixelsPerPoint) {
    auto& scales = preparedScales();
    if (!(pixelsPerPoint > 0) || std::find(scales.begin(), scales.end(), pixelsPerPoint) != scales.end())
        return;
    scales.push_back(pixelsPerPoint);
    for (auto& [source, bitmap] : cache()) {
        addReducedCopy(bitmap, pixelsPerPoint);
        fitToShownScales(source, bitmap);
    }
}

int32_t cachedBitmapCount() {
    return entryCount.load(std::memory_order_relaxed);
}

void releaseCachedBitmaps() {
    auto& entries = cache();
    for (auto& [source, bitmap] : entries)
        bitmap->forget();
    entries.clear();
    entryCount.store(0, std::memory_order_relaxed);
}

} // namespace TQEditorHelpers
