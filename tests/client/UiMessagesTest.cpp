#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/MessageThread.h"
#include "platform/ui/Messages.h"
#include "tests/client/QtTestApp.h"

using namespace platform::ui;

namespace {

// Runs the GUI thread's loop until `done` or the time limit.
bool PumpUntil(const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

struct Recorder {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> got;
    WindowId id = CreateWindowId([this](Message& m) {
        got.emplace_back(m.message, m.wParam);
        return std::int64_t{7};
    });
    ~Recorder() { DestroyWindowId(id); }
};

}  // namespace

TEST(UiMessages, PostedMessagesArriveInOrderAndPayloadsAreFreed) {
    TestApp();
    Recorder r;
    std::weak_ptr<void> watched;
    for (std::uint64_t i = 0; i < 5; ++i) {
        auto p = std::make_shared<int>(static_cast<int>(i));
        if (i == 4) watched = p;
        ASSERT_TRUE(PostMessage(r.id, WM_USER + 1, i, 0, p));
    }
    ASSERT_TRUE(PumpUntil([&] { return r.got.size() == 5; }));
    for (std::uint64_t i = 0; i < 5; ++i) EXPECT_EQ(r.got[i].second, i);
    EXPECT_TRUE(watched.expired());

    // A message still waiting when its window ends is dropped and freed.
    auto p = std::make_shared<int>(1);
    watched = p;
    WindowId gone = CreateWindowId([](Message&) {
        ADD_FAILURE() << "delivered to a destroyed window";
        return std::int64_t{0};
    });
    ASSERT_TRUE(PostMessage(gone, WM_USER, 0, 0, std::move(p)));
    DestroyWindowId(gone);
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(PostMessage(gone, WM_USER));
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(SendMessage(r.id, WM_USER + 2), 7);
}

TEST(UiMessages, TimersTakeCallerIdsReplaceAndCoalesce) {
    TestApp();
    Recorder r;
    ASSERT_TRUE(SetTimer(r.id, 0, 20));  // id 0 is a timer like any other
    ASSERT_TRUE(PumpUntil([&] { return r.got.size() >= 2; }));
    EXPECT_EQ(r.got[0], std::make_pair(WM_TIMER, std::uint64_t{0}));

    // Setting id 0 again replaces it: one timer, with the new period.
    ASSERT_TRUE(SetTimer(r.id, 0, 60));
    r.got.clear();
    PumpUntil([] { return false; }, 250);
    // The upper bound shows the new period; a loaded machine may deliver late.
    EXPECT_GE(r.got.size(), 1u);
    EXPECT_LE(r.got.size(), 5u);

    // A busy thread gets one waiting tick, not one per period missed.
    ASSERT_TRUE(SetTimer(r.id, 0, 10));
    r.got.clear();
    QThread::msleep(40);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(60);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_LE(r.got.size(), 3u);
    EXPECT_TRUE(KillTimer(r.id, 0));
    EXPECT_FALSE(KillTimer(r.id, 0));

    // Periods below 10 ms are raised to 10 ms.
    ASSERT_TRUE(SetTimer(r.id, 9, 1));
    r.got.clear();
    PumpUntil([] { return false; }, 200);
    KillTimer(r.id, 9);
    EXPECT_LE(r.got.size(), 21u);
    EXPECT_GE(r.got.size(), 2u);
}

TEST(UiMessages, BlockingWaitHoldsBackOurMessagesButServesSendsWhenAsked) {
    TestApp();
    Recorder r;
    PostMessage(r.id, WM_USER + 5);
    SetTimer(r.id, 3, 10);
    EXPECT_FALSE(BlockingWait([] { return false; }, 100));
    EXPECT_TRUE(r.got.empty());
    KillTimer(r.id, 3);
    ASSERT_TRUE(PumpUntil([&] { return !r.got.empty(); }));
    EXPECT_EQ(r.got[0].first, WM_USER + 5u);

    // A message sent from another thread is handled inside a wait that
    // services sends, and not inside a paint-only wait.
    std::atomic<std::int64_t> result{-1};
    std::thread sender([&] { result = SendMessage(r.id, WM_USER + 9, 42); });
    r.got.clear();
    EXPECT_FALSE(BlockingWait([] { return false; }, 100));
    EXPECT_TRUE(r.got.empty());
    EXPECT_TRUE(BlockingWait([&] { return result.load() == 7; }, 2000, WaitMode::ServiceSent));
    sender.join();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].second, 42u);
}

