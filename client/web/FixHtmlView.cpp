/*
 * Wraps a Qt WebEngine view so that its navigations can be vetoed, delayed and observed through
 * virtual methods. NavigatePost either stores the request while the pane is held or makes the view
 * and loads it; ReleaseWebView sends the stored request through NavigatePost again. From then on
 * CFixHtmlPage passes the engine's requests and load results to the owning view, where derived
 * classes override the handlers. CHtmlCtrl adds only the step of taking over a placeholder widget.
 */
#include "client/web/FixHtmlView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "client/core/AllowedList.h"
#include "client/UrlCommand.h"
#include "client/web/WebEngineSetup.h"
#include "platform/Gbk.h"

namespace {

// The encoded form is plain ASCII, which reads the same as GBK, so the handlers can treat it as
// GBK text.
std::string UrlText(const QUrl& url) { return url.toEncoded().toStdString(); }

}  // namespace

// The page of a view: hands the browser's events to the view.
class CFixHtmlPage : public QWebEnginePage {
public:
    CFixHtmlPage(CFixHtmlView* owner, QObject* parent) : QWebEnginePage(parent), m_owner(owner) {
        connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            std::string url = UrlText(info.url());
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
                bool cancel = false;
                m_owner->OnNavigateError(url, {}, info.errorCode(), cancel);
            } else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                // An HTTP error page is a failed navigation, as a browser
                // control reports it, even though its body loaded.
                if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400) {
                    bool cancel = false;
                    m_owner->OnNavigateError(url, {}, info.errorCode(), cancel);
                }
                // Runs after an HTTP error as well: a 404 gives OnNavigateError with 404 and then
                // OnNavigateComplete. That order lets a derived class note the failure before it
                // judges the completion.
                m_owner->OnNavigateComplete(url);
            }
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // The two answers are opposite: OnBeforeNavigate says true to cancel, Qt expects true to
        // accept.
        return !m_owner->OnBeforeNavigate(UrlText(url), isMainFrame);
    }
    // Pages open no windows of their own.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    CFixHtmlView* m_owner;
};

CFixHtmlView::CFixHtmlView(const platform::Key128& whitelistKey, QWidget* parent)
    : QWidget(parent), m_key(whitelistKey), m_bCanView(CanCreateWebView()) {
    if (!m_bCanView) {
        m_notice = new QLabel(QStringLiteral("此处的网页无法显示。"), this);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
    }
}

void CFixHtmlView::MakeWebView() {
    if (m_view || !m_bCanView) return;
    PrepareWebProfile();
    m_view = new QWebEngineView(this);
    // The page is a child of the view, so it is destroyed with it and needs no delete here.
    m_view->setPage(new CFixHtmlPage(this, m_view));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setGeometry(rect());
    m_view->show();
}

void CFixHtmlView::HoldWebView() {
    if (!m_view) m_bHeld = true;
}

void CFixHtmlView::ReleaseWebView() {
    if (!m_bHeld) return;
    // Must be cleared before NavigatePost below, which would otherwise only store the request
    // again.
    m_bHeld = false;
    if (!m_held) return;
    // Moved into a local first, because NavigatePost takes references and they must stay valid
    // after m_held is reset.
    const PendingNavigation held = std::move(*m_held);
    m_held.reset();
    NavigatePost(held.url, 0, {}, held.headers, held.postData);
}

CFixHtmlView::~CFixHtmlView() = default;

bool CFixHtmlView::CanCreateWebView() {
    QString name = QGuiApplication::platformName();
    return !name.isEmpty() && name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

void CFixHtmlView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QRect r(QPoint(0, 0), event->size());
    if (m_view) m_view->setGeometry(r);
    if (m_notice) m_notice->setGeometry(r);
}

void CFixHtmlView::NavigatePost(const std::string& url, std::uint32_t, const std::string&, const std::string& headers,
                                const std::vector<std::uint8_t>& postData) {
    // Tested before the hold, so a pane that shows its notice stores nothing.
    if (!m_bCanView) return;
    if (m_bHeld) {
        m_held = PendingNavigation{url, headers, postData};
        return;
    }
    MakeWebView();
    QWebEngineHttpRequest request(QUrl(QString::fromStdString(platform::GbkToUtf8(url))));
    if (!postData.empty()) {
        request.setMethod(QWebEngineHttpRequest::Post);
        request.setPostData(
            QByteArray(reinterpret_cast<const char*>(postData.data()), static_cast<qsizetype>(postData.size())));
    }
    // Splitting at LF leaves the CR on each line, and trimmed() removes it. Only the first colon
    // divides: "X-Time: 12:30" gives the name "X-Time" and the value "12:30". Blank lines and
    // lines without a name are skipped.
    for (const QByteArray& line : QByteArray::fromStdString(headers).split('\n')) {
        qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        request.setHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    m_view->page()->load(request);
}

int CFixHtmlView::LoadAllowedList(std::vector<std::string>& list) {
    if (m_whitelistFile.empty()) return 0;
    return ReadAllowedListFile(m_whitelistFile, m_key, list);
}

bool CFixHtmlView::IsUrlAllowed(const std::string& url) {
    std::vector<std::string> list;
    LoadAllowedList(list);
    return IsUrlAllowedBy(url, list);
}

// With the whitelist off the second test is not evaluated, so the file is not read.
bool CFixHtmlView::OnBeforeNavigate(const std::string& url, bool) { return m_bWhitelist && !IsUrlAllowed(url); }

bool CHtmlCtrl::CreateFromStatic(int controlId, QWidget* parent) {
    if (!parent) return false;
    // Only direct children are searched, so a widget with the same number deeper inside another
    // pane is not taken.
    QWidget* placeholder = parent->findChild<QWidget*>(QString::number(controlId), Qt::FindDirectChildrenOnly);
    // The control bears the id as its own name after a first call; without the second test a
    // repeated call would delete the control itself.
    if (!placeholder || placeholder == this) return false;
    // Copied before the placeholder is destroyed on the next line.
    QRect r = placeholder->geometry();
    delete placeholder;
    setParent(parent);
    setObjectName(QString::number(controlId));
    setGeometry(r);
    show();
    return true;
}
