// This file implements the appended-signature block layout.
#include "platform/trust/AppendedSignature.h"

#include <algorithm>

namespace {

// Field offsets of the descriptor: algo, hash, id_type, signer_len, key_id_len, pad[3], sig_len.
constexpr std::size_t IdTypeOffset = 2;
constexpr std::size_t LengthOffset = 8;

}  // namespace

SignatureLayout ReadSignatureLayout(std::span<const std::uint8_t> trailer, std::uint64_t fileSize) {
  SignatureLayout layout;
  const std::size_t markerSize = AppendedSignatureMarker.size();
  if (trailer.size() < markerSize ||
      !std::equal(AppendedSignatureMarker.begin(), AppendedSignatureMarker.end(),
                  trailer.end() - static_cast<std::ptrdiff_t>(markerSize)))
    return layout;

  layout.Status = SignatureBlockStatus::Malformed;
  if (trailer.size() < SignatureTrailerSize) return layout;
  const std::uint64_t descriptorStart = fileSize - SignatureTrailerSize;
  const auto descriptor = trailer.last(SignatureTrailerSize).first(SignatureDescriptorSize);

  // A PKCS#7 descriptor names nothing but the message length: the signer, key and algorithms
  // are inside the message, so every other field must be 0.
  for (std::size_t i = 0; i < LengthOffset; ++i)
    if (descriptor[i] != (i == IdTypeOffset ? PKEY_ID_PKCS7 : 0)) return layout;
  const std::uint32_t length = (std::uint32_t{descriptor[8]} << 24) |
                               (std::uint32_t{descriptor[9]} << 16) |
                               (std::uint32_t{descriptor[10]} << 8) | std::uint32_t{descriptor[11]};
  if (length == 0 || length > descriptorStart) return layout;

  layout.Status = SignatureBlockStatus::Found;
  layout.ContentSize = descriptorStart - length;
  layout.SignatureSize = length;
  return layout;
}

SignatureBlock FindSignatureBlock(std::span<const std::uint8_t> file) {
  const SignatureLayout layout =
      ReadSignatureLayout(file.last(std::min(file.size(), SignatureTrailerSize)), file.size());
  SignatureBlock block;
  block.Status = layout.Status;
  if (layout.Status == SignatureBlockStatus::Found) {
    block.Content = file.first(static_cast<std::size_t>(layout.ContentSize));
    block.Signature = file.subspan(static_cast<std::size_t>(layout.ContentSize),
                                   static_cast<std::size_t>(layout.SignatureSize));
  }
  return block;
}

std::vector<std::uint8_t> MakeSignatureBlock(std::span<const std::uint8_t> derSignature) {
  std::vector<std::uint8_t> block(derSignature.begin(), derSignature.end());
  const auto length = static_cast<std::uint32_t>(derSignature.size());
  const std::uint8_t descriptor[SignatureDescriptorSize] = {
      0, 0, PKEY_ID_PKCS7, 0, 0, 0, 0, 0,
      static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
      static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  block.insert(block.end(), std::begin(descriptor), std::end(descriptor));
  block.insert(block.end(), AppendedSignatureMarker.begin(), AppendedSignatureMarker.end());
  return block;
}
