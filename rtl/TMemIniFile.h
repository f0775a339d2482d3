// This file declares TMemIniFile, the in-memory reading of a configuration file.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtl/TStringList.h"

// One line of a section as the line rules leave it: trimmed, divided at its first "=" into a
// name and a value (both trimmed). A line without "=" has an empty name, HasEquals false and
// its whole text in Value; no key lookup finds it.
struct MemIniLine {
  std::string Name;
  std::string Value;
  bool HasEquals = false;
  // "name=value", or the line's text when it holds no "=".
  std::string Text() const { return HasEquals ? Name + "=" + Value : Value; }
};

// A configuration file parsed whole into memory; it is never written back.
//
// Line rules: lines end at CR LF, CR or LF; blanks and control characters at both ends are
// removed; empty lines, lines beginning with ";" and lines before the first header are
// ignored; a line beginning with "[" and ending with "]" opens a section (name trimmed); every
// other line belongs to the current section. Section and key names compare without regard to
// the case of the ASCII letters. A section name may occur more than once: SectionNames lists
// every header, every lookup by name sees the last section of that name. ReadString gives a
// key's last line in that section, ReadFirstString its first.
//
// Lookups by section and key name take constant time and allocate nothing: every name is stored
// folded once, and a lookup folds its query once into a buffer that the thread reuses.
class TMemIniFile {
public:
  TMemIniFile() = default;
  // Reads and parses the file; a file that does not exist gives an empty reading. A file that
  // exists but cannot be read throws Exception "Cannot read the configuration file %s: %s".
  explicit TMemIniFile(const std::string& fileName);

  static TMemIniFile FromText(std::string_view text);

  // Every section header in file order, one entry per header.
  TStringList SectionNames() const;
  bool SectionExists(std::string_view section) const;
  // The value of the key's last line in the last section of that name, or the default.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // The same, from the key's first line.
  std::string ReadFirstString(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const;
  // The lines of the last section of that name, in order; none when there is no such section.
  const std::vector<MemIniLine>& SectionLines(std::string_view section) const;
  // The same lines as texts ("name=value"), appended to target after its own lines.
  void ReadSectionValues(std::string_view section, TStringList& target) const;

  // Sets a key in memory only: in the last section of that name the key's last line gets the
  // value; without such a line one is appended at the end of the section; without the section
  // the section is added at the end.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
  struct Section {
    std::string Name;
    std::vector<MemIniLine> Lines;
    // Folded key name -> indices of its first and last line.
    std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> Keys;
  };

  void Parse(std::string_view text);
  void AddLine(Section& section, MemIniLine line);
  const Section* FindSection(std::string_view name) const;
  // The first and last line of the key in section, or null.
  static const std::pair<std::size_t, std::size_t>* FindKey(const Section& section,
                                                            std::string_view key);

  std::vector<Section> FSections;  // one per header, in file order
  std::unordered_map<std::string, std::size_t> FLastSection;  // folded name -> index
};
