// Writes the object-model reference (reference_model.h) as one HTML page and as Markdown with
// the same content. Windows-free.
//
// Both forms hold: a table of contents (the interfaces Vanu implements first, then the others,
// each with its count "N of M members do something"), one section per interface with a stable
// anchor (AnchorOf), its facts, how a client gets such an object (or that no Vanu object
// implements it) and a table of every member (dispatch identifier, name, kind, parameters with
// their markers, the type a script receives, and what Vanu does), then the classes and the
// enumerations the members use. The HTML page needs no script: plain HTML with inline CSS, the
// rows of members that do something highlighted. Interface sections carry data-interface,
// data-members and data-doing, and member rows data-member and data-kind, for checks that read
// the page as a browser shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reference_model.h"

namespace object_model_reference {

// The whole HTML page (UTF-8, starting with <!DOCTYPE html>).
std::string ReferenceHtml(const Library& library);
// The same content as Markdown (GitHub's dialect: tables, and <a id> anchors before headings,
// so that links are the same as the page's).
std::string ReferenceMarkdown(const Library& library);

// --- the pieces both forms share (exposed for tests) ---

// `text` with & < > " ' replaced by entities.
std::string HtmlEscaped(std::string_view text);
// `text` as Markdown code inside a table cell: `...`, with | escaped and backquotes replaced
// by ' (a code span cannot hold its own delimiter).
std::string MarkdownCode(std::string_view text);
// `text` as plain Markdown text: the characters Markdown would read as markup escaped.
std::string MarkdownText(std::string_view text);
// The anchor of a section: `prefix` "-" `name`, with every character outside [A-Za-z0-9_-]
// replaced by '-'.
std::string AnchorOf(std::string_view prefix, std::string_view name);
// "0x60030000"; the special identifiers in decimal with their meaning: "0 (default member)",
// "-4 (enumerator)"; other negative ones in decimal.
std::string DispidText(std::int32_t dispid);
// "method", "property get", "property put", "property putref".
const char* KindText(MemberKind kind);
// The members of `iface` that do something (forward to Java or answer by themselves).
int CountDoingSomething(const Interface& iface);
// "6 of 40 members do something".
std::string CountText(const Interface& iface);

}  // namespace object_model_reference
