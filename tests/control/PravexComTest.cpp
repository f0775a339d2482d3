// This file tests the control's COM contract in process: the type library's tables, the
// accessors' conversions, persistence, the event connection and the relays, closing.
#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "control/PravexControl.h"
#include "control/PravexMain.h"
#include "support/QNL_LoggerObj.h"
#include "tests/control/ComTestSupport.h"
#include "tests/control/FormTestSupport.h"

namespace {

struct PravexControlTest : testing::Test {
  ComPtr<IUnknown> Control = CreatePravexControl();
  ComPtr<IPravex> Pravex = ComQuery<IPravex>(Control.Get());
  ComPtr<IDispatch> Dispatch = ComQuery<IDispatch>(Control.Get());
  PravexControl& Object() { return *static_cast<PravexControl*>(Pravex.Get()); }
  TPravex& Form() { return Object().Form(); }

  ~PravexControlTest() override {
    if (auto ole = ComQuery<IOleObject>(Control.Get())) ole->Close(OLECLOSE_NOSAVE);
  }
};

struct ExpectedMember {
  const char* Name;
  DISPID DispId;
  MemberKind Kind;
};

// The slot of a virtual member: the Itanium C++ ABI stores it in a member pointer as one plus
// its byte offset in the vtable.
template <typename Member>
std::size_t VtableSlot(Member member) {
  // A pointer to a member function is two words under this ABI; the copy below takes the first,
  // which holds the vtable offset.
  static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t));
  std::uintptr_t offset = 0;
  std::memcpy(&offset, &member, sizeof offset);
  // With 8-byte pointers, slot 7 is stored as 7 * 8 + 1 = 57, and (57 - 1) / 8 gives 7 again.
  return (offset - 1) / sizeof(void*);
}

// How many times the log has recorded the beginning of a session's shutdown.
int ShutDownLines() {
  // The logger keeps lines from earlier tests too, so a caller must compare two results and not
  // rely on one.
  TStringList lines;
  Logger->GetLines(lines, false);
  int count = 0;
  for (const std::string& line : lines.Texts()) count += line.find(">>> ShutDown Begin") != std::string::npos;
  return count;
}

constexpr auto G = MemberKind::PropertyGet;
constexpr auto P = MemberKind::PropertyPut;
constexpr auto R = MemberKind::PropertyPutRef;

// The 40 members in vtable order.
const ExpectedMember ExpectedMembers[] = {
    {"Visible", 201, G}, {"Visible", 201, P}, {"AutoScroll", 202, G}, {"AutoScroll", 202, P},
    {"AutoSize", 203, G}, {"AutoSize", 203, P}, {"AxBorderStyle", 204, G},
    {"AxBorderStyle", 204, P}, {"Caption", -518, G}, {"Caption", -518, P}, {"Color", -501, G},
    {"Color", -501, P}, {"Font", -512, G}, {"Font", -512, P}, {"Font", -512, R},
    {"KeyPreview", 205, G}, {"KeyPreview", 205, P}, {"PixelsPerInch", 206, G},
    {"PixelsPerInch", 206, P}, {"PrintScale", 207, G}, {"PrintScale", 207, P},
    {"Scaled", 208, G}, {"Scaled", 208, P}, {"Active", 209, G}, {"DropTarget", 210, G},
    {"DropTarget", 210, P}, {"HelpFile", 211, G}, {"HelpFile", 211, P}, {"ScreenSnap", 212, G},
    {"ScreenSnap", 212, P}, {"SnapBuffer", 213, G}, {"SnapBuffer", 213, P},
    {"DoubleBuffered", 214, G}, {"DoubleBuffered", 214, P}, {"AlignDisabled", 215, G},
    {"VisibleDockClientCount", 216, G}, {"Enabled", -514, G}, {"Enabled", -514, P},
    {"ConfigFile", 217, G}, {"ConfigFile", 217, P},
};

