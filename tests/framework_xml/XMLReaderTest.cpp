/*
 * Pins down the reader's behaviour. A section is built from text with the listed characters
 * dropped and the declaration removed, takeElement takes the element at the front only, and a node
 * reads its body as bool, double or int. A failed take leaves the text untouched, and shapes the
 * writer never produces are refused. The escape helpers are checked on the five predefined
 * references.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/xml/TQXMLEscape.h"
#include "framework/xml/TQXMLNode.h"
#include "framework/xml/TQXMLSection.h"

namespace {

// Uses the same options as the fuzz tests, so both exercise one reading mode.
TQXMLSection section(const char* text) {
    return TQXMLSection(text, TQXMLSection::kDropCharacters, TQXMLSection::kDeclaration);
}

// Sets the text directly, so value readings see exactly these characters, with nothing removed by
// a section.
TQXMLNode node(const std::string& text) {
    TQXMLNode n;
    n.setText(text);
    return n;
}

} // namespace

// The second take succeeds only because the first has removed "a" from the front; afterwards
// nothing remains.
TEST(XMLReader, ElementsAreTakenInTheOrderTheyStand) {
    TQXMLSection inOrder = section("<a>1</a><b>x</b>");
    TQXMLNode a, b;
    EXPECT_TRUE(inOrder.takeElement("a", &a));
    EXPECT_TRUE(inOrder.takeElement("b", &b));
    EXPECT_STREQ(a.getText(), "1");
    EXPECT_STREQ(b.getText(), "x");
    EXPECT_TRUE(inOrder.isEmpty());

    TQXMLSection outOfOrder = section("<a>1</a><b>x</b>");
    // "b" is not at the front, so the take fails.
    EXPECT_FALSE(outOfOrder.takeElement("b", &b));
    EXPECT_EQ(outOfOrder.getText(), "<a>1</a><b>x</b>") << "a failed take changes nothing";
}

// A space is not among the dropped characters, so it blocks the next take and stays at the head of
// the remainder.
TEST(XMLReader, TextBetweenElementsStopsReading) {
    TQXMLSection s = section("<a>1</a> <b>x</b>");
    EXPECT_TRUE(s.takeElement("a", nullptr));
    EXPECT_FALSE(s.takeElement("b", nullptr));
    EXPECT_EQ(s.getText(), " <b>x</b>");
}

// Tab and newline are removed across the whole text before reading, so the body of "a" is just
// "<b>2</b>".
TEST(XMLReader, NormalisingDropsLayoutButKeepsSpaces) {
    TQXMLSection s = section("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n\t<b>2</b>\n</a>");
    TQXMLNode a;
    ASSERT_TRUE(s.takeElement("a", &a));
    EXPECT_STREQ(a.getText(), "<b>2</b>");

    // A section can be opened on a node, which is how nested elements are read.
    TQXMLSection inner(a, TQXMLSection::kDropCharacters, TQXMLSection::kDeclaration);
    TQXMLNode b;
    ASSERT_TRUE(inner.takeElement("b", &b));
    EXPECT_EQ(b.asInt(), 2);

    // With only tab in the drop list, the inner and outer spaces survive.
    EXPECT_EQ(TQXMLSection::normalise("<a> x </a>", "\t", ""), "<a> x </a>");
}

TEST(XMLReader, CommentsAreRemovedBeforeReading) {
    TQXMLSection s = section("<a>1</a><!-- note --><b>x</b>");
    EXPECT_TRUE(s.takeElement("a", nullptr));
    EXPECT_TRUE(s.takeElement("b", nullptr));

    struct Case {
        const char* text;
        const char* normalised;
    };
    // Each pair is an input and its expected output from normalise with no characters to drop.
    const Case cases[] = {
        {"a<!--x-->b<!--y-->c", "abc"},
        // A comment end before the first start does not close anything.
        {"a-->b<!--c-->d", "a-->bd"},
        // An unterminated comment stays.
        {"a<!--b", "a<!--b"},
        {"<!---->x", "x"},
        // Removing one comment can join the pieces of another.
        {"<!<!--1-->--2-->x", "x"},
        {"--><!--", "--><!--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQXMLSection::normalise(c.text, "", ""), c.normalised) << c.text;
}

TEST(XMLReader, OnlyTheShapesTheFrameworkWritesAreRead) {
    // Only a bare start tag, a body and a matching closing tag are accepted.
    EXPECT_FALSE(section("<a x='1'>v</a>").takeElement("a", nullptr)) << "attributes";
    EXPECT_FALSE(section("<a/>").takeElement("a", nullptr)) << "self-closing";
    EXPECT_FALSE(section("<a>v").takeElement("a", nullptr)) << "unterminated";
    EXPECT_FALSE(section("</a><a>").takeElement("a", nullptr)) << "closing tag first";

    // The first closing tag of a name ends the element.
    TQXMLSection nested = section("<a><a>1</a></a>");
    TQXMLNode a;
    // Nesting is not tracked, so the inner closing tag ends the outer element: the body is "<a>1"
    // and "</a>" is left over.
    ASSERT_TRUE(nested.takeElement("a", &a));
    EXPECT_STREQ(a.getText(), "<a>1");
    EXPECT_EQ(nested.getText(), "</a>");

    TQXMLSection empty = section("<a></a>");
    ASSERT_TRUE(empty.takeElement("a", &a));
    EXPECT_TRUE(a.isEmpty());
    // A null text behaves as empty: there is nothing to take and isEmpty is true.
    EXPECT_FALSE(section(nullptr).takeElement("a", nullptr));
    EXPECT_TRUE(section(nullptr).isEmpty());
}

// Only exact all-lower or all-upper spellings and "1" read as true; mixed case and surrounding
// spaces read as false.
TEST(XMLNode, ValueReadings) {
    EXPECT_TRUE(node("yes").asBool());
    EXPECT_FALSE(node("Yes").asBool());
    EXPECT_FALSE(node("True").asBool());
    for (const char* text : {"true", "TRUE", "yes", "YES", "1"})
        EXPECT_TRUE(node(text).asBool()) << text;
    for (const char* text : {"", "0", "no", " 1", "1 "})
        EXPECT_FALSE(node(text).asBool()) << text;

    // Empty text gives NaN while unreadable text gives 0. Leading spaces are skipped, trailing
    // characters are ignored, and overflow gives infinity.
    EXPECT_TRUE(std::isnan(node("").asDouble()));
    EXPECT_DOUBLE_EQ(node("  -2.5e1x").asDouble(), -25.0);
    EXPECT_DOUBLE_EQ(node("+0.125").asDouble(), 0.125);
    EXPECT_DOUBLE_EQ(node("abc").asDouble(), 0.0);
    EXPECT_DOUBLE_EQ(node("--1").asDouble(), 0.0);
    EXPECT_TRUE(std::isinf(node("1e999").asDouble()));

    struct IntCase {
        const char* text;
        int value;
    };
    // Leading digits are read after spaces and a sign, and values beyond int clamp at the limits.
    // -2147483647 - 1 is written that way because 2147483648 does not fit in an int literal.
    const IntCase ints[] = {
        {"", 0},
        {"12abc", 12},
        {"  -7", -7},
        {"+3", 3},
        {"x5", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", -2147483647 - 1},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(node(c.text).asInt(), c.value) << c.text;
}

// Unescaping decodes one level only, so "&amp;lt;" becomes "&lt;". Unknown references and a bare
// "&" are left as they are.
TEST(XMLEscape, RoundTripsTheFiveReferences) {
    EXPECT_EQ(TQXMLEscape("a<b>&'\"c"), "a&lt;b&gt;&amp;&apos;&quot;c");
    EXPECT_EQ(TQXMLUnescape("a&lt;b&gt;&amp;&apos;&quot;c"), "a<b>&'\"c");
    EXPECT_EQ(TQXMLUnescape("&amp;lt; &unknown; &"), "&lt; &unknown; &");
}
