// This file builds the control's type library tables: IPravex bound to its vtable, the events
// and the library with its enumerations and coclass.
#include "control/Pravex_TLB.h"

namespace {

MemberInfo Get(std::string name, DISPID dispId, VARTYPE type, DispatchCall call) {
  return {.Name = std::move(name), .DispId = dispId, .Kind = MemberKind::PropertyGet,
          .Type = type, .Params = {}, .Call = std::move(call)};
}

MemberInfo Put(std::string name, DISPID dispId, VARTYPE type, DispatchCall call,
               MemberKind kind = MemberKind::PropertyPut) {
  return {.Name = std::move(name), .DispId = dispId, .Kind = kind, .Type = type,
          .Params = {{"Value", type}}, .Call = std::move(call)};
}

MemberInfo Event(std::string name, DISPID dispId, std::vector<ParamInfo> params = {}) {
  return {.Name = std::move(name), .DispId = dispId, .Kind = MemberKind::Method,
          .Type = VT_EMPTY, .Params = std::move(params), .Call = {}};
}

}  // namespace

// One name gives the text and both methods: Caption becomes "Caption", get_Caption and
// put_Caption. It expands to two list entries, so it fits only inside a braced list and only for
// properties with both methods. Read-only properties and Font are therefore written out by hand.
#define PRAVEX_GET_PUT(Name, DispIdValue, Type)                              \
  Get(#Name, DispIdValue, Type, DispGet(&IPravex::get_##Name)),              \
      Put(#Name, DispIdValue, Type, DispPut(&IPravex::put_##Name))

const TypeInfo& PravexTypeInfo() {
  // Members in the order of the interface's vtable.
  static const TypeInfo typeInfo(TypeInfoOptions{
      .Iid = IID_IPravex,
      .Name = "IPravex",
      .HelpString = "Dispatch interface for Pravex Control",
      .Dual = true,
      .Members = {
          PRAVEX_GET_PUT(Visible, DISPID_Pravex_Visible, VT_BOOL),
          PRAVEX_GET_PUT(AutoScroll, DISPID_Pravex_AutoScroll, VT_BOOL),
          PRAVEX_GET_PUT(AutoSize, DISPID_Pravex_AutoSize, VT_BOOL),
          PRAVEX_GET_PUT(AxBorderStyle, DISPID_Pravex_AxBorderStyle, VT_I4),
          PRAVEX_GET_PUT(Caption, DISPID_Pravex_Caption, VT_BSTR),
          PRAVEX_GET_PUT(Color, DISPID_Pravex_Color, VT_UI4),
          Get("Font", DISPID_Pravex_Font, VT_DISPATCH, DispGet(&IPravex::get_Font)),
          Put("Font", DISPID_Pravex_Font, VT_DISPATCH, DispPut(&IPravex::put_Font)),
          Put("Font", DISPID_Pravex_Font, VT_DISPATCH, DispMethod(&IPravex::putref_Font),
              MemberKind::PropertyPutRef),
          PRAVEX_GET_PUT(KeyPreview, DISPID_Pravex_KeyPreview, VT_BOOL),
          PRAVEX_GET_PUT(PixelsPerInch, DISPID_Pravex_PixelsPerInch, VT_I4),
          PRAVEX_GET_PUT(PrintScale, DISPID_Pravex_PrintScale, VT_I4),
          PRAVEX_GET_PUT(Scaled, DISPID_Pravex_Scaled, VT_BOOL),
          Get("Active", DISPID_Pravex_Active, VT_BOOL, DispGet(&IPravex::get_Active)),
          PRAVEX_GET_PUT(DropTarget, DISPID_Pravex_DropTarget, VT_BOOL),
          PRAVEX_GET_PUT(HelpFile, DISPID_Pravex_HelpFile, VT_BSTR),
          PRAVEX_GET_PUT(ScreenSnap, DISPID_Pravex_ScreenSnap, VT_BOOL),
          PRAVEX_GET_PUT(SnapBuffer, DISPID_Pravex_SnapBuffer, VT_I4),
          PRAVEX_GET_PUT(DoubleBuffered, DISPID_Pravex_DoubleBuffered, VT_BOOL),
          Get("AlignDisabled", DISPID_Pravex_AlignDisabled, VT_BOOL,
              DispGet(&IPravex::get_AlignDisabled)),
          Get("VisibleDockClientCount", DISPID_Pravex_VisibleDockClientCount, VT_I4,
              DispGet(&IPravex::get_VisibleDockClientCount)),
          PRAVEX_GET_PUT(Enabled, DISPID_Pravex_Enabled, VT_BOOL),
          PRAVEX_GET_PUT(ConfigFile, DISPID_Pravex_ConfigFile, VT_BSTR),
      },
      .ErrorSource = PravexProgId});
  return typeInfo;
}

#undef PRAVEX_GET_PUT

const TypeInfo& PravexEventsTypeInfo() {
  static const TypeInfo typeInfo(TypeInfoOptions{
      .Iid = DIID_IPravexEvents,
      .Name = "IPravexEvents",
      .HelpString = "Events interface for Pravex Control",
      .Dual = false,
      .Members = {
          Event("OnActivate", DISPID_PravexEvents_OnActivate),
          Event("OnClick", DISPID_PravexEvents_OnClick),
          Event("OnCreate", DISPID_PravexEvents_OnCreate),
          Event("OnDblClick", DISPID_PravexEvents_OnDblClick),
          Event("OnDestroy", DISPID_PravexEvents_OnDestroy),
          Event("OnDeactivate", DISPID_PravexEvents_OnDeactivate),
          Event("OnKeyPress", DISPID_PravexEvents_OnKeyPress, {{"Key", VT_I2 | VT_BYREF}}),
          Event("OnPaint", DISPID_PravexEvents_OnPaint),
      }});
  return typeInfo;
}

const TypeLibInfo& PravexTypeLibrary() {
  static const TypeLibInfo library{
      .LibId = LIBID_Pravex,
      .Name = "Pravex",
      .MajorVersion = PravexMajorVersion,
      .MinorVersion = PravexMinorVersion,
      .Locale = PravexLocale,
      .Flags = LIBFLAG_FCONTROL,
      .HelpString = "PravexProj Library",
      .Interfaces = {&PravexTypeInfo(), &PravexEventsTypeInfo()},
      .Enums = {
          {GUID_TxActiveFormBorderStyle, "TxActiveFormBorderStyle",
           {{"afbNone", 0}, {"afbSingle", 1}, {"afbSunken", 2}, {"afbRaised", 3}}},
          {GUID_TxPrintScale, "TxPrintScale",
           {{"poNone", 0}, {"poProportional", 1}, {"poPrintToFit", 2}}},
          {GUID_TxMouseButton, "TxMouseButton", {{"mbLeft", 0}, {"mbRight", 1}, {"mbMiddle", 2}}},
      },
      .CoClasses = {{.Clsid = CLSID_Pravex,
                     .Name = "Pravex",
                     .HelpString = "Pravex Control",
                     .DefaultInterface = IID_IPravex,
                     .DefaultSource = DIID_IPravexEvents}},
  };
  return library;
}
