#pragma once
// The system's reasons for failed calls, as the messages show them.
#include <string>

namespace quorvan::platform {

// The reason for the error number `error` (GBK), whatever the process's locale: Chinese where
// the system has a Chinese text (glibc's zh_CN words, which the common file errors carry here
// even where that locale is not installed), otherwise the system's English.
std::string systemReason(int error);

// The program's own reasons (GBK): a path that GBK and UTF-8 cannot both hold, and a path
// that is neither a regular file nor a folder where a file was expected.
const std::string& badNameReason();
const std::string& notRegularFileReason();

}  // namespace quorvan::platform
