// This file declares TMemo, a multi-line text box.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/TControl.h"

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo;

// The lines of a memo; every change shows at once.
class TMemoLines {
public:
  explicit TMemoLines(TMemo* memo) : FMemo(memo) {}
  int Count() const;
  std::string Strings(int index) const;
  void Add(const std::string& line);
  void Clear();
  // All lines, each followed by CR LF; setting splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(const std::string& text);
  void Assign(const std::vector<std::string>& lines);

private:
  TMemo* FMemo;
};

class TMemo : public TWinControl {
public:
  explicit TMemo(TComponent* owner);

  TMemoLines* Lines() { return &FLines; }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle scrollBars);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wordWrap);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  // A memo keeps Enter for itself while it wants returns (the default).
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool wantReturns) { FWantReturns = wantReturns; }

protected:
  void AppearanceChanged() override;

private:
  friend class TMemoLines;
  void ApplyWrap();
  TMemoLines FLines{this};
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FReadOnly = false;
  bool FWantReturns = true;
};
