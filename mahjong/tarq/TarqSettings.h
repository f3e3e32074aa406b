// The product's own settings, section GAMESET of the game's ini file: read
// at start, written back at a normal exit. Writing changes only these three
// keys; every other key, section and comment of the file stays as it was.
#pragma once

#include <filesystem>

struct TarqSettings {
    int nQuickCatch = 1;       // "QuickCatch": quick drawing, sent with the enter-game request
    int nSilence = 0;          // "Silence": no sounds or voices
    int nRejectKanPaiAsk = 0;  // "RejectKanPaiAsk": refuse requests to see my tiles

    static TarqSettings Read(const std::filesystem::path& iniFile);
    // False when the file cannot be written.
    [[nodiscard]] bool Write(const std::filesystem::path& iniFile) const;
};
