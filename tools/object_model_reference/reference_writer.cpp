/*
 * Turns a Library model into two reference documents, an HTML page and a Markdown page, with the
 * same sections in the same order. The free functions at the top escape text, build anchors and
 * format dispatch identifiers and counts, and both forms use them. HtmlWriter and MarkdownWriter
 * each build their page by appending to their own out_ string in one Page() call. That call runs
 * the introduction, the contents, the interface sections in PageOrder, then the classes and the
 * enumerations. Each writer builds a TypeLinks from the library once, so a type name that matches
 * an interface or enumeration becomes a link to the anchor AnchorOf gives that section.
 */
#include "reference_writer.h"

#include <cstdio>
#include <set>
#include <vector>

namespace object_model_reference {

// Counts the members whose behaviour is forwarding to Java or answering by themselves. Members
// marked no effect or not probed are left out, and an interface with no members gives 0.
int CountDoingSomething(const Interface& iface) {
  int count = 0;
  for (const Member& member : iface.members) {
    if (member.behaviour == Behaviour::kForwardsToJava ||
        member.behaviour == Behaviour::kAnsweredByVanu)
      ++count;
  }
  return count;
}

// Replaces the five characters HTML gives meaning to in text and attribute values. Escaping both
// quote kinds lets the result go inside double-quoted attributes such as data-member. The reserve
// covers the case with no escapes; each escape grows the string past it. Example: a<b becomes
// a&lt;b.
std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Wraps text in one pair of backquotes for a table cell. A backquote cannot be escaped inside a
// code span, so it becomes an apostrophe. A pipe would end the cell, so it gets a backslash. A
// line break would end the table row, so it becomes a space. Example: a|b`c gives `a\|b'c`.
std::string MarkdownCode(std::string_view text) {
  std::string out = "`";
  for (char c : text) {
    if (c == '`') {
      out += '\'';
    } else if (c == '|') {
      out += "\\|";
    } else if (c == '\n' || c == '\r') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + "`";
}

// Backslash-escapes each character listed in kMarkup, so a name such as _NewEnum is not read as
// emphasis. The backslash is in the list too, so an existing backslash is doubled. Line breaks
// become spaces, so a value cannot split a list item or a table row.
std::string MarkdownText(std::string_view text) {
  static const std::string_view kMarkup = "\\`*_{}[]()<>#+!|~";
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      out += ' ';
      continue;
    }
    if (kMarkup.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Builds the fragment identifier both forms use, so a Markdown link resolves the same way as the
// HTML one. Every character outside letters, digits, underscore and hyphen becomes one hyphen, and
// runs are not collapsed. Example: "interface" with "_Command Bars\"<" gives
// interface-_Command-Bars--. Names that differ only in replaced characters get the same anchor.
std::string AnchorOf(std::string_view prefix, std::string_view name) {
  std::string out(prefix);
  out += '-';
  for (char c : name) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    out += keep ? c : '-';
  }
  return out;
}

// Zero and -4 are tested before the general negative case so that they carry their meaning, and
// other negatives stay decimal. Only positive values reach the cast, so the hex text is never a
// two's-complement form. The 16-byte buffer holds 0x, eight digits and the terminator. Example:
// 0x60030000 prints as 0x60030000.
std::string DispidText(std::int32_t dispid) {
  if (dispid == 0) return "0 (default member)";
  if (dispid == -4) return "-4 (enumerator)";
  if (dispid < 0) return std::to_string(dispid);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(dispid));
  return text;
}

// The switch returns for each of the four kinds, so the final return is reached only for a value
// outside them.
const char* KindText(MemberKind kind) {
  switch (kind) {
    case MemberKind::kMethod: return "method";
    case MemberKind::kPropertyGet: return "property get";
    case MemberKind::kPropertyPut: return "property put";
    case MemberKind::kPropertyPutRef: return "property putref";
  }
  return "?";
}

// Example: an interface with 3 members, 2 of which forward or answer, gives "2 of 3 members do
// something". The text is digits and plain words, so the Markdown writer adds it unescaped.
std::string CountText(const Interface& iface) {
  return std::to_string(CountDoingSomething(iface)) + " of " +
         std::to_string(iface.members.size()) + " members do something";
}

namespace {

// The interfaces in page order: those Vanu implements first, each group in library order.
std::vector<const Interface*> PageOrder(const Library& library) {
  // Two passes over the same vector keep library order within each group. Example: the library
  // order Assistant (not implemented), Bar (implemented) yields Bar, Assistant. The pointers point
  // into library.interfaces, so that vector must not change while they are in use.
  std::vector<const Interface*> order;
  for (bool implemented : {true, false}) {
    for (const Interface& iface : library.interfaces)
      if (iface.implemented == implemented) order.push_back(&iface);
  }
  return order;
}

// Formats an HRESULT as eight upper-case hex digits, so 1 prints as 0x00000001. Unlike DispidText,
// it has no special cases.
std::string HexResult(std::uint32_t result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", result);
  return text;
}

// Where a type name links to: its interface's or enumeration's section, "" for none.
class TypeLinks {
 public:
  // Collects the names once, so each lookup is a set search. A name that is both an interface and
  // an enumeration resolves to the interface, because AnchorFor checks interfaces first.
  explicit TypeLinks(const Library& library) {
    for (const Interface& iface : library.interfaces) interfaces_.insert(iface.name);
    for (const Enumeration& e : library.enumerations) enums_.insert(e.name);
  }
  std::string AnchorFor(const std::string& type) const {
    // Trailing asterisks are stripped before the lookup, so a pointer type such as Bar* or Bar**
    // links to the Bar section. An empty type, or one made only of asterisks, finds nothing and
    // returns empty, which callers treat as no link.
    std::string base = type;
    while (!base.empty() && base.back() == '*') base.pop_back();
    if (interfaces_.count(base)) return AnchorOf("interface", base);
    if (enums_.count(base)) return AnchorOf("enum", base);
    return "";
  }

