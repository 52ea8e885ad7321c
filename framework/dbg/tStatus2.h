#pragma once
// The framework's status object: a 32-bit code (negative error, positive warning, zero success) and,
// once raised, an implementation object with component, source file, line and a copy of the
// description. Raise, plain store and merge follow the framework's rules: an error is never
// replaced and a warning never replaces a warning.
#include "framework/pal/tTypes.h"

namespace nQVMDBG100 {
class iStatus2Description;

class QV_FRAMEWORK_API tStatus2 {
 public:
  tStatus2() = default;
  tStatus2(const tStatus2& other);
  tStatus2& operator=(const tStatus2& other);
  ~tStatus2();

  i32 getCode() const { return code_; }
  bool isFatal() const { return code_ < 0; }
  bool isNotFatal() const { return code_ >= 0; }
  bool isWarning() const { return code_ > 0; }

  // Raise: takes effect when the status holds 0, or a warning and `code` is an error.
  void _allocateImplementationObject(i32 code, const char* component, const char* file, i32 line,
                                     const iStatus2Description* description = nullptr);
  // Plain store: an error over no error, a warning only over 0. No component, file or description.
  void setCode(i32 code);
  // Merge `source` into this status by the merge rule (taking it copies what it recorded).
  void merge(const tStatus2& source);
  void clear();

  bool hasImplementationObject() const { return impl_ != nullptr; }
  const char* getComponent() const;  // "" when none
  const char* getFile() const;       // "" when none
  i32 getLine() const;               // 0 when none
  const iStatus2Description* getDescription() const;
  iStatus2Description* getDescription();
  // Attaches a copy of `description` (replacing any), also to a plain code, which keeps no
  // component, file or line. Nothing while the status holds no code.
  void setDescription(const iStatus2Description& description);

 private:
  struct tImpl;
  void assignFrom(const tStatus2& other);
  void release();
  i32 code_ = 0;
  tImpl* impl_ = nullptr;
};

// Raise with the caller's location.
#define QV_RAISE(status, code, component, desc) (status)._allocateImplementationObject((code), (component), __FILE__, __LINE__, (desc))
}  // namespace nQVMDBG100
