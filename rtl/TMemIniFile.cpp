// This file implements TMemIniFile.
#include "rtl/TMemIniFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"

namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

const std::vector<TMemIniLine> NoLines;

}  // namespace

TMemIniFile::TMemIniFile(const std::string& fileName) {
  auto fail = [&](const std::string& reason) {
    throw Exception("Cannot read the configuration file " + fileName + ": " + reason);
  };
  std::error_code error;
  const auto status = std::filesystem::status(fileName, error);
  if (status.type() == std::filesystem::file_type::not_found) return;
  if (error) fail(error.message());
  if (std::filesystem::is_directory(status)) fail("it is a folder");

  std::ifstream stream(fileName, std::ios::binary);
  if (!stream) fail(std::strerror(errno));
  const std::string content{std::istreambuf_iterator<char>(stream),
                            std::istreambuf_iterator<char>()};
  if (stream.bad()) fail(std::strerror(errno));
  Parse(content);
}

TMemIniFile TMemIniFile::FromText(std::string_view text) {
  TMemIniFile file;
  file.Parse(text);
  return file;
}

void TMemIniFile::Parse(std::string_view text) {
  Section* current = nullptr;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find_first_of("\r\n", position);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(position, end - position));
    position = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++position;

    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      FSections.push_back(Section{std::string(Trim(line.substr(1, line.size() - 2))), {}, {}});
      current = &FSections.back();
      FLastSection[AsciiLowerCase(current->Name)] = FSections.size() - 1;
      continue;
    }
    if (current == nullptr) continue;

    TMemIniLine entry;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      entry.Value = std::string(line);
    } else {
      entry.Name = std::string(Trim(line.substr(0, equals)));
      entry.Value = std::string(Trim(line.substr(equals + 1)));
      entry.HasEquals = true;
    }
    AddLine(*current, std::move(entry));
  }
}

void TMemIniFile::AddLine(Section& section, TMemIniLine line) {
  const std::size_t index = section.Lines.size();
  if (line.HasEquals && !line.Name.empty()) {
    auto [slot, inserted] = section.Keys.try_emplace(AsciiLowerCase(line.Name), index, index);
    if (!inserted) slot->second.second = index;
  }
  section.Lines.push_back(std::move(line));
}

const TMemIniFile::Section* TMemIniFile::FindSection(const std::string& name) const {
  const auto found = FLastSection.find(AsciiLowerCase(name));
  return found == FLastSection.end() ? nullptr : &FSections[found->second];
}

TStringList TMemIniFile::SectionNames() const {
  TStringList names;
  for (const Section& section : FSections) names.Add(section.Name);
  return names;
}

bool TMemIniFile::SectionExists(const std::string& section) const {
  return FindSection(section) != nullptr;
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return defaultValue;
  const auto line = found->Keys.find(AsciiLowerCase(key));
  return line == found->Keys.end() ? defaultValue : found->Lines[line->second.second].Value;
}

std::string TMemIniFile::ReadFirstString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return defaultValue;
  const auto line = found->Keys.find(AsciiLowerCase(key));
  return line == found->Keys.end() ? defaultValue : found->Lines[line->second.first].Value;
}

const std::vector<TMemIniLine>& TMemIniFile::SectionLines(const std::string& section) const {
  const Section* found = FindSection(section);
  return found == nullptr ? NoLines : found->Lines;
}

void TMemIniFile::ReadSectionValues(const std::string& section, TStringList& target) const {
  for (const TMemIniLine& line : SectionLines(section)) target.Add(line.Text());
}

void TMemIniFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
  const std::string folded = AsciiLowerCase(section);
  auto found = FLastSection.find(folded);
  if (found == FLastSection.end()) {
    FSections.push_back(Section{section, {}, {}});
    found = FLastSection.emplace(folded, FSections.size() - 1).first;
  }
  Section& target = FSections[found->second];
  const auto line = target.Keys.find(AsciiLowerCase(key));
  if (line != target.Keys.end()) {
    target.Lines[line->second.second].Value = value;
    return;
  }
  AddLine(target, TMemIniLine{.Name = key, .Value = value, .HasEquals = true});
}
