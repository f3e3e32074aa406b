// CAdvertHtmlCtrl: the advert pane's browser control. It remembers whether
// its page failed (a navigation error, or the browser's page for a cancelled
// navigation) and whether a page other than "about:blank" loaded while it
// had not failed; the pane goes back to the page only once it has loaded.
#pragma once

#include "client/web/GameHtmlCtrl.h"

class CAdvertHtmlCtrl : public CGameHtmlCtrl {
public:
    using CGameHtmlCtrl::CGameHtmlCtrl;

    bool OnBeforeNavigate(const std::string& url, bool isMainFrame) override;
    void OnNavigateComplete(const std::string& url) override;
    // The browser's error event: sets the failed flag; the error is never
    // cancelled, so the browser goes on with its own handling of it.
    void OnNavigateError(const std::string& url, const std::string& frame, int status, bool& cancel) override;

    bool IsFailed() const { return m_bFailed; }
    bool IsLoaded() const { return m_bLoaded; }

private:
    bool m_bFailed = false;
    bool m_bLoaded = false;
};
