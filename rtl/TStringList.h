// This file declares TStringList, the list of texts with optional owned objects.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rtl/TObject.h"

// An ordered list of texts; each item may own one object. Removing an item, or clearing the
// list, frees the objects it owns.
class TStringList {
public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> texts);
  TStringList(const TStringList& other);  // copies the texts only: objects are never shared
  TStringList& operator=(const TStringList& other);
  TStringList(TStringList&&) noexcept = default;
  TStringList& operator=(TStringList&&) noexcept = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  const std::string& operator[](int index) const { return FItems.at(index).Text; }
  std::string& operator[](int index) { return FItems.at(index).Text; }
  TObject* Objects(int index) const { return FItems.at(index).Object.get(); }

  int Add(std::string text, std::unique_ptr<TObject> object = nullptr);
  void AddStrings(const TStringList& other);  // texts only
  void Insert(int index, std::string text);
  void Delete(int index);
  void Clear() { FItems.clear(); }
  // Frees the object of one item and leaves the item in place.
  void FreeObject(int index) { FItems.at(index).Object.reset(); }

  // All texts, each followed by CR LF.
  std::string Text() const;
  // Writes Text() to stream and closes it; fileName is the stream's file, for the error. Throws
  // Exception "Cannot write file "<name>". <system error text>" (class EWriteError) when writing
  // fails. Opening the file is the caller's, so that it decides how the file is created.
  void SaveToStream(std::FILE* stream, const std::string& fileName) const;
  std::vector<std::string> Texts() const;

private:
  struct Item {
    std::string Text;
    std::unique_ptr<TObject> Object;
  };
  std::vector<Item> FItems;
};
