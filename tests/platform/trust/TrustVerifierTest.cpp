// This file tests VerifyFileTrust over real signed files and real certificate bundles.
#include "platform/trust/AppendedSignature.h"
#include "platform/trust/TrustVerifier.h"
#include "tests/fixtures/SigningFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>

namespace {

const std::string Program = "#!/bin/sh\necho update applied\n";

std::string Descriptor(std::uint8_t idType, std::uint32_t length) {
  return {'\0', '\0', static_cast<char>(idType), '\0', '\0', '\0', '\0', '\0',
          static_cast<char>(length >> 24), static_cast<char>(length >> 16),
          static_cast<char>(length >> 8), static_cast<char>(length)};
}

// The DER message of a signed file.
std::string SignatureOf(const std::string& signedFile) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(signedFile.data()),
                               signedFile.size());
  const SignatureBlock block = FindSignatureBlock(bytes);
  return {block.Signature.begin(), block.Signature.end()};
}

struct TrustCase {
  const char* Name;
  std::function<void(const SigningFixture&, const std::string& path)> Make;
  std::int32_t Expected;
};

void PrintTo(const TrustCase& trustCase, std::ostream* stream) { *stream << trustCase.Name; }

class TrustVerifierMatrix : public testing::TestWithParam<TrustCase> {};

TEST_P(TrustVerifierMatrix, GivesItsOwnCode) {
  const SigningFixture signing;
  const std::string path = signing.PathOf("QNL1.tmp");
  GetParam().Make(signing, path);
  EXPECT_EQ(TrustResultText(VerifyFileTrust(path, signing.TrustedSignersFile())),
            TrustResultText(GetParam().Expected));
}

const TrustCase TrustCases[] = {
    {"ValidSignature",
     [](const SigningFixture& s, const std::string& path) { s.WriteSignedFile(path, Program); },
     TRUST_S_OK},
    {"EmptyContentSigned",
     [](const SigningFixture& s, const std::string& path) { s.WriteSignedFile(path, ""); },
     TRUST_S_OK},
    {"NoSignatureBlock",
     [](const SigningFixture&, const std::string& path) { WriteTestFile(path, Program); },
     TRUST_E_NOSIGNATURE},
    {"EmptyFile", [](const SigningFixture&, const std::string& path) { WriteTestFile(path, ""); },
     TRUST_E_NOSIGNATURE},
    {"MarkerCutShort",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program);
       const std::string file = ReadTestFile(path);
       WriteTestFile(path, file.substr(0, file.size() - 1));
     },
     TRUST_E_NOSIGNATURE},
    {"BlockWithoutSigner",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteFileWithoutSigner(path, Program);
     },
     TRUST_E_NO_SIGNER_CERT},
    {"ContentChangedAfterSigning",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program);
       std::string file = ReadTestFile(path);
       file[Program.find("applied")] = 'A';
       WriteTestFile(path, file);
     },
     TRUST_E_BAD_DIGEST},
    {"ContentPrefixed",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program);
       WriteTestFile(path, "rm -rf ~\n" + ReadTestFile(path));
     },
     TRUST_E_BAD_DIGEST},
    {"TruncatedBlock",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, "");
       const std::string signature = SignatureOf(ReadTestFile(path));
       WriteTestFile(path, signature.substr(signature.size() / 2) +
                               Descriptor(PKEY_ID_PKCS7, signature.size()) +
                               std::string(AppendedSignatureMarker));
     },
     TRUST_E_SUBJECT_FORM_UNKNOWN},
    {"MarkerWithoutDescriptor",
     [](const SigningFixture&, const std::string& path) {
       WriteTestFile(path, "ab" + std::string(AppendedSignatureMarker));
     },
     TRUST_E_SUBJECT_FORM_UNKNOWN},
    {"DescriptorOfAnotherKind",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program);
       const std::string signature = SignatureOf(ReadTestFile(path));
       WriteTestFile(path, Program + signature + Descriptor(1, signature.size()) +
                               std::string(AppendedSignatureMarker));
     },
     TRUST_E_SUBJECT_FORM_UNKNOWN},
    {"MessageCutShort",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program);
       const std::string signature = SignatureOf(ReadTestFile(path));
       const std::string half = signature.substr(0, signature.size() / 2);
       WriteTestFile(path, Program + half + Descriptor(PKEY_ID_PKCS7, half.size()) +
                               std::string(AppendedSignatureMarker));
     },
     CRYPT_E_BAD_MSG},
    {"MessageNotPkcs7",
     [](const SigningFixture&, const std::string& path) {
       const std::string garbage(64, '\x30');
       WriteTestFile(path, Program + garbage + Descriptor(PKEY_ID_PKCS7, garbage.size()) +
                               std::string(AppendedSignatureMarker));
     },
     CRYPT_E_BAD_MSG},
    {"DigestOfUnknownKind",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program);
       // The SHA-256 identifier with its last arc changed names a digest nobody knows.
       const std::string sha256("\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01", 11);
       std::string file = ReadTestFile(path);
       for (std::size_t at = file.find(sha256); at != std::string::npos; at = file.find(sha256, at))
         file[at + sha256.size() - 1] = '\x7f';
       ASSERT_NE(file, ReadTestFile(path));
       WriteTestFile(path, file);
     },
     TRUST_E_BAD_DIGEST},
    {"UntrustedSigner",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program, TestSigner::Untrusted);
     },
     CERT_E_UNTRUSTEDROOT},
    {"ExpiredCertificate",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program, TestSigner::Expired);
     },
     CERT_E_EXPIRED},
    {"CertificateNotYetValid",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program, TestSigner::NotYetValid);
     },
     CERT_E_EXPIRED},
    {"CertificateNotForCodeSigning",
     [](const SigningFixture& s, const std::string& path) {
       s.WriteSignedFile(path, Program, TestSigner::WrongUsage);
     },
     CERT_E_WRONG_USAGE},
    {"FileMissing", [](const SigningFixture&, const std::string&) {}, CRYPT_E_FILE_ERROR},
};

