// GBK text to and from Qt strings, at the edge of the user interface.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform::ui {

QString FromGbk(std::string_view gbk);
std::string ToGbk(const QString& text);

}  // namespace platform::ui
