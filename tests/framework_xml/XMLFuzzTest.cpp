/*
 * Builds pseudo-random texts by joining fragments of markup from a fixed table, and also takes
 * every prefix of one valid document. Each text goes to readAll, which keeps taking "a" or "b"
 * elements from a section, reads each body as int, double and bool, unescapes it, and recurses
 * into the body up to three levels deep. After each section is drained, the test checks that the
 * element count fits the text length and that the text never grew. A fixed seed gives every run
 * the same texts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "framework/xml/TQXMLEscape.h"
#include "framework/xml/TQXMLNode.h"
#include "framework/xml/TQXMLSection.h"

// Random and truncated texts: the reader must answer (true or false) without fault and always finish.
// The sanitizer build turns any out-of-bounds access into a failure.

namespace {

// Partial tags, comment delimiters, references, quotes, a declaration and a single high byte, so
// that random joins land on the reader's boundary cases.
const char* const kPieces[] = {"<",
                               ">",
                               "</",
                               "<!--",
                               "-->",
                               "a",
                               "b",
                               "<a>",
                               "</a>",
                               "<b>",
                               "</b>",
                               "\t",
                               "\n",
                               " ",
                               "1",
                               "-9",
                               "&",
                               "&lt;",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                               "\xff",
                               "/>",
                               "=",
                               "'",
                               "\"",
                               "<!-",
                               "--",
                               "<a",
                               "a>"};

// Each piece is drawn uniformly from the whole table; callers ask for 1 to 60 pieces.
std::string randomText(std::mt19937& random, size_t pieces) {
    // The upper bound of uniform_int_distribution is inclusive, hence size minus one.
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    std::string text;
    for (size_t i = 0; i < pieces; ++i)
        text += kPieces[pick(random)];
    return text;
}

// Takes elements until the reader refuses, descending into what it finds.
void readAll(const std::string& text, int depth) {
    TQXMLSection section(text.c_str(), TQXMLSection::kDropCharacters, TQXMLSection::kDeclaration);
    TQXMLNode node;
    // This is the length before any take. The shortest element, "<a></a>", has 7 characters, so
    // taken × 7 can never exceed it.
    const size_t before = section.getText().size();
    int taken = 0;
    // Because of short-circuiting, "b" is tried only when "a" fails. The 100000 cap ends the loop
    // even if takes kept succeeding.
    while ((section.takeElement("a", &node) || section.takeElement("b", &node)) && taken < 100000) {
        ++taken;
        (void)node.asInt();
        (void)node.asDouble();
        (void)node.asBool();
        (void)TQXMLUnescape(node.getText());
        // Depths run 0 to 3, so a body is re-read at most four levels down.
        if (depth < 3) readAll(node.getText(), depth + 1);
    }
    // Each element taken consumes at least its two tags.
    EXPECT_LE(static_cast<size_t>(taken) * 7, before);
    // Taking only removes text, so what remains is never longer than the start.
    EXPECT_LE(section.getText().size(), before);
}

} // namespace

// round % 60 cycles the length from 1 to 60 pieces, so each length is tried 50 times over 3000
// rounds.
TEST(XMLFuzz, RandomTextsAreReadWithoutFault) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round)
        readAll(randomText(random, 1 + round % 60), 0);
}

// Lengths run from 0 (the empty text) to the whole string, so every cut inside the declaration,
// tags, comment and references is read once.
TEST(XMLFuzz, EveryTruncationOfAValidTextIsReadWithoutFault) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n\t<b>12</b><!-- c -->\n\t<b>"
                             "&lt;x&gt;</b>\n\t<a>3.5</a>\n</a>";
    for (size_t length = 0; length <= text.size(); ++length)
        readAll(text.substr(0, length), 0);
}
