// Message boxes for the layers that have no window of their own (the engine's
// fatal path, start-up errors). The user-interface layer installs a handler
// that shows a real modal box; until then the text goes to standard error.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

enum class MessageBoxType : unsigned {
    Ok = 0,
    OkCancel = 1,
    YesNo = 4,
};

enum class MessageBoxIcon : unsigned {
    None = 0,
    Error = 0x10,
    Question = 0x20,
    Warning = 0x30,
    Information = 0x40,
};

enum class MessageBoxResult : int {
    Ok = 1,
    Cancel = 2,
    Yes = 6,
    No = 7,
};

// Text and caption are GBK.
using MessageBoxHandler = std::function<MessageBoxResult(std::string_view text, std::string_view caption,
                                                         MessageBoxType type, MessageBoxIcon icon)>;

// Shows a modal box through the installed handler.
MessageBoxResult ShowMessageBox(std::string_view text, std::string_view caption,
                                MessageBoxType type = MessageBoxType::Ok, MessageBoxIcon icon = MessageBoxIcon::None);

// Installs the handler (an empty one restores standard error). Called once
// by the user-interface layer at start, and by tests.
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
