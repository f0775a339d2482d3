// This file implements VerifyFileTrust with OpenSSL's CMS functions over the appended signature.
#include "platform/trust/TrustVerifier.h"

#include "platform/trust/AppendedSignature.h"
#include "platform/trust/FileRangeBio.h"
#include "platform/trust/OpenSslHandles.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stack whose certificates belong to someone else: only the stack itself is freed.
struct StackFree {
  void operator()(STACK_OF(X509)* stack) const { sk_X509_free(stack); }
};
using CertificateStackPtr = std::unique_ptr<STACK_OF(X509), StackFree>;

// OpenSSL's error queue is per thread; the check leaves it as empty as it found it.
struct ErrorQueueGuard {
  ErrorQueueGuard() { ERR_clear_error(); }
  ~ErrorQueueGuard() { ERR_clear_error(); }
};

using CmsPtr = std::unique_ptr<CMS_ContentInfo, OpenSslFree<CMS_ContentInfo_free>>;

// A stack that owns its certificates.
struct OwningStackFree {
  void operator()(STACK_OF(X509)* stack) const { sk_X509_pop_free(stack, X509_free); }
};
using OwningCertificateStackPtr = std::unique_ptr<STACK_OF(X509), OwningStackFree>;

// A signature block far larger than any real one (a signer with a long chain takes a few KiB) is
// not read into memory.
constexpr std::uint64_t MaxSignatureSize = 1024 * 1024;

// The bundle twice over: as trust anchors for the chain check, and as the certificates among
// which a signature that carries none finds its signer.
struct TrustedSigners {
  StorePtr Store;
  std::vector<X509Ptr> Owned;
  CertificateStackPtr Certificates;
};

// Every certificate of the bundle is a trust anchor, whether a root or not, so a bundle may name
// an intermediate or the signer itself. An unreadable bundle, one without any certificate, or one
// with a damaged entry trusts nothing.
std::optional<TrustedSigners> LoadTrustedSigners(const std::string& path) {
  TrustedSigners signers;
  if (!ReadPemCertificates(path, signers.Owned)) return std::nullopt;
  signers.Store.reset(X509_STORE_new());
  signers.Certificates.reset(sk_X509_new_null());
  if (!signers.Store || !signers.Certificates) return std::nullopt;
  for (const X509Ptr& certificate : signers.Owned)
    if (X509_STORE_add_cert(signers.Store.get(), certificate.get()) != 1 ||
        sk_X509_push(signers.Certificates.get(), certificate.get()) <= 0)
      return std::nullopt;
  X509_STORE_set_flags(signers.Store.get(), X509_V_FLAG_PARTIAL_CHAIN);
  return signers;
}

// SHA-1 and MD5 collide in practice, so a signature over them vouches for nothing: a digest this
// library knows passes only when it is SHA-256 or stronger. One it does not know at all is left
// to the signature check, which cannot compute it.
bool IsWeakDigest(int nid) {
  switch (nid) {
    case NID_sha256:
    case NID_sha384:
    case NID_sha512:
    case NID_sha3_256:
    case NID_sha3_384:
    case NID_sha3_512:
    case NID_undef:
      return false;
    default:
      return EVP_get_digestbynid(nid) != nullptr;
  }
}

// The signer info's digest, and the digest its signature algorithm names, if any.
bool UsesWeakDigest(CMS_SignerInfo* signerInfo) {
  X509_ALGOR* digest = nullptr;
  X509_ALGOR* signature = nullptr;
  CMS_SignerInfo_get0_algs(signerInfo, nullptr, nullptr, &digest, &signature);
  if (digest != nullptr && IsWeakDigest(OBJ_obj2nid(digest->algorithm))) return true;
  int signatureDigest = NID_undef;
  return signature != nullptr &&
         OBJ_find_sigid_algs(OBJ_obj2nid(signature->algorithm), &signatureDigest, nullptr) == 1 &&
         IsWeakDigest(signatureDigest);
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
  StoreContextPtr context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store, signer, carried) != 1)
    return TRUST_E_SYSTEM_ERROR;
  if (X509_verify_cert(context.get()) == 1) return TRUST_S_OK;
  return ChainResult(X509_STORE_CTX_get_error(context.get()));
}

