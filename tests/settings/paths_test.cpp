/*
 * Tests where settings::AppPaths places option.ini, the settings folder, the default output folder
 * and the prompt sound, and how settings::ConfigHome reads XDG_CONFIG_HOME. An uninstalled copy
 * keeps option.ini beside the program. An installed copy (a bin folder with a share folder beside
 * it) uses the configuration folder, which is created for the first write. An existing option.ini
 * beside the program wins in either case. A read-only program folder sends the settings to the
 * configuration folder, which is checked in a child process acting as an unprivileged user.
 */
#include "settings/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test, as it was afterwards.
class ScopedEnv {
 public:
  // Saves any old value first. A null value unsets the variable, any other value is set with
  // overwrite.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Restores the saved value, or unsets the variable if it had none. name_ is kept as a pointer,
  // so the name must outlive the object; the callers pass literals.
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// An installed copy: <prefix>/bin with <prefix>/share/quorvane beside it.
fs::path Install(const TempDir& dir) {
  // The installed layout: a bin folder, and a share folder with sounds beside it. Only the bin
  // path is returned.
  fs::create_directories(dir / "usr/bin");
  fs::create_directories(dir / "usr/share/quorvane/sounds");
  return dir / "usr/bin";
}

}  // namespace

TEST(SettingsPlace, AWritableFolderOfAnUninstalledCopyKeepsOptionIniBesideTheProgram) {
  TempDir dir;
  fs::create_directories(dir / "build");
  // Under takes the program folder and the home folder; the program folder here is writable and
  // holds no option.ini.
  const auto p = settings::AppPaths::Under(dir / "build", dir / "home");
  EXPECT_EQ(p.settingsFolder, dir / "build");
  EXPECT_EQ(p.iniFile, dir / "build" / "option.ini");
  EXPECT_FALSE(fs::exists(dir / "home" / ".config"));  // nothing made where it is not used
  // The default output folder is built under the home folder whichever place the settings use.
  EXPECT_EQ(p.defaultOutputFolder, (dir / "home" / "Quorvane视频软件" / "输出").string());
}

TEST(SettingsPlace, AnInstalledCopyKeepsItsSettingsInTheConfigurationFolder) {
  TempDir dir;
  const fs::path bin = Install(dir);
  // For takes the program folder, the home folder and the configuration home; the settings go to a
  // subfolder of the last.
  const auto p = settings::AppPaths::For(bin, dir / "home", dir / "config");
  EXPECT_EQ(p.settingsFolder, dir / "config" / "quorvane");
  EXPECT_EQ(p.iniFile, dir / "config" / "quorvane" / "option.ini");
  EXPECT_TRUE(fs::is_directory(dir / "config" / "quorvane"));  // ready for the first write
  EXPECT_FALSE(fs::exists(bin / "option.ini"));
}

TEST(SettingsPlace, AnOptionIniBesideTheProgramIsUsedEvenInAnInstalledCopy) {
  TempDir dir;
  const fs::path bin = Install(dir);
  dir.Write("usr/bin/option.ini", "[Skin]\nSetSkin=3\n");
  const auto p = settings::AppPaths::For(bin, dir / "home", dir / "config");
  EXPECT_EQ(p.iniFile, bin / "option.ini");
  // The configuration subfolder is not created when option.ini is found beside the program.
  EXPECT_FALSE(fs::exists(dir / "config" / "quorvane"));
}

TEST(SettingsPlace, TheConfigurationFolderFollowsXdgConfigHomeWhenItIsAbsolute) {
  const struct {
    const char* value;
    fs::path expected;
  } cases[] = {
      {"/somewhere/config", "/somewhere/config"},
      {"relative/config", "/home/u/.config"},  // not absolute, so XDG says ignore it
      {"", "/home/u/.config"},
      {nullptr, "/home/u/.config"},
  };
  // The ScopedEnv lives for one iteration only, so each case starts from the original environment.
  for (const auto& c : cases) {
    ScopedEnv env("XDG_CONFIG_HOME", c.value);
    EXPECT_EQ(settings::ConfigHome("/home/u"), c.expected) << (c.value ? c.value : "(unset)");
  }
}

TEST(SettingsPlace, ThePromptSoundBesideTheProgramComesBeforeTheInstalledOne) {
  TempDir dir;
  const fs::path bin = Install(dir);
  dir.Write("usr/share/quorvane/sounds/ring001.wav", "RIFF");
  // With only the installed sound present, that one is found.
  EXPECT_EQ(settings::AppPaths::For(bin, dir / "home", dir / "config").soundFile,
            dir / "usr/share/quorvane/sounds/ring001.wav");
  dir.Write("usr/bin/sounds/ring001.wav", "RIFF");
  // Once a copy exists in the program's sounds folder, it takes precedence.
  EXPECT_EQ(settings::AppPaths::For(bin, dir / "home", dir / "config").soundFile,
            bin / "sounds" / "ring001.wav");
}

// A read-only folder only stops a user who is not root: as root the check
// runs in a child process that has become the user "nobody".
TEST(SettingsPlace, AReadOnlyProgramFolderSendsTheSettingsToTheConfigurationFolder) {
  TempDir dir;
  fs::create_directories(dir / "portable");
  fs::create_directories(dir / "config");
  const passwd* nobody = getpwnam("nobody");
  // Dropping to nobody needs that user; without it, a root run cannot test the read-only folder.
  if (geteuid() == 0 && !nobody) GTEST_SKIP() << "running as root and there is no user nobody to become";
  if (geteuid() == 0) {
    // Gives nobody the temporary folders, so the child can go through them and write into config.
    for (const fs::path& p : {dir.path(), dir / "portable", dir / "config"})
      ASSERT_EQ(chown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  // 0555 lets everyone read and enter the program folder but not write to it.
  ASSERT_EQ(chmod((dir / "portable").c_str(), 0555), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is set before the user, because after setuid the process may no longer change its
    // group. Exit code 3 tells the parent to skip.
    if (geteuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(3);
    const auto p = settings::AppPaths::For(dir / "portable", dir / "home", dir / "config");
    const bool right = p.iniFile == dir / "config" / "quorvane" / "option.ini" &&
                       fs::is_directory(dir / "config" / "quorvane");
    // _exit ends the child without running the test framework's exit handlers and destructors,
    // which belong to the parent.
    _exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Exit code 3 means the child could not drop to nobody, so the result says nothing.
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "could not become the user nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "option.ini was not placed in the configuration folder";
}
