// This file declares Exception, the one base class of the system's errors.
#pragma once

#include <stdexcept>
#include <string>

// An error that carries one of the system's literal messages and the name of its class. Callers
// search the upper-cased message for fixed phrases, so the message is part of the contract; the
// control logs the class name beside it.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message, std::string className = "Exception")
      : std::runtime_error(message), FClassName(std::move(className)) {}

  std::string Message() const { return what(); }
  const std::string& ClassName() const { return FClassName; }

private:
  std::string FClassName;
};
