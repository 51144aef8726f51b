#pragma once

// The Windows codes that the program gives itself or that MinGW's headers lack, which the files
// give and the errors word.

#include <windows.h>

namespace platform::os {

// ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW's headers lack: the target is a folder.
inline constexpr DWORD kErrorIsDirectory = 336;
// A code of our own (the customer bit is set): a name that Windows resolves to another file.
inline constexpr DWORD kErrorOtherFile = 0x20000001;
// Also ours: no regular file at the name (a device, a pipe), and a file larger than the program
// reads.
inline constexpr DWORD kErrorNotRegular = 0x20000002;
inline constexpr DWORD kErrorTooLarge = 0x20000003;
// And a link at the name that another user made, one that leads nowhere, one to a folder.
inline constexpr DWORD kErrorForeignLink = 0x20000010;
inline constexpr DWORD kErrorDanglingLink = 0x20000011;
inline constexpr DWORD kErrorLinkToFolder = 0x20000012;

}  // namespace platform::os
