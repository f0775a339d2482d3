// This file implements VerifyFileTrust with OpenSSL over the appended PKCS#7 signature.
#include "platform/trust/TrustVerifier.h"

#include "platform/trust/AppendedSignature.h"
#include "platform/trust/OpenSslHandles.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stack whose certificates belong to someone else: only the stack itself is freed.
struct TStackFree {
  void operator()(STACK_OF(X509)* stack) const { sk_X509_free(stack); }
};
using TCertificateStackPtr = std::unique_ptr<STACK_OF(X509), TStackFree>;

// OpenSSL's error queue is per thread; the check leaves it as empty as it found it.
struct TErrorQueueGuard {
  TErrorQueueGuard() { ERR_clear_error(); }
  ~TErrorQueueGuard() { ERR_clear_error(); }
};

// Every certificate of the bundle is a trust anchor, whether a root or not, so a bundle may name
// an intermediate or the signer itself. An unreadable bundle, one without any certificate, or one
// with a damaged entry trusts nothing.
TStorePtr LoadTrustedSigners(const std::string& path) {
  std::vector<TX509Ptr> certificates;
  if (!ReadPemCertificates(path, certificates)) return nullptr;
  TStorePtr store(X509_STORE_new());
  if (!store) return nullptr;
  for (const TX509Ptr& certificate : certificates)
    if (X509_STORE_add_cert(store.get(), certificate.get()) != 1) return nullptr;
  X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
  return store;
}

std::int32_t ChainResult(int verifyError) {
  switch (verifyError) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return CERT_E_EXPIRED;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
      return CERT_E_UNTRUSTEDROOT;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
      return TRUST_E_CERT_SIGNATURE;
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
      return TRUST_E_BASIC_CONSTRAINTS;
    case X509_V_ERR_INVALID_PURPOSE:
      return CERT_E_WRONG_USAGE;
    default:
      return CERT_E_CHAINING;
  }
}

// A signer certificate that states its uses must allow signatures and, when it lists extended
// uses, code signing: a web server's certificate does not vouch for a program.
bool AllowsCodeSigning(X509* certificate) {
  const std::uint32_t keyUsage = X509_get_key_usage(certificate);
  if (keyUsage != UINT32_MAX && !(keyUsage & KU_DIGITAL_SIGNATURE)) return false;
  const std::uint32_t extendedUsage = X509_get_extended_key_usage(certificate);
  return extendedUsage == UINT32_MAX || (extendedUsage & (XKU_CODE_SIGN | XKU_ANYEKU));
}

std::int32_t VerifyChain(X509* signer, STACK_OF(X509)* carried, X509_STORE* store) {
  if (!AllowsCodeSigning(signer)) return CERT_E_WRONG_USAGE;
  TStoreContextPtr context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store, signer, carried) != 1)
    return TRUST_E_SYSTEM_ERROR;
  if (X509_verify_cert(context.get()) == 1) return TRUST_S_OK;
  return ChainResult(X509_STORE_CTX_get_error(context.get()));
}

std::int32_t VerifySignatureBlock(const TSignatureBlock& block, X509_STORE* store) {
  if (block.Content.size() > INT_MAX) return TRUST_E_SUBJECT_FORM_UNKNOWN;

  // The whole descriptor length must be one DER message: bytes after it would be unsigned data
  // the check never looked at.
  const unsigned char* cursor = block.Signature.data();
  TPkcs7Ptr message(d2i_PKCS7(nullptr, &cursor, static_cast<long>(block.Signature.size())));
  if (!message || cursor != block.Signature.data() + block.Signature.size()) return CRYPT_E_BAD_MSG;
  // Only a detached signature covers the file's own bytes; an embedded one signs something else.
  if (!PKCS7_type_is_signed(message.get()) || message->d.sign == nullptr ||
      PKCS7_get_detached(message.get()) != 1)
    return CRYPT_E_BAD_MSG;

  STACK_OF(PKCS7_SIGNER_INFO)* signerInfos = PKCS7_get_signer_info(message.get());
  if (signerInfos == nullptr || sk_PKCS7_SIGNER_INFO_num(signerInfos) == 0)
    return TRUST_E_NO_SIGNER_CERT;
  TCertificateStackPtr signers(PKCS7_get0_signers(message.get(), nullptr, 0));
  if (!signers || sk_X509_num(signers.get()) == 0) return TRUST_E_NO_SIGNER_CERT;

  // A memory BIO refuses a null buffer, which an empty content may have. PKCS7_verify copies a
  // memory BIO it is given into one of its own and loses that copy when the message names a
  // digest it cannot set up; a pass-through filter on top keeps it from making the copy.
  static const std::uint8_t nothing = 0;
  TBioPtr content(BIO_new(BIO_f_null()));
  BIO* memory = BIO_new_mem_buf(block.Content.empty() ? &nothing : block.Content.data(),
                                static_cast<int>(block.Content.size()));
  if (!content || !memory) {
    BIO_free(memory);
    return TRUST_E_SYSTEM_ERROR;
  }
  BIO_push(content.get(), memory);
  // The chain is checked below, signer by signer, so that its faults get their own codes.
  const int verified = PKCS7_verify(message.get(), nullptr, nullptr, content.get(), nullptr,
                                    PKCS7_BINARY | PKCS7_DETACHED | PKCS7_NOVERIFY);
  BIO_free_all(content.release());
  if (verified != 1) return TRUST_E_BAD_DIGEST;

  for (int i = 0; i < sk_X509_num(signers.get()); ++i) {
    const std::int32_t result =
        VerifyChain(sk_X509_value(signers.get(), i), message->d.sign->cert, store);
    if (result != TRUST_S_OK) return result;
  }
  return TRUST_S_OK;
}

