// The music device: one music file at a time, driven by command strings as
// the program's music code sends them, on the shared audio device:
//   open <path>                 load the file; the path names the device
//   status <path> length        reply: the length in milliseconds
//   status <path> mode          reply: "playing" or "stopped"
//   play <path>                 play once from the current position
//   seek <path> to start        stop and go back to the start
//   close <path>                stop and unload
// The result is 0 on success, else one of the error codes below (the reply
// is then empty).
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr int kMciErrUnrecognized = 261;
inline constexpr int kMciErrInvalidDevice = 263;
inline constexpr int kMciErrFileNotFound = 275;
inline constexpr int kMciErrCannotLoad = 266;
inline constexpr int kMciErrNoDevice = 265;

int mciSendString(std::string_view command, std::string& reply);

}  // namespace platform
