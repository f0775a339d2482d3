// This file implements SaveToPrivateFile over the platform's private file creation.
#include "support/PrivateTextFile.h"

#include <cerrno>
#include <cstring>

#include "platform/files/PrivateFile.h"
#include "rtl/Exception.h"

void SaveToPrivateFile(const TStringList& list, const std::string& fileName) {
  std::FILE* file = CreatePrivateFile(fileName);
  if (!file)
    throw Exception("Cannot create file \"" + fileName + "\". " + std::strerror(errno),
                    "EFCreateError");
  list.SaveToStream(file, fileName);
}
