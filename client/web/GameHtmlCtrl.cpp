/*
 * Offers every navigation to the lobby's command parser first and lets the base class judge only
 * what the parser refuses. The control is also the target that commands act on: it queues them,
 * answers whether their addresses are allowed, and passes signing and opening to the game
 * application.
 */
#include "client/web/GameHtmlCtrl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "client/GameApp.h"
#include "platform/ui/QtText.h"

CGameHtmlCtrl::CGameHtmlCtrl(CGameApp* app, const platform::Key128& whitelistKey, QWidget* parent)
    : CHtmlCtrl(whitelistKey, parent), m_pApp(app) {}

bool CGameHtmlCtrl::TakeUrlCommand(const std::string& url) {
    auto command = std::make_unique<CUrlCommand>(this, url);
    return CUrlCommand::Post(command);
}

bool CGameHtmlCtrl::OnBeforeNavigate(const std::string& url, bool isMainFrame) {
    if (TakeUrlCommand(url)) return true;
    return CHtmlCtrl::OnBeforeNavigate(url, isMainFrame);
}

void CGameHtmlCtrl::PostUrlCommand(std::unique_ptr<CUrlCommand> command) {
    // The guarded pointer turns null if the widget dies before the queued call runs. The
    // shared_ptr below keeps the lambda copyable, which a captured unique_ptr would not.
    QPointer<QWidget> self(this);
    std::shared_ptr<CUrlCommand> queued(std::move(command));
    QMetaObject::invokeMethod(
        this,
        [self, queued] {
            if (self) queued->Execute();
        },
        Qt::QueuedConnection);
}

bool CGameHtmlCtrl::IsCommandUrlAllowed(const std::string& url) { return !IsAllowedListEnabled() || IsUrlAllowed(url); }

std::string CGameHtmlCtrl::AppendSignedQuery(const std::string& url) {
    return m_pApp ? m_pApp->AppendSignedQuery(url, 1) : url;
}

void CGameHtmlCtrl::OpenUrlSigned(const std::string& url) {
    if (m_pApp) m_pApp->OpenUrlAsync(url, 1);
}

std::string MakeClickScript(const std::string& gbkText) {
    // JSON escaping keeps a quote in the text from ending the script's string: a"b becomes
    // ["a\"b"], then "a\"b".
    QByteArray literal = QJsonDocument(QJsonArray{platform::ui::FromGbk(gbkText)}).toJson(QJsonDocument::Compact);
    literal = literal.mid(1, literal.size() - 2);  // the one element, without the brackets
    return "(function(t){var all=document.getElementsByTagName('*');"
           "for(var i=0;i<all.length;++i){if(all[i].innerText===t)all[i].click();}})(" +
           literal.toStdString() + ");";
}

void CGameHtmlCtrl::ClickElementByText(const std::string& text) {
    if (WebView()) WebView()->page()->runJavaScript(QString::fromStdString(MakeClickScript(text)));
}