std::int32_t VerifyWithStore(std::span<const std::uint8_t> file, X509_STORE* store) {
  const TSignatureBlock block = FindSignatureBlock(file);
  switch (block.Status) {
    case TSignatureBlockStatus::NoMarker: return TRUST_E_NOSIGNATURE;
    case TSignatureBlockStatus::Malformed: return TRUST_E_SUBJECT_FORM_UNKNOWN;
    case TSignatureBlockStatus::Found: break;
  }
  return VerifySignatureBlock(block, store);
}

// A read-only view of a whole regular file.
class TMappedFile {
public:
  explicit TMappedFile(const std::string& path) {
    // O_NONBLOCK keeps a named pipe from blocking the open; only a regular file is read.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
      FSize = static_cast<std::size_t>(status.st_size);
      if (FSize == 0) {
        FValid = true;
      } else {
        void* address = mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (address != MAP_FAILED) {
          FAddress = address;
          FValid = true;
        }
      }
    }
    close(descriptor);
  }
  ~TMappedFile() {
    if (FAddress) munmap(FAddress, FSize);
  }
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  bool Valid() const { return FValid; }
  std::span<const std::uint8_t> Bytes() const {
    return {static_cast<const std::uint8_t*>(FAddress), FAddress ? FSize : 0};
  }

private:
  void* FAddress = nullptr;
  std::size_t FSize = 0;
  bool FValid = false;
};

}  // namespace

std::string TrustedSignersPath() {
  const char* setting = std::getenv("PRAVEX_TRUSTED_SIGNERS");
  return setting && *setting ? setting : "/etc/pravex/trusted-signers.pem";
}

std::int32_t VerifyFileTrust(const std::string& path) {
  return VerifyFileTrust(path, TrustedSignersPath());
}

std::int32_t VerifyFileTrust(const std::string& path, const std::string& trustedSignersPath) {
  TErrorQueueGuard errorQueue;
  TStorePtr store = LoadTrustedSigners(trustedSignersPath);
  if (!store) return TRUST_E_SYSTEM_ERROR;
  const TMappedFile file(path);
  if (!file.Valid()) return CRYPT_E_FILE_ERROR;
  return VerifyWithStore(file.Bytes(), store.get());
}

std::int32_t VerifyBufferTrust(std::span<const std::uint8_t> file,
                               const std::string& trustedSignersPath) {
  TErrorQueueGuard errorQueue;
  TStorePtr store = LoadTrustedSigners(trustedSignersPath);
  if (!store) return TRUST_E_SYSTEM_ERROR;
  return VerifyWithStore(file, store.get());
}

std::string TrustResultText(std::int32_t result) {
  struct TEntry {
    std::int32_t Code;
    const char* Name;
    const char* Message;
  };
  static constexpr TEntry Entries[] = {
      {TRUST_S_OK, "S_OK", nullptr},
      {TRUST_E_SUBJECT_FORM_UNKNOWN, "TRUST_E_SUBJECT_FORM_UNKNOWN",
       "The form specified for the subject is not one supported or known by the specified trust "
       "provider."},
      {TRUST_E_SYSTEM_ERROR, "TRUST_E_SYSTEM_ERROR",
       "A system-level error occurred while verifying trust."},
      {TRUST_E_NO_SIGNER_CERT, "TRUST_E_NO_SIGNER_CERT",
       "The certificate for the signer of the message is invalid or not found."},
      {TRUST_E_CERT_SIGNATURE, "TRUST_E_CERT_SIGNATURE",
       "The signature of the certificate cannot be verified."},
      {TRUST_E_BAD_DIGEST, "TRUST_E_BAD_DIGEST",
       "The digital signature of the object did not verify."},
      {TRUST_E_BASIC_CONSTRAINTS, "TRUST_E_BASIC_CONSTRAINTS",
       "A certificate's basic constraint extension has not been observed."},
      {CRYPT_E_FILE_ERROR, "CRYPT_E_FILE_ERROR",
       "An error occurred while reading or writing to a file."},
      {CRYPT_E_BAD_MSG, "CRYPT_E_BAD_MSG",
       "Not a cryptographic message or the cryptographic message is not formatted correctly."},
      {TRUST_E_NOSIGNATURE, "TRUST_E_NOSIGNATURE", "No signature was present in the subject."},
      {CERT_E_EXPIRED, "CERT_E_EXPIRED",
       "A required certificate is not within its validity period when verifying against the "
       "current system clock or the timestamp in the signed file."},
      {CERT_E_UNTRUSTEDROOT, "CERT_E_UNTRUSTEDROOT",
       "A certificate chain processed, but terminated in a root certificate which is not trusted "
       "by the trust provider."},
      {CERT_E_CHAINING, "CERT_E_CHAINING",
       "A certificate chain could not be built to a trusted root authority."},
      {CERT_E_WRONG_USAGE, "CERT_E_WRONG_USAGE",
       "The certificate is not valid for the requested usage."},
  };
  char figure[16];
  std::snprintf(figure, sizeof figure, "0x%08" PRIX32, static_cast<std::uint32_t>(result));
  for (const TEntry& entry : Entries) {
    if (entry.Code != result) continue;
    std::string text = std::string(figure) + " " + entry.Name;
    if (entry.Message) text += std::string(": ") + entry.Message;
    return text;
  }
  return figure;
}
