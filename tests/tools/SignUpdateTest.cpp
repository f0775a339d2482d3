// This file tests sign-update as a real process, checking its output with VerifyFileTrust.
#include "platform/trust/TrustVerifier.h"
#include "tests/fixtures/SigningFixture.h"
#include "tests/fixtures/ToolProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the signing tool as a child process and judges it by exit code, printed text and the
// resulting files. The fixture supplies keys, certificates and the list of trusted signers, and
// VerifyFileTrust checks the signature independently of the tool. The text here is the unsigned
// content: it must open a signed file unchanged, and a failed run must leave it as it was.
const std::string Program = "#!/bin/sh\nexit 0\n";

TEST(SignUpdate, SignsInPlaceAndToAnotherFile) {
  const SigningFixture signing;
  const SignerFiles& signer = signing.Signer(TestSigner::Valid);
  const std::string input = signing.PathOf("setup.sh");
  WriteTestFile(input, Program);
  ASSERT_EQ(chmod(input.c_str(), 0640), 0);

  const std::string output = signing.PathOf("setup-signed.sh");
  std::string printed;
  ASSERT_EQ(RunTool({SIGN_UPDATE_PATH, "--key", signer.KeyFile, "--cert", signer.CertificateFile,
                     "--out", output, input},
                    printed),
            0);
  EXPECT_EQ(printed, "Signed " + output + "\n");
  EXPECT_EQ(ReadTestFile(input), Program);
  EXPECT_EQ(VerifyFileTrust(output, signing.TrustedSignersFile()), TRUST_S_OK);
  struct stat status {};
  ASSERT_EQ(stat(output.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, mode_t{0640});

  ASSERT_EQ(RunTool({SIGN_UPDATE_PATH, "--key", signer.KeyFile, "--cert", signer.CertificateFile,
                     input},
                    printed),
            0);
  EXPECT_EQ(VerifyFileTrust(input, signing.TrustedSignersFile()), TRUST_S_OK);
  // ECDSA signatures differ from run to run; the content in front of them must not.
  EXPECT_EQ(ReadTestFile(input).substr(0, Program.size()), Program);
}

TEST(SignUpdate, FailsWithoutTouchingTheFile) {
  const SigningFixture signing;
  const SignerFiles& valid = signing.Signer(TestSigner::Valid);
  const SignerFiles& other = signing.Signer(TestSigner::Untrusted);
  const std::string input = signing.PathOf("setup.sh");
  WriteTestFile(input, Program);
  const std::string damaged = signing.PathOf("damaged.sh");
  WriteTestFile(damaged, Program + "~Module signature appended~\n");

  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    int Expected;
  };
  const Case cases[] = {
      {"key of another certificate",
       {SIGN_UPDATE_PATH, "--key", other.KeyFile, "--cert", valid.CertificateFile, input}, 1},
      {"missing key file",
       {SIGN_UPDATE_PATH, "--key", signing.PathOf("none.pem"), "--cert", valid.CertificateFile,
        input},
       1},
      {"certificate file holds a key",
       {SIGN_UPDATE_PATH, "--key", valid.KeyFile, "--cert", valid.KeyFile, input}, 1},
      {"missing input",
       {SIGN_UPDATE_PATH, "--key", valid.KeyFile, "--cert", valid.CertificateFile,
        signing.PathOf("none.sh")},
       1},
      {"damaged block",
       {SIGN_UPDATE_PATH, "--key", valid.KeyFile, "--cert", valid.CertificateFile, damaged}, 1},
      {"no certificate", {SIGN_UPDATE_PATH, "--key", valid.KeyFile, input}, 2},
      {"two files",
       {SIGN_UPDATE_PATH, "--key", valid.KeyFile, "--cert", valid.CertificateFile, input, input},
       2},
      {"option without value", {SIGN_UPDATE_PATH, input, "--key"}, 2},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    std::string printed;
    EXPECT_EQ(RunTool(testCase.Arguments, printed), testCase.Expected);
    EXPECT_EQ(printed, "");
  }
  EXPECT_EQ(ReadTestFile(input), Program);
  EXPECT_EQ(ReadTestFile(damaged), Program + "~Module signature appended~\n");
  EXPECT_EQ(VerifyFileTrust(input, signing.TrustedSignersFile()), TRUST_E_NOSIGNATURE);
}

}  // namespace
