// The lobby's address schemes inside the HTML panes. A page may ask the game
// to open a signed platform page: "vnlold:" in the pane itself, "vnlnew:" in
// the user's browser ("vnlapp:" is recognised and does nothing). The pane
// makes a CUrlCommand for every navigation; a command for one of the two
// acting schemes is queued to the pane, so that the browser's navigation
// event returns before it runs, and the navigation is cancelled.
//
// Addresses are GBK texts, as the pane hands them over.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CUrlCommand;

// What a command acts on: its pane's browser and the application's signed
// links. CGameHtmlCtrl implements it; tests use their own.
class IUrlCommandTarget {
public:
    virtual ~IUrlCommandTarget() = default;
    // Queues the command; it runs once the navigation event has returned.
    virtual void PostUrlCommand(std::unique_ptr<CUrlCommand> command) = 0;
    // The pane's navigation check (true when its whitelist is off).
    virtual bool IsCommandUrlAllowed(const std::string& url) = 0;
    virtual void NavigatePost(const std::string& url) = 0;
    // The address with the signed user query (only for the platform's hosts).
    virtual std::string AppendSignedQuery(const std::string& url) = 0;
    // Opens the address in the user's browser with the signed user query.
    virtual void OpenUrlSigned(const std::string& url) = 0;
};

class CUrlCommand {
public:
    CUrlCommand(IUrlCommandTarget* owner, std::string url) : m_pOwner(owner), m_strUrl(std::move(url)) {}
    virtual ~CUrlCommand() = default;

    virtual bool IsOldScheme() const;  // "vnlold:", letter case ignored (all five)
    virtual bool IsNewScheme() const;  // "vnlnew:"
    virtual bool IsBlank() const;      // "about:blank" as a whole
    virtual bool IsHttp() const;       // "http:"
    virtual bool IsAppScheme() const;  // "vnlapp:"
    // For "vnlold:" and "vnlnew:" queues the command to its owner and answers
    // true: the command then belongs to the queue. Otherwise false, and the
    // caller still owns it.
    static bool Post(std::unique_ptr<CUrlCommand>& command);
    // Runs the command; always answers true. The web address is checked
    // against the owner's whitelist before anything is signed: a refused one
    // is logged and dropped.
    virtual bool Execute();
    // "http" followed by the address from its first ':' on ("http" alone
    // when it has none).
    virtual std::string ToHttpUrl() const;

    const std::string& GetUrl() const { return m_strUrl; }

private:
    IUrlCommandTarget* m_pOwner;
    std::string m_strUrl;
};

// The address followed, for a non-empty query, by '?' (or '&' when the
// address already holds a '?') and the query.
std::string AppendUrlQuery(std::string_view url, std::string_view query);

// The whitelist rule of the HTML panes. "javascript:" addresses are allowed
// whatever the list holds. An "http:" address is allowed when its host, as a
// URL parser reads it, passes IsHostListed. Any other address is allowed only
// when the text before its first '/' is itself a list entry.
bool IsUrlAllowedBy(std::string_view url, const std::vector<std::string>& list);