TEST(PravexTypeLibrary, InterfaceMembersInVtableOrder) {
  const TypeInfo& table = PravexTypeInfo();
  EXPECT_EQ(table.Iid(), MakeGuid("9FD3B972-2BFB-4401-A2BE-6EE3C9406388"));
  EXPECT_TRUE(table.Dual());
  EXPECT_EQ(table.HelpString(), "Dispatch interface for Pravex Control");
  ASSERT_EQ(table.Members().size(), std::size(ExpectedMembers));
  for (std::size_t i = 0; i < std::size(ExpectedMembers); ++i) {
    SCOPED_TRACE(ExpectedMembers[i].Name);
    EXPECT_EQ(table.Members()[i].Name, ExpectedMembers[i].Name);
    EXPECT_EQ(table.Members()[i].DispId, ExpectedMembers[i].DispId);
    EXPECT_EQ(table.Members()[i].Kind, ExpectedMembers[i].Kind);
  }
  // The vtable: 7 slots of IUnknown and IDispatch, then the members in the table's order.
  EXPECT_EQ(VtableSlot(&IPravex::get_Visible), 7u);
  EXPECT_EQ(VtableSlot(&IPravex::putref_Font), 7u + 14u);
  EXPECT_EQ(VtableSlot(&IPravex::get_Active), 7u + 23u);
  EXPECT_EQ(VtableSlot(&IPravex::put_ConfigFile), 7u + 39u);
}

TEST(PravexTypeLibrary, EventsLibraryAndCoclass) {
  const TypeInfo& events = PravexEventsTypeInfo();
  EXPECT_EQ(events.Iid(), TestEventsIid);
  EXPECT_FALSE(events.Dual());
  const std::pair<const char*, DISPID> expected[] = {
      {"OnActivate", 201}, {"OnClick", 202},      {"OnCreate", 203},   {"OnDblClick", 204},
      {"OnDestroy", 205},  {"OnDeactivate", 206}, {"OnKeyPress", 207}, {"OnPaint", 208}};
  ASSERT_EQ(events.Members().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(events.Members()[i].Name, expected[i].first);
    EXPECT_EQ(events.Members()[i].DispId, expected[i].second);
  }
  ASSERT_EQ(events.Members()[6].Params.size(), 1u);
  EXPECT_EQ(events.Members()[6].Params[0].Type, VT_I2 | VT_BYREF);

  const TypeLibInfo& library = PravexTypeLibrary();
  EXPECT_EQ(library.Name, "Pravex");
  EXPECT_EQ(library.LibId, MakeGuid("EFDF6FCF-04AA-4D30-B6ED-34A1A005C498"));
  EXPECT_EQ(library.MajorVersion, 1);
  EXPECT_EQ(library.MinorVersion, 0);
  EXPECT_EQ(library.Locale, 0x409u);
  EXPECT_EQ(library.Flags, LIBFLAG_FCONTROL);
  EXPECT_EQ(library.HelpString, "PravexProj Library");
  ASSERT_EQ(library.Enums.size(), 3u);
  EXPECT_EQ(library.Enums[0].Guid, MakeGuid("29F84652-D442-4C27-B4B5-9921F5253763"));
  EXPECT_EQ(library.Enums[0].Members.back().Name, "afbRaised");
  EXPECT_EQ(library.Enums[1].Guid, MakeGuid("7BE6647B-ABE2-4D97-9D60-96EB38E50CD3"));
  EXPECT_EQ(library.Enums[1].Members.back().Value, 2);
  EXPECT_EQ(library.Enums[2].Guid, MakeGuid("36D19A73-98DA-48E0-A5A8-AD7292C2420A"));
  ASSERT_EQ(library.CoClasses.size(), 1u);
  EXPECT_EQ(library.CoClasses[0].Clsid, MakeGuid("D7276DA2-8963-4915-AE3F-3A58190724F2"));
  EXPECT_EQ(library.CoClasses[0].HelpString, "Pravex Control");
  EXPECT_EQ(library.CoClasses[0].DefaultInterface, IID_IPravex);
  EXPECT_EQ(library.CoClasses[0].DefaultSource, TestEventsIid);
}

TEST_F(PravexControlTest, LateBoundNamesReachTheAccessors) {
  for (const auto& member : ExpectedMembers) EXPECT_EQ(DispIdOf(Dispatch.Get(), member.Name), member.DispId) << member.Name;
  EXPECT_EQ(DispIdOf(Dispatch.Get(), "configfile"), 217);

  TVariant url("http://example.com/config.ini");
  EXPECT_EQ(PutByName(Dispatch.Get(), "ConfigFile", url.Get()), S_OK);
  Bstr direct;
  ASSERT_EQ(Pravex->get_ConfigFile(direct.Out()), S_OK);
  EXPECT_EQ(direct.ToUtf8(), "http://example.com/config.ini");
  EXPECT_EQ(Form().ConfigFile(), "http://example.com/config.ini");
}

