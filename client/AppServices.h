// IAppServices: what the framework's dialogs and the skin manager use of the
// application: the game's title, the signer of web addresses, the main
// window and the game's settings file. CGameApp provides them; a dialog or
// the skin manager is handed them when it is made.
#pragma once

#include <cstdint>
#include <string>

class IAppServices {
public:
    virtual ~IAppServices() = default;

    virtual const std::string& GetGameTitle() const = 0;
    // The address with the lobby's signature appended when signFlag asks for it.
    virtual std::string AppendSignedQuery(const std::string& url, int signFlag) = 0;
    // The window id of the main window (0 while there is none).
    virtual std::uint32_t GetMainWindow() const = 0;
    // The game's own ini file.
    virtual std::string GetGameIniPath() const = 0;
};
