#include "client/UrlOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <cctype>

#include "net/ZokLog.h"
#include "platform/Gbk.h"

namespace {

std::function<void(const std::string&)>& Launcher() {
    static std::function<void(const std::string&)> f;
    return f;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

std::size_t SchemeLength(std::string_view url) {
    if (StartsWithNoCase(url, "http://")) return 7;
    if (StartsWithNoCase(url, "https://")) return 8;
    return 0;
}

}  // namespace

bool IsWebUrl(std::string_view url) {
    std::size_t n = SchemeLength(url);
    if (n == 0) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return !UrlHost(url).empty();
}

std::string UrlHost(std::string_view url) {
    std::size_t n = SchemeLength(url);
    if (n == 0) return {};
    std::string_view rest = url.substr(n);
    // Browsers end the host at a backslash as at a slash, so must we: else
    // "http://other\@platform/" would pass for the platform's host.
    std::size_t end = rest.find_first_of("/?#\\");
    std::string_view authority = rest.substr(0, end);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        authority = close == std::string_view::npos ? std::string_view{} : authority.substr(0, close + 1);
    } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
        authority = authority.substr(0, colon);
    }
    std::string host(authority);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

bool OpenWebUrl(std::string_view url) {
    if (!IsWebUrl(url)) {
        std::string shown = platform::GbkCut(url, 200);
        ZokLog("refused to open a link that is not an http or https address: %s", shown.c_str());
        return false;
    }
    std::string utf8 = platform::GbkToUtf8(url);
    if (Launcher()) {
        Launcher()(utf8);
        return true;
    }
    const QString address = QString::fromStdString(utf8);
    if (QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode))) return true;
    // Without a desktop session the window system may offer no way to open
    // addresses; the desktop's opener then runs directly, with the address
    // as its one argument and no shell.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {address});
}

void SetUrlLauncher(std::function<void(const std::string& url)> launcher) { Launcher() = std::move(launcher); }
