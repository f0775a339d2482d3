// This file tests the registry functions and the store file they keep.
#include "platform/profile/Registry.h"
#include "platform/profile/RegistrySession.h"
#include "platform/profile/RegistryStore.h"
#include "platform/profile/RegistryStoreFile.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstring>

#include "tests/fixtures/TemporaryFolder.h"

namespace {

// Points the store at a file of a fresh folder for one test.
class RegistryFixture : public ::testing::Test {
protected:
  // The store file does not exist yet at this point; the first key a test creates brings it into
  // being, unless the test writes a file of its own before.
  void SetUp() override {
    FStore = FFolder / "registry.reg";
    setenv("PRAVEX_REGISTRY", FStore.c_str(), 1);
  }
  void TearDown() override { unsetenv("PRAVEX_REGISTRY"); }

  std::string StoreText() const { return TemporaryFolder::ReadFile(FStore); }

  // Creates or opens a key with full access; the caller has to close the handle. It checks with
  // EXPECT because ASSERT cannot be used in a function that returns a value, so a failed call is
  // recorded and the caller goes on, usually with a null handle.
  HKEY Create(const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }

  TemporaryFolder FFolder;
  std::string FStore;
};

TEST_F(RegistryFixture, CreatingAKeyPersistsItAndItsParents) {
  DWORD disposition = 0;
  HKEY key = Create("SOFTWARE\\Maker\\App", &disposition);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  const std::string text = StoreText();
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with the header.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App]\n"), std::string::npos);
  // The parent was not asked for by name, yet it has to get a line of its own.
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker]\n"), std::string::npos);

  key = Create("software\\MAKER\\app", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
  HKEY opened = nullptr;
  // Leading, doubled and trailing backslashes must not matter, nor the case of the letters.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "\\Software\\Maker\\\\App\\", 0, KEY_READ, &opened),
            ERROR_SUCCESS);
  RegCloseKey(opened);
  // A failed open has to leave the handle variable untouched, which the next check depends on.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\None", 0, KEY_READ, &opened),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(opened), ERROR_INVALID_HANDLE);  // still the closed handle
}

