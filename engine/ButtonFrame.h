// A bar of button slots drawn from a three-piece frame picture (left end,
// right end, and one middle piece per slot). Buttons put into slots follow
// the bar; with bar flag 1 the bar fades in when the pointer enters it and
// out (its buttons disabled) when the pointer leaves.
//
// Buttons are held by control id and looked up on every use, so a button
// deleted elsewhere only empties its slot. The bar owns its pieces and the
// buttons linked to it; a button taken out of its slot, or left over by a
// Resize in any mode but 1, is unlinked and stays alive.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/EngineControl.h"

// Bar flags.
inline constexpr std::uint32_t BARFLAG_FADE = 0x1;             // fade with the pointer
inline constexpr std::uint32_t BARFLAG_REFRESH_ENABLES = 0x2;  // a refresh enables all buttons

struct BUTTONFRAME : public CEngineControl {
public:
    // Left end, right end, middle.
    using FramePictures = std::array<PICTUREFRAME, 3>;

    struct SLOT {
        int x = 0;  // offset from the bar centre
        int y = 0;
        int nWantWidth = 0;  // 0: keep the button's size
        int nWantHeight = 0;
        std::uint32_t nControl = 0;
    };

    ~BUTTONFRAME() override;
    void ReleaseData() override;
    void Destroy() override;
    int OnMessage(ENGINEMSG* msg) override;
    void ResetDefaults() override {}

    // Creates the bar entity (hidden, on the control plane), binds it and
    // allocates the slots; builds the pieces when pictures are given.
    int Create(int slots, const FramePictures* pictures, std::uint32_t flags);
    using CEngineControl::SetMessage;
    // The bar control's slot message; 0 before Create.
    int SetMessage(std::uint32_t slot, std::uint32_t code, std::uint32_t target);
    void AddFlags(std::uint32_t bits) { m_nFlags |= bits; }

    // Sizes the bar from the pictures, makes the pieces and lays them out.
    virtual void Build();
    // Places the pieces from the bar's left edge and takes the slot offsets
    // from the middle pieces.
    virtual void Layout();
    // Moves every live button to its slot; the number of buttons.
    virtual int Reposition();
    // Puts the button into the slot; the previous occupant (which stays
    // linked to the bar), the button itself when it is already there, null
    // for an empty slot or an index out of range.
    virtual CONTROLREC* OnButton(int index, CONTROLREC* button);
    // Takes the button out of the slot, unlinked; null for an empty slot.
    virtual CONTROLREC* OffButton(int index);

    CONTROLREC* GetButton(int index);
    // -1 when nothing changes; otherwise the number of buttons that found no
    // slot, whose controls mode 1 deletes and any other mode leaves alive.
    int Resize(int slots, const FramePictures* pictures, int mode);
    int GetWidth() const;
    int GetHeight() const;
    void EnableAll(bool on);

    int GetSlotCount() const { return int(m_slots.size()); }
    const SLOT& Slot(int index) const { return m_slots[std::size_t(index)]; }
    void SetSlotSize(int index, int width, int height);
    CEngineEntity* GetBar() const;
    std::uint32_t GetPiece(int index) const { return m_pieces[std::size_t(index)]; }
    bool IsOpen() const { return m_bOpen; }
    bool IsCreated() const { return m_bCreated; }

private:
    bool InRange(int index, const char* error) const;
    CONTROLREC* SlotControl(const SLOT& slot) const;
    void DestroyPieces();
    void FadeIn();
    void FadeOut();

    std::uint32_t m_nBar = 0;
    std::vector<SLOT> m_slots;
    std::vector<std::uint32_t> m_pieces;  // left, right, then one per slot
    bool m_bCreated = false;
    std::uint32_t m_nFlags = 0;
    FramePictures m_pictures{};
    bool m_bHasPictures = false;
    bool m_bOpen = false;
};
