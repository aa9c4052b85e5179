#include <gtest/gtest.h>

#include "office_test_support.h"
#include "zephane/office/xml_events.h"

namespace zephane::office {
namespace {

using testing::replay;
using Kind = XmlEventKind;

TEST(XmlEvents, EveryKindReplaysByteForByte) {
  const std::string source =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<!DOCTYPE w [ <!ENTITY x \"a > b\"> <!-- ] > --> ]>"
      "<?mso-application progid=\"Word.Document\"?>"
      "<w:document xmlns:w='urn:w' a = \"1>2\">\n  <!-- note -->"
      "<w:p><w:r><w:t xml:space=\"preserve\"> Jean &amp; Marie </w:t><w:tab/><w:br />"
      "<w:t><![CDATA[<brut>]]></w:t></w:r></w:p >\t</w:document >\n";
  const auto events = read_xml_events(source);
  ASSERT_TRUE(events) << events.error();
  EXPECT_EQ(replay(*events), source);

  std::vector<Kind> kinds;
  for (const XmlEvent& e : *events) kinds.push_back(e.kind);
  const std::vector<Kind> expected = {Kind::text,
                                      Kind::declaration,
                                      Kind::text,
                                      Kind::doctype,
                                      Kind::processing_instruction,
                                      Kind::start_tag,
                                      Kind::text,
                                      Kind::comment,
                                      Kind::start_tag,
                                      Kind::start_tag,
                                      Kind::start_tag,
                                      Kind::text,
                                      Kind::end_tag,
                                      Kind::empty_tag,
                                      Kind::empty_tag,
                                      Kind::start_tag,
                                      Kind::cdata,
                                      Kind::end_tag,
                                      Kind::end_tag,
                                      Kind::end_tag,
                                      Kind::text,
                                      Kind::end_tag,
                                      Kind::text};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ((*events)[5].qualified_name(), "w:document");
  EXPECT_EQ((*events)[5].local_name(), "document");
  EXPECT_EQ((*events)[5].prefix(), "w:");
  EXPECT_EQ((*events)[14].local_name(), "br");
  EXPECT_EQ((*events)[19].qualified_name(), "w:p");  // "</w:p >"
  EXPECT_EQ(xml_text_unescaped((*events)[11]), " Jean & Marie ");
}

TEST(XmlEvents, MalformedPartsAreErrors) {
  struct Case {
    const char* xml;
    const char* error;
  };
  const Case cases[] = {
      {"<a>\n  <b></a>", "ligne 2, colonne 6 : balise de fin </a> alors que <b> est ouverte"},
      {"<a></a></b>", "ligne 1, colonne 8 : balise de fin </b> sans balise d'ouverture"},
      {"<a><b", "ligne 1, colonne 4 : balise non fermée"},
      {"<a x=\"1>", "ligne 1, colonne 1 : balise non fermée"},
      {"<é><!-- ", "ligne 1, colonne 4 : commentaire non fermé"},
      {"< a/>", "ligne 1, colonne 1 : balise sans nom"},
      {"<!ELEMENT a>", "ligne 1, colonne 1 : déclaration inconnue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const auto events = read_xml_events(c.xml);
    ASSERT_FALSE(events);
    EXPECT_EQ(events.error(), c.error);
  }
}

TEST(XmlEvents, LenientTokenizingKeepsTheEventsBeforeTheError) {
  const XmlTokens tokens = tokenize_xml("<a><b>x</a>");
  EXPECT_EQ(tokens.events.size(), 3u);
  EXPECT_TRUE(tokens.error.has_value());
  EXPECT_FALSE(tokenize_xml("<a><b>open at the end").error.has_value());
}

TEST(XmlEvents, UndefinedEntitiesStayAsWritten) {
  const auto events = read_xml_events("<t>a&nbsp;b</t>");
  ASSERT_TRUE(events);
  EXPECT_EQ(xml_text_unescaped((*events)[1]), "a&nbsp;b");
  EXPECT_FALSE(xml_unescape("a&nbsp;b"));
}

// An entity declared in the document type, internal or external, is never expanded:
// the reference reads back as written, and the file it names is never opened.
TEST(XmlEvents, DeclaredEntitiesAreNeverExpanded) {
  const std::string source =
      "<!DOCTYPE r [<!ENTITY secret \"EXPANDED\"><!ENTITY file SYSTEM \"file:///etc/passwd\">]>"
      "<r>&secret;&file;</r>";
  const auto events = read_xml_events(source);
  ASSERT_TRUE(events) << events.error();
  ASSERT_EQ(events->size(), 4u);
  EXPECT_EQ((*events)[0].kind, Kind::doctype);
  EXPECT_EQ(xml_text_unescaped((*events)[2]), "&secret;&file;");
}

TEST(XmlEvents, UnescapingReferences) {
  struct Case {
    const char* raw;
    std::optional<std::string> unescaped;
  };
  const Case cases[] = {
      {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
      {"caf&#233; &#xE9;t&#XE9;", std::nullopt},  // "&#X" is no reference
      {"caf&#233; &#xE9;t&#xe9;", "café été"},
      {"&#0;", std::nullopt},
      {"&#xD800;", std::nullopt},
      {"&#x110000;", std::nullopt},
      {"a & b", std::nullopt},
      {"&amp", std::nullopt},
      {"\xFF", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(xml_unescape(c.raw), c.unescaped);
  }
  const auto events = read_xml_events("<t>\xFF&amp;</t>");
  ASSERT_TRUE(events);
  EXPECT_EQ(xml_text_unescaped((*events)[1]), "\uFFFD&amp;");
}

TEST(XmlEvents, AttributesByNameOrLocalName) {
  struct Case {
    const char* tag;
    const char* name;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"<c r=\"A1\" x:r=\"B2\">", "r", "A1"},
      {"<c x:r=\"B2\">", "r", "B2"},
      {"<c r='A&amp;1'/>", "r", "A&1"},
      {"<sheet name=\"S\" r:id=\"rId3\"/>", "id", "rId3"},
      {"<c broken r=\"A1\">", "r", "A1"},
      {"<c r=\"a&nbsp;\" x:r=\"B2\">", "r", std::nullopt},  // not unescapable: no later try
      {"<c s=\"1\">", "r", std::nullopt},
      {"<c rr=\"1\">", "r", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const auto events = read_xml_events(c.tag);
    ASSERT_TRUE(events);
    EXPECT_EQ(xml_attr(events->front(), c.name), c.value);
  }
}

TEST(XmlEvents, AttributeListReportsMalformedAndRepeatedKeys) {
  const auto events = read_xml_events("<a k=\"1\" bad k='2' v = \"x>y\" w=z/>");
  ASSERT_TRUE(events);
  const auto items = xml_attributes(events->front());
  ASSERT_EQ(items.size(), 5u);
  EXPECT_FALSE(items[0].malformed);
  EXPECT_TRUE(items[1].malformed);
  EXPECT_TRUE(items[2].malformed);  // k again
  EXPECT_EQ(items[2].attribute.raw_value, "2");
  EXPECT_FALSE(items[3].malformed);
  EXPECT_EQ(items[3].attribute.key, "v");
  EXPECT_EQ(items[3].attribute.raw_value, "x>y");
  EXPECT_TRUE(items[4].malformed);
}

TEST(XmlEvents, EscapingTheFiveCharacters) {
  EXPECT_EQ(xml_escape("a&b<c>d\"e'f &amp;"), "a&amp;b&lt;c&gt;d&quot;e&apos;f &amp;amp;");
}

}  // namespace
}  // namespace zephane::office
