// This file declares BuildLogEnvelope, the XML envelope in which the session log is posted.
#pragma once

#include <string>
#include <string_view>

// The envelope "<QNL><SourceFile>..</SourceFile><DestinationFile>..</DestinationFile>
// <DestinationPath>..</DestinationPath><FileContents><![CDATA[..]]></FileContents></QNL>",
// without line breaks, built in one pass over each value:
// - in the contents every CR LF pair becomes "_CRLF_" and a "]]>" is split across two CDATA
//   sections, which a reader joins back to the same text;
// - in the three names "&", "<" and ">" are escaped, so a name cannot end its element;
// - everywhere, a byte sequence that is not UTF-8 and a character that XML 1.0 does not allow
//   (control characters other than TAB, LF and CR; U+FFFE, U+FFFF) become U+FFFD, so the
//   envelope, sent as UTF-8 text, is always a well-formed document. Ordinary text is unchanged.
std::string BuildLogEnvelope(std::string_view source, std::string_view destination,
                             std::string_view path, std::string_view contents);
