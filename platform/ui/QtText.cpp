/*
 * Converts by way of UTF-8 in both directions, the form QString and the GBK helpers share.
 */
#include "platform/ui/QtText.h"

#include "platform/Gbk.h"

namespace platform::ui {

QString FromGbk(std::string_view gbk) { return QString::fromStdString(platform::GbkToUtf8(gbk)); }

std::string ToGbk(const QString& text) { return platform::Utf8ToGbk(text.toStdString()); }

}  // namespace platform::ui
