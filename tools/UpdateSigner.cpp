// This file implements the signing of update files with OpenSSL.
#include "tools/UpdateSigner.h"

#include "platform/trust/AppendedSignature.h"
#include "platform/trust/OpenSslHandles.h"
#include "rtl/Exception.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reason OpenSSL gave last, for the end of an error message.
std::string OpenSslReason() {
  const unsigned long error = ERR_peek_last_error();
  ERR_clear_error();
  if (error == 0) return "unknown error";
  char text[256];
  ERR_error_string_n(error, text, sizeof text);
  return text;
}

[[noreturn]] void Fail(const std::string& message) {
  throw Exception(message + ": " + OpenSslReason(), "ESignError");
}

TKeyPtr ReadKey(const std::string& path) {
  TBioPtr bio(BIO_new_file(path.c_str(), "r"));
  if (!bio) Fail("Cannot open the key file \"" + path + "\"");
  TKeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key) Fail("Cannot read a private key from \"" + path + "\"");
  return key;
}

std::vector<TX509Ptr> ReadCertificates(const std::string& path) {
  std::vector<TX509Ptr> certificates;
  if (!ReadPemCertificates(path, certificates))
    Fail("Cannot read the certificates of \"" + path + "\"");
  return certificates;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw Exception("Cannot open file \"" + path + "\". " + std::strerror(errno), "ESignError");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                  std::istreambuf_iterator<char>());
  if (stream.bad()) throw Exception("Cannot read file \"" + path + "\"", "ESignError");
  return bytes;
}

bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes the parts to a new file in the target's folder and renames it over the target.
void ReplaceFile(const std::string& target, mode_t mode,
                 std::initializer_list<std::span<const std::uint8_t>> parts) {
  std::string temporary = target + ".signing-XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0)
    throw Exception("Cannot create a file beside \"" + target + "\". " + std::strerror(errno),
                    "ESignError");
  bool written = fchmod(descriptor, mode) == 0;
  for (const auto& part : parts) written = written && WriteAll(descriptor, part);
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

std::vector<std::uint8_t> SignContent(std::span<const std::uint8_t> content,
                                      const std::string& keyFile,
                                      const std::string& certificateFile) {
  ERR_clear_error();
  const TKeyPtr key = ReadKey(keyFile);
  const std::vector<TX509Ptr> certificates = ReadCertificates(certificateFile);
  X509* signer = certificates.front().get();
  if (X509_check_private_key(signer, key.get()) != 1)
    Fail("The key of \"" + keyFile + "\" does not belong to the certificate of \"" +
         certificateFile + "\"");
  if (content.size() > INT_MAX) throw Exception("The file is too large to sign", "ESignError");

  // Binary and detached: the signature covers the file's bytes as they are and does not carry
  // them; the verifier finds them in front of the block.
  const int flags = PKCS7_BINARY | PKCS7_DETACHED | PKCS7_NOSMIMECAP | PKCS7_PARTIAL;
  TPkcs7Ptr message(PKCS7_sign(nullptr, nullptr, nullptr, nullptr, flags));
  if (!message || !PKCS7_sign_add_signer(message.get(), signer, key.get(), EVP_sha256(), flags))
    Fail("Cannot prepare the signature");
  for (std::size_t i = 1; i < certificates.size(); ++i)
    if (PKCS7_add_certificate(message.get(), certificates[i].get()) != 1)
      Fail("Cannot add the certificates of \"" + certificateFile + "\"");
  // A memory BIO refuses a null buffer, which an empty content may have.
  static const std::uint8_t nothing = 0;
  TBioPtr data(BIO_new_mem_buf(content.empty() ? &nothing : content.data(),
                               static_cast<int>(content.size())));
  if (!data || PKCS7_final(message.get(), data.get(), flags) != 1) Fail("Cannot sign the content");

  const int length = i2d_PKCS7(message.get(), nullptr);
  if (length <= 0) Fail("Cannot encode the signature");
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  unsigned char* cursor = der.data();
  if (i2d_PKCS7(message.get(), &cursor) != length) Fail("Cannot encode the signature");
  return der;
}

void SignUpdateFile(const TSignOptions& options) {
  const std::vector<std::uint8_t> file = ReadWholeFile(options.InputFile);
  std::span<const std::uint8_t> content(file);
  const TSignatureBlock existing = FindSignatureBlock(content);
  if (existing.Status == TSignatureBlockStatus::Found) content = existing.Content;
  else if (existing.Status == TSignatureBlockStatus::Malformed)
    throw Exception("\"" + options.InputFile + "\" ends with a damaged signature block",
                    "ESignError");

  const std::vector<std::uint8_t> block =
      MakeSignatureBlock(SignContent(content, options.KeyFile, options.CertificateFile));

  struct stat status {};
  const mode_t mode = stat(options.InputFile.c_str(), &status) == 0 ? (status.st_mode & 07777)
                                                                      : mode_t{0644};
  const std::string& target = options.OutputFile.empty() ? options.InputFile : options.OutputFile;
  ReplaceFile(target, mode, {content, block});
}
