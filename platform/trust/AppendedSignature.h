// This file declares the appended-signature block: the layout in which a signature follows the
// bytes it signs (content, DER PKCS#7 signature, 12-byte descriptor, marker), as Linux kernel
// modules carry theirs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::string_view AppendedSignatureMarker = "~Module signature appended~\n";

// The descriptor's id_type for a PKCS#7 message; the other descriptor fields are then all 0 and
// sig_len (big-endian) gives the length of the DER message before the descriptor.
inline constexpr std::uint8_t PKEY_ID_PKCS7 = 2;
inline constexpr std::size_t SignatureDescriptorSize = 12;

enum class SignatureBlockStatus {
  Found,      // Content and Signature are set
  NoMarker,   // the file does not end with the marker
  Malformed,  // a marker, but a descriptor that is not a PKCS#7 one or lengths beyond the file
};

struct SignatureBlock {
  SignatureBlockStatus Status = SignatureBlockStatus::NoMarker;
  std::span<const std::uint8_t> Content;    // the signed bytes, from the start of the file
  std::span<const std::uint8_t> Signature;  // the DER PKCS#7 message
};

// Where the parts of a file lie, read from its last bytes alone.
struct SignatureLayout {
  SignatureBlockStatus Status = SignatureBlockStatus::NoMarker;
  std::uint64_t ContentSize = 0;    // the signed bytes, from the start of the file
  std::uint64_t SignatureSize = 0;  // the DER message, right after the content
};

// The descriptor and the marker: all a reader needs to find the rest.
inline constexpr std::size_t SignatureTrailerSize =
    SignatureDescriptorSize + AppendedSignatureMarker.size();

// The layout of a file of fileSize bytes, from its last min(fileSize, SignatureTrailerSize)
// bytes.
SignatureLayout ReadSignatureLayout(std::span<const std::uint8_t> trailer, std::uint64_t fileSize);

// Splits a whole file into its content and its signature. The spans point into file.
SignatureBlock FindSignatureBlock(std::span<const std::uint8_t> file);

// The bytes to append to the content: the DER message, its descriptor and the marker.
std::vector<std::uint8_t> MakeSignatureBlock(std::span<const std::uint8_t> derSignature);