 private:
  // The names of the interfaces and enumerations of the library; these sections are the only
  // targets a type can link to.
  std::set<std::string> interfaces_;
  std::set<std::string> enums_;
};

// The markers of a parameter: "in", "out", "optional", "retval", "default = x".
std::vector<std::string> MarkersOf(const Parameter& p) {
  // The markers come in this fixed order, and both writers show them in it. A parameter with no
  // flag set gets an empty list, and then no marker text at all.
  std::vector<std::string> markers;
  if (p.in) markers.push_back("in");
  if (p.out) markers.push_back("out");
  if (p.optional) markers.push_back("optional");
  if (p.retval) markers.push_back("retval");
  if (p.hasDefault) markers.push_back("default = " + p.defaultValue);
  return markers;
}

// The name a parameter is shown with: its own, or "(value)" where the library gives none.
std::string ShownName(const Parameter& p) { return p.name.empty() ? "(value)" : p.name; }

// Sums the member counts of the interfaces with the given implemented flag. With true, it gives
// the denominator of the summary sentence on both pages.
int TotalMembers(const Library& library, bool implemented) {
  int total = 0;
  for (const Interface& iface : library.interfaces)
    if (iface.implemented == implemented) total += static_cast<int>(iface.members.size());
  return total;
}

// Includes every interface regardless of its implemented flag.
int TotalDoing(const Library& library) {
  int total = 0;
  for (const Interface& iface : library.interfaces) total += CountDoingSomething(iface);
  return total;
}

// The summary calls this with true and with false, so the two counts together cover every
// interface of the library.
int InterfaceCount(const Library& library, bool implemented) {
  int count = 0;
  for (const Interface& iface : library.interfaces)
    if (iface.implemented == implemented) ++count;
  return count;
}

// The introductory paragraph both pages share. Each writer escapes it for its own form, so it is
// written as plain text with no markup.
const char* const kHowItWasObserved =
    "What Vanu does was observed, not written down: the generator created each object Vanu "
    "makes (the creatable classes through DllGetClassObject, the others through the members "
    "that return them) against a stand-in Java side declaring exactly the methods of the Java "
    "contract, and called every member once through its virtual-table slot with harmless "
    "arguments (a 16-bit 1 for each VARIANT, a string, True, 1) and its out-parameters preset "
    "to a marker. A member that called a Java method forwards to it; one that made no Java "
    "call but wrote a result, or answered other than S_OK, answers by itself; one that did "
    "neither answers S_OK and writes nothing.";

// The note on the Returns column, shared and kept free of markup for the same reason.
const char* const kReturnsNote =
    "Every member returns an HRESULT through the virtual table; Returns shows the value a "
    "script receives (the [out, retval] parameter).";

// ---------------------------------------------------------------- HTML

const char* const kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 1.5em 2em; color: #1c1c1c; line-height: 1.4; }
h1 { font-size: 1.7em; margin-bottom: 0.2em; }
h2 { font-size: 1.35em; margin: 1.6em 0 0.3em; border-bottom: 2px solid #c9d3dd; padding-bottom: 0.15em; }
h3 { font-size: 1.05em; margin: 1em 0 0.3em; }
code { font-family: "DejaVu Sans Mono", monospace; font-size: 0.92em; }
p.source { color: #555; margin-top: 0; }
ul.legend { list-style: none; padding: 0; }
ul.legend li { margin: 0.2em 0; }
nav ul { columns: 2; list-style: none; padding-left: 0.5em; }
nav li { margin: 0.1em 0; }
span.toc-count { color: #555; font-size: 0.9em; }
p.count { font-size: 1.08em; margin: 0.3em 0; }
dl.facts { display: grid; grid-template-columns: max-content auto; gap: 0.15em 1em; margin: 0.5em 0; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; }
p.unimplemented { background: #fff4e0; border-left: 4px solid #e0a030; padding: 0.4em 0.7em; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; margin: 0.5em 0 1em; font-size: 0.93em; }
col.dispid { width: 11em; } col.name { width: 16%; } col.kind { width: 8.5em; }
col.params { width: 26%; } col.returns { width: 13%; }
th, td { border: 1px solid #d4d9de; padding: 0.25em 0.5em; text-align: left; vertical-align: top; }
td code { overflow-wrap: anywhere; }
th { background: #eef1f4; }
td.dispid { white-space: nowrap; font-family: "DejaVu Sans Mono", monospace; font-size: 0.88em; }
td.kind { white-space: nowrap; }
span.inherited, span.hidden { color: #666; font-size: 0.85em; }
span.flag { display: inline-block; background: #e8e8e8; border-radius: 3px; padding: 0 0.3em; font-size: 0.8em; margin-left: 0.2em; }
span.badge { display: inline-block; border-radius: 3px; padding: 0 0.4em; font-weight: bold; font-size: 0.85em; color: #fff; margin-right: 0.3em; }
span.badge.forwards { background: #2e7d32; }
span.badge.answers { background: #1565c0; }
span.badge.no-effect { background: #8a8a8a; }
span.badge.not-probed { background: #b0b0b0; }
tr.forwards td { background: #e5f4e3; }
tr.forwards td.name { border-left: 5px solid #2e7d32; font-weight: bold; }
tr.answers td { background: #e6effb; }
tr.answers td.name { border-left: 5px solid #1565c0; font-weight: bold; }
tr.no-effect td, tr.not-probed td { color: #666; }
)";

// The class names that rows and badges carry (forwards, answers, no-effect, not-probed) must match
// the selectors in kStyle, so renaming one side means renaming the other. The writer holds a
// reference to the library, which must outlive it.
class HtmlWriter {
 public:
  explicit HtmlWriter(const Library& library) : library_(library), links_(library) {}

  // Appends to out_ and never resets it. ReferenceHtml builds a fresh writer for each page it
  // writes.
  std::string Page() {
    out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out_ += "<title>" + HtmlEscaped(library_.name) + " object model reference</title>\n";
    out_ += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    // Contents lists implemented interfaces first, as PageOrder does, so the list order matches
    // the order of the sections written below it.
    Introduction();
    Contents();
    for (const Interface* iface : PageOrder(library_)) Section(*iface);
    Classes();
    Enumerations();
    out_ += "</body>\n</html>\n";
    return out_;
  }

 private:
  // Every library string is escaped, because type library text may hold markup. The test's help
  // text checks this.
  void Introduction() {
    out_ += "<h1>" + HtmlEscaped(library_.name) + " object model reference</h1>\n";
    out_ += "<p class=\"source\">" + HtmlEscaped(library_.help) + ", version " +
            HtmlEscaped(library_.version) + ", <code>" + HtmlEscaped(library_.libid) +
            "</code>. Generated at build time from the type library in <code>" +
            HtmlEscaped(library_.source) + "</code>.</p>\n";
    // The counts are digits only, so they go out unescaped.
    out_ += "<p class=\"summary\"><strong>" + std::to_string(TotalDoing(library_)) + " of " +
            std::to_string(TotalMembers(library_, true)) +
            " members do something</strong> in the " +
            std::to_string(InterfaceCount(library_, true)) +
            " interfaces Vanu implements; the " + std::to_string(InterfaceCount(library_, false)) +
            " other interfaces of the library (" + std::to_string(TotalMembers(library_, false)) +
            " members) belong to no Vanu object.</p>\n";
    out_ += "<ul class=\"legend\">\n";
    // Each legend entry shows the same badge as the member rows, so a reader can match a colour to
    // its meaning.
    out_ += "<li>" + Badge(Behaviour::kForwardsToJava) +
            "forwards to Java: the member calls the named method of the suite's Java object "
            "(its JNI signature follows).</li>\n";
    out_ += "<li>" + Badge(Behaviour::kAnsweredByVanu) +
            "answered by Vanu: the member answers by itself, without Java.</li>\n";
    out_ += "<li>" + Badge(Behaviour::kNoEffect) +
            "no effect: the member answers S_OK and writes nothing.</li>\n";
    out_ += "<li>" + Badge(Behaviour::kNotProbed) +
            "no object: no Vanu object implements the interface.</li>\n";
    out_ += "</ul>\n";
    out_ += "<p>" + HtmlEscaped(kHowItWasObserved) + "</p>\n";
    out_ += "<p>" + HtmlEscaped(kReturnsNote) + "</p>\n";
  }

  // Walks library.interfaces twice, with the implemented flag true and then false, matching
  // PageOrder. Each link target comes from AnchorOf with the same prefix that Section uses for its
  // id.
  void Contents() {
    out_ += "<nav id=\"contents\">\n<h2>Contents</h2>\n";
    for (bool implemented : {true, false}) {
      out_ += implemented ? "<h3>Interfaces Vanu implements</h3>\n"
                          : "<h3>Interfaces no Vanu object implements</h3>\n";
      out_ += "<ul>\n";
      for (const Interface& iface : library_.interfaces) {
        if (iface.implemented != implemented) continue;
        out_ += "<li><a href=\"#" + AnchorOf("interface", iface.name) + "\">" +
                HtmlEscaped(iface.name) + "</a> <span class=\"toc-count\">" +
                HtmlEscaped(CountText(iface)) + "</span></li>\n";
      }
      out_ += "</ul>\n";
    }
    // The fixed targets classes and enumerations match the section ids that Classes and
    // Enumerations write.
    out_ += "<h3>More</h3>\n<ul>\n<li><a href=\"#classes\">Classes</a></li>\n"
            "<li><a href=\"#enumerations\">Enumerations</a></li>\n</ul>\n</nav>\n";
  }

  // The data- attributes carry the raw member count and the doing count, so a check reading the
  // page can compare them with the count sentence. Example: 3 members with 2 doing gives
  // data-members="3" data-doing="2". The id needs no escaping, because AnchorOf keeps only
  // letters, digits, underscore and hyphen.
  void Section(const Interface& iface) {
    out_ += "<section class=\"interface\" id=\"" + AnchorOf("interface", iface.name) +
            "\" data-interface=\"" + HtmlEscaped(iface.name) + "\" data-members=\"" +
            std::to_string(iface.members.size()) + "\" data-doing=\"" +
            std::to_string(CountDoingSomething(iface)) + "\">\n";
    out_ += "<h2>" + HtmlEscaped(iface.name) + "</h2>\n";
    out_ += "<p class=\"count\"><strong>" + HtmlEscaped(CountText(iface)) + ".</strong></p>\n";
    out_ += "<dl class=\"facts\">\n";
    // Description appears only when help text exists. IID and Base are always written, even when
    // they are empty.
    if (!iface.help.empty()) Fact("Description", HtmlEscaped(iface.help));
    Fact("IID", "<code>" + HtmlEscaped(iface.iid) + "</code>");
    Fact("Base", TypeHtml(iface.base));
    if (iface.hidden) Fact("Hidden", "yes: object browsers do not show it");
    // Only implemented interfaces get this fact. The ways are joined with commas, and an empty
    // list falls back to the generic sentence.
    if (iface.implemented) {
      std::string from;
      for (const std::string& way : iface.obtainedFrom)
        from += (from.empty() ? "" : ", ") + ("<code>" + HtmlEscaped(way) + "</code>");
      Fact("How to get one", from.empty() ? "any object that implements an interface based on it"
                                          : from);
    }
    out_ += "</dl>\n";
    // An unimplemented interface still gets its member table, with this warning paragraph before
    // it.
    if (!iface.implemented) {
      out_ += "<p class=\"unimplemented\">No Vanu object implements this interface: no object "
              "of Vanu answers QueryInterface for it, so a script never holds one. Its members "
              "are listed as the type library declares them.</p>\n";
    }
    // An empty member list gets a sentence instead of a table with no rows.
    if (iface.members.empty()) {
      out_ += "<p>The interface declares no member beyond IDispatch.</p>\n";
    } else {
      out_ += "<table>\n<colgroup><col class=\"dispid\"><col class=\"name\"><col class=\"kind\">"
              "<col class=\"params\"><col class=\"returns\"><col class=\"does\"></colgroup>\n"
              "<thead><tr><th>DISPID</th><th>Member</th><th>Kind</th>"
              "<th>Parameters</th><th>Returns</th><th>What Vanu does</th></tr></thead>\n<tbody>\n";
      for (const Member& member : iface.members) Row(iface, member);
      out_ += "</tbody>\n</table>\n";
    }
    out_ += "</section>\n";
  }

  // The html argument is inserted as it is, so callers escape it first; name is always a literal
  // here.
  void Fact(const char* name, const std::string& html) {
    out_ += std::string("<dt>") + name + "</dt><dd>" + html + "</dd>\n";
  }

  // The row class comes from BehaviourClass, which kStyle uses to shade the row and mark the name
  // cell. data-kind holds KindText output, which needs no escaping. The inherited note appears
  // only when declaredIn differs from this interface, as with a member from _Base listed under
  // Bar.
  void Row(const Interface& iface, const Member& member) {
    out_ += std::string("<tr class=\"member ") + BehaviourClass(member.behaviour) +
            "\" data-member=\"" + HtmlEscaped(member.name) + "\" data-kind=\"" +
            KindText(member.kind) + "\">";
    out_ += "<td class=\"dispid\">" + HtmlEscaped(DispidText(member.dispid)) + "</td>";
    out_ += "<td class=\"name\"><code>" + HtmlEscaped(member.name) + "</code>";
    if (member.hidden) out_ += " <span class=\"hidden\">(hidden)</span>";
    if (member.declaredIn != iface.name)
      out_ += "<br><span class=\"inherited\">from " + HtmlEscaped(member.declaredIn) + "</span>";
    out_ += "</td>";
    out_ += std::string("<td class=\"kind\">") + KindText(member.kind) + "</td>";
    out_ += "<td class=\"params\">";
    // Parameters are separated by line breaks within one cell. Each shows its name (or "(value)"
    // when unnamed), its type linked where possible, and one flag span per marker.
    for (size_t i = 0; i < member.parameters.size(); ++i) {
      const Parameter& p = member.parameters[i];
      if (i > 0) out_ += "<br>";
      out_ += "<code>" + HtmlEscaped(ShownName(p)) + "</code>: " + TypeHtml(p.type);
      for (const std::string& marker : MarkersOf(p))
        out_ += " <span class=\"flag\">" + HtmlEscaped(marker) + "</span>";
    }
    if (member.parameters.empty()) out_ += "none";
    out_ += "</td>";
    // An empty returns string means a script receives nothing from the member.
    out_ += "<td class=\"returns\">" + (member.returns.empty() ? "nothing" : TypeHtml(member.returns)) +
            "</td>";
    out_ += "<td class=\"does\">" + Badge(member.behaviour) + " " + Does(member) + "</td></tr>\n";
  }

  // A forwarding member lists each Java call on its own line as method, JNI signature and class.
  // An answering member says whether it wrote its result (result 0) or answered with another
  // HRESULT, which is shown in hex.
  std::string Does(const Member& member) const {
    switch (member.behaviour) {
      case Behaviour::kForwardsToJava: {
        std::string text;
        for (const JavaCall& call : member.javaCalls) {
          if (!text.empty()) text += "<br>";
          text += "<code class=\"java-method\">" + HtmlEscaped(call.method) +
                  "</code> <code class=\"jni-signature\">" + HtmlEscaped(call.signature) +
                  "</code> of <code>" + HtmlEscaped(call.javaClass) + "</code>";
        }
        return text;
      }
      case Behaviour::kAnsweredByVanu:
        return member.result == 0 ? "writes its result without calling Java"
                                  : "answers " + HexResult(member.result) +
                                        " without calling Java";
      case Behaviour::kNoEffect: return "answers S_OK, writes nothing";
      case Behaviour::kNotProbed: return "not reachable";
    }
    return "";
  }

  // These names must match the selectors in kStyle. The final return covers values outside the
  // enumeration.
  static const char* BehaviourClass(Behaviour b) {
    switch (b) {
      case Behaviour::kForwardsToJava: return "forwards";
      case Behaviour::kAnsweredByVanu: return "answers";
      case Behaviour::kNoEffect: return "no-effect";
      case Behaviour::kNotProbed: return "not-probed";
    }
    return "";
  }

  // The span carries both the badge class and the behaviour class, so kStyle gives it the colour
  // of that behaviour.
  static std::string Badge(Behaviour b) {
    return std::string("<span class=\"badge ") + BehaviourClass(b) + "\">" + BadgeText(b) +
           "</span>";
  }

  static const char* BadgeText(Behaviour b) {
    switch (b) {
      case Behaviour::kForwardsToJava: return "Java";
      case Behaviour::kAnsweredByVanu: return "Vanu";
      case Behaviour::kNoEffect: return "no effect";
      case Behaviour::kNotProbed: return "no object";
    }
    return "";
  }

  // The code element is always written. It is wrapped in a link only when TypeLinks finds the
  // type, without its asterisks, among the interfaces or enumerations.
  std::string TypeHtml(const std::string& type) const {
    const std::string code = "<code>" + HtmlEscaped(type) + "</code>";
    const std::string anchor = links_.AnchorFor(type);
    return anchor.empty() ? code : "<a href=\"#" + anchor + "\">" + code + "</a>";
  }

  // One row per coclass, in library order. The default interface goes through TypeHtml, so it
  // links to its section.
  void Classes() {
    out_ += "<section id=\"classes\">\n<h2>Classes</h2>\n<table>\n<thead><tr><th>Class</th>"
            "<th>CLSID</th><th>Default interface</th><th>Created by Vanu.dll</th></tr></thead>\n"
            "<tbody>\n";
    for (const Coclass& c : library_.coclasses) {
      out_ += "<tr><td><code>" + HtmlEscaped(c.name) + "</code></td><td><code>" +
              HtmlEscaped(c.clsid) + "</code></td><td>" + TypeHtml(c.defaultInterface) +
              "</td><td>" + (c.creatable ? "yes" : "no: Vanu.dll has no class object for it") +
              "</td></tr>\n";
    }
    out_ += "</tbody>\n</table>\n</section>\n";
  }

  // Each heading carries the enum- anchor that TypeLinks hands out, so linked parameter types land
  // here. Non-breaking spaces around = keep a constant's name and value on one line.
  void Enumerations() {
    out_ += "<section id=\"enumerations\">\n<h2>Enumerations</h2>\n"
            "<p>The enumerations that members of these interfaces take or give.</p>\n";
    for (const Enumeration& e : library_.enumerations) {
      out_ += "<h3 id=\"" + AnchorOf("enum", e.name) + "\">" + HtmlEscaped(e.name) + "</h3>\n<p>";
      for (size_t i = 0; i < e.constants.size(); ++i) {
        if (i > 0) out_ += ", ";
        out_ += "<code>" + HtmlEscaped(e.constants[i].name) + "</code>&nbsp;=&nbsp;" +
                std::to_string(e.constants[i].value);
      }
      out_ += "</p>\n";
    }
    out_ += "</section>\n";
  }

  // Held by reference, so the library must outlive the writer.
  const Library& library_;
  TypeLinks links_;
  // Collects the page; Page() returns it by value.
  std::string out_;
};

// ---------------------------------------------------------------- Markdown

class MarkdownWriter {
 public:
  // Mirrors HtmlWriter section for section. Before each heading it writes an <a id> element with
  // the same anchor the HTML uses, so links are identical in both forms.
  explicit MarkdownWriter(const Library& library) : library_(library), links_(library) {}

  std::string Page() {
    // Same order and wording as the HTML page, with Markdown escaping. Fixed literals that never
    // pass through MarkdownText, such as S\_OK in the legend, carry their escapes written into the
    // literal.
    out_ += "# " + MarkdownText(library_.name) + " object model reference\n\n";
    out_ += MarkdownText(library_.help) + ", version " + MarkdownText(library_.version) + ", " +
            MarkdownCode(library_.libid) +
            ". Generated at build time from the type library in " +
            MarkdownCode(library_.source) + ".\n\n";
    out_ += "**" + std::to_string(TotalDoing(library_)) + " of " +
            std::to_string(TotalMembers(library_, true)) + " members do something** in the " +
            std::to_string(InterfaceCount(library_, true)) + " interfaces Vanu implements; the " +
            std::to_string(InterfaceCount(library_, false)) +
            " other interfaces of the library (" + std::to_string(TotalMembers(library_, false)) +
            " members) belong to no Vanu object.\n\n";
    out_ += "- **Java**: forwards to Java: the member calls the named method of the suite's Java "
            "object (its JNI signature follows).\n"
            "- **Vanu**: answered by Vanu: the member answers by itself, without Java.\n"
            "- no effect: the member answers S\\_OK and writes nothing.\n"
            "- no object: no Vanu object implements the interface.\n\n";
    // Both shared paragraphs go through MarkdownText, which escapes characters such as the
    // underscore in S_OK and the brackets around out, retval.
    out_ += MarkdownText(kHowItWasObserved) + "\n\n" + MarkdownText(kReturnsNote) + "\n\n";
    Contents();
    for (const Interface* iface : PageOrder(library_)) Section(*iface);
    Classes();
    Enumerations();
    return out_;
  }

 private:
  // Anchors match the <a id> elements that Section writes. CountText holds only digits and words,
  // so it goes out unescaped.
  void Contents() {
    out_ += "## Contents\n\n";
    for (bool implemented : {true, false}) {
      out_ += implemented ? "Interfaces Vanu implements:\n\n"
                          : "Interfaces no Vanu object implements:\n\n";
      for (const Interface& iface : library_.interfaces) {
        if (iface.implemented != implemented) continue;
        out_ += "- [" + MarkdownText(iface.name) + "](#" + AnchorOf("interface", iface.name) +
                "): " + CountText(iface) + "\n";
      }
      out_ += "\n";
    }
    out_ += "More: [Classes](#classes), [Enumerations](#enumerations)\n\n";
  }

  void Section(const Interface& iface) {
    // The anchor goes before the heading, so the link target does not depend on how a renderer
    // derives ids from heading text.
    out_ += "<a id=\"" + AnchorOf("interface", iface.name) + "\"></a>\n\n";
    out_ += "## " + MarkdownText(iface.name) + "\n\n";
    out_ += "**" + CountText(iface) + ".**\n\n";
    if (!iface.help.empty()) out_ += "- Description: " + MarkdownText(iface.help) + "\n";
    out_ += "- IID: " + MarkdownCode(iface.iid) + "\n";
    out_ += "- Base: " + TypeMarkdown(iface.base) + "\n";
    if (iface.hidden) out_ += "- Hidden: yes: object browsers do not show it\n";
    if (iface.implemented) {
      std::string from;
      for (const std::string& way : iface.obtainedFrom)
        from += (from.empty() ? "" : ", ") + MarkdownCode(way);
      out_ += "- How to get one: " +
              (from.empty() ? std::string("any object that implements an interface based on it")
                            : from) +
              "\n";
    }
    out_ += "\n";
    if (!iface.implemented) {
      out_ += "> No Vanu object implements this interface: no object of Vanu answers "
              "QueryInterface for it, so a script never holds one. Its members are listed as "
              "the type library declares them.\n\n";
    }
    // Returns early after this sentence, so no table header is written without rows.
    if (iface.members.empty()) {
      out_ += "The interface declares no member beyond IDispatch.\n\n";
      return;
    }
    // A six-column table: each cell value below must escape pipes, and MarkdownCode and
    // MarkdownText both do so.
    out_ += "| DISPID | Member | Kind | Parameters | Returns | What Vanu does |\n"
            "|---|---|---|---|---|---|\n";
    for (const Member& member : iface.members) Row(iface, member);
    out_ += "\n";
  }

  // A doing member gets a bold name in place of the HTML row highlight. Breaks inside a cell use
  // <br>, because a newline would end the table row.
  void Row(const Interface& iface, const Member& member) {
    const bool doing = member.behaviour == Behaviour::kForwardsToJava ||
                       member.behaviour == Behaviour::kAnsweredByVanu;
    std::string name = MarkdownCode(member.name);
    if (doing) name = "**" + name + "**";
    if (member.hidden) name += " (hidden)";
    if (member.declaredIn != iface.name) name += "<br>from " + MarkdownText(member.declaredIn);
    std::string params;
    for (const Parameter& p : member.parameters) {
      if (!params.empty()) params += "<br>";
      params += MarkdownCode(ShownName(p)) + ": " + TypeMarkdown(p.type);
      std::string markers;
      for (const std::string& marker : MarkersOf(p))
        markers += (markers.empty() ? "" : ", ") + MarkdownText(marker);
      // The markers are joined into one parenthesised list such as (out, retval), which is left
      // out when there are none.
      if (!markers.empty()) params += " (" + markers + ")";
    }
    if (params.empty()) params = "none";
    // KindText output is plain words with no markup characters, so it is not escaped.
    out_ += "| " + MarkdownCode(DispidText(member.dispid)) + " | " + name + " | " +
            KindText(member.kind) + " | " + params + " | " +
            (member.returns.empty() ? std::string("nothing") : TypeMarkdown(member.returns)) +
            " | " + Does(member) + " |\n";
  }

  // Like the HTML version, but the badge is written as bold text, since this form has no coloured
  // spans. Java calls after the first start on a new line through <br>.
  std::string Does(const Member& member) const {
    switch (member.behaviour) {
      case Behaviour::kForwardsToJava: {
        std::string text = "**Java**:";
        bool first = true;
        for (const JavaCall& call : member.javaCalls) {
          text += first ? " " : "<br>";
          first = false;
          text += MarkdownCode(call.method) + " " + MarkdownCode(call.signature) + " of " +
                  MarkdownCode(call.javaClass);
        }
        return text;
      }
      case Behaviour::kAnsweredByVanu:
        return member.result == 0
                   ? "**Vanu**: writes its result without calling Java"
                   : "**Vanu**: answers " + HexResult(member.result) + " without calling Java";
      case Behaviour::kNoEffect: return "no effect: answers S\\_OK, writes nothing";
      case Behaviour::kNotProbed: return "no object: not reachable";
    }
    return "";
  }

  // The code span is always written; it becomes link text only when TypeLinks resolves the type.
  std::string TypeMarkdown(const std::string& type) const {
    const std::string anchor = links_.AnchorFor(type);
    return anchor.empty() ? MarkdownCode(type) : "[" + MarkdownCode(type) + "](#" + anchor + ")";
  }

  // This fixed anchor matches the Classes link in the More line of the contents.
  void Classes() {
    out_ += "<a id=\"classes\"></a>\n\n## Classes\n\n"
            "| Class | CLSID | Default interface | Created by Vanu.dll |\n|---|---|---|---|\n";
    for (const Coclass& c : library_.coclasses) {
      out_ += "| " + MarkdownCode(c.name) + " | " + MarkdownCode(c.clsid) + " | " +
              TypeMarkdown(c.defaultInterface) + " | " +
              (c.creatable ? "yes" : "no: Vanu.dll has no class object for it") + " |\n";
    }
    out_ += "\n";
  }

  // Each enumeration gets an <a id> with the enum- anchor that linked parameter types point to.
  // Its constants go on one line, separated by commas.
  void Enumerations() {
    out_ += "<a id=\"enumerations\"></a>\n\n## Enumerations\n\n"
            "The enumerations that members of these interfaces take or give.\n\n";
    for (const Enumeration& e : library_.enumerations) {
      out_ += "<a id=\"" + AnchorOf("enum", e.name) + "\"></a>\n\n### " + MarkdownText(e.name) +
              "\n\n";
      for (size_t i = 0; i < e.constants.size(); ++i) {
        if (i > 0) out_ += ", ";
        out_ += MarkdownCode(e.constants[i].name) + " = " + std::to_string(e.constants[i].value);
      }
      out_ += "\n\n";
    }
  }

  const Library& library_;
  TypeLinks links_;
  std::string out_;
};

}  // namespace

// A fresh writer for each call, so each call returns exactly one page.
std::string ReferenceHtml(const Library& library) { return HtmlWriter(library).Page(); }

std::string ReferenceMarkdown(const Library& library) { return MarkdownWriter(library).Page(); }

}  // namespace object_model_reference