// Every Boolean property with a put, through the vtable and late-bound.
struct BoolProperty {
  const char* Name;
  HRESULT (IPravex::*Get)(VARIANT_BOOL*);
  HRESULT (IPravex::*Put)(VARIANT_BOOL);
};

const BoolProperty BoolProperties[] = {
    {"Visible", &IPravex::get_Visible, &IPravex::put_Visible},
    {"AutoScroll", &IPravex::get_AutoScroll, &IPravex::put_AutoScroll},
    {"AutoSize", &IPravex::get_AutoSize, &IPravex::put_AutoSize},
    {"KeyPreview", &IPravex::get_KeyPreview, &IPravex::put_KeyPreview},
    {"Scaled", &IPravex::get_Scaled, &IPravex::put_Scaled},
    {"DropTarget", &IPravex::get_DropTarget, &IPravex::put_DropTarget},
    {"ScreenSnap", &IPravex::get_ScreenSnap, &IPravex::put_ScreenSnap},
    {"DoubleBuffered", &IPravex::get_DoubleBuffered, &IPravex::put_DoubleBuffered},
    {"Enabled", &IPravex::get_Enabled, &IPravex::put_Enabled},
};

TEST_F(PravexControlTest, BooleanPutsTakeAnyNonZeroValueAsTrue) {
  IPravex* pravex = Pravex.Get();
  for (const auto& property : BoolProperties) {
    SCOPED_TRACE(property.Name);
    for (VARIANT_BOOL value : {VARIANT_BOOL{1}, VARIANT_BOOL{-1}, VARIANT_BOOL{2}}) {
      ASSERT_EQ((pravex->*property.Put)(0), S_OK);
      ASSERT_EQ((pravex->*property.Put)(value), S_OK);
      VARIANT_BOOL read = 0;
      ASSERT_EQ((pravex->*property.Get)(&read), S_OK);
      EXPECT_EQ(read, VARIANT_TRUE) << value;
      EXPECT_EQ(GetByName(Dispatch.Get(), property.Name).Get().boolVal, VARIANT_TRUE);
    }
    ASSERT_EQ((pravex->*property.Put)(0), S_OK);
    VARIANT_BOOL read = 1;
    ASSERT_EQ((pravex->*property.Get)(&read), S_OK);
    EXPECT_EQ(read, VARIANT_FALSE);
    // A script assigns a number: 2 is true there too.
    TVariant two(LONG{2});
    EXPECT_EQ(PutByName(Dispatch.Get(), property.Name, two.Get()), S_OK);
    EXPECT_EQ(GetByName(Dispatch.Get(), property.Name).Get().boolVal, VARIANT_TRUE);
  }
  EXPECT_TRUE(Form().KeyPreview());
  EXPECT_TRUE(Form().DoubleBuffered());
}

TEST_F(PravexControlTest, TextsConvertBetweenUtf16AndTheFormsText) {
  const std::string texts[] = {"", "Pravex", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93", "a\"b<c>&d"};
  for (const std::string& text : texts) {
    Bstr value(text);
    ASSERT_EQ(Pravex->put_Caption(value.Get()), S_OK);
    EXPECT_EQ(Form().Caption(), text);
    Bstr read;
    ASSERT_EQ(Pravex->get_Caption(read.Out()), S_OK);
    EXPECT_EQ(read.View(), Utf8ToUtf16(text));
    ASSERT_EQ(Pravex->put_HelpFile(value.Get()), S_OK);
    EXPECT_EQ(Form().HelpFile(), text);
  }
  // A null BSTR is the empty text.
  EXPECT_EQ(Pravex->put_Caption(nullptr), S_OK);
  EXPECT_EQ(Form().Caption(), "");
}

