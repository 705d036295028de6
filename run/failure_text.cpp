#include "run/failure_text.h"

#include <cerrno>
#include <cstring>

namespace run {
namespace {

struct SystemError {
  int code;
  const char* name;
};

// The errors a user can meet and mend: the file, the folder, the disk.
constexpr SystemError kSystemErrors[] = {
    {ENOENT, "文件不存在"},
    {EACCES, "没有访问权限"},
    {EPERM, "操作不被允许"},
    {ENOSPC, "磁盘空间不足"},
    {EDQUOT, "超出磁盘配额"},
    {EROFS, "文件系统是只读的"},
    {EISDIR, "这是一个文件夹"},
    {ENOTDIR, "路径中有一项不是文件夹"},
    {ENAMETOOLONG, "文件名太长"},
    {EFBIG, "文件太大"},
    {EIO, "读写错误"},
    {EMFILE, "打开的文件太多"},
    {ENOMEM, "内存不足"},
};

}  // namespace

std::string FailureReason(const std::string& engineText) {
  // FFmpeg words a system error as the C library does (av_strerror), in
  // this process's language: compare with the library's text.
  for (const SystemError& e : kSystemErrors) {
    const std::string system = std::strerror(e.code);
    if (!system.empty() && engineText.find(system) != std::string::npos)
      return std::string(e.name) + "：" + engineText;
  }
  return engineText;
}

std::string FailureMessage(const std::string& inputPath, const std::string& engineText) {
  return "文件“" + inputPath + "”转换失败：\n" + FailureReason(engineText);
}

}  // namespace run
