/*
 * Checks the product's page-table lists and the XML built from them. The fixture attaches the
 * effect with no host. `list` asks `getPageTable` for a count and then fills a vector of that
 * size. `generate` runs `TQGeneratePageTableXML` over a `TQEffectPageTableSource`, and `name`
 * reads a parameter's name. The tests compare list contents and sizes, text fragments, the whole
 * text against the fixture file, the effect's own `getPageTableXML` sizing, and the cache file
 * that `TQPageTableFromCache` writes inside a temporary bundle.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/TemporaryFolder.h"
#include "framework/info/TQEffectPageTables.h"
#include "framework/xml/TQPageTableFile.h"
#include "framework/xml/TQPageTables.h"
#include "product/effect/VelmoranMCImpl.h"

// The product's surface lists and the page-table text they give. The whole text is compared with a
// committed fixture; run with VMC_UPDATE_FIXTURES=1 to rewrite it after an intended change.

namespace {

using List = std::vector<int32_t>;

// The identity passed to the generator: two four-character codes and a default-built third member.
const TQPageTableIdentity kIdentity{TQFourCC("tqkm"), TQFourCC("VlMC"), {}};

class ProductPageTables : public ::testing::Test {
protected:
    void SetUp() override { effect.attachHost(nullptr); }

    List list(int32_t kind, int32_t pageSize) {
        // A null buffer returns only the count. A count of zero or less gives an empty vector.
        const int32_t count = effect.getPageTable(kind, pageSize, nullptr);
        List out(static_cast<size_t>(count > 0 ? count : 0));
        // The filling call must return the same count as the sizing call.
        EXPECT_EQ(effect.getPageTable(kind, pageSize, out.data()), count);
        return out;
    }

    std::string generate() {
        TQEffectPageTableSource source(effect);
        std::string text;
        EXPECT_TRUE(TQGeneratePageTableXML(source, kIdentity, text));
        return text;
    }

    std::string name(int32_t index) {
        char buffer[32];
        // The limit is 31 on a 32-byte buffer.
        effect.getParameterName(index, buffer, 31);
        return buffer;
    }

    VelmoranMCImpl effect;
};

} // namespace

TEST_F(ProductPageTables, ProductLists) {
    // The expected panel order of all 30 parameter indices. It is the same for page sizes 1, 3, 12
    // and 30.
    const List order{2,  3,  1,  5,  6,  9,  7,  8,  4,  10, 11, 12, 14, 15, 13,
                     17, 18, 21, 19, 20, 16, 22, 23, 24, 25, 0,  26, 27, 29, 28};
    for (const int32_t pageSize : {1, 3, 12, 30})
        EXPECT_EQ(list(0, pageSize), order) << pageSize;

    // At page size 19, kind 9 gives 76 entries in two halves of 38. Each entry in the second half
    // is the first half's index plus 12, except index 25, which sits at slots 18 and 37 of both
    // halves.
    const List kind9 = list(9, 19);
    ASSERT_EQ(kind9.size(), 76u);
    for (size_t half = 0; half < 2; ++half) {
        const int32_t shift = half == 0 ? 0 : 12;
        const size_t at = half * 38;
        EXPECT_EQ(kind9[at + 0], 2 + shift);
        EXPECT_EQ(kind9[at + 5], 3 + shift);
        EXPECT_EQ(kind9[at + 6], 10 + shift);
        EXPECT_EQ((List{kind9[at + 19], kind9[at + 20], kind9[at + 21], kind9[at + 22]}),
                  (List{5 + shift, 6 + shift, 7 + shift, 8 + shift}));
        EXPECT_EQ(kind9[at + 24], 9 + shift);
        EXPECT_EQ(kind9[at + 25], 10 + shift);
        EXPECT_EQ(kind9[at + 18], 25);
        EXPECT_EQ(kind9[at + 37], 25);
    }
    int32_t empty = 0;
    for (const int32_t entry : kind9)
        empty += entry == -1;
    // -1 marks an empty slot, so only 22 of the 76 entries name a control.
    EXPECT_EQ(empty, 76 - 22);

    const List kind11 = list(11, 24);
    ASSERT_EQ(kind11.size(), 96u);
    // Kind 11 repeats each index twice and then leaves a -1, starting at parameter 0 and ending at
    // 23.
    EXPECT_EQ((List(kind11.begin(), kind11.begin() + 6)), (List{0, 0, -1, 6, 6, -1}));
    EXPECT_EQ((List(kind11.end() - 6, kind11.end())), (List{22, 22, -1, 23, 23, -1}));
    const List kind14 = list(14, 96);
    ASSERT_EQ(kind14.size(), 96u);
    EXPECT_EQ((List(kind14.begin(), kind14.begin() + 6)), (List{2, -1, -1, -1, -1, -1}));
    EXPECT_EQ((List(kind14.end() - 6, kind14.end())), (List{18, 18, -1, 14, -1, -1}));

    // These kind and page-size pairs are not provided; each answers 0 entries.
    for (const auto& [kind, pageSize] :
         {std::pair{0, 5}, {0, 16}, {4, 12}, {9, 20}, {11, 8}, {13, 72}, {14, 24}})
        EXPECT_EQ(effect.getPageTable(kind, pageSize, nullptr), 0) << kind << " " << pageSize;
}

TEST_F(ProductPageTables, WholeTextMatchesTheFixture) {
    const std::string text = generate();
    if (std::getenv("VMC_UPDATE_FIXTURES") != nullptr) {
        // Binary mode writes the text byte for byte, so the later comparison sees it unchanged.
        std::ofstream(VMC_PAGETABLE_FIXTURE, std::ios::binary) << text;
        GTEST_SKIP() << "fixture rewritten";
    }
    EXPECT_EQ(text, readTextFile(VMC_PAGETABLE_FIXTURE));
}

TEST_F(ProductPageTables, TablesThatAreWrittenAndLeftOut) {
    const std::string text = generate();
    // These types must appear as opening `PageTable` tags. The second list must not appear as any
    // type attribute.
    for (const char* type : {"DgCP", "FrTL", "HgTL", "MkTL", "PgTL", "Av48", "Av81", "Av18"})
        EXPECT_NE(text.find(std::string("<PageTable type='") + type + "'"), std::string::npos) << type;
    for (const char* type : {"BkCS", "BkSF", "DgEQ", "DgGT", "PcTL", "Av46"})
        EXPECT_EQ(text.find(std::string("type='") + type + "'"), std::string::npos) << type;
    for (const char* pageSize : {"1", "5", "6", "8", "16"})
        EXPECT_NE(text.find(std::string("<PageTable type='PgTL' pgsz='") + pageSize + "'>"),
                  std::string::npos);
}

TEST_F(ProductPageTables, PageSizeOneHoldsOneControlPerPageInPanelOrder) {
    const std::string text = generate();
    const auto start = text.find("<PageTable type='PgTL' pgsz='1'>");
    // The section runs from the page-size-1 table to the first closing tag after it.
    const auto end = text.find("</PageTable>", start);
    const std::string table = text.substr(start, end - start);
    // There are 30 pages at one control per page, matching the 30 entries of the order list.
    EXPECT_NE(table.find("<Page num='30'>"), std::string::npos);
    EXPECT_EQ(table.find("<Page num='31'>"), std::string::npos);
    const auto firstID = table.find("<ID>");
    // The first ID is parameter 2, which is first in the panel order.
    EXPECT_EQ(table.substr(firstID, 4 + name(2).size() + 5), "<ID>" + name(2) + "</ID>");
    EXPECT_EQ(name(2), "Optical Threshold 1");
}

TEST_F(ProductPageTables, DiscreteControlsAreTheSteppedOnesAndTheMasterBypass) {
    const std::string text = generate();
    const auto start = text.find("<DiscCtrls>");
    const std::string disc = text.substr(start, text.find("</DiscCtrls>") - start);
    for (int32_t i = 0; i < effect.getNumParameters(); ++i) {
        const bool listed = disc.find("<CtrlID>" + name(i) + "</CtrlID>") != std::string::npos;
        // A control is listed as discrete exactly when it has two or more steps.
        EXPECT_EQ(listed, effect.getParameterSteps(i) >= 2) << name(i);
    }
    EXPECT_NE(disc.find("<CtrlID>Master Bypass</CtrlID>"), std::string::npos);
    EXPECT_EQ(disc.find("Mix"), std::string::npos);
}

TEST_F(ProductPageTables, HardwireBypassNameVariations) {
    const std::string text = generate();
    // The exact indented block gives the short names for page sizes 6, 3 and 1.
    EXPECT_NE(text.find("\t\t<Ctrl ID='Hardwire Bypass'>\n"
                        "\t\t\t<name typ='PgTL' sz='6'>Bypass</name>\n"
                        "\t\t\t<name typ='PgTL' sz='3'>Byp</name>\n"
                        "\t\t\t<name typ='PgTL' sz='1'>By</name>\n"
                        "\t\t</Ctrl>\n"),
              std::string::npos);
}

TEST_F(ProductPageTables, EffectAnswersTheTextWithoutABundle) {
    // A test binary is no bundle: no cache file, the text straight from the generator.
    char path[64];
    effect.getBundlePath(path, 63);
    ASSERT_STREQ(path, "");
    const std::string fixture = readTextFile(VMC_PAGETABLE_FIXTURE);
    const int32_t size = effect.getPageTableXML(nullptr, 0);
    // The size includes the terminating null, one more than the fixture text.
    ASSERT_EQ(size, static_cast<int32_t>(fixture.size()) + 1);
    std::vector<char> buffer(static_cast<size_t>(size));
    ASSERT_EQ(effect.getPageTableXML(buffer.data(), size), size);
    EXPECT_EQ(std::string(buffer.data()), fixture);
    // A buffer one byte short gets nothing, and 0 is returned.
    EXPECT_EQ(effect.getPageTableXML(buffer.data(), size - 1), 0);
}

TEST_F(ProductPageTables, CacheFileInTheBundleResources) {
    const TemporaryFolder temporary("vmc-bundle");
    const std::string bundle = temporary.path() + "/VelmoranMC.component";
    // Builds the `Contents/Resources` folders that the cache path points into.
    for (const std::string& folder : {bundle, bundle + "/Contents", bundle + "/Contents/Resources"})
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string cache = TQPageTableCachePath(bundle, "VelmoranMC");
    TQEffectPageTableSource source(effect);
    int generated = 0;
    // `ask` wraps the cache lookup, and its generator counts how often the text has to be built.
    const auto ask = [&](char* buffer, int32_t size) {
        return TQPageTableFromCache(
            cache,
            [&](std::string& text) {
                ++generated;
                return TQGeneratePageTableXML(source, kIdentity, text);
            },
            buffer, size);
    };
    const int32_t size = ask(nullptr, 0);
    // After the first call, the cache file holds the fixture text plus its null terminator.
    EXPECT_EQ(readTextFile(cache), readTextFile(VMC_PAGETABLE_FIXTURE) + '\0');
    EXPECT_EQ(ask(nullptr, 0), size);
    std::vector<char> buffer(static_cast<size_t>(size));
    EXPECT_EQ(ask(buffer.data(), size), size);
    EXPECT_EQ(std::string(buffer.data()) + '\0', readTextFile(cache));
    // Only the first call ran the generator; the later calls were answered from the cache file.
    EXPECT_EQ(generated, 1);
}
