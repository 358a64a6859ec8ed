#pragma once
// Registry helper of the application object. Settings go through CKarvoDoc;
// this holds nothing and exists so the application keeps its shape.
class CAppReg {
 public:
  CAppReg() = default;
  virtual ~CAppReg() = default;
};
