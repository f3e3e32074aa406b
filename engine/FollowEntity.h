// ENTITY_FOLLOW: draws another entity's display entry at its own geometry.
// It holds the followed entity's handle, plane and id; a followed entity
// that has gone draws nothing.
#pragma once

#include "engine/EngineEntity.h"

class CFollowEntity : public CEngineEntity {
public:
    CFollowEntity();
    // Refuses a null target and a target that is itself a follower. With
    // `copy` the follower takes the target's size, angle and alpha.
    void Attach(CEngineEntity* target, bool copy);
    const FOLLOWDATA* Block() const;
};
