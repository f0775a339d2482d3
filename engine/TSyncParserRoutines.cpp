// This file implements TSyncParser::RunRoutine and the eight formula routines.
#include <array>
#include <cerrno>
#include <string_view>

#include "engine/NoTempFileText.h"
#include "engine/TSyncParser.h"
#include "engine/TSyncParserBound.h"
#include "engine/TSyncTransferHTTP.h"
#include "platform/files/FileSystem.h"
#include "platform/files/RegularFile.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/Registry.h"
#include "rtl/AsciiCase.h"
#include "rtl/CommaText.h"
#include "rtl/Exception.h"
#include "support/QNL_General.h"

namespace {

// The private-profile read takes a buffer of this size, so a value holds at most 2047 characters.
constexpr std::uint32_t ProfileBufferSize = 2048;

void RemoveTrailingBackslash(std::string& text) {
  if (!text.empty() && text.back() == '\\') text.pop_back();
}

// The profile functions keep no cache here, but the call that flushes it is made as the routines
// have always made it.
void FlushProfile(const std::string& fileName) {
  WritePrivateProfileString(nullptr, nullptr, nullptr, fileName.c_str());
}

// A configuration may write INI files only, and only as files of their own: a shell's start-up
// file, or a link planted under an ".ini" name, would otherwise run its commands unsigned.
bool MayWriteProfile(const std::string& fileName) {
  constexpr std::string_view Extension = ".INI";
  return fileName.size() >= Extension.size() &&
         AsciiUpperCase(fileName.substr(fileName.size() - Extension.size())) == Extension &&
         IsRegularOrMissing(ProfileFilePath(fileName));
}

// Raises the count error unless the list has exactly expected items.
void CheckParamCount(const std::string& name, const std::string& call, std::size_t expected,
                     const std::vector<std::string>& arguments) {
  if (arguments.size() == expected) return;
  throw Exception("Routine " + name + ": " + std::to_string(arguments.size()) +
                  " parameters found but " + std::to_string(expected) + " expected.\r\n" + call);
}

// The argument at position index, with the list's own error when it is missing.
const std::string& Argument(const std::vector<std::string>& arguments, std::size_t index) {
  if (index >= arguments.size())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return arguments[index];
}

// Byte by byte as unsigned codes; a proper beginning is the smaller.
bool LessThan(const std::string& left, const std::string& right) {
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto a = static_cast<unsigned char>(left[i]);
    const auto b = static_cast<unsigned char>(right[i]);
    if (a != b) return a < b;
  }
  return left.size() < right.size();
}

enum class RoutineKind {
  GetIniValue,
  SetIniValue,
  GetRegValue,
  Uppercase,
  GetFTPFile,
  GetURLFile,
  Exists,
  LessThan,
};

struct RoutineEntry {
  const char* Name;
  RoutineKind Routine;
  std::size_t Arguments;  // 0 for GetFTPFile, which counts nothing
};

// In the order in which the names are compared.
constexpr std::array<RoutineEntry, 8> Routines = {{
    {"GetIniValue", RoutineKind::GetIniValue, 4},
    {"SetIniValue", RoutineKind::SetIniValue, 4},
    {"GetRegValue", RoutineKind::GetRegValue, 4},
    {"Uppercase", RoutineKind::Uppercase, 1},
    {"GetFTPFile", RoutineKind::GetFTPFile, 0},
    {"GetURLFile", RoutineKind::GetURLFile, 3},
    {"Exists", RoutineKind::Exists, 1},
    {"LessThan", RoutineKind::LessThan, 2},
}};

}  // namespace

