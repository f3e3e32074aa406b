// CGameHtmlCtrl: the game's browser control. It understands the lobby's
// "vnlold:" and "vnlnew:" addresses (client/UrlCommand.h): their navigation
// is cancelled and the command runs once the event has returned. Any other
// navigation passes the whitelist check. ClickElementByText clicks, in the
// shown document, every element whose inner text is exactly the text.
#pragma once

#include <memory>
#include <string>

#include "client/UrlCommand.h"
#include "client/web/FixHtmlView.h"

class CGameApp;

class CGameHtmlCtrl : public CHtmlCtrl, public IUrlCommandTarget {
public:
    // `app` signs the addresses; may be null (nothing is signed or opened).
    CGameHtmlCtrl(CGameApp* app, const platform::Key128& whitelistKey, QWidget* parent = nullptr);

    virtual void ClickElementByText(const std::string& text);

    bool OnBeforeNavigate(const std::string& url, bool isMainFrame) override;

    // IUrlCommandTarget
    void PostUrlCommand(std::unique_ptr<CUrlCommand> command) override;
    bool IsCommandUrlAllowed(const std::string& url) override;
    void NavigatePost(const std::string& url) override { CFixHtmlView::NavigatePost(url); }
    std::string AppendSignedQuery(const std::string& url) override;
    void OpenUrlSigned(const std::string& url) override;

protected:
    // The lobby-scheme step of every navigation: true when the address was
    // taken as a command.
    bool TakeUrlCommand(const std::string& url);

private:
    CGameApp* m_pApp;
};

// The script ClickElementByText runs; the text goes in as a JSON literal.
std::string MakeClickScript(const std::string& gbkText);