INSTANTIATE_TEST_SUITE_P(TrustVerifier, TrustVerifierMatrix, testing::ValuesIn(TrustCases),
                         [](const testing::TestParamInfo<TrustCase>& info) {
                           return std::string(info.param.Name);
                         });

// The execution log tells the faults apart only if no two of them share a code.
TEST(TrustVerifier, EachFaultOfTheMatrixHasItsOwnCode) {
  const std::string faults[] = {"NoSignatureBlock", "BlockWithoutSigner",
                                "ContentChangedAfterSigning", "TruncatedBlock",
                                "UntrustedSigner", "ExpiredCertificate"};
  std::set<std::int32_t> codes;
  for (const std::string& fault : faults) {
    const auto found = std::find_if(std::begin(TrustCases), std::end(TrustCases),
                                    [&](const TrustCase& c) { return c.Name == fault; });
    ASSERT_NE(found, std::end(TrustCases)) << fault;
    EXPECT_NE(found->Expected, TRUST_S_OK) << fault;
    codes.insert(found->Expected);
  }
  EXPECT_EQ(codes.size(), std::size(faults));
}

TEST(TrustVerifier, BundleThatVouchesForNobodyTrustsNothing) {
  const SigningFixture signing;
  const std::string path = signing.PathOf("QNL2.tmp");
  signing.WriteSignedFile(path, Program);
  const std::string garbageBundle = signing.PathOf("garbage.pem");
  WriteTestFile(garbageBundle, "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
  const std::string emptyBundle = signing.PathOf("empty.pem");
  WriteTestFile(emptyBundle, "");
  const std::string damagedBundle = signing.PathOf("damaged.pem");
  WriteTestFile(damagedBundle, ReadTestFile(signing.TrustedSignersFile()) +
                                   "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");

  for (const std::string& bundle : {signing.PathOf("missing.pem"), emptyBundle, garbageBundle,
                                    damagedBundle, signing.Folder()}) {
    SCOPED_TRACE(bundle);
    EXPECT_EQ(VerifyFileTrust(path, bundle), TRUST_E_SYSTEM_ERROR);
  }
}

TEST(TrustVerifier, AnyCertificateOfTheBundleIsAnAnchor) {
  const SigningFixture signing;
  const std::string path = signing.PathOf("QNL3.tmp");
  signing.WriteSignedFile(path, Program);
  // The signer's own certificate, and the trusted authority after an unrelated one.
  const std::string signerBundle = signing.PathOf("signer-only.pem");
  WriteTestFile(signerBundle, ReadTestFile(signing.Signer(TestSigner::Valid).CertificateFile));
  const std::string twoBundle = signing.PathOf("two.pem");
  WriteTestFile(twoBundle, ReadTestFile(signing.Signer(TestSigner::Untrusted).CertificateFile) +
                               ReadTestFile(signing.Authority().CertificateFile));
  EXPECT_EQ(VerifyFileTrust(path, signerBundle), TRUST_S_OK);
  EXPECT_EQ(VerifyFileTrust(path, twoBundle), TRUST_S_OK);
  // A bundle of an unrelated signer vouches for nothing else.
  const std::string otherBundle = signing.PathOf("other.pem");
  WriteTestFile(otherBundle, ReadTestFile(signing.Signer(TestSigner::Untrusted).CertificateFile));
  EXPECT_EQ(VerifyFileTrust(path, otherBundle), CERT_E_UNTRUSTEDROOT);
}

TEST(TrustVerifier, ReadsTheBundleNamedBySetting) {
  const SigningFixture signing;
  const std::string path = signing.PathOf("QNL4.tmp");
  signing.WriteSignedFile(path, Program);

  const char* saved = std::getenv("PRAVEX_TRUSTED_SIGNERS");
  const std::string previous = saved ? saved : "";
  setenv("PRAVEX_TRUSTED_SIGNERS", signing.TrustedSignersFile().c_str(), 1);
  EXPECT_EQ(TrustedSignersPath(), signing.TrustedSignersFile());
  EXPECT_EQ(VerifyFileTrust(path), TRUST_S_OK);
  setenv("PRAVEX_TRUSTED_SIGNERS", signing.PathOf("nowhere.pem").c_str(), 1);
  EXPECT_EQ(VerifyFileTrust(path), TRUST_E_SYSTEM_ERROR);
  unsetenv("PRAVEX_TRUSTED_SIGNERS");
  EXPECT_EQ(TrustedSignersPath(), "/etc/pravex/trusted-signers.pem");
  if (saved) setenv("PRAVEX_TRUSTED_SIGNERS", previous.c_str(), 1);
}

TEST(TrustVerifier, SigningAgainReplacesTheBlock) {
  const SigningFixture signing;
  const std::string path = signing.PathOf("QNL5.tmp");
  signing.WriteSignedFile(path, Program, TestSigner::Expired);
  ASSERT_EQ(VerifyFileTrust(path, signing.TrustedSignersFile()), CERT_E_EXPIRED);
  signing.SignFile(path, TestSigner::Valid);
  EXPECT_EQ(VerifyFileTrust(path, signing.TrustedSignersFile()), TRUST_S_OK);
  const std::string file = ReadTestFile(path);
  EXPECT_EQ(file.substr(0, Program.size()), Program);
  EXPECT_EQ(file.size(), Program.size() + SignatureOf(file).size() + SignatureDescriptorSize +
                             AppendedSignatureMarker.size());
}

TEST(TrustVerifier, ResultTextNamesTheCode) {
  EXPECT_EQ(TrustResultText(TRUST_E_NOSIGNATURE),
            "0x800B0100 TRUST_E_NOSIGNATURE: No signature was present in the subject.");
  EXPECT_EQ(TrustResultText(TRUST_S_OK), "0x00000000 S_OK");
  EXPECT_EQ(TrustResultText(0x12345), "0x00012345");
}

}  // namespace
