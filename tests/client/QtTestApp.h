// One QApplication for the widget and message-layer tests, on the offscreen
// platform unless the environment names another.
#pragma once

#include <QApplication>

#include <cstdlib>

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test_client";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}
