// The reference's HTML and Markdown writer on a small library: escaping of what the type
// library and the Java contract may hold, the anchors the contents link to, and the counts and
// row classes a reader (and the page test) relies on.
#include "reference_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace object_model_reference {
namespace {

// Table-driven checks of the shared pieces. Each row names itself, so a failure message tells
// which piece broke.
TEST(ReferenceWriterTest, TextPieces) {
  struct Row {
    const char* what;
    std::string got;
    std::string expected;
  };
  const Row rows[] = {
      {"html", HtmlEscaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;"},
      // A pipe would end the table cell; a backquote would end the code span.
      {"markdown code", MarkdownCode("a|b`c"), "`a\\|b'c`"},
      {"markdown text", MarkdownText("_NewEnum *x* [y](z) <b>"),
       "\\_NewEnum \\*x\\* \\[y\\]\\(z\\) \\<b\\>"},
      {"anchor", AnchorOf("interface", "_Command Bars\"<"), "interface-_Command-Bars--"},
      {"default member", DispidText(0), "0 (default member)"},
      {"enumerator", DispidText(-4), "-4 (enumerator)"},
      {"other negative", DispidText(-552), "-552"},
      {"ordinary", DispidText(0x60030000), "0x60030000"},
      {"put", KindText(MemberKind::kPropertyPutRef), "property putref"},
  };
  // EXPECT rather than ASSERT, so every row is still checked after one fails.
  for (const Row& row : rows) EXPECT_EQ(row.expected, row.got) << row.what;
}

// Every member made here is declared in Bar, so only a member whose declaredIn is changed
// afterwards shows the inherited note. The positive dispid prints in hex.
Member MakeMember(const char* name, MemberKind kind, Behaviour behaviour) {
  Member m;
  m.name = name;
  m.kind = kind;
  m.behaviour = behaviour;
  m.declaredIn = "Bar";
  m.dispid = 0x60040003;
  return m;
}

// One implemented interface with a member of every behaviour, and one no object implements.
Library SmallLibrary() {
  // The name and help hold characters both writers must escape, and HtmlPage checks the escaped
  // help text.
  Library library;
  library.name = "VaNu";
  library.help = "Help with <markup> & more";
  library.libid = "{CF60A685-22C5-424D-A074-24FF80932E03}";
  library.version = "1.0";
  library.source = "Z:\\build\\Vanu.dll";

  Interface bar;
  bar.name = "Bar";
  bar.iid = "{00000000-0000-0000-0000-000000000001}";
  bar.base = "_Base";
  bar.implemented = true;
  bar.obtainedFrom = {"class Bars", "_Bars.Add"};
  // Caption forwards to Java and takes an out, retval parameter. It covers the marker list and the
  // Java call cell.
  Member caption = MakeMember("Caption", MemberKind::kPropertyGet, Behaviour::kForwardsToJava);
  Parameter out;
  out.name = "pbstrCaption";
  out.type = "BSTR*";
  out.out = out.retval = true;
  caption.parameters.push_back(out);
  caption.returns = "BSTR";
  caption.javaCalls.push_back({"vuradizode/IBar", "getCaption", "()Ljava/lang/String;"});
  bar.members.push_back(caption);
  // Creator answers by itself and is declared in _Base, so its row carries the note about where it
  // comes from.
  Member creator = MakeMember("Creator", MemberKind::kPropertyGet, Behaviour::kAnsweredByVanu);
  creator.declaredIn = "_Base";
  bar.members.push_back(creator);
  // Name has no effect. Its value parameter has no name, so it shows as (value), and its type
  // Position matches the enumeration below, so it becomes a link.
  Member name = MakeMember("Name", MemberKind::kPropertyPut, Behaviour::kNoEffect);
  Parameter value;
  value.type = "Position";
  value.in = true;
  Parameter index;
  index.name = "Index";
  index.type = "VARIANT";
  // The default value holds a pipe and quotes, which each form must escape without breaking a
  // Markdown row.
  index.in = index.optional = index.hasDefault = true;
  index.defaultValue = "\"x|y\"";
  name.parameters = {index, value};
  bar.members.push_back(name);

  // Assistant is not implemented and its one member is not probed, so its counts are 1 member and
  // 0 doing.
  Interface assistant;
  assistant.name = "Assistant";
  assistant.base = "_Base";
  assistant.members.push_back(MakeMember("Creator", MemberKind::kPropertyGet, Behaviour::kNotProbed));

  // Assistant comes first in library order, so the contents check shows that implemented
  // interfaces move ahead.
  library.interfaces = {assistant, bar};
  library.enumerations.push_back({"Position", {{"posLeft", 0}, {"posTop", 1}}});
  // The coclass names Bar as its default interface, so the classes table links to Bar's section.
  library.coclasses.push_back({"Bars", "{00000000-0000-0000-0000-000000000002}", "Bar", true});
  return library;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ReferenceWriterTest, HtmlPage) {
  const std::string page = ReferenceHtml(SmallLibrary());
  // The doctype must be the very first bytes of the page.
  EXPECT_EQ(0u, page.find("<!DOCTYPE html>"));
  EXPECT_FALSE(Contains(page, "<script")) << "readable without scripts";
  EXPECT_TRUE(Contains(page, "Help with &lt;markup&gt; &amp; more"));
  // Contents: the implemented interface first, each linking to its section with its count.
  const size_t barLink = page.find("<a href=\"#interface-Bar\">Bar</a>");
  const size_t assistantLink = page.find("<a href=\"#interface-Assistant\">Assistant</a>");
  ASSERT_NE(std::string::npos, barLink);
  ASSERT_NE(std::string::npos, assistantLink);
  // Bar precedes Assistant in the contents, though it comes second in the library.
  EXPECT_LT(barLink, assistantLink);
  // Bar has 3 members; Caption forwards and Creator answers, so 2 do something.
  EXPECT_TRUE(Contains(page, "<section class=\"interface\" id=\"interface-Bar\" data-interface=\"Bar\" "
                             "data-members=\"3\" data-doing=\"2\">"));
  EXPECT_TRUE(Contains(page, "<strong>2 of 3 members do something.</strong>"));
  EXPECT_TRUE(Contains(page, "<tr class=\"member forwards\" data-member=\"Caption\" "
                             "data-kind=\"property get\">"));
  EXPECT_TRUE(Contains(page, "<code class=\"java-method\">getCaption</code> "
                             "<code class=\"jni-signature\">()Ljava/lang/String;</code>"));
  EXPECT_TRUE(Contains(page, "<tr class=\"member answers\" data-member=\"Creator\""));
  EXPECT_TRUE(Contains(page, "from _Base"));
  EXPECT_TRUE(Contains(page, "<tr class=\"member no-effect\" data-member=\"Name\" "
                             "data-kind=\"property put\">"));
  // The quotes become entities, but the pipe is left alone because HTML gives it no meaning.
  EXPECT_TRUE(Contains(page, "<span class=\"flag\">default = &quot;x|y&quot;</span>"));
  // The unnamed value of a put, and a type linked to its enumeration.
  EXPECT_TRUE(Contains(page, "<code>(value)</code>: <a href=\"#enum-Position\"><code>Position</code></a>"));
  EXPECT_TRUE(Contains(page, "<h3 id=\"enum-Position\">Position</h3>"));
  // The section of the unimplemented interface still carries its counts.
  EXPECT_TRUE(Contains(page, "data-interface=\"Assistant\" data-members=\"1\" data-doing=\"0\""));
  EXPECT_TRUE(Contains(page, "No Vanu object implements this interface"));
  EXPECT_TRUE(Contains(page, "<code>class Bars</code>, <code>_Bars.Add</code>"));
}

TEST(ReferenceWriterTest, MarkdownPage) {
  const std::string page = ReferenceMarkdown(SmallLibrary());
  // The contents line links to the same anchor as the HTML page.
  EXPECT_TRUE(Contains(page, "- [Bar](#interface-Bar): 2 of 3 members do something\n"));
  EXPECT_TRUE(Contains(page, "<a id=\"interface-Bar\"></a>\n\n## Bar\n\n**2 of 3 members do something.**"));
  // The whole Caption row: a bold name for a doing member, markers in parentheses, and the Java
  // call in code spans.
  EXPECT_TRUE(Contains(page, "| `0x60040003` | **`Caption`** | property get | "
                             "`pbstrCaption`: `BSTR*` (out, retval) | `BSTR` | "
                             "**Java**: `getCaption` `()Ljava/lang/String;` of `vuradizode/IBar` |\n"));
  // Creator's name is bold, and the underscore of _Base is escaped.
  EXPECT_TRUE(Contains(page, "| **`Creator`**<br>from \\_Base |"));
  // The default value's pipe is escaped, so the row keeps its six cells.
  EXPECT_TRUE(Contains(page, "| `Name` | property put | `Index`: `VARIANT` "
                             "(in, optional, default = \"x\\|y\")"
                             "<br>`(value)`: [`Position`](#enum-Position) (in) | nothing | "
                             "no effect: answers S\\_OK, writes nothing |\n"));
  // An unimplemented interface gets a blockquote where the HTML page has a highlighted paragraph.
  EXPECT_TRUE(Contains(page, "> No Vanu object implements this interface"));
  // The enumeration constants are joined on one line.
  EXPECT_TRUE(Contains(page, "`posLeft` = 0, `posTop` = 1"));
}

}  // namespace
}  // namespace object_model_reference
