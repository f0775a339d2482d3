// This file implements the private-profile functions over INI files.
#include "platform/profile/PrivateProfile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/CaseFold.h"
#include "rtl/TrimBlanks.h"
#include "platform/files/RegularFile.h"
#include "platform/files/WindowsDirectory.h"

namespace {

// One line of the file: its text without the line end, and the line end itself ("", "\n",
// "\r\n" or "\r").
struct Line {
  std::string_view Text;
  std::string_view End;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find_first_of("\r\n", position);
    if (end == std::string_view::npos) {
      lines.push_back({text.substr(position), {}});
      break;
    }
    std::size_t endLength = 1;
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') endLength = 2;
    lines.push_back({text.substr(position, end - position), text.substr(end, endLength)});
    position = end + endLength;
  }
  return lines;
}

// The section name of a header line ("[name]", blanks allowed around the name and after the
// closing bracket), or false for any other line.
bool HeaderName(std::string_view line, std::string_view& name) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = TrimBlanks(line.substr(1, close - 1));
  return true;
}

// The key name of a key line, or false for a comment or a line without "=".
bool KeyName(std::string_view line, std::string_view& name) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  name = TrimBlanks(line.substr(0, equals));
  return true;
}

// Index range [first, end) of the lines of the first section named section (names compare by
// their case folding), the header included; false when there is none.
bool FindSection(const std::vector<Line>& lines, std::string_view section, std::size_t& first,
                 std::size_t& end) {
  const std::string folded = FoldCase(section);
  std::string scratch;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (!HeaderName(lines[i].Text, name) || !FoldsTo(name, folded, scratch)) continue;
    first = i;
    end = i + 1;
    while (end < lines.size() && !HeaderName(lines[end].Text, name)) ++end;
    return true;
  }
  return false;
}

bool FindKey(const std::vector<Line>& lines, std::size_t first, std::size_t end,
             std::string_view key, std::size_t& index) {
  const std::string folded = FoldCase(key);
  std::string scratch;
  for (std::size_t i = first + 1; i < end; ++i) {
    std::string_view name;
    if (KeyName(lines[i].Text, name) && FoldsTo(name, folded, scratch)) {
      index = i;
      return true;
    }
  }
  return false;
}

std::string_view FirstLineEnd(const std::vector<Line>& lines) {
  for (const Line& line : lines)
    if (!line.End.empty()) return line.End;
  return "\n";
}

bool WriteAll(int descriptor, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = write(descriptor, data.data(), data.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Replaces path by a file holding content: a temporary file in the same folder, renamed over it.
// An existing file's permissions (and, where allowed, its owner) carry over; a new file gets the
// usual mode 0666 less the umask.
bool ReplaceFile(const std::string& path, std::string_view content, const struct stat* existing) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::string temporary =
        (slash == std::string::npos ? std::string() : folder) + "." + base + "." + suffix;
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                existing != nullptr ? 0600 : 0666);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool written = WriteAll(descriptor, content);
    if (written && existing != nullptr) {
      if (fchown(descriptor, existing->st_uid, existing->st_gid) != 0) {
        // Only a privileged writer may hand the file back to its owner; the content matters more.
      }
      written = fchmod(descriptor, existing->st_mode & 07777) == 0;
    }
    written = written && fsync(descriptor) == 0;
    written = close(descriptor) == 0 && written;
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
  }
  return false;
}

}  // namespace

std::string ProfileFilePath(const std::string& fileName) {
  if (!fileName.empty() && fileName.front() == '/') return fileName;
  return GetWindowsDirectory() + "/" + fileName;
}

bool ReadProfileText(std::string_view text, std::string_view section, std::string_view key,
                     std::string& value) {
  const std::vector<Line> lines = SplitLines(text);
  std::size_t first = 0;
  std::size_t end = 0;
  std::size_t index = 0;
  if (!FindSection(lines, section, first, end) || !FindKey(lines, first, end, key, index))
    return false;
  const std::string_view line = lines[index].Text;
  std::string_view found = TrimBlanks(line.substr(line.find('=') + 1));
  if (found.size() >= 2 && (found.front() == '"' || found.front() == '\'') &&
      found.back() == found.front())
    found = found.substr(1, found.size() - 2);
  value.assign(found);
  return true;
}

