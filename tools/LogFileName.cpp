// This file implements LogFileName.
#include "tools/LogFileName.h"

#include <cstdio>

namespace {

std::string_view ElementValue(std::string_view body, std::string_view element) {
  const std::string open = "<" + std::string(element) + ">";
  const std::string close = "</" + std::string(element) + ">";
  const std::size_t start = body.find(open);
  if (start == std::string_view::npos) return {};
  const std::size_t valueStart = start + open.size();
  const std::size_t end = body.find(close, valueStart);
  if (end == std::string_view::npos) return {};
  return body.substr(valueStart, end - valueStart);
}

std::string SafeSegment(std::string_view value) {
  const std::size_t slash = value.find_last_of("/\\");
  if (slash != std::string_view::npos) value.remove_prefix(slash + 1);
  while (!value.empty() && value.front() == '.') value.remove_prefix(1);
  std::string safe;
  for (const char c : value) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    safe += plain ? c : '_';
  }
  // Long enough for any log name, short enough for any file system.
  if (safe.size() > 200) safe.resize(200);
  return safe;
}

}  // namespace

std::string LogFileName(std::string_view body, std::string_view requestPath, unsigned counter) {
  const std::size_t query = requestPath.find('?');
  if (query != std::string_view::npos) requestPath = requestPath.substr(0, query);
  std::string name = SafeSegment(ElementValue(body, "DestinationFile"));
  if (name.empty()) name = SafeSegment(requestPath);
  if (name.empty()) name = "log";
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%04u-", counter);
  return prefix + name;
}
