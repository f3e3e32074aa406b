// CFixHtmlView: a browser pane that can be kept to a list of allowed domains,
// on Qt WebEngine. Every navigation of the page, in the main frame and in
// child frames, passes OnBeforeNavigate first; with the whitelist on, one to
// a host that the whitelist file does not allow is cancelled. The file is
// read anew on every check, so an edit takes effect at once.
//
// Where no web view can be made (no display, as on the offscreen platform)
// the pane shows a plain notice instead, and navigation does nothing.
//
// The web view, and with it the browser engine and its helper processes,
// is made on the first navigation. A pane that is held keeps its last
// navigation (each one replaces the page the one before asked for) until
// it is released, so that the browser starts only once what matters more
// is on the screen.
//
// CHtmlCtrl is the same view used as a child control of a pane, put in the
// place of a placeholder widget. UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/KeyFile.h"

class QLabel;
class QWebEngineView;
class CFixHtmlPage;

class CFixHtmlView : public QWidget {
public:
    explicit CFixHtmlView(const platform::Key128& whitelistKey, QWidget* parent = nullptr);
    ~CFixHtmlView() override;
    CFixHtmlView(const CFixHtmlView&) = delete;
    CFixHtmlView& operator=(const CFixHtmlView&) = delete;

    // True when this process can show web views.
    static bool CanCreateWebView();

    // Navigates to the address (GBK), posting `postData` when it is not empty
    // (`headers` are "Name: value" lines separated by CR LF). The flags and
    // the target frame are kept for the callers' sake; a pane has one frame.
    void NavigatePost(const std::string& url, std::uint32_t flags = 0, const std::string& targetFrame = {},
                      const std::string& headers = {}, const std::vector<std::uint8_t>& postData = {});

    void SetAllowedListFile(const std::filesystem::path& path) { m_whitelistFile = path; }
    void EnableAllowedList(bool on) { m_bWhitelist = on; }
    bool IsAllowedListEnabled() const { return m_bWhitelist; }

    virtual bool IsUrlAllowed(const std::string& url);
    // Appends the whitelist file's names to `list`; answers the list's size
    // (0 and the list unchanged when the file cannot be read).
    virtual int LoadAllowedList(std::vector<std::string>& list);

    // The web view; null when the pane shows its notice, or before it is made.
    QWebEngineView* WebView() const { return m_view; }
    // Holds navigation back (unless the web view exists already); releasing
    // makes the view and loads the last navigation held, if any.
    void HoldWebView();
    void ReleaseWebView();

    // Browser events. OnBeforeNavigate answers true to cancel the navigation;
    // here: the whitelist check.
    virtual bool OnBeforeNavigate(const std::string& url, bool isMainFrame);
    virtual void OnNavigateComplete(const std::string& /*url*/) {}
    // A navigation failed; `status` is the network or HTTP error code.
    virtual void OnNavigateError(const std::string& /*url*/, const std::string& /*frame*/, int /*status*/,
                                 bool& /*cancel*/) {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void MakeWebView();

    struct PendingNavigation {
        std::string url, headers;
        std::vector<std::uint8_t> postData;
    };

    platform::Key128 m_key;
    bool m_bCanView = false;
    bool m_bHeld = false;
    std::optional<PendingNavigation> m_held;
    bool m_bWhitelist = false;
    std::filesystem::path m_whitelistFile;
    QWebEngineView* m_view = nullptr;
    QLabel* m_notice = nullptr;
};

class CHtmlCtrl : public CFixHtmlView {
public:
    using CFixHtmlView::CFixHtmlView;
    // Takes the place of the parent's child widget named by the control id
    // (its object name is the decimal id): its geometry, its name and its
    // visibility; the placeholder is destroyed. False when there is none.
    bool CreateFromStatic(int controlId, QWidget* parent);
};
