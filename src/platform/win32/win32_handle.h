// Kernel and search handles that close themselves.
#pragma once

#include "platform/win32/win32_api.h"

#include <memory>
#include <utility>

namespace vorpa::platform::win32 {

// unique_ptr skips the closer only for null. INVALID_HANDLE_VALUE is not null and would reach
// CloseHandle, which is why it must be checked beforehand.
struct KernelHandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
// A file, folder or process handle (never INVALID_HANDLE_VALUE: check first).
using CKernelHandle = std::unique_ptr<void, KernelHandleCloser>;

// Search handles need FindClose instead of CloseHandle, and FindFirstFileW signals failure with
// INVALID_HANDLE_VALUE, so that value marks the empty state. Copying is deleted so that no two
// objects close the same handle.
class CWin32FindHandle {
 public:
  CWin32FindHandle() = default;
  explicit CWin32FindHandle(HANDLE handle) : m_handle(handle) {}
  ~CWin32FindHandle() { Reset(); }
  CWin32FindHandle(CWin32FindHandle&& other) noexcept
      : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
  CWin32FindHandle& operator=(CWin32FindHandle&& other) noexcept {
    // The exchange empties `other`, whose destructor then closes nothing.
    if (this != &other) Reset(std::exchange(other.m_handle, INVALID_HANDLE_VALUE));
    return *this;
  }
  CWin32FindHandle(const CWin32FindHandle&) = delete;
  CWin32FindHandle& operator=(const CWin32FindHandle&) = delete;

  HANDLE Get() const { return m_handle; }
  bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }
  // Closes the held search before taking the new one; without an argument it just leaves the
  // object empty.
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (m_handle != INVALID_HANDLE_VALUE) ::FindClose(m_handle);
    m_handle = handle;
  }

 private:
  HANDLE m_handle = INVALID_HANDLE_VALUE;
};

}  // namespace vorpa::platform::win32