std::string ChangeProfileText(std::string_view text, std::string_view section, const char* key,
                              const char* value) {
  const std::vector<Line> lines = SplitLines(text);
  const std::string_view lineEnd = FirstLineEnd(lines);
  std::size_t first = 0;
  std::size_t end = 0;
  const bool sectionFound = FindSection(lines, section, first, end);
  std::size_t keyIndex = 0;
  const bool keyFound = sectionFound && key != nullptr && FindKey(lines, first, end, key, keyIndex);

  std::string result;
  result.reserve(text.size() + 64);
  auto copyLines = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      result += lines[i].Text;
      result += lines[i].End;
    }
  };
  // A line added after the last line of the file needs that line ended first.
  auto endLastLine = [&] {
    if (!result.empty() && result.back() != '\n' && result.back() != '\r') result += lineEnd;
  };

  if (key == nullptr) {  // remove the section
    if (!sectionFound) return std::string(text);
    copyLines(0, first);
    copyLines(end, lines.size());
    return result;
  }
  if (value == nullptr) {  // remove the key
    if (!keyFound) return std::string(text);
    copyLines(0, keyIndex);
    copyLines(keyIndex + 1, lines.size());
    return result;
  }
  if (keyFound) {
    const std::string_view line = lines[keyIndex].Text;
    copyLines(0, keyIndex);
    result += line.substr(0, line.find('=') + 1);
    result += value;
    result += lines[keyIndex].End;
    copyLines(keyIndex + 1, lines.size());
    return result;
  }
  const std::string keyLine = std::string(key) + "=" + value;
  if (sectionFound) {
    // The new key goes after the section's last non-blank line, ahead of the blank lines that
    // separate it from the next section.
    std::size_t insertAt = end;
    while (insertAt > first + 1 && TrimBlanks(lines[insertAt - 1].Text).empty()) --insertAt;
    copyLines(0, insertAt);
    endLastLine();
    result += keyLine;
    result += lineEnd;
    copyLines(insertAt, lines.size());
    return result;
  }
  copyLines(0, lines.size());
  endLastLine();
  result += '[';
  result += section;
  result += ']';
  result += lineEnd;
  result += keyLine;
  result += lineEnd;
  return result;
}

std::uint32_t GetPrivateProfileString(const char* section, const char* key,
                                      const char* defaultValue, char* buffer, std::uint32_t size,
                                      const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  std::string value;
  bool found = false;
  if (section != nullptr && key != nullptr && fileName != nullptr && *fileName != '\0') {
    std::string content;
    int error = 0;
    if (ReadRegularFile(ProfileFilePath(fileName), content, error) == RegularFileRead::Done)
      found = ReadProfileText(content, section, key, value);
  }
  if (!found) {
    value = defaultValue != nullptr ? defaultValue : "";
    while (!value.empty() && value.back() == ' ') value.pop_back();
  }
  const std::size_t count = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), count);
  buffer[count] = '\0';
  return static_cast<std::uint32_t>(count);
}

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') return 0;
  if (section == nullptr) return key == nullptr && value == nullptr ? 1 : 0;

  std::string path = ProfileFilePath(fileName);
  // Write through a link to the file it names, so the link stays a link.
  struct stat linkStatus{};
  if (lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return 0;
    path = resolved;
  }

  std::string content;
  struct stat status{};
  const bool exists = stat(path.c_str(), &status) == 0;
  if (exists) {
    int error = 0;
    if (ReadRegularFile(path, content, error) != RegularFileRead::Done) return 0;
  } else if (errno != ENOENT) {
    return 0;
  }
  const std::string changed = ChangeProfileText(content, section, key, value);
  if (exists && changed == content) return 1;
  return ReplaceFile(path, changed, exists ? &status : nullptr) ? 1 : 0;
}
