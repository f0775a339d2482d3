// This file implements QueryNetworkIdentity from the host name and the user database.
#include "platform/system/NetworkIdentity.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

NetworkIdentityFailure simulatedFailure = NetworkIdentityFailure::None;
std::function<void()> queryHook;

}  // namespace

void SetNetworkIdentityFailureForTesting(NetworkIdentityFailure failure) {
  simulatedFailure = failure;
}

void SetNetworkIdentityQueryHookForTesting(std::function<void()> hook) {
  queryHook = std::move(hook);
}

bool QueryNetworkIdentity(NetworkIdentity& identity) {
  if (queryHook) queryHook();
  if (simulatedFailure == NetworkIdentityFailure::Whole) return false;

  char hostName[HOST_NAME_MAX + 1] = {};
  if (gethostname(hostName, sizeof hostName - 1) != 0) return false;
  std::string host = hostName;
  std::size_t dot = host.find('.');
  identity.UserDomain = dot == std::string::npos ? std::string() : host.substr(dot + 1);
  identity.ComputerName = host.substr(0, dot);

  if (simulatedFailure == NetworkIdentityFailure::UserName) return false;
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return false;
  identity.UserName = found->pw_name;
  return true;
}
