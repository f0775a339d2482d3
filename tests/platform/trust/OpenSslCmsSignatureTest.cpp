// This file tests VerifyFileTrust over signatures made by the openssl command itself, in the forms
// the standard signing tools write: signer named by issuer and serial or by subject key
// identifier, with or without the certificates carried along, and with a weak digest.
#include "platform/trust/AppendedSignature.h"
#include "platform/process/Process.h"
#include "platform/trust/TrustVerifier.h"
#include "tests/fixtures/SigningFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Program = "#!/bin/sh\necho update applied\n";

void RunOrFail(const std::vector<std::string>& arguments) {
  ProcessInformation process;
  ASSERT_TRUE(SpawnProcess(arguments, process)) << arguments.front();
  ASSERT_EQ(WaitForProcess(process, 60'000), WaitResult::Ended);
  ASSERT_EQ(process.ExitCode, 0) << "openssl cms -sign failed";
}

// Signs content with `openssl cms -sign` (detached, binary, DER) plus the given options, and
// writes content followed by the signature block to path.
void WriteOpenSslSignedFile(const SigningFixture& signing, const std::string& path,
                            TestSigner signer, const std::vector<std::string>& options) {
  const std::string content = signing.PathOf("content.bin");
  const std::string signature = signing.PathOf("signature.der");
  WriteTestFile(content, Program);
  std::vector<std::string> arguments = {
      "openssl", "cms", "-sign", "-binary", "-outform", "DER",
      "-in", content, "-out", signature,
      "-signer", signing.Signer(signer).CertificateFile, "-inkey", signing.Signer(signer).KeyFile};
  arguments.insert(arguments.end(), options.begin(), options.end());
  RunOrFail(arguments);
  const std::string der = ReadTestFile(signature);
  ASSERT_FALSE(der.empty());
  const auto block = MakeSignatureBlock(
      std::span(reinterpret_cast<const std::uint8_t*>(der.data()), der.size()));
  WriteTestFile(path, Program + std::string(block.begin(), block.end()));
}

// A bundle of the trusted authority and, when asked, the signer's own certificate: a signature
// that carries no certificate finds its signer only there.
std::string Bundle(const SigningFixture& signing, bool withSigner, TestSigner signer) {
  std::string pem = ReadTestFile(signing.Authority().CertificateFile);
  if (withSigner) pem += ReadTestFile(signing.Signer(signer).CertificateFile);
  const std::string path = signing.PathOf(withSigner ? "with-signer.pem" : "authority.pem");
  WriteTestFile(path, pem);
  return path;
}

struct OpenSslCase {
  const char* Name;
  std::vector<std::string> Options;
  bool SignerInBundle;
  std::int32_t Expected;
  TestSigner Signer = TestSigner::Valid;
};

void PrintTo(const OpenSslCase& openSslCase, std::ostream* stream) { *stream << openSslCase.Name; }

class OpenSslCmsSignature : public testing::TestWithParam<OpenSslCase> {};

TEST_P(OpenSslCmsSignature, GivesItsOwnCode) {
  const SigningFixture signing;
  const OpenSslCase& test = GetParam();
  const std::string path = signing.PathOf("QNL1.tmp");
  WriteOpenSslSignedFile(signing, path, test.Signer, test.Options);
  EXPECT_EQ(TrustResultText(VerifyFileTrust(path, Bundle(signing, test.SignerInBundle, test.Signer))),
            TrustResultText(test.Expected));
}

const OpenSslCase OpenSslCases[] = {
    {"IssuerSerialCarried", {}, false, TRUST_S_OK},
    {"IssuerSerialWithoutCertificates", {"-nocerts"}, true, TRUST_S_OK},
    {"KeyIdCarried", {"-keyid"}, false, TRUST_S_OK},
    {"KeyIdWithoutCertificates", {"-nocerts", "-keyid"}, true, TRUST_S_OK},
    // The kernel's module signer: no certificates and no signed attributes.
    {"KernelStyleWithoutAttributes", {"-nocerts", "-noattr", "-md", "sha256"}, true, TRUST_S_OK},
    {"Sha512", {"-md", "sha512"}, false, TRUST_S_OK},
    {"IssuerSerialSignerNowhere", {"-nocerts"}, false, TRUST_E_NO_SIGNER_CERT},
    {"KeyIdSignerNowhere", {"-nocerts", "-keyid"}, false, TRUST_E_NO_SIGNER_CERT},
    {"Sha1", {"-md", "sha1"}, false, NTE_BAD_ALGID},
    {"Sha1WithoutCertificates", {"-nocerts", "-keyid", "-md", "sha1"}, true, NTE_BAD_ALGID},
    {"Sha224", {"-md", "sha224"}, false, NTE_BAD_ALGID},
    // A signer found in the bundle is still held to its validity and its usage.
    {"ExpiredSignerInBundle", {"-nocerts"}, true, CERT_E_EXPIRED, TestSigner::Expired},
    {"WebServerSignerInBundle", {"-nocerts", "-keyid"}, true, CERT_E_WRONG_USAGE,
     TestSigner::WrongUsage},
    {"UntrustedSignerCarried", {"-keyid"}, false, CERT_E_UNTRUSTEDROOT, TestSigner::Untrusted},
};

INSTANTIATE_TEST_SUITE_P(TrustVerifier, OpenSslCmsSignature, testing::ValuesIn(OpenSslCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TrustVerifier, WeakDigestHasItsOwnText) {
  EXPECT_EQ(TrustResultText(NTE_BAD_ALGID), "0x80090008 NTE_BAD_ALGID: Invalid algorithm specified.");
}

}  // namespace
