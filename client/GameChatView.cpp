/*
 * Turns table chat, framework notices and player events into lines of chat markup for one display,
 * and sends what the player types or picks as a face. Typed text passes through TakeInput, the
 * connection and AfterSend, and a face goes out by its own shorter path, but both share the flood
 * clock in m_nLastSendTime. Incoming bodies are read at fixed byte offsets, formatted, and
 * appended through AppendLine. OnMessage is the way in for other windows, and the pane also sends
 * itself messages for link clicks and the welcome line. OnInitialUpdate has to run before anything
 * is sent, because it creates the input box and the face button.
 */
#include "client/GameChatView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include <cstdio>
#include <fstream>

#include "client/core/ChatMarkup.h"
#include "client/core/ClientUtil.h"
#include "client/FacePickerWnd.h"
#include "client/GameApp.h"
#include "client/GameConnection.h"
#include "client/GameMessages.h"
#include "client/ImageButton.h"
#include "client/MarkupRichEdit.h"
#include "client/core/PlatformDir.h"
#include "client/WaitCursor.h"
#include "platform/ByteFields.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/ui/QtText.h"

using platform::ui::FromGbk;
using platform::ui::ToGbk;

namespace {

constexpr ColorRef kLookOnColor = 2906200;
constexpr ColorRef kChatColor = 8421440;
constexpr ColorRef kCallColor = 32768;
constexpr ColorRef kTableColor = 255;
constexpr ColorRef kWelcomeColor = 10715996;

// Runs snprintf twice: the first call only measures, the second fills a string of that length. The
// size passed is one more than the length because snprintf also writes a terminating zero, which
// lands on the string's own terminator. A failed measurement (negative n) gives an empty string.
// The arguments go through C varargs, so a std::string has to be passed as c_str().
std::string Format(const char* format, auto... args) {
    int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

}  // namespace

// The display is created here, but the input box and face button only in OnInitialUpdate. Their
// pointers are null until then, which is why several methods test them.
CGameChatView::CGameChatView(CGameApp* app, int templateId, int displayId, QWidget* parent)
    : CGameFormView(app, templateId, parent), m_nDisplayId(displayId), m_display(new CMarkupRichEdit(this)) {
    // A press on a link does not open it here: the text goes as a payload to this pane's own
    // window, where OnMessage hands it to OnChatLinkClick.
    m_display->SetLinkPressHandler([this](const std::string& text, int start) {
        platform::ui::SendMessage(GetWindowId(), WM_CHATLINKCLICK, 0, static_cast<std::uint64_t>(start),
                                  std::make_shared<std::string>(text));
    });
}

CGameChatView::~CGameChatView() = default;

void CGameChatView::OnInitialUpdate() {
    CreateFonts();
    CreateFaceButton();
    CreateInputCombo();
    m_display->setReadOnly(true);
    // The same cap and link state that AddAnnouncement puts back after its line, so the two places
    // have to agree.
    m_display->SetMaxFontSize(300);
    m_display->SetChatFont();
    m_display->SetLinksEnabled(false);
    m_input->setFont(m_paneFont);
    m_faceButton->setFont(m_paneFont);
    m_input->setFocus();
    // The picker does not exist yet, so this sets the display's folder and stores the path for
    // OnFaceButton to use later.
    SetFacesDir(GetPlatformDir() + "Share\\Image\\face\\");
    Layout(width(), height());
}

void CGameChatView::CreateFonts() { m_paneFont = QApplication::font(); }

void CGameChatView::CreateInputCombo() {
    m_input = new QComboBox(this);
    m_input->setEditable(true);
    // By default an editable combo box adds the typed text to its list on Enter. AfterSend does
    // that itself, and only for text that was sent, so the built-in insertion is switched off.
    m_input->setInsertPolicy(QComboBox::NoInsert);
    m_input->setMaxVisibleItems(10);
    m_input->hide();
    connect(m_input->lineEdit(), &QLineEdit::returnPressed, this, [this] { SendChat2(); });
}

void CGameChatView::CreateFaceButton() {
    m_faceButton = new CImageButton(this);
    m_faceButton->show();
    connect(m_faceButton, &QAbstractButton::clicked, this, [this] { OnFaceButton(); });
}

// ---- sending ----

bool CGameChatView::FloodLimited() const {
    // Zero means nothing has been sent yet, so the first send is not held back. After a send at
    // tick 10000, tick 11999 is still blocked (1999 < 2000) and tick 12000 is free.
    return m_nLastSendTime != 0 && platform::GetTickCount() - m_nLastSendTime < kFloodLimitMs;
}

// An empty result stands for no input box, no text, or a send too soon after the last. The box is
// left as it is, so text held back by the limit can be sent again with another Enter.
std::string CGameChatView::TakeInput() {
    if (!m_input) return {};
    // The limit counts GBK bytes, not characters: 31 two-byte characters take 62 bytes, so 30 of
    // them go out.
    std::string text = platform::GbkCut(ToGbk(m_input->currentText()), kMaxChatBytes);
    if (text.empty() || FloodLimited()) return {};
    return text;
}

void CGameChatView::AfterSend(const std::string& text) {
    // The list is filled before the edit line is cleared because Qt selects the first item added
    // to an empty combo box, which would put the sent text back into the edit line.
    m_input->addItem(FromGbk(text));
    m_input->setEditText(QString());
    m_nLastSendTime = platform::GetTickCount();
}

void CGameChatView::SendChat() {
    std::string text = TakeInput();
    if (text.empty()) return;
    if (CGameConnection* c = GetApp() ? GetApp()->GetConnection() : nullptr) (void)c->SendChat(text);
    // The player's text is not neutralised, so markup typed into it takes effect in the line.
    AppendLine(Format(" 我说：<c=%u>%s<>\r\n", kChatColor, text.c_str()));
    AfterSend(text);
}

void CGameChatView::SendChat2() {
    std::string text = TakeInput();
    if (text.empty()) return;
    if (CGameConnection* c = GetApp() ? GetApp()->GetConnection() : nullptr) (void)c->SendChat2(text);
    // No line is added here, since the text is shown when the server echoes it; adding one would
    // show it twice.
    AfterSend(text);
}

// Skips TakeInput and AfterSend, so a half-typed text stays in the box and the face does not enter
// the drop-down list. The flood clock is still checked and restarted: a face also delays the next
// text. Face 5 goes out as "<><z=5>".
void CGameChatView::SendFace(int number) {
    if (FloodLimited()) return;
    std::string text = Format("<><z=%d>", number);
    if (CGameConnection* c = GetApp() ? GetApp()->GetConnection() : nullptr) (void)c->SendChat(text);
    AppendLine(Format(" 我说：%s\r\n", text.c_str()));
    m_nLastSendTime = platform::GetTickCount();
}

// ---- lines ----

void CGameChatView::AppendLine(const std::string& markup) { m_display->AppendMarkup(markup); }

// An empty result makes AddPlayerChat and AddChatRecord drop their line, whereas the look-on and
// call lines are still written, with the name left blank.
std::string CGameChatView::NameOf(int userId) const {
    return GetApp() ? NeutraliseMarkup(GetApp()->GetPlayerName(userId)) : std::string();
}

// The raised cap and the links apply to the display as a whole, so they are set just around this
// one append and ordinary chat does not get them. The values put back are fixed, not the earlier
// ones: a cap from SetMaxFontSize or links from EnableLinks do not outlast an announcement.
void CGameChatView::AddAnnouncement(const std::string& markup) {
    m_display->SetMaxFontSize(3000);
    m_display->SetLinksEnabled(true);
    AppendLine(markup);
    m_display->SetLinksEnabled(false);
    m_display->SetMaxFontSize(300);
}

void CGameChatView::AddLookOnStartLine(const PLAYERINFO& player) {
    AppendLine(Format(" <c=%u>%s进入旁观 \r\n", kLookOnColor, NameOf(player.UserId()).c_str()));
}

void CGameChatView::AddLookOnEndLine(const PLAYERINFO& player) {
    AppendLine(Format(" <c=%u>%s退出旁观 \r\n", kLookOnColor, NameOf(player.UserId()).c_str()));
}

void CGameChatView::AddPlayerChat(Body body) {
    std::string name = NameOf(platform::ReadI32(body, 0));
    if (name.empty()) return;
    std::string text = platform::ReadText(body, 48);
    AppendLine(Format(" %s说：<c=%u>%s\r\n", name.c_str(), kChatColor, text.c_str()));
}

// Kind 2 is a finished line, appended as it came. Kind 8 is something a player said and gets the
// name in front. Other kinds are ignored.
void CGameChatView::AddChatRecord(Body body) {
    int kind = platform::ReadI32(body, 8);
    std::string text = platform::ReadText(body, 36);
    if (kind == 2) {
        AppendLine(text);
    } else if (kind == 8) {
        int user = platform::ReadI32(body, 0);
        std::string name = NameOf(user);
        if (name.empty()) return;
        // The name test comes first, so even the player's own record needs a known name before "我"
        // replaces it.
        if (GetApp() && user == GetApp()->GetUserID()) name = "我";
        // Unlike AddPlayerChat, this adds no colour and no line end; the record's text is used as
        // received.
        AppendLine(Format(" %s说：%s", name.c_str(), text.c_str()));
    }
}

void CGameChatView::AddCallLine(Body body) {
    AppendLine(Format(" %s呼叫 <c=%u>%s\r\n", NameOf(platform::ReadI32(body, 0)).c_str(), kCallColor,
                      NameOf(platform::ReadI32(body, 16)).c_str()));
}

void CGameChatView::AddEnterTableLine(const PLAYERINFO& player) {
    // The name comes from the record itself, not from a lookup by id as in NameOf, but still has
    // to be neutralised. Table numbers count from 0 and are shown from 1, so table 0 reads "第1桌".
    AppendLine(Format(" <c=%u>%s进入第%d桌 \r\n", kTableColor, NeutraliseMarkup(player.Name()).c_str(),
                      AddClamped(player.TableNo(), 1)));
}

void CGameChatView::AddLeaveTableLine(const PLAYERINFO& player) {
    AppendLine(Format(" <c=%u>%s离开第%d桌 \r\n", kTableColor, NeutraliseMarkup(player.Name()).c_str(),
                      AddClamped(player.TableNo(), 1)));
}

void CGameChatView::AddRandomTableLine() {
    AppendLine(Format(" <c=255>您已经被随机分配到第%d桌\r\n", AddClamped(GetApp() ? GetApp()->GetTableNo() : 0, 1)));
}

// ---- settings ----

void CGameChatView::SetMaxFontSize(int twips) { m_display->SetMaxFontSize(twips); }

void CGameChatView::SetFaceButtonIcon(const QIcon& icon) {
    if (m_faceButton) m_faceButton->SetIcon(icon);
}

// The path is stored because the picker is created on the first press of the face button; a picker
// that already exists is updated at once.
void CGameChatView::SetFacesDir(const std::string& dir) {
    m_strFacesDir = dir;
    m_display->SetFacesDir(dir);
    if (m_facePicker) m_facePicker->SetFacesDir(dir);
}

void CGameChatView::LoadPhrases(const std::string& path) {
    std::ifstream in(platform::ResolveCase(platform::GbkToPath(path)));
    if (!in || !m_input) return;
    std::string line;
    // Every line of the file is one phrase, empty lines too; the end of the
    // file adds none. A line longer than 1023 bytes gives its first 1023
    // (on a character boundary) and reading goes on: a long line must not
    // lose the phrases after it.
    while (std::getline(in, line)) {
        // Text files may end their lines in CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The cut comes before the trimming, so leading blanks count towards the 1023 bytes.
        line = platform::GbkCut(line, 1023);
        TrimSpaces(line);
        // Phrases are added to whatever the list already holds, and sent texts later join the same
        // list.
        m_input->addItem(FromGbk(line));
    }
}

void CGameChatView::EnableLinks(bool on) {
    m_display->SetLinksEnabled(on);
    m_display->SetAutoURLDetect(on);
}

void CGameChatView::SetInputLayout(bool faceButtonShown) {
    m_bInputLayout = faceButtonShown;
    Layout(width(), height());
}

// ---- window ----

void CGameChatView::OnSize(int cx, int cy, bool) { Layout(cx, cy); }

// Can be called by a resize before the controls exist, and then does nothing; OnInitialUpdate
// calls it again once they do. The bottom row is reserved even while the input box is hidden. With
// a 300 by 200 pane and a row of 24, the display gets 300 by 176, the input 276 by 24 and the
// button the last 24 by 24.
void CGameChatView::Layout(int cx, int cy) {
    if (cx == 0 || cy == 0 || !m_input || !m_faceButton) return;
    int row = m_input->sizeHint().height();
    if (row == 0) row = 20;
    m_display->setGeometry(0, 0, cx, std::max(cy - row, 0));
    if (m_bInputLayout) {
        m_input->setGeometry(0, cy - row, std::max(cx - row, 0), row);
        m_faceButton->setGeometry(cx - row, cy - row, row, row);
    } else {
        m_input->setGeometry(0, cy - row, cx, row);
        // The button is not hidden but shrunk to nothing in the corner, so the next layout with
        // the button shown only has to set its geometry.
        m_faceButton->setGeometry(cx, cy, 0, 0);
    }
}

void CGameChatView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

void CGameChatView::OnFaceButton() {
    // The picker is built once, on first use, and kept for later presses.
    if (!m_facePicker) {
        CWaitCursor wait;
        m_facePicker = new CFacePickerWnd(this);
        m_facePicker->SetOwner(GetWindowId());
        m_facePicker->SetFacesDir(m_strFacesDir);
        m_facePicker->Create();
    }
    int w = 0, h = 0;
    m_facePicker->GetSize(w, h);
    // Lines up the picker's right edge with the button's and puts its bottom at the button's top.
    // For a button 24 wide and a picker of 200 by 150, the local point is (-176, -150).
    QPoint topLeft = m_faceButton->mapToGlobal(QPoint(m_faceButton->width() - w, -h));
    m_facePicker->move(topLeft);
    m_facePicker->show();
    m_facePicker->activateWindow();
    m_facePicker->setFocus();
}

void CGameChatView::OnChatLinkClick(const std::string& linkText) {
    int signedFlag = 0;
    std::string target = m_display->GetLinkTarget(linkText, &signedFlag);
    // A link without a separate target uses its visible text as the address.
    if (target.empty()) target = linkText;
    TrimSpaces(target);
    // The application opens only web addresses, and signs only the platform's own.
    if (GetApp()) GetApp()->OpenUrlAsync(target, signedFlag);
}

void CGameChatView::OnGameEntered() {
    if (m_input) m_input->show();
    CGameApp* app = GetApp();
    if (app) {
        std::string welcome = Format(" 欢迎来到<s=180,c=%u,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n", kWelcomeColor,
                                     app->GetPlaceName().c_str(), app->GetPlaceName2().c_str(),
                                     AddClamped(app->GetTableNo(), 1));
        // The welcome takes the same message route as lines from other windows, and OnMessage
        // appends it.
        platform::ui::SendMessage(GetWindowId(), WM_ADDCHATLINE, 0, 0, std::make_shared<std::string>(welcome));
    }
    if (m_pFrame) m_pFrame->FetchNotice();
}

std::int64_t CGameChatView::OnMessage(platform::ui::Message& m) {
    switch (m.message) {
        case WM_GAMEENTERED: OnGameEntered(); return 0;
        case WM_CLEARCHAT: m_display->ClearAll(); return 0;
        case WM_ADDCHATLINE:
            // The handlers that need a string do nothing when the payload is missing or of another
            // type, but still answer 0.
            if (auto* s = platform::ui::PayloadAs<std::string>(m)) AppendLine(*s);
            return 0;
        case WM_SETCHATINPUT:
            if (auto* s = platform::ui::PayloadAs<std::string>(m); s && m_input) m_input->setEditText(FromGbk(*s));
            return 0;
        case WM_SENDFACE: SendFace(static_cast<int>(m.wParam)); return 0;
        case WM_CHATLINKCLICK:
            if (auto* s = platform::ui::PayloadAs<std::string>(m)) OnChatLinkClick(*s);
            return 0;
        default: return CGameFormView::OnMessage(m);
    }
}
