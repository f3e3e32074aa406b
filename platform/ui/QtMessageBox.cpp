/*
 * Shows a message box given in GBK text as a modal QMessageBox and turns the button pressed into
 * the program's own result type. The installed handler runs the box directly on the GUI thread;
 * from another thread it passes the box over and blocks until it is answered.
 */
#include "platform/ui/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include "platform/MessageBox.h"
#include "platform/ui/QtText.h"

namespace platform::ui {
namespace {

// The buttons carry their words themselves, so that a box reads as the rest
// of the program even where Qt's own translations are not installed.
struct ButtonWord {
    QMessageBox::StandardButton button;
    const char* text;  // GBK
};
constexpr ButtonWord kButtonWords[] = {
    {QMessageBox::Ok, "确定"},
    {QMessageBox::Cancel, "取消"},
    {QMessageBox::Yes, "是"},
    {QMessageBox::No, "否"},
};

MessageBoxResult ShowOnGuiThread(std::string_view text, std::string_view caption, MessageBoxType type,
                                 MessageBoxIcon icon) {
    QMessageBox box;
    box.setText(FromGbk(text));
    box.setWindowTitle(FromGbk(caption));
    switch (icon) {
        case MessageBoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MessageBoxIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageBoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageBoxIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageBoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (type) {
        case MessageBoxType::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MessageBoxType::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MessageBoxType::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // Has to follow setStandardButtons, which creates the buttons. button() gives null for one the
    // box lacks, so a YesNo box takes only the Yes and No rows.
    for (const ButtonWord& word : kButtonWords) {
        if (QAbstractButton* button = box.button(word.button)) button->setText(FromGbk(word.text));
    }
    // Closing the box without a click counts as its escape button: Cancel for OkCancel, No for
    // YesNo, Ok for a lone Ok.
    switch (box.exec()) {
        case QMessageBox::Yes: return MessageBoxResult::Yes;
        case QMessageBox::No: return MessageBoxResult::No;
        case QMessageBox::Cancel: return MessageBoxResult::Cancel;
        default: return MessageBoxResult::Ok;
    }
}

}  // namespace

void InstallQtMessageBoxHandler() {
    platform::SetMessageBoxHandler(
        [](std::string_view text, std::string_view caption, MessageBoxType type, MessageBoxIcon icon) {
            QCoreApplication* app = QCoreApplication::instance();
            // The GUI thread must take this path: a blocking queued call to itself would deadlock.
            if (!app || QThread::currentThread() == app->thread()) {
                return ShowOnGuiThread(text, caption, type, icon);
            }
            MessageBoxResult result = MessageBoxResult::Cancel;
            std::string t(text), c(caption);
            // The lambda may refer to locals because this frame stays until it has run. The GUI
            // thread must not be waiting for the calling thread meanwhile, or both hang.
            QMetaObject::invokeMethod(
                app, [&] { result = ShowOnGuiThread(t, c, type, icon); }, Qt::BlockingQueuedConnection);
            return result;
        });
}

}  // namespace platform::ui
