/*
 * Turns the browser's navigation events into the failed and loaded flags that the advert pane
 * polls before rotating back. Neither flag is cleared once set.
 */
#include "client/web/AdvertHtmlCtrl.h"

#include "platform/Gbk.h"

bool CAdvertHtmlCtrl::OnBeforeNavigate(const std::string& url, bool isMainFrame) {
    if (TakeUrlCommand(url)) return true;
    if (platform::GbkLowered(url).find("navcancl.") != std::string::npos) m_bFailed = true;
    // CGameHtmlCtrl's override is the command step above, then this call.
    return CHtmlCtrl::OnBeforeNavigate(url, isMainFrame);  // NOLINT(bugprone-parent-virtual-call)
}

void CAdvertHtmlCtrl::OnNavigateComplete(const std::string& url) {
    // A failure reported earlier keeps this page from counting as loaded, so errors must arrive
    // before completion.
    if (!url.empty() && platform::GbkLowered(url).find("about:blank") == std::string::npos && !m_bFailed) {
        m_bLoaded = true;
    }
}

void CAdvertHtmlCtrl::OnNavigateError(const std::string&, const std::string&, int, bool& cancel) {
    m_bFailed = true;
    cancel = false;
}
