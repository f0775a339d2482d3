// This file implements TSyncJob: its lists, its accessors and the resolution of its state.
#include "engine/TSyncJob.h"

#include <exception>

#include "rtl/CommaText.h"
#include "rtl/StrToInt.h"
#include "engine/TSyncParser.h"
#include "engine/TSyncUpdateFile.h"
#include "rtl/Exception.h"
#include "support/QNL_General.h"
#include "support/QNL_LoggerObj.h"

// Holds one job's formulas, its update files and its dependent jobs, and evaluates the formulas
// through the evaluator passed in, which must outlive the job's use. The loader adds files and
// dependents first; ResolveSettings then turns the formulas into the exist, expired, stale and
// size fields. The name, version, host and path accessors evaluate anew on each call and let
// failures through.
TSyncJob::TSyncJob(TSyncParser* parser) : FParser(parser) {}

TSyncJob::~TSyncJob() {
  FreeStringListObjects(FUpdateFiles);
  FreeStringListObjects(FDependents);
}

void TSyncJob::AddUpdateFile(const std::string& value) {
  const std::vector<std::string> items = SplitCommaText(value);
  // Thrown outside the try block, so a short list reaches the caller, unlike a key failure. Items
  // after the third are ignored.
  if (items.size() < 3) throw Exception("Incorrect parameter count in AddUpdateFile.");
  // A file whose key cannot be evaluated is left out without a word: the job stays, possibly
  // without any update file.
  try {
    auto file = std::make_unique<TSyncUpdateFile>(FParser, items[0], items[1], items[2]);
    // Evaluated before the file is moved into the list, so a failure adds nothing.
    std::string key = file->GetKey();
    FUpdateFiles.Add(std::move(key), std::move(file));
  } catch (const std::exception&) {
  }
}

// The child's FName must already be set, as its evaluated name becomes the list entry. A failure
// in that evaluation goes to the caller.
void TSyncJob::AddDependent(std::unique_ptr<TSyncJob> child) {
  std::string name = child->GetName();
  FDependents.Add(std::move(name), std::move(child));
}

TSyncUpdateFile* TSyncJob::GetUpdateFile(int index) const {
  if (index < 0 || index >= FUpdateFiles.Count()) return nullptr;
  // The cast relies on AddUpdateFile storing TSyncUpdateFile objects; the job keeps ownership.
  return static_cast<TSyncUpdateFile*>(FUpdateFiles.Objects(index));
}

TSyncJob* TSyncJob::GetDependent(int index) const {
  if (index < 0 || index >= FDependents.Count()) return nullptr;
  return static_cast<TSyncJob*>(FDependents.Objects(index));
}

std::string TSyncJob::GetName() const { return FParser->Evaluate(FName); }
std::string TSyncJob::GetRefreshVersion() const { return FParser->Evaluate(FRefreshVersion); }
std::string TSyncJob::GetFTPHost() const { return FParser->Evaluate(FFTPHost); }
std::string TSyncJob::GetFTPPath() const { return FParser->Evaluate(FFTPPath); }

bool TSyncJob::ResolveSettings() {
  try {
    // Each flag is stored as soon as it is known, so a later failure leaves the earlier ones set.
    FExist = FParser->Evaluate(FExistFormula) == "1";
    // The formula is skipped when the file does not exist, so an error in it cannot fail the job
    // then. Only the exact text "1" counts as true.
    FExpired = FExist && FParser->Evaluate(FExpiredFormula) == "1";
    // Expired excludes stale: with both formulas giving "1", FExpired is true and FStale false.
    FStale = FExist && !FExpired && FParser->Evaluate(FStaleFormula) == "1";
    std::string sizeText = FParser->Evaluate(FFileSizeFormula);
    // An empty size counts as 0 instead of failing the conversion.
    if (sizeText.empty()) sizeText.push_back('0');
    std::int32_t size = 0;
    if (!TryStrToInt(sizeText, size))
      throw Exception("'" + sizeText + "' is not a valid integer value", "EConvertError");
    FFileSize = size;
    return true;
  } catch (const std::exception& error) {
    const auto* systemError = dynamic_cast<const Exception*>(&error);
    // Stays set after a later successful call, since this method never clears it.
    FError = true;
    Logger->Log("\r\n### Exception in TSyncJob.ResolveSettings\r\n" +
                (systemError ? systemError->ClassName() : std::string("Exception")) + "\r\n" +
                error.what());
  }
  return false;
}

std::string TSyncJob::GetExistVariableValue() const {
  const std::size_t first = FExistFormula.find('%');
  if (first == std::string::npos) return {};
  const std::size_t second = FExistFormula.find('%', first + 1);
  if (second == std::string::npos) return {};
  // Passes the first name with both percent signs: in "x%Ver%y" they stand at 1 and 5, so five
  // characters, "%Ver%", are taken.
  return FParser->SubstituteVariables(FExistFormula.substr(first, second - first + 1));
}
