// The wait cursor for the length of a scope (nothing without a GUI).
#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

class CWaitCursor {
public:
    CWaitCursor() {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        m_on = app && QThread::currentThread() == app->thread();
        if (m_on) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~CWaitCursor() {
        if (m_on) QGuiApplication::restoreOverrideCursor();
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_on = false;
};
