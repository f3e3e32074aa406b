// Running the GUI thread's event loop from a test: until a condition holds
// (bounded), and past a close flow that ended the loop.
#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

// Runs the event loop until `done` or the limit; returns `done()`.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Runs the event loop for the whole span.
inline void PumpFor(std::chrono::milliseconds span) { (void)PumpUntil([] { return false; }, span); }

// The close flow ends the event loop; until a loop is entered again, every
// nested loop (a modal box) would return at once.
inline void ResetQuit() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
