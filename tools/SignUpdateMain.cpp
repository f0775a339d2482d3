// This file holds sign-update, the command that signs an update file for the trust check.
#include "tools/UpdateSigner.h"

#include "rtl/Exception.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads the command line into TSignOptions and hands it to SignUpdateFile. The exit status is 0
// for success or help, 1 when signing throws Exception, and 2 for a wrong command line.
constexpr const char* Usage = "usage: sign-update --key KEY.pem --cert CERT.pem [--out OUT] FILE\n";

}  // namespace

int main(int argc, char** argv) {
  SignOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::string* value = nullptr;
    if (argument == "--key") value = &options.KeyFile;
    else if (argument == "--cert") value = &options.CertificateFile;
    else if (argument == "--out") value = &options.OutputFile;
    else if (argument == "--help" || argument == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (argument.starts_with("--") || !options.InputFile.empty()) {
      std::fprintf(stderr, "sign-update: unexpected argument \"%s\"\n%s", argument.c_str(), Usage);
      return 2;
    } else {
      options.InputFile = argument;
      continue;
    }
    if (++i == argc) {
      std::fprintf(stderr, "sign-update: %s needs a value\n%s", argument.c_str(), Usage);
      return 2;
    }
    *value = argv[i];
  }
  if (options.KeyFile.empty() || options.CertificateFile.empty() || options.InputFile.empty()) {
    std::fputs(Usage, stderr);
    return 2;
  }
  try {
    SignUpdateFile(options);
  } catch (const Exception& error) {
    std::fprintf(stderr, "sign-update: %s\n", error.what());
    return 1;
  }
  std::printf("Signed %s\n",
              (options.OutputFile.empty() ? options.InputFile : options.OutputFile).c_str());
  return 0;
}
