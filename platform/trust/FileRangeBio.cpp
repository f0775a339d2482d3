// This file implements FileRangeSource.
#include "platform/trust/FileRangeBio.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

// Stacks an OpenSSL buffering BIO on a custom source BIO whose callbacks find this object through
// the BIO's data pointer and fetch the bytes with pread. Read advances FOffset towards FSize or
// sets FFailed, and Control derives the end of data from the same three fields. If setup fails,
// FTop stays null.
FileRangeSource::FileRangeSource(int descriptor, std::uint64_t size)
    : FDescriptor(descriptor), FSize(size) {
  BIO_METHOD* method = Method();
  FSource = method ? BIO_new(method) : nullptr;
  BIO* buffer = BIO_new(BIO_f_buffer());
  if (!FSource || !buffer || BIO_set_read_buffer_size(buffer, ReadBlockSize) != 1) {
    BIO_free(buffer);
    return;
  }
  BIO_set_data(FSource, this);
  BIO_set_init(FSource, 1);
  FTop = BIO_push(buffer, FSource);
}

FileRangeSource::~FileRangeSource() {
  // Frees the whole chain, FSource included; FSource is freed alone only when it was never pushed.
  if (FTop) BIO_free_all(FTop);
  else BIO_free(FSource);
}

int FileRangeSource::Read(BIO* bio, char* data, std::size_t size, std::size_t* read) {
  auto* self = static_cast<FileRangeSource*>(BIO_get_data(bio));
  *read = 0;
  const std::uint64_t left = self->FSize - self->FOffset;
  if (left == 0 || self->FFailed) return 0;
  // FOffset never passes FSize: with 100 bytes left, a request for 4096 becomes 100.
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
  ssize_t count;
  do {
    count = pread(self->FDescriptor, data, wanted, static_cast<off_t>(self->FOffset));
  } while (count < 0 && errno == EINTR);
  // Bytes are still due here, so a count of 0 means the file ended early.
  if (count <= 0) {
    self->FFailed = true;
    return 0;
  }
  self->FOffset += static_cast<std::uint64_t>(count);
  *read = static_cast<std::size_t>(count);
  return 1;
}

long FileRangeSource::Control(BIO* bio, int command, long, void*) {
  const auto* self = static_cast<const FileRangeSource*>(BIO_get_data(bio));
  switch (command) {
    case BIO_CTRL_EOF: return self->FOffset == self->FSize || self->FFailed;
    case BIO_CTRL_FLUSH: return 1;
    default: return 0;
  }
}

BIO_METHOD* FileRangeSource::Method() {
  // Made once and kept for the life of the process, as OpenSSL's own methods are.
  static BIO_METHOD* const method = [] {
    const int index = BIO_get_new_index();
    // The static keeps a null result too, so a failure here is not retried.
    if (index == -1) return static_cast<BIO_METHOD*>(nullptr);
    BIO_METHOD* made = BIO_meth_new(index | BIO_TYPE_SOURCE_SINK, "file range");
    if (made && (BIO_meth_set_read_ex(made, Read) != 1 || BIO_meth_set_ctrl(made, Control) != 1)) {
      BIO_meth_free(made);
      made = nullptr;
    }
    return made;
  }();
  return method;
}