TEST(UiMessages, ThreadMessagesReachTheThreadInOrder) {
    TestApp();
    std::mutex m;
    std::vector<std::uint64_t> got;
    MessageThread thread;
    ASSERT_TRUE(thread.Start({}, [&](Message& msg) {
        std::lock_guard lock(m);
        got.push_back(msg.wParam);
        return std::int64_t{0};
    }));
    for (std::uint64_t i = 0; i < 50; ++i) ASSERT_TRUE(PostThreadMessage(thread.Id(), WM_APP, i));
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard lock(m);
            if (got.size() == 50) break;
        }
        QThread::msleep(5);
    }
    ThreadId old = thread.Id();
    thread.Quit();
    ASSERT_EQ(got.size(), 50u);
    for (std::uint64_t i = 0; i < 50; ++i) EXPECT_EQ(got[i], i);
    EXPECT_FALSE(PostThreadMessage(old, WM_APP));
}

TEST(UiMessages, MessagesSentFromAnotherThreadArriveOutsideAWait) {
    TestApp();
    Recorder r;
    std::atomic<std::int64_t> result{-1};
    // After a wait has ended, a send from another thread is delivered by the loop.
    EXPECT_TRUE(BlockingWait([] { return true; }, 100, WaitMode::ServiceSent));
    std::thread sender([&] { SendMessageCallback(r.id, WM_USER + 3, 1, 0, {}, [&](std::int64_t v) { result = v; }); });
    sender.join();
    ASSERT_TRUE(PumpUntil([&] { return result.load() == 7; }));
    EXPECT_EQ(r.got.size(), 1u);
}

// One wait at a time: a wait asked for inside another (from a message the
// outer wait serves) is refused at once, and the outer wait goes on.
TEST(UiMessages, AWaitInsideAWaitIsRefused) {
    TestApp();
    std::atomic<int> inner{-1};
    WindowId w = CreateWindowId([&](Message&) {
        inner = BlockingWait([] { return true; }, 1000) ? 1 : 0;
        return std::int64_t{0};
    });
    std::thread sender([w] { SendMessage(w, WM_APP); });
    EXPECT_TRUE(BlockingWait([&] { return inner.load() != -1; }, 5000, WaitMode::ServiceSent));
    sender.join();
    EXPECT_EQ(inner.load(), 0) << "refused even though its condition held";
    EXPECT_FALSE(IsInBlockingWait());
    EXPECT_TRUE(BlockingWait([] { return true; }, 100)) << "a wait after the outer one runs";
    DestroyWindowId(w);
}

// Calls queued with PostCall wait, like messages, until a wait is over.
TEST(UiMessages, PostedCallsAreHeldBackDuringAWait) {
    TestApp();
    std::vector<int> order;
    Recorder r;
    ASSERT_TRUE(PostCall(CurrentThreadId(), [&] { order.push_back(1); }));
    ASSERT_TRUE(PostMessage(r.id, WM_APP, 2));
    ASSERT_TRUE(PostCall(CurrentThreadId(), [&] { order.push_back(3); }));
    EXPECT_FALSE(BlockingWait([] { return false; }, 100));
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(r.got.empty());
    EXPECT_TRUE(PumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_FALSE(PostCall(0, [] {})) << "no such thread";
}

// A payload is read only as the type it was posted with; another read is
// logged and yields nothing.
TEST(UiMessages, APayloadReadAsAnotherTypeIsLoggedAndYieldsNothing) {
    TestApp();
    struct Seen {
        std::string text;
        bool number = true;
        bool empty = false;
    } seen;
    std::string captured;
    WindowId w = CreateWindowId([&](Message& m) {
        if (m.wParam == 1) {
            testing::internal::CaptureStderr();
            seen.number = PayloadAs<int>(m) != nullptr;
            captured = testing::internal::GetCapturedStderr();
            if (auto* text = PayloadAs<std::string>(m)) seen.text = *text;
        } else {
            seen.empty = PayloadAs<std::string>(m) == nullptr;
        }
        return std::int64_t{0};
    });
    SendMessage(w, WM_APP + 5, 1, 0, std::make_shared<std::string>("hello"));
    EXPECT_FALSE(seen.number);
    EXPECT_EQ(seen.text, "hello") << "the right type still reads";
    EXPECT_NE(captured.find("message 0x8005"), std::string::npos) << captured;
    SendMessage(w, WM_APP, 2);
    EXPECT_TRUE(seen.empty) << "no payload reads as null, without an error";
    DestroyWindowId(w);
}
