/*
 * Generates the page-table XML for a plug-in into a string. TQGeneratePageTableXML writes the
 * version header and one Plugin entry per variant. It then writes one PageTable for each entry of
 * kTQSurfaceTables whose list from TQPageTableList is not empty, laid out as cells or as a plain
 * list, followed by name variations for every control and an editor section. Writer keeps the
 * source, the output text, and the parameter count and bypass flag read once at construction, and
 * appends tab-indented lines. Output is built in a local string and swapped into out only on
 * success.
 */
#include <cstdio>
#include <string>

#include "framework/xml/TQPageTables.h"
#include "framework/xml/TQXMLEscape.h"

namespace {

// Longest name a surface shows.
constexpr int32_t kNameLength = 31;

class Writer {
public:
    Writer(TQPageTableSource& source, std::string& out)
        : source_(source), out_(out), numParameters_(source.getNumParameters()),
          hasMasterBypass_(source.hasMasterBypass()) {}

    // A control's name at most maxLength characters long.
    std::string name(int32_t control, int32_t maxLength) {
        // The byte past kNameLength is forced to zero, so a name that fills the buffer still ends.
        char buffer[kNameLength + 1] = {};
        source_.getControlName(control, buffer, maxLength);
        buffer[kNameLength] = 0;
        return buffer;
    }

    int32_t controlCount() const { return numParameters_ + (hasMasterBypass_ ? 1 : 0); }

    // The name for a plain-list entry: a parameter, the master bypass (N), else none.
    bool plainEntryName(int32_t entry, std::string& text) {
        // Plain lists name the master bypass by index N, the source's own control numbering;
        // kTQPageTableEmpty and other indices give a blank entry.
        if (entry < 0 || entry >= controlCount()) return false;
        text = name(entry, kNameLength);
        return true;
    }

    std::string cellEntryName(int32_t entry) {
        if (entry >= 0 && entry < numParameters_) return name(entry, kNameLength);
        // Cell lists mark the master bypass with kTQPageTableCellMasterBypass instead, so index N
        // in a cell gives no name.
        if (entry == kTQPageTableCellMasterBypass && hasMasterBypass_)
            return name(numParameters_, kNameLength);
        return "";
    }

    void line(int32_t tabs, const std::string& text) {
        out_.append(static_cast<size_t>(tabs), '\t');
        out_ += text;
        out_ += '\n';
    }

    void plainTable(const TQSurfaceTable& table, const std::vector<int32_t>& list) {
        const int32_t pageSize = table.pageSize;
        line(3, std::string("<PageTable type='") + table.type + "' pgsz='" + std::to_string(pageSize) + "'>");
        const int32_t n = static_cast<int32_t>(list.size());
        for (int32_t k = 0; k < n; ++k) {
            // With pgsz 8 and 10 entries, page 1 holds entries 0 to 7 and page 2 holds entries 8
            // and 9, and page 2 is closed at the last entry.
            if (k % pageSize == 0) line(4, "<Page num='" + std::to_string(k / pageSize + 1) + "'>");
            std::string text;
            if (plainEntryName(list[static_cast<size_t>(k)], text))
                line(5, "<ID>" + TQXMLEscape(text) + "</ID>");
            else
                line(5, "<ID> </ID>");
            if (k == n - 1 || k % pageSize == pageSize - 1) line(4, "</Page>");
        }
        line(3, "</PageTable>");
    }

    void cellTable(const TQSurfaceTable& table, const std::vector<int32_t>& list) {
        line(3, std::string("<PageTable type='") + table.type + "' pgsz='" + std::to_string(table.pageSize) +
                    "'>");
        int32_t entries = static_cast<int32_t>(list.size());
        // Kind 13 stops after 144 entries (48 cells, two pages of 72) and kind 14 after 192 (64
        // cells, two pages of 96); a trailing partial cell is dropped by the division below.
        if (table.kind == 13 && entries > 144) entries = 144;
        if (table.kind == 14 && entries > 192) entries = 192;
        const int32_t cells = entries / 3;
        // These are the same layouts as cellLayout in the list code; rows fill first, then
        // columns.
        int32_t columns = 8, rows = 4;
        if (table.kind == 13) columns = 6;
        if (table.kind == 11) columns = 1, rows = 8;
        if (table.kind == 12) columns = 8, rows = 1;
        int32_t row = 1, column = 1;
        bool pageOpen = false;
        for (int32_t cell = 0; cell < cells; ++cell) {
            const int32_t e = 3 * cell;
            // Each page holds pgsz/3 cells; for kind 11 with pgsz 24, cell 8 (entry 24) starts
            // page 2.
            if (e % table.pageSize == 0) {
                if (pageOpen) line(4, "</Page>");
                line(4, "<Page num='" + std::to_string(e / table.pageSize + 1) + "'>");
                pageOpen = true;
                row = 1;
                column = 1;
            }
            line(5, "<Cell row='" + std::to_string(row) + "' col='" + std::to_string(column) + "' knobID=\"" +
                        TQXMLEscape(cellEntryName(list[static_cast<size_t>(e)])) + "\" inOutButtonID=\"" +
                        TQXMLEscape(cellEntryName(list[static_cast<size_t>(e + 1)])) +
                        "\" selectButtonID=\"" +
                        TQXMLEscape(cellEntryName(list[static_cast<size_t>(e + 2)])) + "\"/>");
            if (++row > rows) {
                row = 1;
                if (++column > columns) {
                    column = 1;
                    // Setting pageOpen to false here stops the next page start from closing this
                    // page a second time.
                    line(4, "</Page>");
                    pageOpen = false;
                }
            }
        }
        // A partly filled last page is closed here.
        if (pageOpen) line(4, "</Page>");
        line(3, "</PageTable>");
    }

