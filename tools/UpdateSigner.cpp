// This file implements the signing of update files with OpenSSL.
#include "tools/UpdateSigner.h"

#include "platform/trust/FileRangeBio.h"
#include "platform/trust/AppendedSignature.h"
#include "platform/trust/OpenSslHandles.h"
#include "rtl/Exception.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reason OpenSSL gave last, for the end of an error message.
std::string OpenSslReason() {
  // Peeking leaves the entry in OpenSSL's queue, so the queue is cleared to keep this failure out
  // of a later message.
  const unsigned long error = ERR_peek_last_error();
  ERR_clear_error();
  if (error == 0) return "unknown error";
  char text[256];
  ERR_error_string_n(error, text, sizeof text);
  return text;
}

// Meant for failed OpenSSL calls, whose reason is in its error queue; failed system calls put
// strerror's text in their own exceptions instead.
[[noreturn]] void Fail(const std::string& message) {
  throw Exception(message + ": " + OpenSslReason(), "ESignError");
}

KeyPtr ReadKey(const std::string& path) {
  BioPtr bio(BIO_new_file(path.c_str(), "r"));
  if (!bio) Fail("Cannot open the key file \"" + path + "\"");
  KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key) Fail("Cannot read a private key from \"" + path + "\"");
  return key;
}

std::vector<X509Ptr> ReadCertificates(const std::string& path) {
  std::vector<X509Ptr> certificates;
  if (!ReadPemCertificates(path, certificates))
    Fail("Cannot read the certificates of \"" + path + "\"");
  return certificates;
}

// An input file open for reading, closed with the object.
class InputFileHandle {
public:
  explicit InputFileHandle(const std::string& path)
      : FDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {
    struct stat status {};
    if (FDescriptor < 0 || fstat(FDescriptor, &status) != 0)
      throw Exception("Cannot open file \"" + path + "\". " + std::strerror(errno), "ESignError");
    FSize = static_cast<std::uint64_t>(status.st_size);
    FMode = status.st_mode & 07777;
  }
  ~InputFileHandle() { close(FDescriptor); }
  InputFileHandle(const InputFileHandle&) = delete;
  InputFileHandle& operator=(const InputFileHandle&) = delete;

  int Descriptor() const { return FDescriptor; }
  std::uint64_t Size() const { return FSize; }
  mode_t Mode() const { return FMode; }

private:
  int FDescriptor;
  std::uint64_t FSize = 0;
  mode_t FMode = 0644;
};

// The signed part of the input: all of it, or what comes before a signature block it ends with.
std::uint64_t ContentSizeOf(const InputFileHandle& input, const std::string& path) {
  std::uint8_t trailer[SignatureTrailerSize];
  const auto trailerSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(input.Size(), SignatureTrailerSize));
  if (pread(input.Descriptor(), trailer, trailerSize,
            static_cast<off_t>(input.Size() - trailerSize)) != static_cast<ssize_t>(trailerSize))
    throw Exception("Cannot read file \"" + path + "\"", "ESignError");
  const SignatureLayout layout = ReadSignatureLayout(std::span(trailer, trailerSize), input.Size());
  if (layout.Status == SignatureBlockStatus::Malformed)
    throw Exception("\"" + path + "\" ends with a damaged signature block", "ESignError");
  return layout.Status == SignatureBlockStatus::Found ? layout.ContentSize : input.Size();
}

// One write may take only part of the bytes, so the span shrinks by what was written until nothing
// is left; an empty span succeeds without a write.
bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// Copies the first size bytes of the input to the output, in the kernel where it can.
bool CopyContent(int input, int output, std::uint64_t size) {
  constexpr std::size_t CopyBlockSize = 1024 * 1024;
  off_t offset = 0;
  while (static_cast<std::uint64_t>(offset) < size) {
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(CopyBlockSize, size - static_cast<std::uint64_t>(offset)));
    ssize_t copied = copy_file_range(input, &offset, output, nullptr, wanted, 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      std::vector<std::uint8_t> block(wanted);
      copied = pread(input, block.data(), wanted, offset);
      if (copied <= 0 || !WriteAll(output, std::span(block.data(), static_cast<std::size_t>(copied))))
        return false;
      offset += copied;
      continue;
    }
    if (copied <= 0) return false;
  }
  return true;
}

