// Tests of connection points: one sink at most, refusals, the owner's notice, events with a
// by-reference argument, and the enumerators.
#include <gtest/gtest.h>

#include "tests/platform/com/TestObjects.h"

namespace {

// A connectable object with one point for the test events that holds a single sink, like the
// control's; it raises event 203 from its notice of a new sink.
class Connectable final : public TComObject<IConnectionPointContainer> {
public:
  Connectable()
      : FPoint({.EventIid = IID_ITestEvents,
                .Container = this,
                .MaxSinks = 1,
                .OnSinkChanged = [this](IUnknown* sink) {
                  FNotices.push_back(sink);
                  if (sink) FPoint.FireEvent(203);
                }}) {}

  // The array ends with this call while the enumerator is read later, so the entries have to be
  // taken over before the return.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** result) override {
    TConnectionPoint* points[] = {&FPoint};
    return EnumConnectionPointsOf(points, result);
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    TConnectionPoint* points[] = {&FPoint};
    return FindConnectionPointIn(points, iid, point);
  }

  TConnectionPoint FPoint;
  // Holds the notices in order, with null for a departed sink. The pointers carry no reference and
  // serve for comparison only.
  std::vector<IUnknown*> FNotices;
};

class ConnectionPointTest : public ::testing::Test {
protected:
  ComPtr<IConnectionPoint> Point() {
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(FObject->FindConnectionPoint(IID_ITestEvents, point.Out()), S_OK);
    return point;
  }

  ComPtr<Connectable> FObject = MakeComObject<Connectable>();
};

}  // namespace

TEST_F(ConnectionPointTest, FirstSinkIsNoticedBeforeItsCookieAndHearsWhatTheOwnerRaises) {
  auto sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  ASSERT_EQ(Point()->Advise(sink->Identity(), &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  ASSERT_EQ(FObject->FNotices.size(), 1u);
  EXPECT_EQ(FObject->FNotices[0], static_cast<IDispatch*>(sink.Get()));
  EXPECT_EQ(sink->FEvents, std::vector<DISPID>{203});
  EXPECT_TRUE(FObject->FPoint.HasSinks());
}

TEST_F(ConnectionPointTest, SecondSinkIsRefusedAndTheFirstStays) {
  auto first = MakeComObject<RecordingSink>();
  auto second = MakeComObject<RecordingSink>();
  DWORD firstCookie = 0, secondCookie = 0;
  ASSERT_EQ(Point()->Advise(first->Identity(), &firstCookie), S_OK);
  EXPECT_EQ(static_cast<std::uint32_t>(Point()->Advise(second->Identity(), &secondCookie)),
            0x80040202u);
  EXPECT_EQ(secondCookie, 0u);
  EXPECT_EQ(second->References(), 1u);
  FObject->FPoint.FireEvent(201);
  EXPECT_EQ(first->FEvents, (std::vector<DISPID>{203, 201}));
  EXPECT_TRUE(second->FEvents.empty());

  // Once the first has gone, another is accepted.
  ASSERT_EQ(Point()->Unadvise(firstCookie), S_OK);
  EXPECT_EQ(FObject->FNotices.back(), nullptr);
  EXPECT_EQ(first->References(), 1u);
  EXPECT_EQ(Point()->Advise(second->Identity(), &secondCookie), S_OK);
  EXPECT_NE(secondCookie, firstCookie);
}

TEST_F(ConnectionPointTest, SinkWithoutTheEventInterfaceIsRefused) {
  auto deaf = MakeComObject<RecordingSink>(false);
  DWORD cookie = 7;
  EXPECT_EQ(Point()->Advise(deaf->Identity(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_TRUE(FObject->FNotices.empty());
  EXPECT_EQ(Point()->Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(Point()->Unadvise(12345), CONNECT_E_NOCONNECTION);
}

TEST_F(ConnectionPointTest, ByReferenceArgumentCarriesTheSinksAnswer) {
  auto sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  ASSERT_EQ(Point()->Advise(sink->Identity(), &cookie), S_OK);
  struct Case {
    SHORT Given;
    SHORT Answer;
  } cases[] = {{65, 0}, {65, 321}, {255, 255}};
  for (auto c : cases) {
    SHORT key = c.Given;
    VARIANT argument{};
    argument.vt = VT_I2 | VT_BYREF;
    argument.piVal = &key;
    sink->FKeyAnswer = c.Answer;
    EXPECT_EQ(FObject->FPoint.FireEvent(207, std::span(&argument, 1)), S_OK);
    EXPECT_EQ(sink->FKeys.back(), c.Given);
    EXPECT_EQ(key, c.Answer);
  }
}

TEST_F(ConnectionPointTest, FireReportsTheSinksFailure) {
  auto sink = MakeComObject<RecordingSink>();
  sink->FResult = E_FAIL;
  DWORD cookie = 0;
  ASSERT_EQ(Point()->Advise(sink->Identity(), &cookie), S_OK);
  EXPECT_EQ(FObject->FPoint.FireEvent(202), E_FAIL);
  EXPECT_EQ(FObject->FPoint.FireEvent(202, {}), E_FAIL);
  EXPECT_EQ(sink->FEvents.size(), 3u);
}

TEST_F(ConnectionPointTest, PointReportsItsInterfaceContainerAndConnections) {
  auto point = Point();
  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IID_ITestEvents);
  ComPtr<IConnectionPointContainer> container;
  EXPECT_EQ(point->GetConnectionPointContainer(container.Out()), S_OK);
  EXPECT_EQ(container.Get(), static_cast<IConnectionPointContainer*>(FObject.Get()));

  ComPtr<IConnectionPoint> none;
  EXPECT_EQ(FObject->FindConnectionPoint(IID_IPropertyNotifySink, none.Out()), CONNECT_E_NOCONNECTION);

  auto sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.Out()), S_OK);
  CONNECTDATA data[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(data[0].dwCookie, cookie);
  data[0].pUnk->Release();
  EXPECT_EQ(connections->Reset(), S_OK);
  EXPECT_EQ(connections->Skip(1), S_OK);
  EXPECT_EQ(connections->Skip(1), S_FALSE);

  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(FObject->EnumConnectionPoints(points.Out()), S_OK);
  IConnectionPoint* found = nullptr;
  EXPECT_EQ(points->Next(1, &found, nullptr), S_OK);
  EXPECT_EQ(found, point.Get());
  found->Release();
  ComPtr<IEnumConnectionPoints> clone;
  EXPECT_EQ(points->Clone(clone.Out()), S_OK);
  EXPECT_EQ(clone->Next(1, &found, nullptr), S_FALSE);
}

TEST_F(ConnectionPointTest, SinksAreReleasedWithTheObject) {
  auto sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  ASSERT_EQ(Point()->Advise(sink->Identity(), &cookie), S_OK);
  EXPECT_EQ(sink->References(), 2u);
  FObject.Reset();
  EXPECT_EQ(sink->References(), 1u);
}
