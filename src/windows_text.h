// Text between the tool and the Windows API: names go in as UTF-16, error
// codes come back as the system's message in UTF-8. Windows only.
#pragma once

#include <windows.h>

#include <string>

std::wstring WidePath(const std::string& path);

// The system's message for an error code, without its trailing period and line break.
std::string ErrorText(DWORD error);
