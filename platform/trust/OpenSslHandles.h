// This file declares owning handles for OpenSSL objects and the reading of PEM certificate files,
// shared by the trust check, the update signer and the signing fixture.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

template <auto Free>
struct TOpenSslFree {
  template <typename T>
  void operator()(T* object) const { Free(object); }
};
using TBioPtr = std::unique_ptr<BIO, TOpenSslFree<BIO_free>>;
using TKeyPtr = std::unique_ptr<EVP_PKEY, TOpenSslFree<EVP_PKEY_free>>;
using TX509Ptr = std::unique_ptr<X509, TOpenSslFree<X509_free>>;
using TPkcs7Ptr = std::unique_ptr<PKCS7, TOpenSslFree<PKCS7_free>>;
using TStorePtr = std::unique_ptr<X509_STORE, TOpenSslFree<X509_STORE_free>>;
using TStoreContextPtr = std::unique_ptr<X509_STORE_CTX, TOpenSslFree<X509_STORE_CTX_free>>;

// Reads every certificate of a PEM file. False when the file cannot be opened, holds no
// certificate, or holds a damaged one: a partly read bundle is never used.
bool ReadPemCertificates(const std::string& path, std::vector<TX509Ptr>& certificates);
