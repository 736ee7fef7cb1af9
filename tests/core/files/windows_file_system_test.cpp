// The Windows file system: what stands at a name, names in UTF-8, the
// backup's temporary file for its owner alone, the read-only attribute.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"
#include "core/files/file_system.h"
#include "core/files/platform_checks.h"
#include "core/files/windows_system.h"
#include "support/fixtures.h"
#include "support/platform.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::openFailure;

// What stands at the name is said as the POSIX systems say it.
TEST(WindowsFileSystem, OpenSaysWhyANameIsNoRegularFile) {
  test::ScratchDir dir;
  test::writeFile("real.sav", test::Bytes(10, 1));
  fs::create_directory("folder");
  const struct {
    const char* name;
    std::string report;
  } cases[] = {
      {"real.sav", ""},
      {".\\real.sav", ""},
      {"folder", "folder is a directory"},
      {"NUL", "NUL is not a regular file"},
      {"missing", "cannot open missing: No such file or directory"},
      {"nowhere\\save0.sav", "cannot open nowhere\\save0.sav: No such file or directory"},
      {"bad\xff.sav", "cannot open bad\xff.sav: Invalid or incomplete multibyte or wide character"},
  };
  for (const auto& c : cases) {
    for (const Access access : {Access::kReadOnly, Access::kReadWrite}) {
      EXPECT_EQ(openFailure(c.name, access), c.report) << c.name;
    }
  }
  EXPECT_TRUE(systemFileSystem().isRegularFile("real.sav"));
  for (const char* name : {"folder", "NUL", "missing"}) {
    EXPECT_FALSE(systemFileSystem().isRegularFile(name)) << name;
  }
  EXPECT_EQ(openFailure("real.sav", Access::kReadWrite), "");
  fs::permissions("real.sav", fs::perms::owner_write, fs::perm_options::remove);
  if (!test::runsAsRoot()) {
    EXPECT_EQ(openFailure("real.sav", Access::kReadWrite),
              "cannot open real.sav: Permission denied");
  }
}

// Names are UTF-8 in the program and UTF-16 on the disk.
TEST(WindowsFileSystem, NamesAreUtf8) {
  test::ScratchDir dir;
  const std::string name = "Перевал Хальдры.sav";
  systemFileSystem().writeWhole(name, test::Bytes(3, 7));
  EXPECT_TRUE(fs::exists(fs::path(L"Перевал Хальдры.sav")));
  EXPECT_EQ(systemFileSystem().namesIn("."), std::vector<std::string>{name});
  EXPECT_EQ(test::readFile(name), test::Bytes(3, 7));
  EXPECT_EQ(systemFileSystem().open(name, Access::kReadOnly)->size(), 3);
}

// The lock lies past the end of the save, so that it keeps another editor
// out and nobody from the save's bytes. (Wine lets every handle at bytes
// that another has locked; Windows does not.)
TEST(WindowsFileSystem, TheLockCoversNoByteOfTheSave) {
  test::ScratchDir dir;
  test::writeFile("save0.sav", test::Bytes(16, 1));
  auto held = systemFileSystem().open("save0.sav", Access::kReadOnly);
  ASSERT_TRUE(held->tryLock(LockKind::kExclusive));
  auto other = systemFileSystem().open("save0.sav", Access::kReadWrite);
  EXPECT_FALSE(other->tryLock(LockKind::kShared));
  other->writeAt(0, test::Bytes(16, 6));
  other->sync();
  std::array<std::uint8_t, 16> read{};
  EXPECT_EQ(held->readAt(0, read), 16u);
  EXPECT_EQ(read[0], 6);
  EXPECT_EQ(read[15], 6);
  EXPECT_EQ(held->size(), 16);
}

// The backup's temporary file: beside the save, named as every platform
// names it, and made with an access list that lets its owner alone at it
// until it takes the backup's place. (Wine keeps no such list: the list
// given is what is checked.)
TEST(WindowsFileSystem, TheBackupsTemporaryIsTheOwnersAlone) {
  test::ScratchDir dir;
  fs::create_directory("saves");
  std::string created;
  auto file = systemFileSystem().createBeside("saves\\save0.sav.bak", created);
  EXPECT_EQ(folderOf(created), "saves");
  EXPECT_TRUE(isMadeBeside(fileNameOf(created), "save0.sav.bak")) << created;
  file->close();

  OwnerOnlyAccess access;
  ASSERT_NE(access.attributes(), nullptr);
  const auto descriptor = access.attributes()->lpSecurityDescriptor;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the folder's list would be inherited";
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
  ASSERT_TRUE(present && acl != nullptr);
  ASSERT_EQ(acl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(GetAce(acl, 0, &ace));
  const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(allowed->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  std::vector<std::uint8_t> user(256);
  DWORD size = 0;
  ASSERT_TRUE(
      GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
  CloseHandle(token);
  EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart),
                       reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid));
}

// What stands for the mode bits on Windows is the read-only attribute,
// which the backup takes from the save.
TEST(WindowsFileSystem, TheReadOnlyAttributeIsTheWriteBits) {
  test::ScratchDir dir;
  test::writeFile("save0.sav", test::Bytes(4, 1));
  test::writeFile("save1.sav", test::Bytes(4, 1));
  fs::permissions("save1.sav", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(systemFileSystem().open("save0.sav", Access::kReadOnly)->ownership().permissions,
            0666u);
  EXPECT_EQ(systemFileSystem().open("save1.sav", Access::kReadOnly)->ownership().permissions,
            0444u);
  for (const unsigned permissions : {0666u, 0444u}) {
    std::string created;
    auto copy = systemFileSystem().createBeside("save0.sav.bak", created);
    copy->writeAt(0, test::Bytes(4, 2));
    copy->setOwnership({0, 0, permissions});
    copy->sync();
    copy->close();
    const DWORD attributes = GetFileAttributesW(widePath(created, "read").c_str());
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_READONLY) != 0, permissions == 0444u) << permissions;
    EXPECT_EQ(test::readFile(created), test::Bytes(4, 2));
    SetFileAttributesW(widePath(created, "read").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// The system's errors read as the POSIX systems word them; the others in
// the system's own words, without the full stop.
TEST(WindowsFileSystem, SystemErrorsReadAsOnPosix) {
  EXPECT_EQ(systemErrorText(ERROR_FILE_NOT_FOUND), "No such file or directory");
  EXPECT_EQ(systemErrorText(ERROR_ACCESS_DENIED), "Permission denied");
  EXPECT_EQ(systemErrorText(ERROR_DISK_FULL), "No space left on device");
  const std::string other = systemErrorText(ERROR_NOT_READY);
  EXPECT_FALSE(other.empty());
  EXPECT_NE(other.back(), '.');
  EXPECT_EQ(other.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace dm
