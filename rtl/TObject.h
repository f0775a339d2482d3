// This file declares TObject, the root of the component classes and of the objects that a string
// list can carry beside its texts.
#pragma once

class TObject {
public:
  virtual ~TObject() = default;
};
