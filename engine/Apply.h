// The records of the engine's animation requests ("applies"): the 22-word
// parameter block that builders fill and step functions read, and the
// scheduler's record of one apply.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/EngineObject.h"

class CEngineEntity;
class CEngineSystem;

// The parameter block. Words 0-16 and 18 are 32-bit integers under their
// indices; word 17 (owned data) and words 19-21 (the completion message:
// code, data, target) are pointer-sized and named.
//   0 time of the last step    1 wait, limit or elapsed time   2 start time
//   3 step interval            4, 5 target x, y (-100 unset)    6 steps/started
//   7-10 builder words         11-16 0                          18 word 17 owned
struct APPLYPARAM {
    std::int32_t nWord[17] = {};
    EngineData ownedData;     // word 17
    std::int32_t bOwned = 0;  // word 18
    ENGINEMSG msg;            // words 19-21

    std::int32_t& operator[](int i) { return i == 18 ? bOwned : nWord[i]; }
    std::int32_t operator[](int i) const { return i == 18 ? bOwned : nWord[i]; }
    std::uint32_t Time(int i) const { return std::uint32_t(nWord[i]); }
    void SetTime(int i, std::uint32_t t) { nWord[i] = std::int32_t(t); }
};

// Step function: (entity or null, parameters, system, now) -> nonzero when
// finished.
using ApplyCallback = std::function<int(CEngineEntity*, APPLYPARAM&, CEngineSystem&, std::uint32_t)>;

// Apply flags.
inline constexpr std::uint32_t APPLY_DESTROY = 0x1;  // destroy the entity at the end
inline constexpr std::uint32_t APPLY_HEAD = 0x10;    // first apply of its channel

// Command types (command records: id 0, the type in the flags).
inline constexpr std::uint32_t APPLYCMD_GROUP_SELECT = 1;
inline constexpr std::uint32_t APPLYCMD_GROUP_OPEN = 2;
inline constexpr std::uint32_t APPLYCMD_GROUP_CLOSE = 4;
inline constexpr std::uint32_t APPLYCMD_GROUP_RELEASE = 8;
inline constexpr std::uint32_t APPLYCMD_RELEASE_CHANNEL = 16;
inline constexpr std::uint32_t APPLYCMD_RELEASE_ENTITY = 64;
inline constexpr std::uint32_t APPLYCMD_CANCEL = 256;
inline constexpr std::uint32_t APPLYCMD_CANCEL_ENTITY = 512;
inline constexpr std::uint32_t APPLYCMD_PAUSE_ENTITY = 4096;
inline constexpr std::uint32_t APPLYCMD_PAUSE = 8192;

struct APPLYREC {
    std::uint32_t nId = 0;  // 0: cancelled, or a command record
    std::uint32_t nFlags = 0;
    APPLYPARAM param;
    // The entity acted on, by id: it is looked up at every step, and an
    // entity that has gone makes the apply count as cancelled.
    std::uint32_t nEntityId = 0;
    ApplyCallback callback;
    std::uint32_t nChannel = 0;
    std::uint32_t nGroup = 0;
    std::int32_t nHold = 0;
    std::int32_t bWaiting = 0;
    std::int32_t nLevel = 0;
    std::uint32_t nSuccessor = 0;
};
