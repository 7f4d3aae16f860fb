#pragma once

// Text at the Windows API: the tool keeps its strings in UTF-8, Windows' wide
// functions take UTF-16, and the system's error texts come from FormatMessageW.

#include <string>

namespace mwp {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::string WideToUtf8(const wchar_t* text);

// The system's text for a Windows error code, e.g. "Access is denied.", in UTF-8.
std::string WindowsReason(unsigned long errorCode);

}  // namespace mwp
