// This file declares SignUpdateFile, which appends a PKCS#7 signature block to an update file.
#pragma once

#include <cstdint>
#include <openssl/bio.h>

#include <span>
#include <string>
#include <vector>

struct SignOptions {
  std::string KeyFile;          // PEM private key of the signer
  std::string CertificateFile;  // PEM: the signer's certificate, then intermediates to carry along
  std::string InputFile;        // the update file
  std::string OutputFile;       // where the signed file goes; empty: InputFile is signed in place
};

// The detached DER PKCS#7 signature (SHA-256, binary content) of the bytes read from content to
// its end, by the key and the certificates of the two PEM files. Throws Exception naming the file
// or the reason.
std::vector<std::uint8_t> SignContent(BIO* content, const std::string& keyFile,
                                      const std::string& certificateFile);

// Signs the input file: its content, the signature, the descriptor and the marker. A signature
// block the input already ends with is replaced, so a file can be signed again with a renewed
// certificate. The output is written to a new file beside it and renamed into place, with the
// input's permission bits, so it is either whole or untouched. The content is streamed, never
// held in memory. Throws Exception on failure.
void SignUpdateFile(const SignOptions& options);
