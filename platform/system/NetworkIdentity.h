// This file declares QueryNetworkIdentity: the user's domain, the computer's name and the user.
#pragma once

#include <functional>
#include <string>

struct NetworkIdentity {
  std::string UserDomain;    // the host name's domain part (after its first dot); may be empty
  std::string ComputerName;  // the host name up to its first dot
  std::string UserName;      // the login name of the effective user
};

// Reads the three values in the order domain, computer, user. On a failure the values read so far
// stay, the rest stay empty, and the result is False. No network look-up is made.
bool QueryNetworkIdentity(NetworkIdentity& identity);

// Test seam: the failures a real machine cannot be made to show on demand.
enum class NetworkIdentityFailure {
  None,      // the real query
  Whole,     // the query fails before reading anything
  UserName,  // the domain and computer are read, then the user name fails
};
void SetNetworkIdentityFailureForTesting(NetworkIdentityFailure failure);

// Test seam: called on the querying thread as each query starts, so a test can see the state the
// query runs in; an empty function removes it.
void SetNetworkIdentityQueryHookForTesting(std::function<void()> hook);