TEST_F(RegistryFixture, ValuesOfEveryKindSurviveTheStoreFile) {
  HKEY key = Create("SOFTWARE\\Kinds");
  // The sizes passed below are those of whole arrays, so the closing zero is part of the stored
  // data and must come back with it.
  const char text[] = "C:\\Path \"quoted\"";
  const char expandable[] = "%SystemRoot%\\x";
  const DWORD number = 0x12345678;
  const BYTE binary[] = {0x00, 0xff, 0x10};
  // The compiler adds a zero to the two written ones, which makes five bytes: a, 0, b, 0, 0. The
  // extra zero is the empty string that ends a list of this type.
  const char multi[] = "a\0b\0";
  ASSERT_EQ(RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          sizeof text),
            ERROR_SUCCESS);
  // The size of 8 is the seven letters and their zero. This value is stored as the @ line and read
  // back below with a null name.
  ASSERT_EQ(RegSetValueEx(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Expand", 0, REG_EXPAND_SZ,
                          reinterpret_cast<const BYTE*>(expandable), sizeof expandable),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Binary", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi),
                          sizeof multi),
            ERROR_SUCCESS);
  RegCloseKey(key);

  const std::string store = StoreText();
  // In the file each backslash and each quote inside a text gets a backslash in front.
  EXPECT_NE(store.find("\"Text\"=\"C:\\\\Path \\\"quoted\\\"\"\n"), std::string::npos) << store;
  EXPECT_NE(store.find("@=\"default\"\n"), std::string::npos);
  // A number is written as its value in hex digits, while the query below returns its bytes in
  // memory order: 78 56 34 12.
  EXPECT_NE(store.find("\"Number\"=dword:12345678\n"), std::string::npos);
  EXPECT_NE(store.find("\"Binary\"=hex:00,ff,10\n"), std::string::npos);
  // Texts of this type are stored as UTF-16 with the low byte first, so '%' becomes 25,00 and 'S'
  // becomes 53,00, although the call was given one byte per character.
  EXPECT_NE(store.find("\"Expand\"=hex(2):25,00,53,00"), std::string::npos);

  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kinds", 0, KEY_READ, &key), ERROR_SUCCESS);
  struct ValueCase {
    const char* Name;
    DWORD Type;
    std::string Data;
  };
  const ValueCase cases[] = {
      {"text", REG_SZ, std::string(text, sizeof text)},
      {nullptr, REG_SZ, std::string("default", 8)},
      {"EXPAND", REG_EXPAND_SZ, std::string(expandable, sizeof expandable)},
      {"Number", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {"Binary", REG_BINARY, std::string("\x00\xff\x10", 3)},
      {"Multi", REG_MULTI_SZ, std::string(multi, sizeof multi)},
  };
  for (const ValueCase& entry : cases) {
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer the call reports only the type and the number of bytes. The second call
    // then gets a buffer of that size, and a wrong size would make it fail or return different
    // data.
    ASSERT_EQ(RegQueryValueEx(key, entry.Name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, entry.Type);
    ASSERT_EQ(size, entry.Data.size());
    std::string data(size, '?');
    ASSERT_EQ(RegQueryValueEx(key, entry.Name, nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(data, entry.Data) << (entry.Name ? entry.Name : "@");
  }
  BYTE small[2];
  DWORD size = sizeof small;
  // Two bytes are too few for the 17 of Text, which are 16 characters and the zero. The call must
  // fail and still put the needed size into the variable, so that a caller can try again.
  EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(RegQueryValueEx(key, "Absent", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  // A key opened for reading refuses writes.
  EXPECT_EQ(RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
            ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

TEST_F(RegistryFixture, DeletesAndEnumeratesKeys) {
  // The keys are created as b, A, c but expected as A, b, c. Sorting by byte value would also put
  // A first, so the order alone does not tell whether case is ignored.
  RegCloseKey(Create("SOFTWARE\\Tree\\b"));
  RegCloseKey(Create("SOFTWARE\\Tree\\A"));
  RegCloseKey(Create("SOFTWARE\\Tree\\c\\deep"));
  HKEY tree = Create("SOFTWARE\\Tree");
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[64];
    // Set anew in each round because the call replaces the buffer size by the length of the name,
    // without its zero. Left as it was, the size would be too small for a longer name that
    // follows.
    DWORD size = sizeof name;
    const LONG result = RegEnumKeyEx(tree, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(result, ERROR_SUCCESS);
    names.emplace_back(name, size);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_EQ(RegDeleteKey(tree, "c"), ERROR_ACCESS_DENIED);  // it has a subkey
  // A key can go only after the keys below it are gone, so the tree is taken down from the deepest
  // one.
  EXPECT_EQ(RegDeleteKey(tree, "c\\deep"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(tree, "c"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(tree, "c"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, nullptr), ERROR_ACCESS_DENIED);
  RegCloseKey(tree);
  EXPECT_EQ(StoreText().find("Tree\\c"), std::string::npos);
}

TEST_F(RegistryFixture, StoreInAPlaceThatCannotTakeAFileRefusesWriteAccess) {
  // A path that runs through a plain file can hold no store for any user, so this check gives the
  // same result under root.
  const std::string blocker = FFolder.WriteFile("plain-file", "x");
  const std::string store = blocker + "/registry.reg";
  setenv("PRAVEX_REGISTRY", store.c_str(), 1);
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
}

// The child drops to an unprivileged user, so a store file of root's is one it cannot write.
TEST_F(RegistryFixture, StoreTheUserCannotWriteRefusesAllAccessButAllowsReading) {
  // The key has to exist beforehand: the child can then be refused only for its rights, and the
  // reading case has something to open.
  RegCloseKey(Create("SOFTWARE\\Shared"));
  // The other user needs to enter the folder and read the file, but must not be able to write
  // either.
  ASSERT_EQ(chmod(FFolder.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(FStore.c_str(), 0644), 0);
  // Without root the child cannot change its user and remains the owner, so the right to write is
  // taken away from the owner as well.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(FStore.c_str(), 0444), 0);
    ASSERT_EQ(chmod(FFolder.Path().c_str(), 0555), 0);
  }
  // The child leaves through _exit in each branch, so it does not run on into the rest of the test
  // program. The codes 10 to 13 tell which step failed.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(10);
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, &key, nullptr) != ERROR_ACCESS_DENIED)
      _exit(11);
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, KEY_ALL_ACCESS, &key) !=
        ERROR_ACCESS_DENIED)
      _exit(12);
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, KEY_READ, &key) != ERROR_SUCCESS)
      _exit(13);
    RegCloseKey(key);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The owner needs the right to write again, as files cannot be removed from a folder without it.
  chmod(FFolder.Path().c_str(), 0700);
}

TEST_F(RegistryFixture, TwoWritingProcessesKeepEachOthersKeys) {
  constexpr int KeysPerProcess = 40;
  pid_t children[2];
  for (int writer = 0; writer < 2; ++writer) {
    // Both children run at the same time on one store file. Each change has to read the file again
    // under the lock before writing; a process that wrote back an older copy would wipe out keys
    // the other had added meanwhile.
    children[writer] = fork();
    ASSERT_GE(children[writer], 0);
    if (children[writer] == 0) {
      for (int i = 0; i < KeysPerProcess; ++i) {
        const std::string path =
            "SOFTWARE\\Writer" + std::to_string(writer) + "\\Key" + std::to_string(i);
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr) != ERROR_SUCCESS)
          _exit(1);
        const DWORD value = static_cast<DWORD>(i);
        if (RegSetValueEx(key, "Index", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) !=
            ERROR_SUCCESS)
          _exit(2);
        RegCloseKey(key);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The file is parsed into a store of its own, so the check sees what is on disk and not what the
  // registry functions of this process might still hold.
  RegistryStore store;
  ASSERT_TRUE(store.Parse(StoreText()));
  for (int writer = 0; writer < 2; ++writer) {
    for (int i = 0; i < KeysPerProcess; ++i) {
      const std::string path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Writer" + std::to_string(writer) +
                               "\\Key" + std::to_string(i);
      RegistryKey* key = store.Find(path);
      ASSERT_NE(key, nullptr) << path;
      ASSERT_NE(key->FindValue("Index"), nullptr) << path;
    }
  }
}

TEST(RegistryStore, ParsesTheTextFormat) {
  RegistryStore store;
  // The sample uses what the format allows beyond the store's own style: a byte order mark, CR LF,
  // a comment, blanks around the equals sign and a hex list continued on the next line after a
  // backslash.
  ASSERT_TRUE(store.Parse(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; a comment\r\n"
      "[hkey_local_machine\\Software\\App]\r\n"
      "@=\"def\"\r\n"
      "\"Name\" = \"a \\\"b\\\" \\\\c\"\r\n"
      "\"Count\"=dword:0000002a\r\n"
      "\"Blob\"=hex:01,02,\\\r\n"
      "  03\r\n"
      "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
      "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"));
  RegistryKey* key = store.Find("HKEY_LOCAL_MACHINE\\SOFTWARE\\APP");
  ASSERT_NE(key, nullptr);
  // The root comes back in its standard upper-case spelling although the text had it in small
  // letters. The rest keeps the spelling of the text and not that of the search.
  EXPECT_EQ(key->Path, "HKEY_LOCAL_MACHINE\\Software\\App");
  EXPECT_EQ(key->FindValue("")->Data, std::string("def\0", 4));
  // Without the escapes the text has eight characters, and the closing zero that the file does not
  // show makes nine bytes.
  EXPECT_EQ(key->FindValue("name")->Data, std::string("a \"b\" \\c\0", 9));
  EXPECT_EQ(key->FindValue("Count")->Type, REG_DWORD);
  EXPECT_EQ(key->FindValue("Count")->Data, std::string("\x2a\0\0\0", 4));
  EXPECT_EQ(key->FindValue("Blob")->Data, "\x01\x02\x03");
  EXPECT_EQ(key->FindValue("Path")->Type, REG_EXPAND_SZ);
  // The eight bytes of UTF-16 in the file become four: '%', 'A', '%' and the zero.
  EXPECT_EQ(key->FindValue("Path")->Data, std::string("%A%\0", 4));
  EXPECT_EQ(key->FindValue("Q")->Type, REG_QWORD);
  EXPECT_NE(store.Find("HKEY_LOCAL_MACHINE\\Software"), nullptr);  // keys above exist

  RegistryStore again;
  // The first output is compared with the second and not with the input, whose blanks, comment and
  // continued line are not expected to survive.
  ASSERT_TRUE(again.Parse(store.Serialize()));
  EXPECT_EQ(again.Serialize(), store.Serialize());
}

TEST(RegistryStore, RefusesTextOutsideTheFormat) {
  // Among the faults are a different header, a value before any key, an unknown root, a dword of
  // nine digits, a hex item that is no number and a text without its closing quote.
  const char* const texts[] = {
      "",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n",
      "Windows Registry Editor Version 5.00\n\"Value\"=\"before any key\"\n",
      "Windows Registry Editor Version 5.00\n[HKEY_NOWHERE\\X]\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\nnot a value\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"V\"=dword:123456789\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"V\"=hex:1,zz\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"V\"=\"open\n",
  };
  for (const char* text : texts) {
    RegistryStore store;
    // The roots exist in a new store before anything is parsed, so the null result for X below
    // cannot come from a missing root.
    RegistryKey* root = store.Find("HKEY_LOCAL_MACHINE");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(store.Parse(text)) << text;
    // In several cases X is read correctly before the faulty line. It must not remain, so a failed
    // Parse may not leave half of the text behind.
    EXPECT_EQ(store.Find("HKEY_LOCAL_MACHINE\\X"), nullptr) << text;
  }
}

TEST_F(RegistryFixture, ABrokenStoreFileIsReportedNotReplaced) {
  FFolder.WriteFile("registry.reg", "garbage\n");
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_BADDB);
  // The user's data may still be recoverable by hand, so the failed call has to leave the file as
  // it was.
  EXPECT_EQ(StoreText(), "garbage\n");
}

// Another process that holds the store's lock until it is let go.
class LockHolder {
public:
  // Starts the child and returns once it holds the lock or has given up. One pipe carries the
  // child's "ready" byte to the test; the other tells the child to stop, simply by being closed.
  // If a pipe cannot be made, Holding stays false and no child is started.
  explicit LockHolder(const std::string& store) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    FChild = fork();
    if (FChild == 0) {
      close(ready[0]);
      // The child's own copy of the writing end has to go. While it is open, the read below would
      // not see the end of the pipe and the child would wait for itself.
      close(release[1]);
      // The lock is taken on a file beside the store, so it still works when the store file itself
      // is replaced by a new one.
      const int lock = open((store + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
      if (lock < 0 || flock(lock, LOCK_EX) != 0) _exit(1);
      if (write(ready[1], "x", 1) != 1) _exit(2);
      char ignored;
      // Blocks until the test closes its end, when read returns 0. The lock goes away with the
      // process.
      while (read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    // If the child ends early, the read below returns 0 instead of waiting, but only because this
    // copy of the writing end is closed too.
    close(ready[1]);
    close(release[0]);
    FRelease = release[1];
    char signal = 0;
    FHolding = read(ready[0], &signal, 1) == 1;
    close(ready[0]);
  }
  ~LockHolder() { Release(); }
  bool Holding() const { return FHolding; }
  // The pipe has to be closed before the wait, since the child ends only when its read does; the
  // other way round both would wait for each other. Resetting both fields makes a second call
  // harmless, which occurs when a test releases the lock and the destructor follows.
  void Release() {
    if (FRelease >= 0) close(FRelease);
    FRelease = -1;
    if (FChild > 0) waitpid(FChild, nullptr, 0);
    FChild = -1;
  }

private:
  pid_t FChild = -1;
  int FRelease = -1;
  bool FHolding = false;
};

// Uses the steady clock, so a change of the system time during the call does not distort the
// result.
double SecondsOf(const std::function<void()>& call) {
  const auto started = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

TEST_F(RegistryFixture, AChangeGivesUpOnALockAnotherProcessHolds) {
  // Created before the lock is taken, because while the lock is held no new key can be added.
  RegCloseKey(Create("SOFTWARE\\Present"));
  LockHolder holder(FStore);
  ASSERT_TRUE(holder.Holding());
  const double bound = std::chrono::duration<double>(RegistryLockWait).count();

  HKEY key = nullptr;
  LONG result = ERROR_SUCCESS;
  const double waited = SecondsOf([&] {
    result = RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr);
  });
  EXPECT_EQ(result, ERROR_LOCK_VIOLATION);
  // The lower bound shows that the call really waited for the lock and did not fail at once; a
  // tenth of a second is allowed for rounding. The three seconds above leave room for a busy
  // machine.
  EXPECT_GE(waited, bound - 0.1);
  EXPECT_LT(waited, bound + 3);
  RegistrySession session;
  EXPECT_EQ(session.Begin(), ERROR_LOCK_VIOLATION);

  // Reading needs no lock.
  key = Create("SOFTWARE\\Present");
  ASSERT_NE(key, nullptr);
  RegCloseKey(key);

  holder.Release();
  DWORD disposition = 0;
  key = Create("SOFTWARE\\Missing", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  EXPECT_NE(StoreText().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Missing]"), std::string::npos);
}

// The calls a registration makes, with or without a session around them.
void RegisterSample() {
  // Creates three keys with two values each and removes the last again, so a run covers additions
  // and a deletion. A failed ASSERT leaves only this function; the calling test goes on.
  for (const char* path : {"SOFTWARE\\Sample", "SOFTWARE\\Sample\\Sub", "SOFTWARE\\Other"}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                            static_cast<DWORD>(std::strlen(path) + 1)),
              ERROR_SUCCESS);
    const DWORD number = 7;
    ASSERT_EQ(RegSetValueEx(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other"), ERROR_SUCCESS);
}

TEST_F(RegistryFixture, ASessionWritesTheStoreOnceAsTheCallsWouldHave) {
  FFolder.WriteFile("registry.reg", "Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept]\n\"V\"=\"1\"\n");
  const std::string before = StoreText();
  // The run without a session gives the reference text. The store is then put back to its first
  // state, so both runs start from the same point, with the key Kept that neither may lose.
  RegisterSample();
  const std::string withoutSession = StoreText();

  FFolder.WriteFile("registry.reg", before);
  RegistrySession session;
  ASSERT_EQ(session.Begin(), ERROR_SUCCESS);
  RegisterSample();
  EXPECT_EQ(StoreText(), before);  // nothing written yet
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Sample\\Sub", 0, KEY_READ, &key),
            ERROR_SUCCESS);  // the session's calls see its changes
  RegCloseKey(key);
  // End is the one moment at which the collected changes reach the file, and its result is the
  // only place where a failed write can show.
  EXPECT_EQ(session.End(), ERROR_SUCCESS);
  EXPECT_EQ(StoreText(), withoutSession);

  // Again on the store as written: the same text.
  ASSERT_EQ(session.Begin(), ERROR_SUCCESS);
  RegisterSample();
  EXPECT_EQ(session.End(), ERROR_SUCCESS);
  EXPECT_EQ(StoreText(), withoutSession);
}

TEST_F(RegistryFixture, ASessionOnAStoreThatCannotBeWrittenDoesNotBegin) {
  const std::string blocker = FFolder.WriteFile("plain-file", "x");
  setenv("PRAVEX_REGISTRY", (blocker + "/registry.reg").c_str(), 1);
  RegistrySession session;
  EXPECT_EQ(session.Begin(), ERROR_ACCESS_DENIED);
  // Back to a path that can be written, where the fault now lies in the text itself. The same
  // object is asked again, so a refused Begin must not block a later one.
  setenv("PRAVEX_REGISTRY", FStore.c_str(), 1);
  FFolder.WriteFile("registry.reg", "garbage\n");
  EXPECT_EQ(session.Begin(), ERROR_BADDB);
  EXPECT_EQ(StoreText(), "garbage\n");
}

// A store text as the store writes it is indexed, any other is read whole; both readings must
// hold the same keys and write the same text, also after lookups and changes.
TEST(RegistryStore, AWrittenTextReadsAsTheFullReaderReadsIt) {
  RegistryStore source;
  // App-2 begins like App but is not below it, and as '-' sorts before the backslash it can come
  // between App and App\Sub in plain byte order. A search by prefix alone would mistake it for a
  // subkey.
  ASSERT_TRUE(source.Parse(
      "Windows Registry Editor Version 5.00\n"
      "[HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32]\n@=\"lib.so\"\n\"ThreadingModel\"=\"Apartment\"\n"
      "[HKEY_LOCAL_MACHINE\\Software\\App]\n\"Text\"=\"a \\\"b\\\" \\\\c\"\n\"N\"=dword:0000002a\n"
      "\"Bin\"=hex:01,02\n\"Empty\"=hex:\n\"Path\"=hex(2):25,00,41,00,00,00\n"
      "\"Lines\"=hex(1):61,00,0a,00,00,00\n\"Short\"=hex(4):01,02\n\"Q\"=hex(b):01,00\n"
      "[HKEY_LOCAL_MACHINE\\Software\\App-2]\n[HKEY_LOCAL_MACHINE\\Software\\App\\Sub]\n"));
  const std::string written = source.Serialize();
  RegistryStore indexed;
  RegistryStore full;
  ASSERT_TRUE(indexed.Parse(written));
  // The added comment line makes the text differ from what the store writes, which forces the full
  // reader. It carries no data, so both stores must still serialize to the same text.
  ASSERT_TRUE(full.Parse(written + "; read whole\n"));
  EXPECT_EQ(indexed.Serialize(), written);
  EXPECT_EQ(full.Serialize(), written);

  for (RegistryStore* store : {&indexed, &full}) {
    EXPECT_EQ(store->SubkeyNames("HKEY_LOCAL_MACHINE\\SOFTWARE"),
              (std::vector<std::string>{"App", "App-2"}));
    EXPECT_EQ(store->SubkeyNames("HKEY_LOCAL_MACHINE\\SOFTWARE\\APP"),
              (std::vector<std::string>{"Sub"}));
    RegistryKey* app = store->Find("hkey_local_machine\\software\\app");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->Path, "HKEY_LOCAL_MACHINE\\Software\\App");
    // The value is a text with a line feed in it, which the file holds as a hex list:
    // 61,00,0a,00,00,00 gives 'a', the line feed and the zero.
    EXPECT_EQ(app->FindValue("lines")->Data, std::string("a\n\0", 3));
    // The change is made directly in the key that Find returned, so the pointer has to lead into
    // the store and the later output has to notice the new value.
    app->Values.push_back(RegistryValue{"Added", 1, std::string("x\0", 2)});
    bool created = false;
    ASSERT_NE(store->Create("HKEY_LOCAL_MACHINE\\SOFTWARE\\App\\Sub\\New", created), nullptr);
    EXPECT_TRUE(created);
    // Sub now has the key New below it, so it cannot be deleted. App-2 has none and goes, and the
    // second attempt finds nothing to delete.
    EXPECT_FALSE(store->Delete("HKEY_LOCAL_MACHINE\\Software\\App\\Sub"));
    EXPECT_TRUE(store->Delete("HKEY_LOCAL_MACHINE\\Software\\App-2"));
    EXPECT_FALSE(store->Delete("HKEY_LOCAL_MACHINE\\Software\\App-2"));
    // CLSID has no line of its own in the first text; it exists because a key two levels further
    // down needs it.
    EXPECT_TRUE(store->HasSubkeys("HKEY_CLASSES_ROOT\\CLSID"));
  }
  EXPECT_EQ(indexed.Serialize(), full.Serialize());
  // A key without values is still written, as its header followed directly by the blank line.
  EXPECT_NE(indexed.Serialize().find("[HKEY_LOCAL_MACHINE\\Software\\App\\Sub\\New]\n\n"),
            std::string::npos);
}

}  // namespace
