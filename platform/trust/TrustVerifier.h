// This file declares VerifyFileTrust, the signature check that a downloaded file passes before it is
// started, and the trust error codes it reports.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The results of the check carry the Windows trust error codes (documented HRESULT values), so a
// log line shows the same figures the facility it stands for would give.
inline constexpr std::int32_t TRUST_S_OK = 0;
inline constexpr std::int32_t TRUST_E_SUBJECT_FORM_UNKNOWN = static_cast<std::int32_t>(0x800B0003);
inline constexpr std::int32_t TRUST_E_SYSTEM_ERROR = static_cast<std::int32_t>(0x80096001);
inline constexpr std::int32_t TRUST_E_NO_SIGNER_CERT = static_cast<std::int32_t>(0x80096002);
inline constexpr std::int32_t TRUST_E_CERT_SIGNATURE = static_cast<std::int32_t>(0x80096004);
inline constexpr std::int32_t TRUST_E_BAD_DIGEST = static_cast<std::int32_t>(0x80096010);
inline constexpr std::int32_t TRUST_E_BASIC_CONSTRAINTS = static_cast<std::int32_t>(0x80096019);
inline constexpr std::int32_t NTE_BAD_ALGID = static_cast<std::int32_t>(0x80090008);
inline constexpr std::int32_t CRYPT_E_FILE_ERROR = static_cast<std::int32_t>(0x80092003);
inline constexpr std::int32_t CRYPT_E_BAD_MSG = static_cast<std::int32_t>(0x8009200D);
inline constexpr std::int32_t TRUST_E_NOSIGNATURE = static_cast<std::int32_t>(0x800B0100);
inline constexpr std::int32_t CERT_E_EXPIRED = static_cast<std::int32_t>(0x800B0101);
inline constexpr std::int32_t CERT_E_UNTRUSTEDROOT = static_cast<std::int32_t>(0x800B0109);
inline constexpr std::int32_t CERT_E_CHAINING = static_cast<std::int32_t>(0x800B010A);
inline constexpr std::int32_t CERT_E_WRONG_USAGE = static_cast<std::int32_t>(0x800B0110);

// The PEM bundle of trusted signer certificates: the setting PRAVEX_TRUSTED_SIGNERS, by default
// /etc/pravex/trusted-signers.pem.
std::string TrustedSignersPath();

// Checks the PKCS#7 (CMS) signature appended to the file at path (content, DER signature,
// descriptor, "~Module signature appended~\n") against the bundle of TrustedSignersPath(). The
// signer is named by issuer and serial number or by subject key identifier and is found among the
// certificates the signature carries and those of the bundle. 0 only when the block is well
// formed, every digest is SHA-256 or stronger, the signature verifies over the unchanged content,
// and every signer's certificate chains to a certificate of the bundle and is valid now; otherwise
// the trust error code that names the first fault found:
//   TRUST_E_NOSIGNATURE           no signature block at the end of the file
//   TRUST_E_SUBJECT_FORM_UNKNOWN  a block whose descriptor is malformed or runs past the file start
//   CRYPT_E_BAD_MSG               a block that is not a detached PKCS#7 signed-data message
//   NTE_BAD_ALGID                 a digest weaker than SHA-256 (SHA-1, MD5, SHA-224)
//   TRUST_E_NO_SIGNER_CERT        a message without a signer, or whose signer's certificate is
//                                 neither carried nor in the bundle
//   TRUST_E_BAD_DIGEST            the signature does not verify over the content (changed file)
//   CERT_E_UNTRUSTEDROOT          the signer does not chain to the bundle
//   CERT_E_EXPIRED                a certificate of the chain is not valid now
//   CERT_E_CHAINING, TRUST_E_CERT_SIGNATURE, TRUST_E_BASIC_CONSTRAINTS, CERT_E_WRONG_USAGE
//                                 other faults of the chain
//   CRYPT_E_FILE_ERROR            the file cannot be opened or read
//   TRUST_E_SYSTEM_ERROR          the bundle is missing, unreadable or holds no certificate
// The file is read through one descriptor, its content streamed through the digest in blocks, so
// memory stays flat whatever its size. Never throws; there is no way to switch the check off.
std::int32_t VerifyFileTrust(const std::string& path);

// The same check with an explicit bundle path, for callers and tests that name it.
std::int32_t VerifyFileTrust(const std::string& path, const std::string& trustedSignersPath);

// The same check over a whole file already in memory.
std::int32_t VerifyBufferTrust(std::span<const std::uint8_t> file,
                               const std::string& trustedSignersPath);

// A text for a log line: "0x800B0100 TRUST_E_NOSIGNATURE: No signature was present in the
// subject." (and "0x00000000 S_OK" for success); unknown codes give only the figure.
std::string TrustResultText(std::int32_t result);
