// This file implements TSyncUpdateFile.
#include "engine/TSyncUpdateFile.h"

#include "engine/TSyncParser.h"

// Keeps the constructor's texts unevaluated; each getter hands its text to the evaluator anew, so
// two reads can differ when the variables change in between.
TSyncUpdateFile::TSyncUpdateFile(TSyncParser* parser, std::string key, std::string remoteName,
                                 std::string arguments)
    : FParser(parser),
      FKey(std::move(key)),
      FRemoteName(std::move(remoteName)),
      FArguments(std::move(arguments)) {}

TSyncUpdateFile::~TSyncUpdateFile() = default;

std::string TSyncUpdateFile::GetKey() const { return FParser->Evaluate(FKey); }
std::string TSyncUpdateFile::GetRemoteName() const { return FParser->Evaluate(FRemoteName); }
// The constructor leaves this text empty, so a read before the transfer step evaluates an empty
// formula.
std::string TSyncUpdateFile::GetLocalPath() const { return FParser->Evaluate(FLocalPath); }
std::string TSyncUpdateFile::GetArguments() const { return FParser->Evaluate(FArguments); }
