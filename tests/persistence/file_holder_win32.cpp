// SPDX-License-Identifier: MIT
// Another program holding a file open, for the sharing tests of the Windows
// file operations: file_holder <path> <read|exclusive|write-shared> opens the
// file as a loading instance (read, shared for reading), a saving instance
// (write, not shared) or a program that writes and lets others read and
// write, prints "held" on its standard output and keeps the file open until
// its standard input ends. On failure it prints "failed <error>" and exits.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: file_holder <path> <read|exclusive|write-shared>\n", stderr);
    return 2;
  }
  DWORD access = 0;
  DWORD share = 0;
  if (std::wcscmp(argv[2], L"read") == 0) {
    access = GENERIC_READ;
    share = FILE_SHARE_READ;
  } else if (std::wcscmp(argv[2], L"exclusive") == 0) {
    access = GENERIC_WRITE;
    share = 0;
  } else if (std::wcscmp(argv[2], L"write-shared") == 0) {
    access = GENERIC_WRITE;
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  } else {
    std::fputs("file_holder: unknown mode\n", stderr);
    return 2;
  }
  const HANDLE file =
      CreateFileW(argv[1], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("failed %lu\n", GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  char buffer[64];
  DWORD got = 0;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  CloseHandle(file);
  return 0;
}
