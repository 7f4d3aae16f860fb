/*
 * Converts text between UTF-8 and UTF-16 and words Windows error codes. Each conversion calls the
 * system twice, first for the length needed and then to fill a string of that size. Empty input
 * returns early, because the system functions treat a length of zero as an error, and a failed
 * measurement gives an empty string.
 */
#include "platform/Win32Text.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace mwp {

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string narrow(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

std::string WideToUtf8(const wchar_t* text) {
  return text == nullptr ? std::string() : WideToUtf8(std::wstring(text));
}

std::string WindowsReason(unsigned long errorCode) {
  std::vector<wchar_t> buffer(1024);
  // No insert arguments are passed, so placeholders such as %1 must be left in the text as they
  // are.
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, errorCode,
                     0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  // The system's texts end in a line break, which would split the message.
  while (length > 0 && std::wcschr(L"\r\n ", buffer[length - 1]) != nullptr) --length;
  // Reached when the system has no text for the code, or none that fits the buffer.
  if (length == 0) return "Windows error " + std::to_string(errorCode);
  return WideToUtf8(std::wstring(buffer.data(), length));
}

}  // namespace mwp
