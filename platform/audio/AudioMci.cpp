/*
 * Turns text commands into SDL_mixer music calls on a single global piece of music. The word
 * before the first space is the verb; the rest holds the path, which must match the opened one
 * byte for byte. While music is loaded, this code holds one use of the shared device, taken in
 * Open and given back in CloseMusic. Opening a file first closes the previous one, even if the new
 * one then fails.
 */
#include "platform/audio/AudioMci.h"

#include <SDL2/SDL_mixer.h>

#include <cmath>

#include "platform/audio/AudioDevice.h"

namespace platform {
namespace {

// The one open music (the platform's device is process-wide).
struct OpenMusic {
    std::string name;
    Mix_Music* music = nullptr;
    bool started = false;  // played since the last open or seek
};
OpenMusic g_music;

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void CloseMusic() {
    if (!g_music.music) return;
    Mix_HaltMusic();
    // Freed before ReleaseAudio, which may shut the mixer down.
    Mix_FreeMusic(g_music.music);
    g_music = {};
    ReleaseAudio();
}

int Open(std::string_view name) {
    CloseMusic();
    const auto path = ResolveAudioPath(name);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return kMciErrFileNotFound;
    if (!AcquireAudio()) return kMciErrNoDevice;
    Mix_Music* music = Mix_LoadMUS(path->c_str());
    if (!music) {
        ReleaseAudio();
        return kMciErrCannotLoad;
    }
    g_music.name = std::string(name);
    g_music.music = music;
    return 0;
}

bool IsOpen(std::string_view name) { return g_music.music && g_music.name == name; }

}  // namespace

int mciSendString(std::string_view command, std::string& reply) {
    reply.clear();
    const auto space = command.find(' ');
    if (space == std::string_view::npos) return kMciErrUnrecognized;
    const std::string_view verb = command.substr(0, space);
    std::string_view rest = command.substr(space + 1);

    if (verb == "open") return Open(rest);
    if (verb == "status") {
        const bool length = EndsWith(rest, " length");
        if (!length && !EndsWith(rest, " mode")) return kMciErrUnrecognized;
        // Cuts the suffix with its leading space, so a path may itself hold spaces: "my song.mp3
        // mode" leaves "my song.mp3".
        rest.remove_suffix(length ? 7 : 5);
        if (!IsOpen(rest)) return kMciErrInvalidDevice;
        if (length) {
            const double seconds = Mix_MusicDuration(g_music.music);
            // SDL_mixer gives seconds, negative on error: 2.5 becomes "2500", an unknown length
            // "0".
            reply = std::to_string(seconds > 0 ? static_cast<long>(std::lround(seconds * 1000)) : 0);
        } else {
            reply = g_music.started && Mix_PlayingMusic() ? "playing" : "stopped";
        }
        return 0;
    }
    if (verb == "seek") {
        if (!EndsWith(rest, " to start")) return kMciErrUnrecognized;
        rest.remove_suffix(9);
        if (!IsOpen(rest)) return kMciErrInvalidDevice;
        Mix_HaltMusic();
        g_music.started = false;
        return 0;
    }
    if (!IsOpen(rest)) return kMciErrInvalidDevice;
    if (verb == "play") {
        // Music that is already sounding is left to run on; once it has ended, play starts it
        // anew.
        if (g_music.started && Mix_PlayingMusic()) return 0;
        if (Mix_PlayMusic(g_music.music, 1) != 0) return kMciErrCannotLoad;
        g_music.started = true;
        return 0;
    }
    if (verb == "close") {
        CloseMusic();
        return 0;
    }
    return kMciErrUnrecognized;
}

}  // namespace platform
