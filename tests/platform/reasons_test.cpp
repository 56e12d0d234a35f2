#include "platform/reasons.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gbk.h"

namespace quorvan::platform {
namespace {

std::string utf8(const std::string& gbk) { return gbkToUtf8(gbk).value(); }

TEST(SystemReason, TheCommonFileErrorsReadInChinese) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "没有那个文件或目录"}, {EACCES, "权限不够"},        {EPERM, "不允许的操作"},
      {ENOSPC, "设备上没有空间"},     {EROFS, "只读文件系统"},     {EISDIR, "是一个目录"},
      {ENOTDIR, "不是目录"},          {EEXIST, "文件已存在"},      {EMFILE, "打开的文件过多"},
      {EIO, "输入/输出错误"},         {EFBIG, "文件过大"},         {ENAMETOOLONG, "文件名过长"},
      {EDQUOT, "超出磁盘限额"},       {EBADF, "错误的文件描述符"}, {ELOOP, "符号连接的层数过多"},
      {EXDEV, "无效的跨设备链接"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(utf8(systemReason(error)), text) << error;
}

// glibc's zh_CN words for the rest, where that locale is installed; otherwise its English.
TEST(SystemReason, OtherErrorsAreTheSystemsOwnWords) {
  locale_t chinese = newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "zh_CN.UTF-8", locale_t(nullptr));
  // A number the system has no text for stays readable too.
  const std::pair<int, const char*> cases[] = {{ECONNREFUSED, "Connection refused"},
                                               {100000, "Unknown error 100000"}};
  for (const auto& [error, english] : cases) {
    const std::string reason = utf8(systemReason(error));
    if (chinese == locale_t(nullptr)) {
      EXPECT_EQ(reason, english);
    } else {
      EXPECT_EQ(reason, strerror_l(error, chinese));
      EXPECT_NE(reason, english);
    }
  }
  if (chinese != locale_t(nullptr)) freelocale(chinese);
}

// The process's locale changes nothing: the window's Qt sets it from the environment, whose
// texts would come in its own encoding, not in GBK.
TEST(SystemReason, DoesNotFollowTheProcesssLocale) {
  const int errors[] = {ENOENT, ECONNREFUSED, 100000};
  std::vector<std::string> before;
  for (int error : errors) before.push_back(systemReason(error));
  const char* old = setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  for (const char* locale : {"zh_CN.UTF-8", "C.UTF-8"}) {
    if (setlocale(LC_ALL, locale) == nullptr) continue;
    for (size_t i = 0; i < std::size(errors); ++i)
      EXPECT_EQ(systemReason(errors[i]), before[i]) << locale << " " << errors[i];
  }
  setlocale(LC_ALL, saved.c_str());
}

TEST(SystemReason, TheProgramsOwnReasonsAreChinese) {
  EXPECT_EQ(utf8(badNameReason()), "文件名无法在 GBK 与 UTF-8 之间转换");
  EXPECT_EQ(utf8(notRegularFileReason()), "不是普通文件");
}

}  // namespace
}  // namespace quorvan::platform