    // Every shorter form of a control's name, once each with its length; the last one with size 1.
    void nameVariations(int32_t control) {
        // Walks lengths 30 down to 1. The Ctrl element opens at the first length whose name
        // differs from the full one, and the full name appears only as the Ctrl ID. Each later
        // change writes the previous form, and length 1 writes the last form. A name unchanged
        // down to length 2 gets no element.
        const std::string full = name(control, kNameLength);
        std::string previous = full;
        bool open = false;
        for (int32_t length = kNameLength - 1; length >= 1; --length) {
            const std::string answer = name(control, length);
            if (length >= 2 && answer == previous) continue;
            if (!open) {
                if (length >= 2) {
                    line(2, "<Ctrl ID='" + TQXMLEscape(full) + "'>");
                    open = true;
                }
            } else {
                // sz is the character count of the form written, not the length that was asked
                // for.
                const size_t size = length < 2 ? 1 : previous.size();
                line(3, "<name typ='PgTL' sz='" + std::to_string(size) + "'>" + TQXMLEscape(previous) +
                            "</name>");
            }
            if (length >= 2) previous = answer;
        }
        if (open) line(2, "</Ctrl>");
    }

private:
    TQPageTableSource& source_;
    std::string& out_;
    const int32_t numParameters_;
    const bool hasMasterBypass_;
};

// The code's four bytes, most significant first, become four characters, escaped for XML.
std::string fourCharacters(int32_t code) {
    const uint32_t bits = static_cast<uint32_t>(code);
    const char text[5] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                          static_cast<char>(bits >> 8), static_cast<char>(bits), 0};
    return TQXMLEscape(text);
}

// Unknown kinds give an empty word, leaving just ': ' before the name.
const char* variantWord(int32_t kind) {
    switch (kind) {
    case 8:
        return "HDX";
    case 6:
        return "TDM";
    case 7:
        return "Native";
    case 4:
        return "RTAS";
    default:
        return "";
    }
}

} // namespace

bool TQGeneratePageTableXML(TQPageTableSource& source, const TQPageTableIdentity& identity,
                            std::string& out) {
    // out is cleared first and receives text only on success, so a false answer leaves it empty.
    out.clear();
    std::string text;
    Writer writer(source, text);
    const TQVersion version = source.getVersion();
    const std::string ids = "manID='" + fourCharacters(identity.manufacturerID) + "' prodID='" +
                            fourCharacters(identity.productID) + "' plugID='";

    writer.line(0, "<?xml version='1.0' encoding='US-ASCII' standalone='yes'?>");
    writer.line(0, "<PageTables vers='" + std::to_string(version.major) + "." +
                       std::to_string(version.minor) + "." + std::to_string(version.bugfix) + ".0'>");
    writer.line(1, "<PageTableLayouts>");
    for (const TQPageTableVariant& variant : identity.variants) {
        writer.line(2, "<Plugin " + ids + fourCharacters(variant.pluginID) + "'>");
        writer.line(3, "<Desc>" + TQXMLEscape(variant.name) + "</Desc>");
        writer.line(3, "<Layout>PageTable 1</Layout>");
        writer.line(2, "</Plugin>");
    }
    writer.line(2, "<PTLayout name='PageTable 1'>");
    bool anyTable = false;
    for (const TQSurfaceTable& table : kTQSurfaceTables) {
        const std::vector<int32_t> list = TQPageTableList(source, table.kind, table.pageSize);
        if (list.empty()) continue;
        anyTable = true;
        if (TQIsCellKind(table.kind))
            writer.cellTable(table, list);
        else
            writer.plainTable(table, list);
    }
    // With no table to show, no XML is returned at all.
    if (!anyTable) return false;
    writer.line(2, "</PTLayout>");
    writer.line(1, "</PageTableLayouts>");

    writer.line(1, "<ControlNamesVariations>");
    for (int32_t control = 0; control < writer.controlCount(); ++control)
        writer.nameVariations(control);
    writer.line(1, "</ControlNamesVariations>");

    writer.line(1, "<Editor vers='1.0.0.0'>");
    writer.line(2, "<PluginList>");
    // Lists the variants of either kind in their order in identity.variants; variants of kinds
    // other than 4, 6, 7 and 8 appear in the layouts but in neither list.
    const auto pluginIDs = [&](int32_t kindA, int32_t kindB) {
        for (const TQPageTableVariant& variant : identity.variants) {
            if (variant.kind != kindA && variant.kind != kindB) continue;
            writer.line(4, "<PluginID " + ids + fourCharacters(variant.pluginID) + "'>");
            writer.line(5, std::string("<MenuStr>") + variantWord(variant.kind) + ": " +
                               TQXMLEscape(variant.name) + "</MenuStr>");
            writer.line(4, "</PluginID>");
        }
    };
    writer.line(3, "<TDM>");
    // HDX and TDM variants go under TDM; Native and RTAS variants go under RTAS.
    pluginIDs(8, 6);
    writer.line(3, "</TDM>");
    writer.line(3, "<RTAS>");
    pluginIDs(7, 4);
    writer.line(3, "</RTAS>");
    writer.line(2, "</PluginList>");
    writer.line(2, "<DiscCtrls>");
    const int32_t n = source.getNumParameters();
    for (int32_t control = 0; control < writer.controlCount(); ++control) {
        // Continuous parameters, those under two steps, are skipped; the master bypass, control N,
        // is listed whenever it exists.
        if (control < n && source.getParameterSteps(control) < 2) continue;
        writer.line(3, "<CtrlID>" + TQXMLEscape(writer.name(control, kNameLength)) + "</CtrlID>");
    }
    writer.line(2, "</DiscCtrls>");
    writer.line(1, "</Editor>");
    writer.line(0, "</PageTables>");
    out.swap(text);
    return true;
}
