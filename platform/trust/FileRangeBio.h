// This file declares FileRangeSource, an OpenSSL source BIO that reads the first bytes of an open
// file in blocks, so that a digest streams over a file of any size with flat memory.
#pragma once

#include <openssl/bio.h>

#include <cstdint>

// Reads bytes [0, size) of the descriptor with pread, through a read buffer of ReadBlockSize
// bytes, and then reports the end. The descriptor stays the caller's and must outlive the object.
// A read error, or a file that ends before size, ends the data early and sets Failed(), so a
// caller can tell a damaged read from a changed file.
class FileRangeSource {
public:
  static constexpr int ReadBlockSize = 256 * 1024;

  FileRangeSource(int descriptor, std::uint64_t size);
  ~FileRangeSource();
  FileRangeSource(const FileRangeSource&) = delete;
  FileRangeSource& operator=(const FileRangeSource&) = delete;

  // The BIO to read from; null when OpenSSL could not make it. Owned by this object.
  BIO* Bio() const { return FTop; }
  bool Failed() const { return FFailed; }

private:
  static int Read(BIO* bio, char* data, std::size_t size, std::size_t* read);
  static long Control(BIO* bio, int command, long number, void* pointer);
  static BIO_METHOD* Method();

  int FDescriptor;
  std::uint64_t FOffset = 0;
  std::uint64_t FSize;
  bool FFailed = false;
  BIO* FSource = nullptr;
  BIO* FTop = nullptr;
};
