// Tests of the thread's error information and of the catch-all of interface methods.
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/Com.h"

namespace {

struct ErrorDetails {
  std::string Description;
  std::string Source;
};

// Takes the thread's error information, as a caller of a failed method does.
std::optional<ErrorDetails> TakeError() {
  ComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, error.Out()) != S_OK) return std::nullopt;
  Bstr description, source;
  error->GetDescription(description.Out());
  error->GetSource(source.Out());
  return ErrorDetails{description.ToUtf8(), source.ToUtf8()};
}

}  // namespace

TEST(ErrorInfo, SetThenGetHandsTheObjectOutOnce) {
  ComPtr<ICreateErrorInfo> created;
  ASSERT_EQ(CreateErrorInfo(created.Out()), S_OK);
  created->SetDescription(const_cast<LPOLESTR>(u"Invalid ConfigFile"));
  created->SetSource(const_cast<LPOLESTR>(u"Pravex.Pravex"));
  auto error = created.As<IErrorInfo>();
  ASSERT_TRUE(error);
  EXPECT_EQ(SetErrorInfo(0, error.Get()), S_OK);

  auto taken = TakeError();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Description, "Invalid ConfigFile");
  EXPECT_EQ(taken->Source, "Pravex.Pravex");
  EXPECT_FALSE(TakeError());  // the slot is empty now

  SetErrorInfo(0, error.Get());
  SetErrorInfo(0, nullptr);  // clearing
  ComPtr<IErrorInfo> none;
  EXPECT_EQ(GetErrorInfo(0, none.Out()), S_FALSE);
  EXPECT_FALSE(none);
}

TEST(ErrorInfo, EachThreadHasItsOwnSlot) {
  ReportComError(E_FAIL, "on the main thread", "Test");
  // Starts as true, so that false afterwards proves the other thread really ran and found nothing.
  bool otherSawOne = true;
  std::thread([&] { otherSawOne = TakeError().has_value(); }).join();
  EXPECT_FALSE(otherSawOne);
  auto taken = TakeError();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Description, "on the main thread");
}

TEST(ErrorInfo, GuardTurnsEveryEscapingErrorIntoAnHResult) {
  struct Case {
    const char* Name;
    std::function<void()> Body;
    HRESULT Result;
    const char* Description;
  } cases[] = {
      {"system OLE error", [] { throw EOleSysError("Not enough timers available", E_OUTOFMEMORY); },
       E_OUTOFMEMORY, "Not enough timers available"},
      {"plain error", [] { throw std::runtime_error("Invalid ConfigFile"); }, E_UNEXPECTED,
       "Invalid ConfigFile"},
      {"memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, nullptr},
      {"not an exception class", [] { throw 42; }, E_UNEXPECTED, "Unexpected error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComGuard("Pravex.Pravex", c.Body), c.Result) << c.Name;
    auto taken = TakeError();
    ASSERT_TRUE(taken) << c.Name;
    EXPECT_EQ(taken->Source, "Pravex.Pravex") << c.Name;
    if (c.Description) {
      EXPECT_EQ(taken->Description, c.Description) << c.Name;
    }
  }
}

TEST(ErrorInfo, GuardPassesResultsThrough) {
  EXPECT_EQ(ComGuard("x", [] {}), S_OK);
  EXPECT_EQ(ComGuard("x", [] { return S_FALSE; }), S_FALSE);
  EXPECT_EQ(ComGuard("x", [] { return E_NOTIMPL; }), E_NOTIMPL);
  // A failure that is returned and not thrown, such as E_NOTIMPL, leaves the slot empty.
  EXPECT_FALSE(TakeError());
}

TEST(ComInitialize, CountsPerThread) {
  // The main thread may already be initialized, so the checks are relative to this count. Starting
  // from 0, the calls give S_OK, then S_FALSE, and a count of 2.
  int before = ComInitializationCount();
  EXPECT_EQ(CoInitialize(), before == 0 ? S_OK : S_FALSE);
  EXPECT_EQ(CoInitialize(), S_FALSE);
  EXPECT_EQ(ComInitializationCount(), before + 2);
  int otherFirst = -1;
  HRESULT otherResult = E_FAIL;
  std::thread([&] {
    otherFirst = ComInitializationCount();
    otherResult = CoInitialize();
    CoUninitialize();
  }).join();
  EXPECT_EQ(otherFirst, 0);
  EXPECT_EQ(otherResult, S_OK);
  // S_FALSE counts as a successful initialization too, so both calls need their counterpart.
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(ComInitializationCount(), before);
}

TEST(ComInitialize, UnbalancedUninitializeDoesNothing) {
  std::thread([] {
    CoUninitialize();
    // The count stops at zero. Had it dropped to -1, the next CoInitialize could not be recognized
    // as the first.
    EXPECT_EQ(ComInitializationCount(), 0);
    EXPECT_EQ(CoInitialize(), S_OK);
    CoUninitialize();
  }).join();
}
