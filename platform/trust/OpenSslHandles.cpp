// This file implements the reading of PEM certificate files.
#include "platform/trust/OpenSslHandles.h"

#include <openssl/err.h>
#include <openssl/pem.h>

bool ReadPemCertificates(const std::string& path, std::vector<X509Ptr>& certificates) {
  certificates.clear();
  BioPtr bio(BIO_new_file(path.c_str(), "r"));
  if (!bio) return false;
  while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
    certificates.emplace_back(certificate);
  // The reading ends with "no start line" at the end of the file; any other error is damage.
  const unsigned long error = ERR_peek_last_error();
  const bool cleanEnd =
      ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE;
  if (!cleanEnd || certificates.empty()) {
    certificates.clear();
    return false;
  }
  ERR_clear_error();
  return true;
}