// The signed-data message of the whole signature; null unless it is exactly one detached
// signed-data message (bytes after it would be unsigned data the check never looked at, and an
// embedded signature signs something other than the file's own bytes).
CmsPtr ParseDetachedSignedData(std::span<const std::uint8_t> signature) {
  if (signature.size() > MaxSignatureSize) return nullptr;
  const unsigned char* cursor = signature.data();
  CmsPtr message(
      d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(signature.size())));
  if (!message || cursor != signature.data() + signature.size() ||
      OBJ_obj2nid(CMS_get0_type(message.get())) != NID_pkcs7_signed ||
      CMS_is_detached(message.get()) != 1)
    return nullptr;
  return message;
}

// Checks the message over the content read from the BIO: the signers are looked up by issuer and
// serial or by subject key identifier, among the certificates the message carries and those of
// the bundle.
std::int32_t VerifySignature(std::span<const std::uint8_t> signature, BIO* content,
                             const TrustedSigners& trusted) {
  const CmsPtr message = ParseDetachedSignedData(signature);
  if (!message) return CRYPT_E_BAD_MSG;
  STACK_OF(CMS_SignerInfo)* signerInfos = CMS_get0_SignerInfos(message.get());
  const int signerCount = signerInfos ? sk_CMS_SignerInfo_num(signerInfos) : 0;
  if (signerCount <= 0) return TRUST_E_NO_SIGNER_CERT;
  for (int i = 0; i < signerCount; ++i)
    if (UsesWeakDigest(sk_CMS_SignerInfo_value(signerInfos, i))) return NTE_BAD_ALGID;
  if (CMS_set1_signers_certs(message.get(), trusted.Certificates.get(), 0) != signerCount)
    return TRUST_E_NO_SIGNER_CERT;

  // The chain is checked below, signer by signer, so that its faults get their own codes.
  if (CMS_verify(message.get(), trusted.Certificates.get(), nullptr, content, nullptr,
                 CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
    return TRUST_E_BAD_DIGEST;

  const CertificateStackPtr signers(CMS_get0_signers(message.get()));
  const OwningCertificateStackPtr carried(CMS_get1_certs(message.get()));
  if (!signers || sk_X509_num(signers.get()) != signerCount) return TRUST_E_NO_SIGNER_CERT;
  for (int i = 0; i < signerCount; ++i) {
    const std::int32_t result =
        VerifyChain(sk_X509_value(signers.get(), i), carried.get(), trusted.Store.get());
    if (result != TRUST_S_OK) return result;
  }
  return TRUST_S_OK;
}

std::int32_t VerifyBlockInMemory(std::span<const std::uint8_t> file, const TrustedSigners& trusted) {
  const SignatureBlock block = FindSignatureBlock(file);
  switch (block.Status) {
    case SignatureBlockStatus::NoMarker: return TRUST_E_NOSIGNATURE;
    case SignatureBlockStatus::Malformed: return TRUST_E_SUBJECT_FORM_UNKNOWN;
    case SignatureBlockStatus::Found: break;
  }
  // A memory BIO refuses a null buffer, which an empty content may have; a pass-through filter on
  // top keeps CMS_verify from copying the buffer.
  static const std::uint8_t nothing = 0;
  BioPtr content(BIO_new(BIO_f_null()));
  BIO* memory = BIO_new_mem_buf(block.Content.empty() ? &nothing : block.Content.data(),
                                static_cast<int>(std::min<std::size_t>(block.Content.size(), INT_MAX)));
  if (!content || !memory || block.Content.size() > INT_MAX) {
    BIO_free(memory);
    return block.Content.size() > INT_MAX ? TRUST_E_SUBJECT_FORM_UNKNOWN : TRUST_E_SYSTEM_ERROR;
  }
  BIO_push(content.get(), memory);
  const std::int32_t result = VerifySignature(block.Signature, content.get(), trusted);
  BIO_free_all(content.release());
  return result;
}

bool ReadAt(int descriptor, std::span<std::uint8_t> buffer, std::uint64_t offset) {
  while (!buffer.empty()) {
    const ssize_t count = pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    buffer = buffer.subspan(static_cast<std::size_t>(count));
    offset += static_cast<std::uint64_t>(count);
  }
  return true;
}

// The check over an open regular file, read through this one descriptor: the trailer and the
// signature first, then the content streamed through the digest in blocks, so memory stays flat
// whatever the file's size.
std::int32_t VerifyOpenFile(int descriptor, std::uint64_t fileSize, const TrustedSigners& trusted) {
  std::uint8_t trailer[SignatureTrailerSize];
  const std::size_t trailerSize = static_cast<std::size_t>(
      std::min<std::uint64_t>(fileSize, SignatureTrailerSize));
  if (!ReadAt(descriptor, std::span(trailer, trailerSize), fileSize - trailerSize))
    return CRYPT_E_FILE_ERROR;
  const SignatureLayout layout = ReadSignatureLayout(std::span(trailer, trailerSize), fileSize);
  switch (layout.Status) {
    case SignatureBlockStatus::NoMarker: return TRUST_E_NOSIGNATURE;
    case SignatureBlockStatus::Malformed: return TRUST_E_SUBJECT_FORM_UNKNOWN;
    case SignatureBlockStatus::Found: break;
  }
  if (layout.SignatureSize > MaxSignatureSize) return CRYPT_E_BAD_MSG;
  std::vector<std::uint8_t> signature(static_cast<std::size_t>(layout.SignatureSize));
  if (!ReadAt(descriptor, signature, layout.ContentSize)) return CRYPT_E_FILE_ERROR;

  FileRangeSource content(descriptor, layout.ContentSize);
  if (!content.Bio()) return TRUST_E_SYSTEM_ERROR;
  const std::int32_t result = VerifySignature(signature, content.Bio(), trusted);
  return content.Failed() ? CRYPT_E_FILE_ERROR : result;
}

// An open descriptor of a regular file, closed with the object.
class OpenedRegularFile {
public:
  explicit OpenedRegularFile(const std::string& path)
      // O_NONBLOCK keeps a named pipe from blocking the open; only a regular file is read.
      : FDescriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {
    struct stat status {};
    if (FDescriptor >= 0 && fstat(FDescriptor, &status) == 0 && S_ISREG(status.st_mode)) {
      FSize = static_cast<std::uint64_t>(status.st_size);
      FValid = true;
    }
  }
  ~OpenedRegularFile() {
    if (FDescriptor >= 0) close(FDescriptor);
  }
  OpenedRegularFile(const OpenedRegularFile&) = delete;
  OpenedRegularFile& operator=(const OpenedRegularFile&) = delete;

  bool Valid() const { return FValid; }
  int Descriptor() const { return FDescriptor; }
  std::uint64_t Size() const { return FSize; }

private:
  int FDescriptor;
  std::uint64_t FSize = 0;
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
  ErrorQueueGuard errorQueue;
  const std::optional<TrustedSigners> trusted = LoadTrustedSigners(trustedSignersPath);
  if (!trusted) return TRUST_E_SYSTEM_ERROR;
  const OpenedRegularFile file(path);
  if (!file.Valid()) return CRYPT_E_FILE_ERROR;
  return VerifyOpenFile(file.Descriptor(), file.Size(), *trusted);
}

std::int32_t VerifyBufferTrust(std::span<const std::uint8_t> file,
                               const std::string& trustedSignersPath) {
  ErrorQueueGuard errorQueue;
  const std::optional<TrustedSigners> trusted = LoadTrustedSigners(trustedSignersPath);
  if (!trusted) return TRUST_E_SYSTEM_ERROR;
  return VerifyBlockInMemory(file, *trusted);
}

std::string TrustResultText(std::int32_t result) {
  struct Entry {
    std::int32_t Code;
    const char* Name;
    const char* Message;
  };
  static constexpr Entry Entries[] = {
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
      {NTE_BAD_ALGID, "NTE_BAD_ALGID", "Invalid algorithm specified."},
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
  for (const Entry& entry : Entries) {
    if (entry.Code != result) continue;
    std::string text = std::string(figure) + " " + entry.Name;
    if (entry.Message) text += std::string(": ") + entry.Message;
    return text;
  }
  return figure;
}
