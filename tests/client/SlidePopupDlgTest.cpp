/*
 * Drives a popup note through rising, staying and sliding away, mostly by calling OnTimer by hand
 * so that each step has an exact geometry to compare. Popup counts the note as open, slide ticks
 * move its top edge 5 pixels at a time, and the stay tick or SlideAway turns it round; at the end
 * it deletes itself. The open count is static and shared by the tests, so they compare it with a
 * value read beforehand. The last test leaves the work to real timers.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <memory>

#include "client/SlidePopupDlg.h"
#include "tests/client/QtTestApp.h"

namespace {

// A deferred delete is a posted event, and no event loop runs while a test calls OnTimer directly.
// The null receiver covers all objects of this thread, and naming the event type makes Qt deliver
// it now.
void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST(SlidePopupDlg, SlidesUpRestsShortOfFullHeightAndSlidesAway) {
    TestApp();
    // The note frees itself, so the test holds a QPointer, which turns null on deletion instead of
    // dangling.
    QPointer<CSlidePopupDlg> note = new CSlidePopupDlg;
    const int bottom = note->RestingBottom();
    EXPECT_EQ(bottom, note->WorkArea().y() + note->WorkArea().height());
    EXPECT_EQ(note->StayTimeMs(), 3000);
    const int before = CSlidePopupDlg::OpenCount();
    note->Popup(0, nullptr);
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), before + 1);
    EXPECT_FALSE(note->isVisible());

    // The bottom edge stays put while the top climbs: tick 1 gives a strip 5 high at bottom - 5,
    // tick 23 one 115 high at bottom - 115.
    for (int tick = 1; tick <= 23; ++tick) {
        note->OnTimer(CSlidePopupDlg::kSlideTimer);
        ASSERT_EQ(note->geometry(), QRect(note->Left(), bottom - 5 * tick, 240, 5 * tick)) << tick;
    }
    EXPECT_TRUE(note->isVisible());
    // The 24th tick would reach the full 120: it stops without moving.
    note->OnTimer(CSlidePopupDlg::kSlideTimer);
    EXPECT_EQ(note->height(), 115);
    note->OnTimer(CSlidePopupDlg::kSlideTimer);  // timer 10 is over; a stray tick must not move it
    EXPECT_EQ(note->height(), 115);
    EXPECT_TRUE(note->IsSlidingUp());

    note->OnTimer(CSlidePopupDlg::kStayTimer);  // the stay is over
    EXPECT_FALSE(note->IsSlidingUp());
    // The first slide tick after the stay still leaves the note 115 high.
    note->OnTimer(CSlidePopupDlg::kSlideTimer);
    EXPECT_EQ(note->geometry(), QRect(note->Left(), bottom - 115, 240, 115));
    // Testing note stops the loop before a call on a deleted object; the limit of 100 ends it if
    // the note stays alive.
    for (int tick = 0; tick < 100 && note; ++tick) {
        note->OnTimer(CSlidePopupDlg::kSlideTimer);
        RunDeferredDeletes();
    }
    EXPECT_TRUE(note.isNull());
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), before);
}

TEST(SlidePopupDlg, OpenNotesShiftTheNextOneLeft) {
    TestApp();
    auto first = std::make_unique<CSlidePopupDlg>();
    const QRect work = first->WorkArea();
    // Read after construction but before Popup: the later total of open + 2 shows that Popup, not
    // the constructor, raises the count. With none open, Left is 250 from the right edge, the
    // width of 240 plus 10.
    const int open = CSlidePopupDlg::OpenCount();
    EXPECT_EQ(first->Left(), work.x() + work.width() - 10 * open - 250);
    first->Popup(0, nullptr);
    auto second = std::make_unique<CSlidePopupDlg>();
    EXPECT_EQ(second->Left(), first->Left() - 10);
    second->Popup(0, nullptr);
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), open + 2);
    second.reset();  // a window gone by other means still lowers the count
    first.reset();
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), open);
}

TEST(SlidePopupDlg, ConfigurationAndEarlySlideAway) {
    TestApp();
    QPointer<CSlidePopupDlg> note = new CSlidePopupDlg;
    note->SetSize(200, 30);
    note->SetLeft(40);
    note->MoveUp(50);
    note->SetStayTime(7);
    note->SetStartColor(MakeRgb(1, 2, 3));
    note->SetEndColor(MakeRgb(4, 5, 6));
    EXPECT_EQ(note->StayTimeMs(), 7000);
    const int bottom = note->RestingBottom();
    EXPECT_EQ(bottom, note->WorkArea().y() + note->WorkArea().height() - 50);
    note->Popup(0, nullptr);
    EXPECT_EQ(note->Painter().Colors(), (std::vector<ColorRef>{MakeRgb(1, 2, 3), MakeRgb(1, 2, 3), MakeRgb(4, 5, 6)}));

    note->OnTimer(CSlidePopupDlg::kSlideTimer);
    note->OnTimer(CSlidePopupDlg::kSlideTimer);
    EXPECT_EQ(note->geometry(), QRect(40, bottom - 10, 200, 10));
    // The note is 10 high here, so one tick down leaves 5 and the next leaves nothing and ends it.
    note->SlideAway();  // a button ends the note while it is still rising
    note->OnTimer(CSlidePopupDlg::kSlideTimer);
    EXPECT_EQ(note->geometry(), QRect(40, bottom - 5, 200, 5));
    note->OnTimer(CSlidePopupDlg::kSlideTimer);
    RunDeferredDeletes();
    EXPECT_TRUE(note.isNull());
}

TEST(SlidePopupDlg, RealTimersCarryTheNoteThroughItsLife) {
    TestApp();
    QPointer<CSlidePopupDlg> note = new CSlidePopupDlg;
    note->SetSize(240, 40);
    note->SetStayTime(0);
    const int before = CSlidePopupDlg::OpenCount();
    note->Popup(0, nullptr);
    // Visibility has to be sampled during the wait, because the note is gone afterwards. qWaitFor
    // delivers deferred deletes itself, so RunDeferredDeletes is not needed.
    bool wasShown = false;
    // 8 ticks up and 8 down at 20 ms each: well within the bound.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (note && note->isVisible()) wasShown = true;
            return note.isNull();
        },
        10000));
    EXPECT_TRUE(wasShown);
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), before);
    // The note is still alive here only if the wait timed out.
    if (note) delete note.data();
}
