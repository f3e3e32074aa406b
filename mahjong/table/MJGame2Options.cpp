// CMJGame2's table sounds, and the system buttons that change the table's
// look and sound: music on and off, the next skin style, and the screenshot
// (the application captures and saves it). A style change loads the style's
// pictures under the names the table's objects already use; every picture
// object is then given the new picture of its name, and the whole table is
// framed afresh.

#include <cstddef>

#include "engine/KindData.h"
#include "engine/ResourceManager.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"
#include "platform/audio/AudioPlaySound.h"

namespace {

constexpr std::string_view kMusicFile = "default.mp3";

}  // namespace

void CMJGame2::PlayTableSound(int sound, int flags) {
    if (Host().IsSilent()) return;
    (void)platform::PlaySound(sound, std::uint32_t(flags));
}

void CMJGame2::ToggleMusic() {
    CSoundManager& sound = GetSoundManager();
    if (sound.IsMusicOpen() && sound.IsMusicPlaying()) {
        sound.CloseMusic();
        m_nMusic = 0;
        return;
    }
    sound.SetSoundDir(GetSoundPath(m_strStyle));
    sound.OpenMusic(kMusicFile);
    sound.PlayMusic();
    m_nMusic = 1;
}

void CMJGame2::NextSkinStyle() {
    const int count = int(m_strStyles.size());
    int next = -1;
    for (int k = 1; k <= count && next < 0; ++k) {
        const int i = (m_nStyleIndex + k) % count;
        const std::string& name = m_strStyles[std::size_t(i)];
        if (!name.empty() && name != m_strStyle) next = i;
    }
    if (next < 0) return;
    m_nStyleIndex = next;
    LoadTableGraphics(m_strStyles[std::size_t(next)]);
    RefreshPictureObjects();
    ReleaseAllBindings();
    RefreshTable(MJ_REFRESH_ALL);
    // The new cloth lies under the whole table, not only where a picture
    // moved.
    InvalidateTable();
}

void CMJGame2::RefreshPictureObjects() {
    ResourceManager& resources = GetResourceManager();
    for (const auto& [id, entity] : GetSystemObject().Entities()) {
        auto* picture = dynamic_cast<CFrameAnimEntity*>(entity.get());
        const FRAMEPICDATA* block = picture ? picture->Block() : nullptr;
        if (!block || !block->nPictureKey || block->pPicture == resources.GetPicture(block->nPictureKey)) continue;
        const FRAMEPICDATA was = *block;
        picture->Setup(was.nPictureKey, was.x, was.y, was.width, was.height, was.nBackColor);
        if (was.nFrame) picture->SetFrame(was.nFrame);
        picture->Redraw();
    }
}

void CMJGame2::SaveScreenshot() { Host().SaveScreenshot(); }
