// The modal system message box of the user interface, installed as the
// handler of platform::ShowMessageBox.
#pragma once

namespace platform::ui {

// Installs a handler that shows a QMessageBox on the GUI thread (from another
// thread the box is shown on the GUI thread and the caller waits).
void InstallQtMessageBoxHandler();

}  // namespace platform::ui
