#include "platform/reasons.h"

#include <locale.h>

#include <cerrno>
#include <cstring>

#include "platform/gbk.h"

namespace quorvan::platform {
namespace {

// The errors the tool meets with files, in glibc's own zh_CN words (libc.mo of glibc 2.36), so
// that they read the same on a machine without that locale.
struct ChineseReason {
  int error;
  const char* utf8;
};
constexpr ChineseReason kChineseReasons[] = {
    {EPERM, "不允许的操作"},
    {ENOENT, "没有那个文件或目录"},
    {EINTR, "被中断的系统调用"},
    {EIO, "输入/输出错误"},
    {ENXIO, "没有那个设备或地址"},
    {EBADF, "错误的文件描述符"},
    {EAGAIN, "资源暂时不可用"},
    {ENOMEM, "无法分配内存"},
    {EACCES, "权限不够"},
    {EBUSY, "设备或资源忙"},
    {EEXIST, "文件已存在"},
    {EXDEV, "无效的跨设备链接"},
    {ENODEV, "没有那个设备"},
    {ENOTDIR, "不是目录"},
    {EISDIR, "是一个目录"},
    {EINVAL, "无效的参数"},
    {ENFILE, "系统中打开的文件过多"},
    {EMFILE, "打开的文件过多"},
    {ETXTBSY, "文本文件忙"},
    {EFBIG, "文件过大"},
    {ENOSPC, "设备上没有空间"},
    {EROFS, "只读文件系统"},
    {EMLINK, "过多的链接"},
    {EPIPE, "断开的管道"},
    {ENAMETOOLONG, "文件名过长"},
    {ENOTEMPTY, "目录非空"},
    {ELOOP, "符号连接的层数过多"},
    {EOVERFLOW, "对已定义的数据类型来说值过大"},
    {EOPNOTSUPP, "不支持的操作"},
    {ESTALE, "过旧的文件控柄"},
    {EDQUOT, "超出磁盘限额"},
};

// glibc's words in a locale of its own, made once; null where the locale is missing.
locale_t chineseLocale() {
  static const locale_t locale =
      newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "zh_CN.UTF-8", locale_t(nullptr));
  return locale;
}

locale_t plainLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return locale;
}

// The system's English words: never the process's locale (the window's Qt sets it from the
// environment, whose texts would come in its own encoding).
std::string englishReason(int error) {
  if (plainLocale() != locale_t(nullptr)) return strerror_l(error, plainLocale());
  char buffer[256];
  return strerror_r(error, buffer, sizeof buffer);
}

std::string gbkOf(const char* utf8) { return utf8ToGbk(utf8).value_or(std::string()); }

}  // namespace

std::string systemReason(int error) {
  for (const ChineseReason& reason : kChineseReasons) {
    if (reason.error == error) return gbkOf(reason.utf8);
  }
  const std::string english = englishReason(error);
  if (chineseLocale() != locale_t(nullptr)) {
    const char* chinese = strerror_l(error, chineseLocale());
    // Untranslated texts come back as the English; a text GBK cannot hold stays English.
    if (chinese != nullptr && english != chinese) {
      if (auto text = utf8ToGbk(chinese)) return *text;
    }
  }
  return english;
}

const std::string& badNameReason() {
  static const std::string reason = gbkOf("文件名无法在 GBK 与 UTF-8 之间转换");
  return reason;
}

const std::string& notRegularFileReason() {
  static const std::string reason = gbkOf("不是普通文件");
  return reason;
}

}  // namespace quorvan::platform
