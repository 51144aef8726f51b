#pragma once

// The Windows codes that the program gives itself or that MinGW's headers lack, which the files
// give and the errors word.

#include <windows.h>

namespace platform::os {

// ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW's headers lack: the target is a folder.
inline constexpr DWORD kErrorIsDirectory = 336;
// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack too: the user's quota is used up.
inline constexpr DWORD kErrorQuotaExceeded = 1295;
// A code of our own (the customer bit is set): a name that Windows resolves to another file.
inline constexpr DWORD kErrorOtherFile = 0x20000001;
// Also ours: no regular file at the name (a device, a pipe), and a file larger than the program
// reads.
inline constexpr DWORD kErrorNotRegular = 0x20000002;
inline constexpr DWORD kErrorTooLarge = 0x20000003;

}  // namespace platform::os
