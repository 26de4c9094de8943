// SPDX-License-Identifier: MIT
// The environment the Windows tests run in: under wine the locale a test is
// started with (LC_ALL, else LC_CTYPE, else LANG) decides the ANSI code page,
// CP_ACP conversions use that code page, and files with non-ASCII names can
// be made. A failure here means the machine is not set up (the locale is not
// installed: run scripts/setup.sh), not that the library is wrong. The test
// data folder is reached through drive Z:, wine's view of the Linux root.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string RequestedLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

// The code page wine gives a locale, 0 for a locale outside this table.
UINT CodePageOf(const std::string& locale) {
  if (locale.starts_with("zh_TW")) return 950;
  if (locale.starts_with("en_US") || locale == "C.UTF-8") return 1252;
  return 0;
}

std::string ToAnsi(const std::wstring& text, bool* used_default) {
  BOOL used = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, &used);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  *used_default = used != FALSE;
  return bytes;
}

std::wstring FromAnsi(const std::string& bytes) {
  const int size =
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
  return text;
}

TEST(WineEnvironmentTest, AnsiCodePageFollowsLocale) {
  const std::string locale = RequestedLocale();
  const UINT expected = CodePageOf(locale);
  if (expected == 0) GTEST_SKIP() << "no known code page for locale \"" << locale << "\"";
  EXPECT_EQ(GetACP(), expected) << "locale " << locale
                                << " (is the locale installed? scripts/setup.sh)";
}

TEST(WineEnvironmentTest, AnsiConversionsUseThatCodePage) {
  struct Case {
    UINT code_page;
    std::wstring text;
    std::string bytes;
    bool lossy;  // the code page lacks a character: the default character stands in
  };
  const Case cases[] = {
      {950, L"\u6578\u91CF", "\xBC\xC6\xB6\x71", false},  // "數量" in Big5
      {950, L"Edit1", "Edit1", false},
      {1252, L"caf\u00E9 \u20AC", "caf\xE9 \x80", false},
      {1252, L"\u6578\u91CF", "??", true},
  };
  int checked = 0;
  for (const Case& c : cases) {
    if (c.code_page != GetACP()) continue;
    ++checked;
    SCOPED_TRACE(testing::Message()
                 << "code page " << c.code_page << ", bytes " << testing::PrintToString(c.bytes));
    bool used_default = false;
    EXPECT_EQ(ToAnsi(c.text, &used_default), c.bytes);
    EXPECT_EQ(used_default, c.lossy);
    if (!c.lossy) {
      EXPECT_EQ(FromAnsi(c.bytes), c.text);
    }
  }
  if (checked == 0) GTEST_SKIP() << "no cases for code page " << GetACP();
}

TEST(WineEnvironmentTest, NonAsciiFileNamesWork) {
  wchar_t temp[MAX_PATH + 1];
  ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
  const std::wstring folder =
      std::wstring(temp) + L"formkeeper \u6578\u91CF " + std::to_wstring(GetCurrentProcessId());
  // Error 2 (file not found) here means wine cannot map the name to the
  // Linux file system: the locale is not installed.
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << "error " << GetLastError();
  const std::wstring file = folder + L"\\caf\u00E9 \u6578\u91CF.txt";

  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);

  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*.txt").c_str(), &found);
  EXPECT_NE(search, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  if (search != INVALID_HANDLE_VALUE) {
    EXPECT_EQ(std::wstring(found.cFileName), L"caf\u00E9 \u6578\u91CF.txt");
    FindClose(search);
  }
  DeleteFileW(file.c_str());
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << "error " << GetLastError();
}

TEST(WineEnvironmentTest, TestDataFolderIsReachable) {
  const DWORD attributes = GetFileAttributesA(FORMKEEPER_TEST_DATA_DIR);
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << FORMKEEPER_TEST_DATA_DIR;
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << FORMKEEPER_TEST_DATA_DIR;
}

}  // namespace