// Writes the content and the block to a new file in the target's folder and renames it over the
// target.
void ReplaceFile(const std::string& target, mode_t mode, const InputFileHandle& input,
                 std::uint64_t contentSize, std::span<const std::uint8_t> block) {
  std::string temporary = target + ".signing-XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0)
    throw Exception("Cannot create a file beside \"" + target + "\". " + std::strerror(errno),
                    "ESignError");
  bool written = fchmod(descriptor, mode) == 0;
  written = written && CopyContent(input.Descriptor(), descriptor, contentSize);
  written = written && WriteAll(descriptor, block);
  written = written && fsync(descriptor) == 0;
  const int writeError = errno;
  written = (close(descriptor) == 0) && written;
  if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = written ? errno : writeError;
    unlink(temporary.c_str());
    throw Exception("Cannot write file \"" + target + "\". " + std::strerror(error), "ESignError");
  }
}

}  // namespace

std::vector<std::uint8_t> SignContent(BIO* content, const std::string& keyFile,
                                      const std::string& certificateFile) {
  ERR_clear_error();
  const KeyPtr key = ReadKey(keyFile);
  const std::vector<X509Ptr> certificates = ReadCertificates(certificateFile);
  X509* signer = certificates.front().get();
  if (X509_check_private_key(signer, key.get()) != 1)
    Fail("The key of \"" + keyFile + "\" does not belong to the certificate of \"" +
         certificateFile + "\"");

  // Binary and detached: the signature covers the file's bytes as they are and does not carry
  // them; the verifier finds them in front of the block.
  const int flags = PKCS7_BINARY | PKCS7_DETACHED | PKCS7_NOSMIMECAP | PKCS7_PARTIAL;
  Pkcs7Ptr message(PKCS7_sign(nullptr, nullptr, nullptr, nullptr, flags));
  if (!message || !PKCS7_sign_add_signer(message.get(), signer, key.get(), EVP_sha256(), flags))
    Fail("Cannot prepare the signature");
  for (std::size_t i = 1; i < certificates.size(); ++i)
    if (PKCS7_add_certificate(message.get(), certificates[i].get()) != 1)
      Fail("Cannot add the certificates of \"" + certificateFile + "\"");
  if (PKCS7_final(message.get(), content, flags) != 1) Fail("Cannot sign the content");

  const int length = i2d_PKCS7(message.get(), nullptr);
  if (length <= 0) Fail("Cannot encode the signature");
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  unsigned char* cursor = der.data();
  if (i2d_PKCS7(message.get(), &cursor) != length) Fail("Cannot encode the signature");
  return der;
}

void SignUpdateFile(const SignOptions& options) {
  const InputFileHandle input(options.InputFile);
  const std::uint64_t contentSize = ContentSizeOf(input, options.InputFile);

  // The content streams through the digest in blocks, so memory stays flat for any size.
  FileRangeSource content(input.Descriptor(), contentSize);
  if (!content.Bio()) throw Exception("Cannot read file \"" + options.InputFile + "\"", "ESignError");
  const std::vector<std::uint8_t> signature =
      SignContent(content.Bio(), options.KeyFile, options.CertificateFile);
  if (content.Failed())
    throw Exception("Cannot read file \"" + options.InputFile + "\"", "ESignError");

  const std::string& target = options.OutputFile.empty() ? options.InputFile : options.OutputFile;
  ReplaceFile(target, input.Mode(), input, contentSize, MakeSignatureBlock(signature));
}
