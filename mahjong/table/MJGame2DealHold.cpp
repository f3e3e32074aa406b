// Moves heard while the deal is still shown. The dice, the deal and the
// flower show take a few seconds on screen, and the server does not wait for
// them: the robots may draw, discard and end count-downs meanwhile. Handled
// at once, those moves would run against a hand the deal has not finished
// (the deal marks every dealt place again, the sort after it takes in a tile
// drawn meanwhile, a count-down ended before the clock runs is lost and the
// hand stands still). They are kept and handed back to the door of the
// notifications (OnTableNotify) in order once the deal is done, as if the
// server had waited. A table that starts its hands by itself may begin the
// next hand before a slow client has shown the last deal: the last hand's
// end, if kept, is handled then (EndHeldHand), so that its result shows.
#include <algorithm>
#include <string>
#include <utility>

#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"

int CMJGame2::HoldDuringDeal(std::uint32_t code, MJBody body) {
    if (!m_bDealShowing) return 0;
    m_heldNotes.emplace_back(code, std::vector<std::uint8_t>(body.begin(), body.end()));
    Host().WriteLog("notification " + std::to_string(code) + " kept until the deal on screen ends");
    return 1;
}

void CMJGame2::ReleaseDealHold() {
    m_bDealShowing = 0;
    // A kept hand end or a new deal may clear the list while it is worked
    // through, so it is taken out first.
    auto notes = std::exchange(m_heldNotes, {});
    for (const auto& [code, body] : notes) {
        if (m_bDealShowing) {
            DropNote(code, "kept for a deal that started again");
            continue;
        }
        OnTableNotify(code, body);
    }
}

void CMJGame2::DropDealHold() {
    m_bDealShowing = 0;
    for (const auto& [code, body] : m_heldNotes) DropNote(code, "kept for a deal the table no longer shows");
    m_heldNotes.clear();
}

void CMJGame2::EndHeldHand() {
    const auto end = std::find_if(m_heldNotes.begin(), m_heldNotes.end(),
                                  [](const auto& note) { return note.first == MJN_HAND_RESULT; });
    if (end == m_heldNotes.end()) return;
    const std::vector<std::uint8_t> record = std::move(end->second);
    m_heldNotes.erase(end);
    DropDealHold();
    OnHandEnd(record);
}
