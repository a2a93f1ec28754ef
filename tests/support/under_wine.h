#pragma once

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

// Whether this Windows program runs under Wine rather than on Windows: Wine's
// ntdll alone has wine_get_version. Only for cases where Wine lacks what
// Windows has; such a case is skipped, naming the gap.
inline bool RunningUnderWine() {
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}
