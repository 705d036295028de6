/*
 * Checks that FailureReason puts a Chinese name before a known system error text, whether the text
 * stands alone or follows a quoted path as FFmpeg writes it, and leaves any other text as it is.
 * It also checks that FailureMessage names the input file first.
 */
#include "run/failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using run::FailureMessage;
using run::FailureReason;

TEST(FailureText, CommonSystemErrorsReadInChineseWithTheSystemsTextAfter) {
  const struct {
    int code;
    const char* name;
  } cases[] = {{ENOENT, "文件不存在"},      {EACCES, "没有访问权限"}, {ENOSPC, "磁盘空间不足"},
               {EROFS, "文件系统是只读的"}, {EISDIR, "这是一个文件夹"}, {ENAMETOOLONG, "文件名太长"}};
  for (const auto& c : cases) {
    // The expected text comes from strerror at run time, so the test holds under whatever wording
    // the C library uses.
    const std::string system = std::strerror(c.code);
    EXPECT_EQ(FailureReason(system), std::string(c.name) + "：" + system);
    // As FFmpeg words a failed open of the output, with the path first.
    const std::string withPath = "\"/out/a.mp3\": " + system;
    EXPECT_EQ(FailureReason(withPath), std::string(c.name) + "：" + withPath);
  }
  // Any other text stays as the engine gave it.
  EXPECT_EQ(FailureReason("Incorrect frame size"), "Incorrect frame size");
  // An empty reason stays empty.
  EXPECT_EQ(FailureReason(""), "");
}

TEST(FailureText, TheWarningNamesTheInputFileFirst) {
  EXPECT_EQ(FailureMessage("/in/clip.mp4", std::strerror(ENOENT)),
            std::string("文件“/in/clip.mp4”转换失败：\n文件不存在：") + std::strerror(ENOENT));
  EXPECT_EQ(FailureMessage("/in/clip.mp4", "Incorrect frame size"),
            "文件“/in/clip.mp4”转换失败：\nIncorrect frame size");
}
