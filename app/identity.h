// The program's names towards the user and the desktop: the title shown, the
// application id (the .desktop file's name, the icon's name and the D-Bus
// name of the running window) and the object path derived from it.
#pragma once

inline constexpr const char* kAppTitle = "QuorvaneMP3格式转换器";

namespace app {

inline constexpr const char* kAppId = "com.quorvane.Quorvane";
inline constexpr const char* kObjectPath = "/com/quorvane/Quorvane";
inline constexpr const char* kProgramName = "quorvane";

}  // namespace app