std::string TSyncParser::RunRoutine(const std::string& call) {
  // The name runs to the first "(" as written; the arguments to the last ")" after it, or to
  // the end of the call when none follows.
  const std::size_t open = call.find('(');
  std::string name;
  std::string argumentText;
  if (open != std::string::npos) {
    name = call.substr(0, open);
    const std::size_t close = call.rfind(')');
    argumentText = close != std::string::npos && close > open
                       ? call.substr(open + 1, close - open - 1)
                       : call.substr(open + 1);
  }
  const std::vector<std::string> arguments = SplitCommaText(argumentText);

  const RoutineEntry* entry = nullptr;
  for (const RoutineEntry& candidate : Routines) {
    if (SameTextAscii(name, candidate.Name)) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    if (!name.empty()) throw Exception("Routine not recognized: " + name);
    throw Exception("Routine requires parenthesis (): " + call);
  }
  if (entry->Routine != RoutineKind::GetFTPFile)
    CheckParamCount(name, call, entry->Arguments, arguments);
  if (FRoutineFilter && !FRoutineFilter(entry->Name))
    throw Exception(std::string("Routine not allowed: ") + entry->Name);

  switch (entry->Routine) {
    case RoutineKind::GetIniValue:
      return GetIniValue(name, arguments);
    case RoutineKind::SetIniValue: {
      const std::string& fileName = arguments[0];
      if (!MayWriteProfile(fileName) ||
          WritePrivateProfileString(arguments[1].c_str(), arguments[2].c_str(),
                                    arguments[3].c_str(), fileName.c_str()) == 0)
        throw Exception("Unable to write to " + fileName);
      FlushProfile(fileName);
      return arguments[3];
    }
    case RoutineKind::GetRegValue:
      return GetRegValue(arguments);
    case RoutineKind::Uppercase:
      return AsciiUpperCase(arguments[0]);
    case RoutineKind::GetFTPFile: {
      // Positions are read in this order, so the first missing one is the one reported.
      const std::string& host = Argument(arguments, 0);
      const std::string& path = Argument(arguments, 3);
      const std::string& file = Argument(arguments, 4);
      return RunRoutine("GetURLFile(\"" + host + "\",\"" + path + "\",\"" + file + "\")");
    }
    case RoutineKind::GetURLFile:
      return GetURLFile(arguments);
    case RoutineKind::Exists: {
      const std::string& path = arguments[0];
      const bool found =
          path.find('.') != std::string::npos ? FileExists(path) : DirectoryExists(path);
      return found ? "1" : "0";
    }
    case RoutineKind::LessThan:
      return LessThan(arguments[0], arguments[1]) ? "1" : "0";
  }
  return std::string();
}

std::string TSyncParser::GetIniValue(const std::string& name,
                                     const std::vector<std::string>& arguments) {
  const std::string& fileName = arguments[0];
  char buffer[ProfileBufferSize];
  const std::uint32_t length =
      GetPrivateProfileString(arguments[1].c_str(), arguments[2].c_str(), arguments[3].c_str(),
                              buffer, ProfileBufferSize, fileName.c_str());
  FlushProfile(fileName);
  std::string value(buffer, length);
  RemoveTrailingBackslash(value);

  // Lookups in the session's temporary copies are left out of the record.
  const std::string joined = JoinCommaText(arguments);
  if (AsciiUpperCase(joined).find(".TMP") == std::string::npos)
    AddIniLookup(name + " " + joined + " ==> " + value);
  return value;
}

std::string TSyncParser::GetRegValue(const std::vector<std::string>& arguments) {
  std::string keyPath = arguments[0] + arguments[1];
  if (!keyPath.empty() && keyPath.front() == '\\') keyPath.erase(0, 1);
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                     KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return std::string();  // the key may not be opened for writing: not even the default

  std::string value;
  bool useDefault = false;
  DWORD type = REG_NONE;
  DWORD size = 0;
  const LONG queried = RegQueryValueEx(key, arguments[2].c_str(), nullptr, &type, nullptr, &size);
  if (queried == ERROR_FILE_NOT_FOUND) {
    useDefault = true;
  } else if (queried == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::string data(size, '\0');
    if (RegQueryValueEx(key, arguments[2].c_str(), nullptr, &type,
                        reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS) {
      data.resize(std::min<std::size_t>(size, data.size()));
      value = data.substr(0, data.find('\0'));
      useDefault = value.empty();
    }
  }
  // Any other type, or a value that cannot be read, gives the empty text without the default.
  if (useDefault) value = arguments[3];
  RemoveTrailingBackslash(value);
  RegCloseKey(key);
  return value;
}

std::string TSyncParser::GetURLFile(const std::vector<std::string>& arguments) {
  if (FTransfer == nullptr) throw Exception("Routine GetURLFile: no transfer object is set.");
  const std::string destination = NewTempFileName();
  if (destination.empty()) throw Exception(NoTempFileText(arguments[2], errno));
  FTransfer->SetParams({arguments[0], arguments[1], arguments[2], destination, ""});
  {
    DetachedEvaluation detached(*this);
    FTransfer->DownloadFile();
  }
  return destination;
}
