// This file implements TMemIniFile.
#include "rtl/TMemIniFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "rtl/CaseFold.h"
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

const std::vector<MemIniLine> NoLines;

// The stream's bytes to its end. A file of known size is read in one piece into a string of that
// size; one that tells no size (a pipe) is read as it comes.
std::string ReadWhole(std::ifstream& stream) {
  stream.seekg(0, std::ios::end);
  const std::streamoff size = stream.tellg();
  stream.seekg(0, std::ios::beg);
  if (size < 0 || !stream) {
    stream.clear();
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  }
  std::string content(static_cast<std::size_t>(size), '\0');
  stream.read(content.data(), size);
  content.resize(static_cast<std::size_t>(stream.gcount()));
  return content;
}

// The folded query of a lookup, in a buffer of the calling thread: once it has grown, a lookup
// allocates nothing. Section and key queries fold into buffers of their own.
const std::string& FoldedSectionQuery(std::string_view name) {
  thread_local std::string buffer;
  FoldCaseInto(name, buffer);
  return buffer;
}

const std::string& FoldedKeyQuery(std::string_view name) {
  thread_local std::string buffer;
  FoldCaseInto(name, buffer);
  return buffer;
}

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
  const std::string content = ReadWhole(stream);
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
      FLastSection[FoldCase(current->Name)] = FSections.size() - 1;
      continue;
    }
    if (current == nullptr) continue;

    MemIniLine entry;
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

void TMemIniFile::AddLine(Section& section, MemIniLine line) {
  const std::size_t index = section.Lines.size();
  if (line.HasEquals && !line.Name.empty()) {
    auto [slot, inserted] = section.Keys.try_emplace(FoldCase(line.Name), index, index);
    if (!inserted) slot->second.second = index;
  }
  section.Lines.push_back(std::move(line));
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
  const auto found = FLastSection.find(FoldedSectionQuery(name));
  return found == FLastSection.end() ? nullptr : &FSections[found->second];
}

const std::pair<std::size_t, std::size_t>* TMemIniFile::FindKey(const Section& section,
                                                                std::string_view key) {
  const auto found = section.Keys.find(FoldedKeyQuery(key));
  return found == section.Keys.end() ? nullptr : &found->second;
}

TStringList TMemIniFile::SectionNames() const {
  TStringList names;
  for (const Section& section : FSections) names.Add(section.Name);
  return names;
}

bool TMemIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  const Section* found = FindSection(section);
  const auto* lines = found == nullptr ? nullptr : FindKey(*found, key);
  return std::string(lines == nullptr ? defaultValue : found->Lines[lines->second].Value);
}

std::string TMemIniFile::ReadFirstString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const {
  const Section* found = FindSection(section);
  const auto* lines = found == nullptr ? nullptr : FindKey(*found, key);
  return std::string(lines == nullptr ? defaultValue : found->Lines[lines->first].Value);
}

const std::vector<MemIniLine>& TMemIniFile::SectionLines(std::string_view section) const {
  const Section* found = FindSection(section);
  return found == nullptr ? NoLines : found->Lines;
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStringList& target) const {
  for (const MemIniLine& line : SectionLines(section)) target.Add(line.Text());
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  std::string folded = FoldCase(section);
  auto found = FLastSection.find(folded);
  if (found == FLastSection.end()) {
    FSections.push_back(Section{std::string(section), {}, {}});
    found = FLastSection.emplace(std::move(folded), FSections.size() - 1).first;
  }
  Section& target = FSections[found->second];
  if (const auto* lines = FindKey(target, key)) {
    target.Lines[lines->second].Value = value;
    return;
  }
  AddLine(target,
          MemIniLine{.Name = std::string(key), .Value = std::string(value), .HasEquals = true});
}
