// Entities: geometry, dirty versus state-only redraw, follow flags, links.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/core/FakeEngineHost.h"

namespace enginetest {
namespace {

using EntityTest = EngineFixture;

// Each side is halved as (n + 1) / 2 in integers: 10 by 6 gives 5 and 3, a diagonal of 5.83, and
// adding 0.5 before cutting gives 6. A zero side is a case of its own and gives 0, where the
// formula alone would give 3.
TEST_F(EntityTest, RadiusUsesIntegerHalves) {
    EXPECT_EQ(Plain(0, 0, 10, 6, -1)->Geometry().radius, 6);
    EXPECT_EQ(Plain(0, 0, 0, 6, -1)->Geometry().radius, 0);
    EXPECT_EQ(Plain(0, 0, 7, 7, -1)->Geometry().radius, 6);  // halves 4, 4: 5.66 + 0.5
}

TEST_F(EntityTest, StateChangesRedrawOnlyTheStateAndGeometryChangesTheWhole) {
    CEngineEntity* e = Plain(50, 50);
    // Alpha and showing are state, not geometry, so they do not mark the entity dirty. The calls
    // after the first check ask for changes that change nothing, and those must not mark it
    // either, or the next redraw would send the whole geometry again.
    e->SetAlpha(0.5);
    e->Hide();
    e->Show();
    EXPECT_FALSE(e->IsDirty());
    e->Scale(1.0, 1.0);
    e->MoveBy(0, 0);
    e->RotateBy(0.0);
    e->SetLayer(e->GetLayer());
    EXPECT_FALSE(e->IsDirty());
    // A state-only redraw leaves the plane's copy of the geometry alone.
    e->Redraw();
    EXPECT_DOUBLE_EQ(Entry(e)->alpha, 0.5);
    EXPECT_EQ(Entry(e)->live.x, 50);

    e->MoveBy(5, 0);
    EXPECT_TRUE(e->IsDirty());
    EXPECT_EQ(Entry(e)->live.x, 50);  // nothing reaches the plane before the redraw
    e->Redraw();
    EXPECT_FALSE(e->IsDirty());
    EXPECT_EQ(Entry(e)->live.x, 55);
    e->Scale(2.0, 0.5);
    e->Redraw();
    EXPECT_EQ(Entry(e)->live.width, 20);
    EXPECT_EQ(Entry(e)->live.height, 5);
    EXPECT_EQ(Entry(e)->live.radius, HalfDiagonal(20, 5));
    // Changes made before attaching reach the plane whole, radius included.
    CEngineEntity* early = Plain(30, 30, 8, 6, -1);
    early->Scale(2.0, 2.0);
    early->AttachToPlane(&system->GetDisplay(), 2);
    EXPECT_FALSE(early->IsDirty());
    EXPECT_EQ(Entry(early)->live.radius, HalfDiagonal(16, 12));
    // A detached entity changes its fields, and its redraw does nothing.
    CEngineEntity* loose = Plain(0, 0, 10, 10, -1);
    loose->MoveBy(1, 1);
    EXPECT_EQ(loose->Redraw(), 0u);
}

// What a change of the parent does to a child linked with one flag.
TEST_F(EntityTest, FollowFlagTable) {
    struct Row {
        const char* change;
        std::uint32_t flag;
    } rows[] = {{"move", FOLLOW_MOVE},   {"rotate", FOLLOW_ROTATE}, {"show", FOLLOW_SHOW},
                {"alpha", FOLLOW_ALPHA}, {"hit", FOLLOW_HITTEST},   {"size", FOLLOW_SIZE},
                {"clip", FOLLOW_CLIP},   {"layer", FOLLOW_LAYER},   {"redraw", FOLLOW_REDRAW}};
    // Nine changes against nine links, 81 fresh pairs. Each expectation compares the effect with
    // whether it is due, so a change that leaks through another flag fails as surely as one that
    // does not arrive.
    for (const Row& change : rows) {
        for (const Row& link : rows) {
            SCOPED_TRACE(std::string(change.change) + " over a link of " + link.change);
            CEngineEntity* p = Plain(100, 100);
            CEngineEntity* c = Plain(110, 100);
            ASSERT_EQ(p->LinkChild(c, link.flag), 1u);
            c->Redraw();
            std::string what = change.change;
            bool follows = change.flag == link.flag;
            if (what == "move") p->MoveBy(3, 4);
            if (what == "rotate") p->RotateBy(90.0);
            if (what == "show") p->Hide();
            if (what == "alpha") p->SetAlpha(0.25);
            // SetVisible writes the hit-testable word that GetHitTestable reads; Hide and Show are
            // what change visibility.
            if (what == "hit") p->SetVisible(1);
            if (what == "size") p->ResizeBy(2, 3);
            if (what == "clip") p->SetClip(RECT{1, 2, 3, 4});
            if (what == "layer") p->LayerBy(5);
            if (what == "redraw") {
                // The child's move waits for a redraw, so the plane shows 111 only if the parent's
                // redraw is passed on. The test has moved the child itself, hence the continue
                // past the checks of the other fields.
                c->MoveBy(1, 0);
                p->Redraw();
                EXPECT_EQ(Entry(c)->live.x == 111, follows);
                continue;
            }
            EXPECT_EQ(c->GetX() == 113 && c->GetY() == 104, what == "move" && follows);
            EXPECT_EQ(c->GetAngle() == 90.0, what == "rotate" && follows);
            EXPECT_EQ(c->IsShown() == 0, what == "show" && follows);
            EXPECT_EQ(c->GetAlpha() == 0.25, what == "alpha" && follows);
            EXPECT_EQ(c->GetHitTestable() == 1, what == "hit" && follows);
            EXPECT_EQ(c->GetWidth() == 12, what == "size" && follows);
            EXPECT_EQ((c->Geometry().flags & GEOM_CLIP) != 0, what == "clip" && follows);
            EXPECT_EQ(c->GetLayer() == 6, what == "layer" && follows);
        }
    }
}

TEST_F(EntityTest, ARigidGroupTurnsAboutTheParentsCentre) {
    CEngineEntity* p = Plain(100, 100);
    CEngineEntity* c = Plain(110, 100);
    CEngineEntity* g = Plain(120, 100);
    p->LinkChild(c, FOLLOW_ROTATE);
    c->LinkChild(g, FOLLOW_ROTATE | FOLLOW_MOVE);
    // The turn takes c from 10 right of p to 10 above it, a move of (-10, -10). g follows that
    // move from (120, 100) to (110, 90), then turns about c at (100, 90) and ends at (100, 80).
    p->RotateBy(90.0);
    EXPECT_EQ(c->GetX(), 100);
    EXPECT_EQ(c->GetY(), 90);
    EXPECT_DOUBLE_EQ(c->GetAngle(), 90.0);
    // The grandchild moved with its parent's move, then turned about it.
    EXPECT_EQ(g->GetX(), 100);
    EXPECT_EQ(g->GetY(), 80);
    p->RotateTo(0.0);
    EXPECT_EQ(c->GetX(), 110);
    EXPECT_EQ(c->GetY(), 100);
    double x = 110, y = 100;
    RotatePoint(x, y, 100, 100, 90.0, 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 110);
}

TEST_F(EntityTest, TheGuardSkipsAChildWhoseHandleNamesAnotherEntity) {
    CEngineEntity* p = Plain(100, 100, 10, 10, 2);
    CEngineEntity* c = Plain(10, 10, 10, 10, 3);
    // On the parent's plane the child's handle belongs to somebody else.
    ASSERT_EQ(system->GetDisplay().GetEntityId(2, c->GetHandle()), p->GetId());
    EXPECT_EQ(p->LinkChild(c, FOLLOW_MOVE | FOLLOW_GUARD), 0u);  // refused at link time
    CEngineEntity* d = Plain(10, 10, 10, 10, 2);
    ASSERT_EQ(p->LinkChild(d, FOLLOW_MOVE | FOLLOW_GUARD), 1u);
    p->MoveBy(1, 0);
    EXPECT_EQ(d->GetX(), 11);
    // The child leaves the plane and comes back under a new handle: the
    // link's handle no longer names it.
    d->DetachFromPlane();
    d->AttachToPlane(&system->GetDisplay(), 2);
    p->MoveBy(1, 0);
    EXPECT_EQ(d->GetX(), 11);
}

TEST_F(EntityTest, HideRememberedShowsOnlyWhatTheParentHid) {
    CEngineEntity* p = Plain();
    CEngineEntity* shown = Plain();
    CEngineEntity* hidden = Plain();
    hidden->Hide();
    p->LinkChild(shown, FOLLOW_HIDE_REMEMBER);
    p->LinkChild(hidden, FOLLOW_HIDE_REMEMBER);
    p->Hide();
    EXPECT_EQ(shown->IsShown(), 0);
    // The parent marks the links of the children it really hid. The second child was hidden
    // already, so its link stays unmarked and the later Show passes it by; the first child's mark
    // is used and then cleared.
    EXPECT_EQ(p->GetLinks()[0].nFlags & FOLLOW_HIDDEN_BY_PARENT, FOLLOW_HIDDEN_BY_PARENT);
    EXPECT_EQ(p->GetLinks()[1].nFlags & FOLLOW_HIDDEN_BY_PARENT, 0u);
    p->Show();
    EXPECT_EQ(shown->IsShown(), 1);
    EXPECT_EQ(hidden->IsShown(), 0);
    EXPECT_EQ(p->GetLinks()[0].nFlags & FOLLOW_HIDDEN_BY_PARENT, 0u);
}

TEST_F(EntityTest, LinksMoveBetweenParentsKeepOrderAndGrowByTen) {
    CEngineEntity* a = Plain();
    CEngineEntity* b = Plain();
    std::vector<CEngineEntity*> kids;
    for (int i = 0; i < 11; ++i) {
        kids.push_back(Plain());
        EXPECT_EQ(a->LinkChild(kids.back(), 0), std::uint32_t(i + 1));
        EXPECT_EQ(a->GetLinkCapacity(), i < 10 ? 10u : 20u);
    }
    // Link and unlink return the number of links the parent then has, and 0 when they refuse.
    // Removing the fourth of eleven leaves ten and closes the gap, so later children move up by
    // one. Linking a child to b also takes it out of a.
    EXPECT_EQ(a->UnlinkChild(kids[3]->GetId()), 10u);
    EXPECT_EQ(a->GetChild(3), kids[4]);
    EXPECT_EQ(kids[3]->GetParent(), nullptr);
    EXPECT_EQ(a->UnlinkChild(kids[3]->GetId()), 0u);
    EXPECT_EQ(b->LinkChild(kids[0], 0), 1u);
    EXPECT_EQ(kids[0]->GetParent(), b);
    EXPECT_EQ(a->GetChild(0), kids[1]);
    EXPECT_EQ(a->GetChild(99), nullptr);
    EXPECT_EQ(a->LinkChild(nullptr, 0), 0u);
}

TEST_F(EntityTest, ALinkThatWouldCloseACycleIsRefusedAndLogged) {
    CEngineEntity* a = Plain();
    CEngineEntity* b = Plain();
    CEngineEntity* c = Plain();
    a->LinkChild(b, FOLLOW_MOVE);
    b->LinkChild(c, FOLLOW_MOVE);
    // a already leads through b to c, so a link back would close the ring. A change is passed on
    // from link to link, which is why the ring has to be refused at link time.
    EXPECT_EQ(c->LinkChild(a, FOLLOW_MOVE), 0u);
    EXPECT_EQ(a->LinkChild(a, FOLLOW_MOVE), 0u);
    EXPECT_TRUE(host.Logged("添加子实体错误，子体是父体自身或其上级"));
    a->MoveBy(1, 1);  // would recurse without end with a cycle
    EXPECT_EQ(c->GetX(), 51);
}

TEST_F(EntityTest, SegmentIntersectTable) {
    // 1 means a real crossing, whose point is written to x and y; 2 means the segments touch or
    // overlap; 0 means they do not meet. In the last row the lines meet at (10, 10), but the
    // second segment stops at x 11.
    struct Row {
        double x1, y1, x2, y2, x3, y3, x4, y4;
        int result;
    } rows[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, 1},  // cross
        {0, 0, 10, 0, 5, 0, 5, 10, 2},    // an end on the other segment
        {0, 0, 10, 0, 5, 0, 15, 0, 2},    // collinear overlap
        {0, 0, 10, 0, 11, 0, 15, 0, 0},   // collinear apart
        {0, 0, 10, 0, 0, 1, 10, 1, 0},    // parallel
        {0, 0, 10, 10, 20, 0, 11, 9, 0},  // would cross beyond the ends
    };
    for (const Row& r : rows) {
        double x = -1, y = -1;
        EXPECT_EQ(SegmentIntersect(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4, &x, &y), r.result);
        if (r.result == 1) {
            EXPECT_DOUBLE_EQ(x, 5.0);
            EXPECT_DOUBLE_EQ(y, 5.0);
        }
    }
}

TEST_F(EntityTest, PointInTurnedBoxTable) {
    struct Row {
        int width, height;
        double angle;
        int x, y;
        bool inside;
    } rows[] = {
        {10, 10, 0, 104, 104, true},  {10, 10, 0, 105, 104, false},  // halves of (w + 1) / 2, strict
        {10, 10, 0, 96, 100, true},   {10, 10, 0, 95, 100, false},
        {11, 11, 0, 105, 105, true},  {11, 11, 0, 106, 100, false},  // odd sides round the half up
        {20, 4, 0, 100, 108, false},  {20, 4, 90, 100, 108, true},   // a long bar stood upright
        {20, 4, 90, 108, 100, false}, {20, 4, 45, 105, 95, true},
        {20, 4, 45, 105, 105, false},  // the turn goes one way only
    };
    // A positive angle lifts the right end. For the 20 by 4 bar at 45 degrees, (105, 95) is 7.07
    // along its length against a half of 10, so inside; (105, 105) is 7.07 across it against a
    // half of 2, so outside.
    for (const Row& r : rows) {
        ENTITYGEOM g;
        g.x = g.y = 100;
        g.width = r.width;
        g.height = r.height;
        g.angle = r.angle;
        EXPECT_EQ(PointInTurnedBox(g, r.x, r.y), r.inside)
            << r.width << "x" << r.height << "@" << r.angle << " " << r.x << "," << r.y;
    }
}

}  // namespace
}  // namespace enginetest
