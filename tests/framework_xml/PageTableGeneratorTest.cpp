/*
 * Tests the XML page table generator against the fake source. It covers cutting a plain control
 * list into pages, deriving lists a kind or page size lacks, laying out cell triples of knob,
 * in/out and select buttons, listing shortened names, and the plugin and editor sections. In the
 * lists here -1 is an empty slot, and the index one past the last parameter is the master bypass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakePageTableSource.h"
#include "framework/xml/TQPageTables.h"

namespace {

using List = std::vector<int32_t>;

// Parameters: 0 continuous, 1 a two-way switch, 2 three steps; control 3 is the master bypass.
FakePageTableSource makeSource() {
    FakePageTableSource source;
    // Gain has one step, so it is continuous; Mode has two and Drive three. Drive's & and quotes
    // check XML escaping. With the default bypass, control 3 is the master bypass.
    source.parameters = {{"Gain\nGn", 1}, {"Mode", 2}, {"Drive & 'Heat'\nDrive", 3}};
    return source;
}

std::string generate(FakePageTableSource& source, const TQPageTableIdentity& identity = {0, 0, {}}) {
    std::string text;
    EXPECT_TRUE(TQGeneratePageTableXML(source, identity, text));
    return text;
}

// From the line that holds `first` through the end of the line that holds `last`.
std::string excerpt(const std::string& text, const std::string& first, const std::string& last) {
    // A marker instead of an empty string names the missing piece in the failure output.
    auto start = text.find(first);
    if (start == std::string::npos) return "(missing " + first + ")";
    // When first is on the opening line, rfind gives npos, and npos + 1 wraps to 0, the start of
    // the text.
    start = text.rfind('\n', start) + 1;
    const auto end = text.find(last, start);
    if (end == std::string::npos) return "(missing " + last + ")";
    return text.substr(start, text.find('\n', end) + 1 - start);
}

} // namespace

TEST(PageTableGenerator, PlainTableIsCutIntoPages) {
    FakePageTableSource source = makeSource();
    source.lists[{0, 16}] = {1, -1, 3, 0, 2};
    // Both tables come from the size-16 list, as 1 and 8 divide 16. Size 1 puts each entry on its
    // own page, size 8 puts all five on one page, -1 becomes a blank ID and 3 becomes Master
    // Bypass.
    const std::string text = generate(source);
    EXPECT_EQ(excerpt(text, "<PageTable type='PgTL' pgsz='1'>", "</PageTable>"),
              "\t\t\t<PageTable type='PgTL' pgsz='1'>\n"
              "\t\t\t\t<Page num='1'>\n\t\t\t\t\t<ID>Mode</ID>\n\t\t\t\t</Page>\n"
              "\t\t\t\t<Page num='2'>\n\t\t\t\t\t<ID> </ID>\n\t\t\t\t</Page>\n"
              "\t\t\t\t<Page num='3'>\n\t\t\t\t\t<ID>Master Bypass</ID>\n\t\t\t\t</Page>\n"
              "\t\t\t\t<Page num='4'>\n\t\t\t\t\t<ID>Gain</ID>\n\t\t\t\t</Page>\n"
              "\t\t\t\t<Page num='5'>\n\t\t\t\t\t<ID>Drive &amp; &apos;Heat&apos;</ID>\n\t\t\t\t</Page>\n"
              "\t\t\t</PageTable>\n");
    EXPECT_EQ(excerpt(text, "<PageTable type='HgTL' pgsz='8'>", "</PageTable>"),
              "\t\t\t<PageTable type='HgTL' pgsz='8'>\n"
              "\t\t\t\t<Page num='1'>\n"
              "\t\t\t\t\t<ID>Mode</ID>\n\t\t\t\t\t<ID> </ID>\n\t\t\t\t\t<ID>Master Bypass</ID>\n"
              "\t\t\t\t\t<ID>Gain</ID>\n\t\t\t\t\t<ID>Drive &amp; &apos;Heat&apos;</ID>\n"
              "\t\t\t\t</Page>\n"
              "\t\t\t</PageTable>\n");
}

TEST(PageTableGenerator, MasterBypassOnlyWhenTheEffectHasNone) {
    FakePageTableSource source = makeSource();
    source.masterBypass = false;
    // With no master bypass, index 3 names nothing and becomes a blank ID on page 1, followed by
    // Mode on page 2.
    source.lists[{0, 1}] = {3, 1};
    const std::string text = generate(source);
    EXPECT_EQ(text.find("Master Bypass"), std::string::npos);
    EXPECT_NE(
        text.find("\t\t\t\t\t<ID> </ID>\n\t\t\t\t</Page>\n\t\t\t\t<Page num='2'>\n\t\t\t\t\t<ID>Mode</ID>"),
        std::string::npos);
}

TEST(PageTableGenerator, MissingListsAreDerivedFromTheOnesThatExist) {
    FakePageTableSource source = makeSource();
    source.lists[{0, 4}] = {0, 1, 2, 3};
    source.lists[{9, 3}] = {0, 1, 2, 1, 0};
    source.lists[{11, 24}] = {0, 1, -1, 2, -1, -1, -2, -1, 1};

    struct Case {
        int32_t kind;
        int32_t pageSize;
        List expected;
    };
    // Kind 0 is taken from the size-4 list when the asked size divides 4 or is a multiple of it; 3
    // is neither. For kinds 1 and 2 each plain entry becomes a pair: Mode, two-step, and the
    // bypass repeat, while Gain and Drive get -1.
    const Case cases[] = {
        {0, 4, {0, 1, 2, 3}},
        {0, 8, {0, 1, 2, 3}},               // from a page size that divides it
        {0, 2, {0, 1, 2, 3}},               // from a multiple
        {0, 3, {}},                         // neither
        {1, 8, {0, -1, 1, 1, 2, -1, 3, 3}}, // pairs: two-way switches twice
        {1, 7, {}},
        {2, 8, {0, -1, 1, 1, 2, -1, 3, 3}},
        {6, 4, {0, 1, 2, 3}},
        {7, 8, {0, 1, 2, 3}},
        {9, 5, {0, 1, 2, -1, -1, 1, 0}}, // each smaller page fills one page
        {10, 5, {}},
        {12, 24, {0, 1, -1, 2, -1, -1, -2, -1, 1}}, // one column of eight rows becomes one row of eight
        {3, 4, {}},
        {4, 12, {}},
        {5, 16, {}},
        {13, 72, {}},
        {14, 96, {}},
    };
    // Kind 9 at size 5 re-cuts the size-3 pages [0,1,2] and [1,0]. The first is padded with two -1
    // to fill 5; the last stays short, giving 0,1,2,-1,-1,1,0.
    for (const Case& c : cases)
        EXPECT_EQ(TQPageTableList(source, c.kind, c.pageSize), c.expected)
            << "kind " << c.kind << " page size " << c.pageSize;

    source.lists.erase({11, 24});
    // With no cell list, the plain list is spread one control per triple, knob first and the other
    // two slots -1. The bypass, 3 in the plain list, becomes -2, the cell code for the bypass.
    EXPECT_EQ(TQPageTableList(source, 11, 24), (List{0, -1, -1, 1, -1, -1, 2, -1, -1, -2, -1, -1}))
        << "from the plain list, one control per cell";
}

TEST(PageTableGenerator, CellTablesRunDownEachColumnAndBreakPages) {
    FakePageTableSource source = makeSource();
    List cells;
    for (int32_t cell = 0; cell < 9; ++cell) {
        // Cell 0 has Drive as knob, the master bypass (-2) as in/out button and no select button.
        // Each other cell c has knob c % 3, no in/out button and Mode as select button.
        const List triple = cell == 0 ? List{2, -2, -1} : List{cell % 3, -1, 1};
        cells.insert(cells.end(), triple.begin(), triple.end());
    }
    source.lists[{11, 24}] = cells;
    const std::string text = generate(source);

    const std::string av81 = excerpt(text, "<PageTable type='Av81' pgsz='24'>", "</PageTable>");
    // Page size 24 holds 8 triples, so cells 0 to 7 run down column 1 as rows 1 to 8. Cell 8, with
    // knob 8 % 3 = 2, Drive, opens page 2.
    EXPECT_NE(av81.find("\t\t\t\t<Page num='1'>\n\t\t\t\t\t<Cell row='1' col='1' knobID=\"Drive &amp; "
                        "&apos;Heat&apos;\" inOutButtonID=\"Master Bypass\" selectButtonID=\"\"/>\n"),
              std::string::npos)
        << av81;
    EXPECT_NE(av81.find("<Cell row='8' col='1' knobID=\"Mode\" inOutButtonID=\"\" selectButtonID=\"Mode\"/>\n"
                        "\t\t\t\t</Page>\n\t\t\t\t<Page num='2'>\n\t\t\t\t\t<Cell row='1' col='1' "
                        "knobID=\"Drive &amp; &apos;Heat&apos;\""),
              std::string::npos)
        << av81;

    // The transposed table: eight columns of one row.
    const std::string av18 = excerpt(text, "<PageTable type='Av18' pgsz='24'>", "</PageTable>");
    // In Av18 the same cells run across: cell 7, with knob 7 % 3 = 1, Mode, sits at row 1, column
    // 8.
    EXPECT_NE(av18.find("<Cell row='1' col='8' knobID=\"Mode\""), std::string::npos) << av18;
    const std::string tail = "\t\t\t\t</Page>\n\t\t\t</PageTable>\n";
    EXPECT_TRUE(av18.ends_with(tail)) << av18;
}

TEST(PageTableGenerator, NameVariationsListEveryShorterForm) {
    FakePageTableSource source;
    source.parameters = {{"Hardwire Bypass\nBypass\nByp", 2}, {"Mx", 1}, {"Mode", 2}};
    source.lists[{0, 1}] = {0};
    const std::string text = generate(source);
    // Shorter forms appear at the sizes where the name changes: Bypass at 6, Byp at 3 and By at 1.
    EXPECT_EQ(excerpt(text, "<Ctrl ID='Hardwire Bypass'>", "</Ctrl>"),
              "\t\t<Ctrl ID='Hardwire Bypass'>\n"
              "\t\t\t<name typ='PgTL' sz='6'>Bypass</name>\n"
              "\t\t\t<name typ='PgTL' sz='3'>Byp</name>\n"
              "\t\t\t<name typ='PgTL' sz='1'>By</name>\n"
              "\t\t</Ctrl>\n");
    EXPECT_EQ(text.find("<Ctrl ID='Mx'>"), std::string::npos) << "a name that never changes above length 1";
    EXPECT_EQ(excerpt(text, "<Ctrl ID='Mode'>", "</Ctrl>"), "\t\t<Ctrl ID='Mode'>\n"
                                                            "\t\t\t<name typ='PgTL' sz='3'>Mod</name>\n"
                                                            "\t\t\t<name typ='PgTL' sz='1'>Mo</name>\n"
                                                            "\t\t</Ctrl>\n");
    EXPECT_NE(
        text.find("\t\t<Ctrl ID='Master Bypass'>\n\t\t\t<name typ='PgTL' sz='8'>Mstr Byp</name>\n"
                  "\t\t\t<name typ='PgTL' sz='4'>MByp</name>\n\t\t\t<name typ='PgTL' sz='3'>MBy</name>\n"
                  "\t\t\t<name typ='PgTL' sz='1'>MB</name>\n\t\t</Ctrl>\n"),
        std::string::npos);
}

TEST(PageTableGenerator, FrameAndDiscreteControls) {
    FakePageTableSource source = makeSource();
    source.lists[{0, 1}] = {0};
    const TQPageTableIdentity identity{
        0x746B6D71 /* tkmq */, 0x50726F64 /* Prod */, {{0x41424344, "Big & Loud", 6}}};
    const std::string text = generate(source, identity);
    const std::string head = "<?xml version='1.0' encoding='US-ASCII' standalone='yes'?>\n"
                             "<PageTables vers='2.0.7.0'>\n"
                             "\t<PageTableLayouts>\n"
                             "\t\t<Plugin manID='tkmq' prodID='Prod' plugID='ABCD'>\n"
                             "\t\t\t<Desc>Big &amp; Loud</Desc>\n"
                             "\t\t\t<Layout>PageTable 1</Layout>\n"
                             "\t\t</Plugin>\n"
                             "\t\t<PTLayout name='PageTable 1'>\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The discrete controls are Mode, Drive and the master bypass; Gain, continuous, is left out.
    EXPECT_EQ(excerpt(text, "<Editor vers='1.0.0.0'>", "</PageTables>"),
              "\t<Editor vers='1.0.0.0'>\n"
              "\t\t<PluginList>\n"
              "\t\t\t<TDM>\n"
              "\t\t\t\t<PluginID manID='tkmq' prodID='Prod' plugID='ABCD'>\n"
              "\t\t\t\t\t<MenuStr>TDM: Big &amp; Loud</MenuStr>\n"
              "\t\t\t\t</PluginID>\n"
              "\t\t\t</TDM>\n"
              "\t\t\t<RTAS>\n"
              "\t\t\t</RTAS>\n"
              "\t\t</PluginList>\n"
              "\t\t<DiscCtrls>\n"
              "\t\t\t<CtrlID>Mode</CtrlID>\n"
              "\t\t\t<CtrlID>Drive &amp; &apos;Heat&apos;</CtrlID>\n"
              "\t\t\t<CtrlID>Master Bypass</CtrlID>\n"
              "\t\t</DiscCtrls>\n"
              "\t</Editor>\n"
              "</PageTables>\n");
}

TEST(PageTableGenerator, NoListAtAllGeneratesNothing) {
    FakePageTableSource source = makeSource();
    source.lists[{3, 16}] = {}; // an empty answer is no list
    std::string text = "stale";
    // An empty list counts as no list, so the generator fails and clears the stale text instead of
    // leaving it.
    EXPECT_FALSE(TQGeneratePageTableXML(source, {0, 0, {}}, text));
    EXPECT_TRUE(text.empty());
}
