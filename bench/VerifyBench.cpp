// This file holds the verification benchmark: VerifyFileTrust of a signed update against
// `openssl cms -verify` of the same content and signature, each run as a process from its start
// to its exit (the wait before an update starts), and the peak resident memory of the check for
// 16 MiB, 256 MiB and 1 GiB files.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/PairedRounds.h"
#include "platform/trust/AppendedSignature.h"
#include "platform/trust/TrustVerifier.h"
#include "tests/fixtures/SigningFixture.h"

namespace {

constexpr std::size_t MiB = 1024 * 1024;

struct Workload {
  std::size_t Bytes;
  int Rounds;
};
// Fewer rounds for the largest file: the machine is shared.
constexpr Workload Sizes[] = {{16 * MiB, 7}, {256 * MiB, 5}, {1024 * MiB, 3}};

// The signed update: the content followed by the block of the DER signature.
void WriteSignedFile(const std::string& content, const std::string& signature,
                     const std::string& path) {
  std::filesystem::copy_file(content, path, std::filesystem::copy_options::overwrite_existing);
  std::ifstream der(signature, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(der)),
                                        std::istreambuf_iterator<char>());
  const std::vector<std::uint8_t> block = MakeSignatureBlock(bytes);
  std::ofstream file(path, std::ios::binary | std::ios::app);
  file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

int RunChildVerify(const char* path, const char* bundle) {
  const std::int32_t result = VerifyFileTrust(path, bundle);
  if (result == TRUST_S_OK) return 0;
  std::fprintf(stderr, "%s\n", TrustResultText(result).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--verify") == 0) return RunChildVerify(argv[2], argv[3]);

  const std::string self = std::filesystem::canonical("/proc/self/exe");
  const SigningFixture signing;
  const SignerFiles& signer = signing.Signer(TestSigner::Valid);
  for (const Workload& size : Sizes) {
    const std::string content = signing.PathOf("content.bin");
    const std::string signature = signing.PathOf("signature.der");
    const std::string signedFile = signing.PathOf("QNLbench.tmp");
    Run({"head", "-c", std::to_string(size.Bytes), "/dev/urandom"}, content);
    Run({"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-in", content, "-out", signature,
         "-signer", signer.CertificateFile, "-inkey", signer.KeyFile});
    WriteSignedFile(content, signature, signedFile);

    long oursPeak = 0, theirsPeak = 0;
    auto ours = [&] {
      const ChildResult result = Run({self, "--verify", signedFile, signing.TrustedSignersFile()});
      oursPeak = std::max(oursPeak, result.PeakResidentKiB);
      return result.Seconds;
    };
    auto theirs = [&] {
      const ChildResult result =
          Run({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-in", signature,
               "-content", content, "-CAfile", signing.TrustedSignersFile(), "-purpose", "any",
               "-out", "/dev/null"},
              "/dev/null");
      theirsPeak = std::max(theirsPeak, result.PeakResidentKiB);
      return result.Seconds;
    };
    ours();  // both read the file from the page cache
    PrintPairedRatio(std::to_string(size.Bytes / MiB) + " MiB: VerifyFileTrust / openssl cms -verify",
                     RunPairedRounds(size.Rounds, ours, theirs));
    std::printf("%4zu MiB: peak RSS %.1f MiB, openssl %.1f MiB\n", size.Bytes / MiB,
                oursPeak / 1024.0, theirsPeak / 1024.0);
    std::fflush(stdout);
    for (const std::string& path : {content, signature, signedFile}) std::filesystem::remove(path);
  }
  // A child's peak is its own, or the peak of this process when lower: a spawned child shares
  // this process's memory until it starts its program.
  std::printf("goal: median ratio at most 1.1, peak RSS the same at every size\n");
  return 0;
}
