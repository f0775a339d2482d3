// This file tests the network identity and its failure seam.
#include <gtest/gtest.h>

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/system/NetworkIdentity.h"

namespace {

struct FailureReset {
  ~FailureReset() { SetNetworkIdentityFailureForTesting(NetworkIdentityFailure::None); }
};

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

}  // namespace

TEST(NetworkIdentity, ReadsHostAndUser) {
  NetworkIdentity identity;
  ASSERT_TRUE(QueryNetworkIdentity(identity));
  std::string host = HostName();
  std::size_t dot = host.find('.');
  EXPECT_EQ(identity.ComputerName, host.substr(0, dot));
  EXPECT_EQ(identity.UserDomain, dot == std::string::npos ? "" : host.substr(dot + 1));
  EXPECT_EQ(identity.UserName, getpwuid(geteuid())->pw_name);
}

TEST(NetworkIdentity, SeamFailsWholeOrOnlyUserName) {
  FailureReset reset;
  NetworkIdentity reference;
  ASSERT_TRUE(QueryNetworkIdentity(reference));

  SetNetworkIdentityFailureForTesting(NetworkIdentityFailure::Whole);
  NetworkIdentity whole;
  EXPECT_FALSE(QueryNetworkIdentity(whole));
  EXPECT_EQ(whole.UserDomain + whole.ComputerName + whole.UserName, "");

  SetNetworkIdentityFailureForTesting(NetworkIdentityFailure::UserName);
  NetworkIdentity partial;
  EXPECT_FALSE(QueryNetworkIdentity(partial));
  EXPECT_EQ(partial.UserDomain, reference.UserDomain);
  EXPECT_EQ(partial.ComputerName, reference.ComputerName);
  EXPECT_EQ(partial.UserName, "");
}
