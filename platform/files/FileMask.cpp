// This file implements file-name masks and deletion by mask.
#include "platform/files/FileMask.h"

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "rtl/AsciiCase.h"

namespace {

bool SameAsciiLetter(unsigned char left, unsigned char right) {
  return AsciiLower(static_cast<char>(left)) == AsciiLower(static_cast<char>(right));
}

// Classic wildcard matching with one back-tracking point for the last "*" seen.
bool MatchesWildcards(const std::string& name, const std::string& mask) {
  std::size_t n = 0, m = 0, starMask = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && SameAsciiLetter(name[n], mask[m])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchesFileMask(const std::string& name, const std::string& mask) {
  if (MatchesWildcards(name, mask)) return true;
  // "X.*" also stands for the name X without any extension.
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0)
    return MatchesWildcards(name, mask.substr(0, mask.size() - 2));
  return false;
}

int DeleteMatching(const std::string& folder, const std::string& mask) {
  int folderFile = open(folder.empty() ? "." : folder.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFile < 0) return 0;
  DIR* entries = fdopendir(folderFile);
  if (!entries) {
    close(folderFile);
    return 0;
  }
  int deleted = 0;
  while (dirent* entry = readdir(entries)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !MatchesFileMask(name, mask)) continue;
    // unlinkat removes a symbolic link itself and refuses folders, so nothing is followed.
    if (unlinkat(folderFile, name.c_str(), 0) == 0) ++deleted;
  }
  closedir(entries);
  return deleted;
}
