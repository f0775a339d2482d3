// This file declares the reading of a page's object parameters: the <param> children of the
// <object> element that hosts the control.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PageParameter {
  std::string Name;
  std::string Value;
};

// The <param name=... value=...> children, in page order, of the first <object> element whose
// classid attribute is "clsid:" followed by clsid (braces optional, letter case ignored).
// Attribute values may be double-quoted, single-quoted or bare; character references
// (&amp; &lt; &gt; &quot; &apos; &#N; &#xN;) are decoded. Comments are skipped. Nothing when the
// page has no such element.
std::optional<std::vector<PageParameter>> ReadObjectParameters(std::string_view html,
                                                               std::string_view clsid);

// Splits "NAME=VALUE" at its first "="; nothing when there is none or the name is empty.
std::optional<PageParameter> SplitAssignment(std::string_view text);
