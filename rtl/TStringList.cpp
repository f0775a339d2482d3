// This file implements TStringList.
#include "rtl/TStringList.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "rtl/Exception.h"

TStringList::TStringList(std::initializer_list<std::string> texts) {
  for (const auto& text : texts) Add(text);
}

TStringList::TStringList(const TStringList& other) { AddStrings(other); }

TStringList& TStringList::operator=(const TStringList& other) {
  if (this != &other) {
    Clear();
    AddStrings(other);
  }
  return *this;
}

int TStringList::Add(std::string text, std::unique_ptr<TObject> object) {
  FItems.push_back(Item{std::move(text), std::move(object)});
  return Count() - 1;
}

void TStringList::AddStrings(const TStringList& other) {
  FItems.reserve(FItems.size() + other.FItems.size());
  for (const auto& item : other.FItems) FItems.push_back(Item{item.Text, nullptr});
}

void TStringList::Insert(int index, std::string text) {
  FItems.insert(FItems.begin() + index, Item{std::move(text), nullptr});
}

void TStringList::Delete(int index) { FItems.erase(FItems.begin() + index); }

std::string TStringList::Text() const {
  std::string result;
  for (const auto& item : FItems) result += item.Text + "\r\n";
  return result;
}

std::vector<std::string> TStringList::Texts() const {
  std::vector<std::string> result;
  result.reserve(FItems.size());
  for (const auto& item : FItems) result.push_back(item.Text);
  return result;
}

void TStringList::SaveToStream(std::FILE* file, const std::string& fileName) const {
  bool written = true;
  for (const auto& item : FItems) {
    if (std::fwrite(item.Text.data(), 1, item.Text.size(), file) != item.Text.size() ||
        std::fwrite("\r\n", 1, 2, file) != 2) {
      written = false;
      break;
    }
  }
  int error = errno;
  // Buffered bytes are written by fclose, so its failure is a write failure too.
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written)
    throw Exception("Cannot write file \"" + fileName + "\". " + std::strerror(error),
                    "EWriteError");
}
