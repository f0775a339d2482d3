// This file holds the registry benchmark: the whole `pravex-host --register` run on a 100 MB
// registry store against copying the store file with the cp tool, in paired rounds, and the
// registration's peak memory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/PairedRounds.h"
#include "platform/profile/RegistryStore.h"

namespace {

constexpr std::size_t StoreSize = 100 * 1000 * 1000;

// A store as the registry functions write it: many classes under HKEY_CLASSES_ROOT\CLSID, among
// which registration puts its own, and many products under HKEY_LOCAL_MACHINE\SOFTWARE, in the
// order of their upper-cased paths.
std::string StoreText() {
  std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT]\n\n"
                     "[HKEY_CLASSES_ROOT\\CLSID]\n\n";
  char line[512];
  const std::size_t classes = StoreSize * 2 / 5 / 200;
  for (std::size_t i = 0; i < classes; ++i) {
    std::snprintf(line, sizeof line,
                  "[HKEY_CLASSES_ROOT\\CLSID\\{%08zX-0000-4000-8000-000000000000}]\n"
                  "@=\"Class %zu\"\n\n"
                  "[HKEY_CLASSES_ROOT\\CLSID\\{%08zX-0000-4000-8000-000000000000}\\InprocServer32]\n"
                  "@=\"/usr/lib/vendor/class%zu.so\"\n\"ThreadingModel\"=\"Apartment\"\n\n",
                  i, i, i, i);
    text += line;
  }
  text += "[HKEY_CURRENT_USER]\n\n[HKEY_LOCAL_MACHINE]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n";
  for (std::size_t vendor = 0; text.size() < StoreSize; ++vendor) {
    std::snprintf(line, sizeof line, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor%05zu]\n\n", vendor);
    text += line;
    for (int product = 0; product < 20 && text.size() < StoreSize; ++product) {
      std::snprintf(line, sizeof line,
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor%05zu\\Product%02d]\n"
                    "\"Path\"=\"C:\\\\Program Files\\\\Vendor%05zu\\\\Product%02d\"\n"
                    "\"Version\"=\"%d.%zu\"\n\"Count\"=dword:%08zx\n"
                    "\"Key\"=hex:%02x,00,ff,10,20,30,40,50,60,70,80,90,a0,b0,c0,d0\n"
                    "\"Home\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\n\n",
                    vendor, product, vendor, product, product, vendor, vendor, product);
      text += line;
    }
  }
  return text + "[HKEY_USERS]\n\n";
}

// A folder of the build tree for the 100 MB files, removed at the end.
class BenchFolder {
public:
  BenchFolder() {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::string pattern = (self.parent_path() / "registry-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the bench folder");
    FPath = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

// Writes the generated store to path, after checking that it is as the registry writes it.
int Generate(const std::string& path) {
  const std::string text = StoreText();
  RegistryStore check;
  if (!check.Parse(text) || check.Serialize() != text) {
    std::fprintf(stderr, "registry_bench: the generated store is not as the registry writes it\n");
    return 1;
  }
  std::ofstream(path, std::ios::binary) << text;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--generate") return Generate(argv[2]);
  try {
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 8;
    const BenchFolder folder;
    const std::string store = (folder.Path() / "registry.reg").string();
    const std::string copy = (folder.Path() / "copy.reg").string();
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    // Made by a child, so that this process stays small: a spawned program's peak memory counts
    // its parent's until it starts.
    Run({self.string(), "--generate", store});
    setenv("PRAVEX_REGISTRY", store.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string host = (self.parent_path().parent_path() / "control" / "pravex-host").string();

    long peakKiB = 0;
    const auto registration = [&] {
      const ChildResult run = Run({host, "--register"}, "/dev/null");
      peakKiB = std::max(peakKiB, run.PeakResidentKiB);
      return run.Seconds;
    };
    const auto copyWith = [&](std::vector<std::string> command) {
      return [command] { return Run(command).Seconds; };
    };
    registration();  // the first adds the keys; every round after it writes the same values
    Run({"cp", store, copy});
    const double storeMB = static_cast<double>(std::filesystem::file_size(store)) / 1e6;

    std::printf("pravex-host --register on a %.1f MB store, start to exit, %d paired rounds:\n",
                storeMB, rounds);
    PrintPairedRatio("against cp of the store",
                     RunPairedRounds(rounds, registration, copyWith({"cp", store, copy})),
                     "goal: at most 3");
    PrintPairedRatio("against a synced copy (dd)",
                     RunPairedRounds(rounds, registration,
                                     copyWith({"dd", "if=" + store, "of=" + copy, "bs=4M",
                                               "conv=fsync", "status=none"})),
                     "the store is synced before it replaces the old");
    std::printf("  peak resident memory:        %.1f MB, %.2f times the store (goal: under 2)\n",
                static_cast<double>(peakKiB) * 1024 / 1e6,
                static_cast<double>(peakKiB) * 1024 / 1e6 / storeMB);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "registry_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