TEST_F(PravexControlTest, ConfigFileIsEmptyUntilPutAndThePutOnlyEnablesTheTimer) {
  Bstr read;
  ASSERT_EQ(Pravex->get_ConfigFile(read.Out()), S_OK);
  EXPECT_EQ(read.Length(), 0u);
  EXPECT_FALSE(Form().tiInit->Enabled());
  Bstr url("http://127.0.0.1:9/config.ini");
  ASSERT_EQ(Pravex->put_ConfigFile(url.Get()), S_OK);
  EXPECT_TRUE(Form().tiInit->Enabled());
  EXPECT_EQ(Form().tiInit->Interval(), 1000);
  ASSERT_NE(Form().Session(), nullptr);
  EXPECT_EQ(Form().Session()->ConfigFile(), "");
}

TEST_F(PravexControlTest, TwoPutsWithinOneSecondStartOnceWithTheSecondText) {
  AnsweringBoxes boxes;  // the unreachable configuration ends the start with an error box
  Bstr first("http://127.0.0.1:9/first.ini");
  Bstr second("http://127.0.0.1:9/second.ini");
  ASSERT_EQ(Pravex->put_ConfigFile(first.Get()), S_OK);
  PumpUntil([] { return false; }, std::chrono::milliseconds(300));
  ASSERT_EQ(Pravex->put_ConfigFile(second.Get()), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return !Form().Session()->ConfigFile().empty(); }));
  EXPECT_EQ(Form().Session()->ConfigFile(), "http://127.0.0.1:9/second.ini");
  EXPECT_FALSE(Form().tiInit->Enabled());
  // One start only: one error box, and no tick is pending.
  PumpUntil([] { return false; }, std::chrono::milliseconds(1300));
  ASSERT_EQ(boxes.Requests.size(), 1u);
  EXPECT_EQ(boxes.Requests[0].Caption, "Error");
}

TEST_F(PravexControlTest, NumbersEnumerationsAndColourPassThrough) {
  EXPECT_EQ(Pravex->put_PixelsPerInch(120), S_OK);
  EXPECT_EQ(Form().PixelsPerInch(), 120);
  EXPECT_EQ(Pravex->put_SnapBuffer(-7), S_OK);
  LONG snap = 0;
  EXPECT_EQ(Pravex->get_SnapBuffer(&snap), S_OK);
  EXPECT_EQ(snap, -7);
  EXPECT_EQ(Pravex->put_AxBorderStyle(TxActiveFormBorderStyle::afbSunken), S_OK);
  EXPECT_EQ(Form().AxBorderStyle(), afbSunken);
  // Only the low 8 bits reach the form.
  EXPECT_EQ(Pravex->put_PrintScale(static_cast<TxPrintScale>(0x102)), S_OK);
  TxPrintScale scale{};
  EXPECT_EQ(Pravex->get_PrintScale(&scale), S_OK);
  EXPECT_EQ(scale, TxPrintScale::poPrintToFit);
  // A system colour keeps its high bit both ways.
  EXPECT_EQ(Pravex->put_Color(0x8000000F), S_OK);
  OLE_COLOR color = 0;
  EXPECT_EQ(Pravex->get_Color(&color), S_OK);
  EXPECT_EQ(color, 0x8000000Fu);
  EXPECT_EQ(Pravex->put_Color(0x00E8FFFF), S_OK);
  EXPECT_EQ(Form().Color(), 0x00E8FFFF);
}

