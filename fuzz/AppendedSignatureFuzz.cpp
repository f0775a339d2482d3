// This file holds the fuzz target of the appended-signature check: any bytes as a downloaded file.
// The check must never crash, and must never accept a file that an independent check (the CMS
// interface of OpenSSL, over the same trusted authority) does not find validly signed.
#include "platform/trust/AppendedSignature.h"
#include "platform/trust/OpenSslHandles.h"
#include "platform/trust/TrustVerifier.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>

namespace {

// The authority that signed the seed files of the corpus (a public certificate; its key was
// thrown away once the seeds were signed), so that mutations reach the accepting path.
constexpr const char* SeedAuthority = R"(
-----BEGIN CERTIFICATE-----
MIIBvzCCAWSgAwIBAgIUFGEsdVqBRqHUPuNhTJpDLRFImPQwCgYIKoZIzj0EAwIw
PDEXMBUGA1UECgwOUHJhdmV4IEZ1enppbmcxITAfBgNVBAMMGFByYXZleCBGdXp6
aW5nIEF1dGhvcml0eTAgFw0yNjEyMjUyMzM4MjVaGA8yMTI2MTIwMTIzMzgyNVow
PDEXMBUGA1UECgwOUHJhdmV4IEZ1enppbmcxITAfBgNVBAMMGFByYXZleCBGdXp6
aW5nIEF1dGhvcml0eTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABC9pGf8/c/5O
/eUqVW6KcCcdh0bRRH6gn6UIGh6rS0IkgaBAIY23t06km/0iJhlHoJQAGDQXkV3C
AyVMp0IjAyyjQjBAMA8GA1UdEwEB/wQFMAMBAf8wDgYDVR0PAQH/BAQDAgEGMB0G
A1UdDgQWBBRGpxOicghUCLpIIoEFa9UeNnjYLjAKBggqhkjOPQQDAgNJADBGAiEA
z+kBPJ6C1QC7vv6TDTNvntweo9fFjX/XeTjy0USG8iYCIQCNBQUyEPn1/bz3p+2/
hcGIDoSKe+wgu6ck2aLTryFJsQ==
-----END CERTIFICATE-----
)";

std::string BundlePath;
X509_STORE* Store = nullptr;

void RemoveBundle() { unlink(BundlePath.c_str()); }

bool IndependentlyValid(std::span<const std::uint8_t> file) {
  const SignatureBlock block = FindSignatureBlock(file);
  if (block.Status != SignatureBlockStatus::Found) return false;
  BioPtr signature(BIO_new_mem_buf(block.Signature.data(), static_cast<int>(block.Signature.size())));
  std::unique_ptr<CMS_ContentInfo, OpenSslFree<CMS_ContentInfo_free>> message(
      d2i_CMS_bio(signature.get(), nullptr));
  if (!message) return false;
  static const std::uint8_t nothing = 0;
  BioPtr content(BIO_new_mem_buf(block.Content.empty() ? &nothing : block.Content.data(),
                                 static_cast<int>(block.Content.size())));
  if (CMS_verify(message.get(), nullptr, nullptr, content.get(), nullptr,
                 CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
    return false;
  STACK_OF(X509)* signers = CMS_get0_signers(message.get());
  bool chained = signers != nullptr && sk_X509_num(signers) > 0;
  for (int i = 0; chained && i < sk_X509_num(signers); ++i) {
    StoreContextPtr context(X509_STORE_CTX_new());
    STACK_OF(X509)* carried = CMS_get1_certs(message.get());
    chained = context &&
              X509_STORE_CTX_init(context.get(), Store, sk_X509_value(signers, i), carried) == 1 &&
              X509_verify_cert(context.get()) == 1;
    sk_X509_pop_free(carried, X509_free);
  }
  sk_X509_free(signers);
  return chained;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/pravex-fuzz-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) std::abort();
  const std::string pem = SeedAuthority;
  if (write(descriptor, pem.data(), pem.size()) != static_cast<ssize_t>(pem.size())) std::abort();
  close(descriptor);
  BundlePath = pattern;
  std::atexit(RemoveBundle);

  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  X509Ptr authority(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  Store = X509_STORE_new();
  if (!authority || !Store || X509_STORE_add_cert(Store, authority.get()) != 1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const std::int32_t result = VerifyBufferTrust(file, BundlePath);
  if (result == TRUST_S_OK && !IndependentlyValid(file)) {
    std::fprintf(stderr, "accepted a file without a valid signature\n");
    std::abort();
  }
  ERR_clear_error();
  return 0;
}
