// This file declares property-bag persistence (IPropertyBag, IPersistPropertyBag) and PropertyBag,
// the in-memory bag a host fills from a page's object parameters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/TComObject.h"

class TypeInfo;

struct IErrorLog : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("3127CA40-446E-11CE-8135-00AA004BB851");

  virtual HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* exception) = 0;

protected:
  ~IErrorLog() = default;
};

struct IPropertyBag : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("55272A00-42CB-11CE-8135-00AA004BB851");

  // On entry value->vt is the type wanted (VT_EMPTY: as stored); E_INVALIDARG when the bag has no
  // such property, the conversion's error when it does not convert.
  virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) = 0;
  virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;

protected:
  ~IPropertyBag() = default;
};

struct IPersist : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("0000010C-0000-0000-C000-000000000046");

  virtual HRESULT GetClassID(CLSID* clsid) = 0;

protected:
  ~IPersist() = default;
};

struct IPersistPropertyBag : IPersist {
  using Base = IPersist;
  static constexpr IID Iid = MakeGuid("37D84F60-42CB-11CE-8135-00AA004BB851");

  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) = 0;
  virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) = 0;

protected:
  ~IPersistPropertyBag() = default;
};

inline constexpr IID IID_IPropertyBag = IPropertyBag::Iid;
inline constexpr IID IID_IPersistPropertyBag = IPersistPropertyBag::Iid;

// Properties by name (names compare without regard to ASCII case), in the order first written.
class PropertyBag final : public TComObject<IPropertyBag> {
public:
  // Sets a property from C++ (a page's <param name=... value=...> is a text).
  void Set(std::string_view name, std::string_view utf8Value);
  void Set(std::string_view name, const VARIANT& value);
  // The stored value, or nullptr.
  const VARIANT* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

  HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) override;
  HRESULT Write(LPCOLESTR name, VARIANT* value) override;

private:
  struct Entry {
    std::u16string Name;
    TVariant Value;
  };
  Entry* FindEntry(std::u16string_view name);

  std::vector<Entry> FEntries;
};

// Loads every property of the table that has both a get and a put: each one the bag holds is set
// through Invoke's put on instance; a put that fails is reported to errorLog (if given) and
// passed over. S_OK unless the bag itself is missing.
HRESULT LoadPropertiesFromBag(const TypeInfo& typeInfo, void* instance, IPropertyBag* bag,
                              IErrorLog* errorLog);
// Writes the same properties, read through Invoke's get, to the bag; the first failure ends it.
HRESULT SavePropertiesToBag(const TypeInfo& typeInfo, void* instance, IPropertyBag* bag);