TEST_F(PravexControlTest, ReadOnlyPropertiesHaveNoPut) {
  for (const char* name : {"Active", "AlignDisabled", "VisibleDockClientCount"}) {
    SCOPED_TRACE(name);
    TVariant value(LONG{1});
    EXPECT_EQ(PutByName(Dispatch.Get(), name, value.Get()), DISP_E_MEMBERNOTFOUND);
    EXPECT_NE(GetByName(Dispatch.Get(), name).Type(), VT_EMPTY);
  }
  VARIANT_BOOL disabled = 1;
  EXPECT_EQ(Pravex->get_AlignDisabled(&disabled), S_OK);
  EXPECT_EQ(disabled, VARIANT_FALSE);
  LONG count = -1;
  EXPECT_EQ(Pravex->get_VisibleDockClientCount(&count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(PravexControlTest, FailedCallReportsItsOwnErrorNotAnEarlierOne) {
  // What an earlier, unrelated failure left in the thread's slot.
  ComPtr<ICreateErrorInfo> stale;
  ASSERT_EQ(CreateErrorInfo(stale.Out()), S_OK);
  std::u16string staleText = u"an earlier failure";
  stale->SetDescription(staleText.data());
  stale->SetSource(staleText.data());
  SetErrorInfo(0, stale.As<IErrorInfo>().Get());

  TVariant nothing(static_cast<IDispatch*>(nullptr));
  EXCEPINFO exception{};
  EXPECT_EQ(PutByName(Dispatch.Get(), "Font", nothing.Get(), &exception), DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_INVALIDARG);
  EXPECT_EQ(BstrToUtf8(exception.bstrSource), "Pravex.Pravex");
  EXPECT_EQ(BstrToUtf8(exception.bstrDescription), "");
  ClearExcepInfo(&exception);
}

TEST_F(PravexControlTest, PropertyBagLoadPassesOverAFailingPut) {
  auto bag = MakeComObject<PropertyBag>();
  bag->Set("Font", "not a font");  // its put refuses a text
  bag->Set("Caption", "From the page");
  bag->Set("Active", "0");         // no put: never set
  bag->Set("configfile", "http://127.0.0.1:9/site/config.ini");
  bag->Set("KeyPreview", "-1");
  auto errors = MakeComObject<RecordingErrorLog>();
  auto persist = ComQuery<IPersistPropertyBag>(Control.Get());
  ASSERT_TRUE(persist);
  ASSERT_EQ(persist->Load(bag.Get(), errors.Get()), S_OK);
  EXPECT_EQ(errors->Names, std::vector<std::string>{"Font"});
  EXPECT_EQ(Form().Caption(), "From the page");
  EXPECT_TRUE(Form().KeyPreview());
  // The page's parameter schedules the start exactly as an assignment does.
  EXPECT_EQ(Form().ConfigFile(), "http://127.0.0.1:9/site/config.ini");
  EXPECT_TRUE(Form().tiInit->Enabled());

  auto saved = MakeComObject<PropertyBag>();
  ASSERT_EQ(persist->Save(saved.Get(), TRUE, TRUE), S_OK);
  const std::vector<std::string> names = saved->Names();
  EXPECT_EQ(names.size(), 18u);
  for (const char* absent : {"Active", "AlignDisabled", "VisibleDockClientCount"})
    EXPECT_EQ(saved->Find(absent), nullptr) << absent;
  ASSERT_NE(saved->Find("ConfigFile"), nullptr);
  EXPECT_EQ(BstrToUtf8(saved->Find("ConfigFile")->bstrVal), "http://127.0.0.1:9/site/config.ini");
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Pravex);
}

TEST_F(PravexControlTest, OneSinkAtATimeAndOnlyOneThatAnswersForTheEvents) {
  auto point = EventPointOf(Control.Get());
  ASSERT_TRUE(point);
  auto stranger = MakeComObject<RecordingSink>(false);
  DWORD cookie = 0;
  EXPECT_EQ(point->Advise(stranger->Identity(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_TRUE(stranger->FEvents.empty());

  auto first = MakeComObject<RecordingSink>();
  DWORD firstCookie = 0;
  ASSERT_EQ(point->Advise(first->Identity(), &firstCookie), S_OK);
  auto second = MakeComObject<RecordingSink>();
  DWORD secondCookie = 0;
  EXPECT_EQ(point->Advise(second->Identity(), &secondCookie), MakeHResult(0x80040202));
  // The sink already held stays.
  Form().ClickEvent(nullptr);
  EXPECT_EQ(first->Count(DISPID_PravexEvents_OnClick), 1);
  EXPECT_TRUE(second->FEvents.empty());

  ASSERT_EQ(point->Unadvise(firstCookie), S_OK);
  EXPECT_EQ(point->Advise(second->Identity(), &secondCookie), S_OK);
  Form().ClickEvent(nullptr);
  EXPECT_EQ(first->Count(DISPID_PravexEvents_OnClick), 1);
  EXPECT_EQ(second->Count(DISPID_PravexEvents_OnClick), 1);
}

TEST_F(PravexControlTest, OnCreateOnlyOnTheFirstConnectionAndInsideIt) {
  auto point = EventPointOf(Control.Get());
  auto sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  // Raised before Advise returned its cookie.
  EXPECT_EQ(sink->FEvents, std::vector<DISPID>{DISPID_PravexEvents_OnCreate});
  ASSERT_EQ(point->Unadvise(cookie), S_OK);
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  EXPECT_EQ(sink->Count(DISPID_PravexEvents_OnCreate), 1);
  // Disconnected, nothing reaches it.
  ASSERT_EQ(point->Unadvise(cookie), S_OK);
  Form().ActivateEvent(nullptr);
  EXPECT_EQ(sink->Count(DISPID_PravexEvents_OnActivate), 0);
}

TEST_F(PravexControlTest, EveryRelayRaisesItsEventWhateverTheHostAnswers) {
  auto point = EventPointOf(Control.Get());
  auto sink = MakeComObject<RecordingSink>();
  sink->FResult = E_FAIL;
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  sink->FEvents.clear();
  Form().ActivateEvent(nullptr);
  Form().ClickEvent(nullptr);
  Form().DblClickEvent(nullptr);
  Form().DeactivateEvent(nullptr);
  Form().PaintEvent(nullptr);
  EXPECT_EQ(sink->FEvents, (std::vector<DISPID>{201, 202, 204, 206, 208}));
  point->Unadvise(cookie);
}

TEST_F(PravexControlTest, KeyPressPassesTheKeyByReferenceAndTakesItsLowByteBack) {
  struct Case {
    const char* Name;
    bool Connected;
    SHORT HostKey;  // what the host writes back; -1: leaves it
    char Expected;
  };
  const Case cases[] = {
      {"swallowed", true, 0, '\0'},
      {"upper byte dropped", true, 321, 'A'},
      {"left alone", true, -1, 'z'},
      {"no sink", false, 0, 'z'},
  };
  auto point = EventPointOf(Control.Get());
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Name);
    auto sink = MakeComObject<RecordingSink>();
    sink->FOnEvent = [&](DISPID dispId, DISPPARAMS* params) {
      if (dispId == DISPID_PravexEvents_OnKeyPress && test.HostKey >= 0)
        *params->rgvarg[0].piVal = test.HostKey;
    };
    DWORD cookie = 0;
    if (test.Connected) {
      ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
    }
    char key = 'z';
    Form().KeyPressEvent(nullptr, key);
    EXPECT_EQ(key, test.Expected);
    if (test.Connected) {
      EXPECT_EQ(sink->FKeys, std::vector<SHORT>{'z'});
      point->Unadvise(cookie);
    } else {
      EXPECT_TRUE(sink->FKeys.empty());
    }
  }
  // A character above 127 arrives as its code 0 to 255.
  auto sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  char high = static_cast<char>(0xE9);
  Form().KeyPressEvent(nullptr, high);
  EXPECT_EQ(sink->FKeys, std::vector<SHORT>{0xE9});
  EXPECT_EQ(high, static_cast<char>(0xE9));
  point->Unadvise(cookie);
}

TEST_F(PravexControlTest, CloseRaisesOnDestroyOnceBeforeTheSessionIsFreed) {
  auto point = EventPointOf(Control.Get());
  auto sink = MakeComObject<RecordingSink>();
  bool sessionAtDestroy = false;
  int shutDownLinesAtDestroy = -1;
  sink->FOnEvent = [&](DISPID dispId, DISPPARAMS*) {
    if (dispId != DISPID_PravexEvents_OnDestroy) return;
    sessionAtDestroy = Form().Session() != nullptr;
    shutDownLinesAtDestroy = ShutDownLines();
  };
  const int shutDownLinesBefore = ShutDownLines();
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  auto ole = ComQuery<IOleObject>(Control.Get());
  ASSERT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(sink->Count(DISPID_PravexEvents_OnDestroy), 1);
  EXPECT_TRUE(sessionAtDestroy);
  // The shutdown began only after the host had heard the event.
  EXPECT_EQ(shutDownLinesAtDestroy, shutDownLinesBefore);
  EXPECT_EQ(ShutDownLines(), shutDownLinesBefore + 1);
  EXPECT_EQ(Form().Session(), nullptr);
  ASSERT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(sink->Count(DISPID_PravexEvents_OnDestroy), 1);
  point->Unadvise(cookie);
}

TEST_F(PravexControlTest, ReleasedWithoutCloseStillRunsTheDestroyHandling) {
  auto sink = MakeComObject<RecordingSink>();
  {
    ComPtr<IUnknown> control = CreatePravexControl();
    DWORD cookie = 0;
    ASSERT_EQ(EventPointOf(control.Get())->Advise(sink->Identity(), &cookie), S_OK);
  }
  EXPECT_EQ(sink->Count(DISPID_PravexEvents_OnDestroy), 1);
}

TEST_F(PravexControlTest, EmbeddingMiscStatusSafetyAndPages) {
  auto ole = ComQuery<IOleObject>(Control.Get());
  DWORD status = 0;
  ASSERT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  EXPECT_EQ(status, 205201u);
  CLSID clsid{};
  EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Pravex);

  QWidget parent;
  parent.resize(450, 360);
  const RECT position{0, 0, 450, 360};
  ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, &parent, &position), S_OK);
  EXPECT_EQ(Form().Widget()->parentWidget(), &parent);
  EXPECT_TRUE(Form().Visible());
  // Closed without a sink, the session is freed all the same.
  ASSERT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(Form().Session(), nullptr);
  EXPECT_EQ(Form().Widget()->parentWidget(), nullptr);

  auto safety = ComQuery<IObjectSafety>(Control.Get());
  DWORD supported = 0, enabled = 0;
  ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
  EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA);
  EXPECT_EQ(enabled, 0u);
  ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IPersistPropertyBag, 3, 3), S_OK);
  ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersistPropertyBag, &supported, &enabled), S_OK);
  EXPECT_EQ(enabled, 3u);

  auto pages = ComQuery<ISpecifyPropertyPages>(Control.Get());
  CAUUID list{99, nullptr};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  EXPECT_EQ(list.cElems, 0u);
}

