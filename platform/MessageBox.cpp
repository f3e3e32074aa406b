#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Gbk.h"

namespace platform {
namespace {

std::mutex g_mutex;
MessageBoxHandler g_handler;

// Without a window, the box is a line on standard error and the cautious
// answer: OK for a plain box, otherwise No or Cancel.
MessageBoxResult WriteToStderr(std::string_view text, std::string_view caption, MessageBoxType type) {
    std::string line = GbkToUtf8(caption) + ": " + GbkToUtf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
    switch (type) {
        case MessageBoxType::YesNo: return MessageBoxResult::No;
        case MessageBoxType::OkCancel: return MessageBoxResult::Cancel;
        default: return MessageBoxResult::Ok;
    }
}

}  // namespace

MessageBoxResult ShowMessageBox(std::string_view text, std::string_view caption, MessageBoxType type,
                                MessageBoxIcon icon) {
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler) return handler(text, caption, type, icon);
    return WriteToStderr(text, caption, type);
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

}  // namespace platform
