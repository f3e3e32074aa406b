// What the seat model, the game information and the seat plates ask of the
// application around them. The framework's application class implements it
// and hands itself to the three objects it embeds; tests pass a fake.
#pragma once

#include <string>
#include <vector>

class CGameInfo;

// A bitmap handed out by the skin module by name; it stays the skin
// module's, the holder never frees it. Null when the skin has no such bitmap.
using SkinBitmapHandle = const void*;

class CSeatHost {
public:
    virtual ~CSeatHost() = default;

    // The local player's chair (the chair of the player he watches when he
    // only looks on).
    virtual int GetChairNo() = 0;
    // From the seat record of a chair: user id, voice set (0 or 1) and the
    // name shown (GBK). A chair without a record gives 0, 0 and "".
    virtual int GetSeatUserID(int chair) = 0;
    virtual int GetSeatVoiceSet(int chair) = 0;
    virtual std::string GetSeatName(int chair) = 0;

    // The program folder, with a closing separator.
    virtual std::string GetExeDir() = 0;
    // The sub-folders of the program's sound folder whose names begin with
    // '0' (list 0) and with '1' (list 1).
    virtual void ListVoiceFolders(std::vector<std::string>& list0, std::vector<std::string>& list1) = 0;

    // Screen size in pixels, read afresh on every call; small is a height
    // below 601.
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    virtual bool IsSmallScreen() = 0;
    // Size of the main window's table pane.
    virtual int GetTableViewWidth() = 0;
    virtual int GetTableViewHeight() = 0;

    virtual void PlaySound(int soundId, int flags) = 0;
    virtual SkinBitmapHandle GetSkinBitmap(const std::string& name) = 0;
    // The application's game information.
    virtual CGameInfo* GetGameInfo() = 0;
    // The game redraws the name plate of a side from its record.
    virtual void DrawNamePlate(int side) = 0;
};
