// What a test reads of a modal message box on a real screen: the box is
// watched from a timer (it runs its own loop), handed over once it has been
// shown a moment, and what the screen shows of it can be saved.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

// Saves what the screen shows in the rectangle (screen coordinates) as a PNG.
inline bool SaveScreenArea(const QRect& area, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return false;
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QString::fromStdString(file.string()), "PNG");
}

// Hands the modal message box to `onBox` once it has been shown for 300 ms;
// past the limit it stops, and rejects a box that is open then.
class ShownBoxWatch {
public:
    explicit ShownBoxWatch(std::function<void(QMessageBox&)> onBox,
                           std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
        : m_onBox(std::move(onBox)), m_limitTicks(static_cast<int>(limit / kPoll)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(kPoll);
    }
    // The box was handed over, or the watch gave up.
    bool Done() const { return !m_poll.isActive(); }
    bool Handed() const { return m_handed; }

private:
    static constexpr std::chrono::milliseconds kPoll{50};
    static constexpr int kSettleTicks = 6;

    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ++m_ticks;
        if (box != nullptr && box->isVisible() && m_shownAt < 0) m_shownAt = m_ticks;
        if (box == nullptr || m_shownAt < 0 || m_ticks - m_shownAt < kSettleTicks) {
            if (m_ticks > m_limitTicks) {
                m_poll.stop();
                if (box != nullptr) box->reject();
            }
            return;
        }
        m_poll.stop();
        m_handed = true;
        m_onBox(*box);
    }

    std::function<void(QMessageBox&)> m_onBox;
    int m_limitTicks;
    QTimer m_poll;
    int m_ticks = 0, m_shownAt = -1;
    bool m_handed = false;
};
