/*
 * Carries a page's request for a signed link from the navigation to the browser. Post moves an
 * acting command into its owner's queue; Execute later rewrites the scheme to http, asks the owner
 * whether that address is allowed, and only then has it signed and opened. AppendUrlQuery and
 * IsUrlAllowedBy are free functions that keep no state.
 */
#include "client/UrlCommand.h"

#include <QString>
#include <QUrl>

#include <algorithm>

#include "client/core/AllowedList.h"
#include "net/ZokLog.h"
#include "platform/Gbk.h"

namespace {

bool StartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && platform::GbkEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool CUrlCommand::IsOldScheme() const { return StartsNoCase(m_strUrl, "vnlold:"); }
bool CUrlCommand::IsNewScheme() const { return StartsNoCase(m_strUrl, "vnlnew:"); }
bool CUrlCommand::IsBlank() const { return platform::GbkEqualsNoCase(m_strUrl, "about:blank"); }
bool CUrlCommand::IsHttp() const { return StartsNoCase(m_strUrl, "http:"); }
bool CUrlCommand::IsAppScheme() const { return StartsNoCase(m_strUrl, "vnlapp:"); }

bool CUrlCommand::Post(std::unique_ptr<CUrlCommand>& command) {
    if (!command || !command->m_pOwner || !(command->IsOldScheme() || command->IsNewScheme())) return false;
    // Read out first, because the move leaves `command` null.
    IUrlCommandTarget* owner = command->m_pOwner;
    owner->PostUrlCommand(std::move(command));
    return true;
}

std::string CUrlCommand::ToHttpUrl() const {
    std::size_t colon = m_strUrl.find(':');
    // "vnlnew:rest" becomes "http:rest"; the colon itself comes from the old text.
    return "http" + (colon == std::string::npos ? std::string() : m_strUrl.substr(colon));
}

bool CUrlCommand::Execute() {
    if (!m_pOwner) return true;
    std::string url = ToHttpUrl();
    // The check sees the rewritten address, the same text that is opened below, not the one with
    // the private scheme.
    if (!m_pOwner->IsCommandUrlAllowed(url)) {
        std::string shown = platform::GbkCut(url, 200);
        ZokLog("a page asked for a signed link to a host that is not allowed: %s", shown.c_str());
        return true;
    }
    if (IsNewScheme()) {
        m_pOwner->OpenUrlSigned(url);
    } else if (IsOldScheme()) {
        m_pOwner->NavigatePost(m_pOwner->AppendSignedQuery(url));
    }
    return true;
}

std::string AppendUrlQuery(std::string_view url, std::string_view query) {
    std::string out(url);
    if (query.empty()) return out;
    // "p" with "a=1" gives "p?a=1"; "p?x=2" gives "p?x=2&a=1".
    out += url.find('?') == std::string_view::npos ? '?' : '&';
    out += query;
    return out;
}

bool IsUrlAllowedBy(std::string_view url, const std::vector<std::string>& list) {
    if (StartsNoCase(url, "javascript:")) return true;
    if (list.empty()) return false;
    if (StartsNoCase(url, "http://")) {
        // The host as a browser reads it: "http://a.example?x.b.example/" is
        // a.example, whatever the text after it looks like.
        QUrl parsed(QString::fromStdString(platform::GbkToUtf8(url)), QUrl::StrictMode);
        if (!parsed.isValid()) return false;
        std::string host = parsed.host(QUrl::FullyEncoded).toLower().toStdString();
        return IsHostListed(host, list);
    }
    // Any other scheme keeps its name in the text compared, so it passes only
    // when that very text is listed.
    std::string head = platform::GbkLowered(url.substr(0, url.find('/')));
    return !head.empty() && std::find(list.begin(), list.end(), head) != list.end();
}