TEST_F(PravexControlTest, FontObjectFollowsAndLeadsTheFormsFont) {
  ComPtr<IFontDisp> fontDisp;
  ASSERT_EQ(Pravex->get_Font(fontDisp.Out()), S_OK);
  auto font = fontDisp.As<IFont>();
  ASSERT_TRUE(font);
  Bstr name;
  font->get_Name(name.Out());
  EXPECT_EQ(name.ToUtf8(), Form().Font()->Name());
  // Changes made through it reach the form.
  Bstr arial("Arial");
  ASSERT_EQ(font->put_Name(arial.Get()), S_OK);
  ASSERT_EQ(font->put_Bold(TRUE), S_OK);
  EXPECT_EQ(Form().Font()->Name(), "Arial");
  EXPECT_TRUE(Form().Font()->Style().Contains(fsBold));
  // The same object on the next request.
  ComPtr<IFontDisp> again;
  ASSERT_EQ(Pravex->get_Font(again.Out()), S_OK);
  EXPECT_EQ(again.Get(), fontDisp.Get());

  // A font object of the host's replaces it.
  std::u16string courier = u"Courier New";
  FONTDESC description{sizeof(FONTDESC), courier.data(), CY{12 * 10000}, FW_NORMAL, 1, TRUE, FALSE, FALSE};
  ComPtr<IFontDisp> hostFont;
  ASSERT_EQ(OleCreateFontIndirect(&description, IID_IFontDisp, hostFont.OutVoid()), S_OK);
  IFontDisp* reference = hostFont.Get();
  ASSERT_EQ(Pravex->putref_Font(&reference), S_OK);
  EXPECT_EQ(Form().Font()->Name(), "Courier New");
  EXPECT_EQ(Form().Font()->Size(), 12);
  EXPECT_TRUE(Form().Font()->Style().Contains(fsItalic));
  EXPECT_FALSE(Form().Font()->Style().Contains(fsBold));
  ASSERT_EQ(hostFont.As<IFont>()->put_Underline(TRUE), S_OK);
  EXPECT_TRUE(Form().Font()->Style().Contains(fsUnderline));
  // The old object no longer leads.
  ASSERT_EQ(font->put_Name(arial.Get()), S_OK);
  EXPECT_EQ(Form().Font()->Name(), "Courier New");
  EXPECT_EQ(Pravex->put_Font(nullptr), E_INVALIDARG);
}

}  // namespace
