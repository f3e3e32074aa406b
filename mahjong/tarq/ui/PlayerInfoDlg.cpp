/*
 * Shows one player's details as read-only fields beside his picture, in a window that does not
 * block the table. SetPlayer stores the record, has MakePlayerDetails turn it into texts, and
 * spreads these over the fields; the picture is painted by paintEvent. The control ids in m_fields
 * join the layout made by the constructor to the values set later. Closing only hides the window,
 * so the dialog and its record live on.
 */
#include "mahjong/tarq/ui/PlayerInfoDlg.h"

#include <QBitmap>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "client/AvatarPixmap.h"
#include "client/DefaultPortrait.h"
#include "client/GameApp.h"
#include "client/GameMessages.h"
#include "client/HoverLink.h"
#include "client/ResSound.h"
#include "mahjong/tarq/PlayerDetails.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SkinLibrary.h"

using platform::ui::FromGbk;

namespace {

// The fields from top to bottom: control id and label (the name line at the
// top, beside the picture, has none).
struct FieldRow {
    int id;
    const char* label;
};
// The order here is the order on screen; the ids need not ascend, because the fields are looked up
// by id.
constexpr FieldRow kRows[] = {
    {1042, "昵称"}, {1043, "财富等级"}, {1044, "银子"},     {1047, "级别"},     {1049, "积分"},
    {1045, "经验"}, {1048, "断线率"},   {1046, "网速"},     {1050, "赢"},       {1051, "输"},
    {1052, "和"},   {1053, "胜率"},     {1054, "我的好友"}, {1055, "不受欢迎"}, {1056, "正在旁观"},
};

// The picture's mask colour, as the portrait files have it.
const QColor kMaskColour(0, 128, 128);

}  // namespace

CPlayerInfoDlg::CPlayerInfoDlg(CGameApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    // Dialog 146, 105 × 227 dialog units.
    setWindowTitle(FromGbk("详细信息"));
    setModal(false);
    setFixedSize(170, 390);
    auto* name = new QLineEdit(this);
    name->setGeometry(50, 12, 110, 20);
    // Not part of kRows, but put into the same map so that the styling loop and SetPlayer reach it
    // too.
    m_fields[1040] = name;
    int y = 48;
    for (const FieldRow& row : kRows) {
        auto* label = new QLabel(FromGbk(row.label), this);
        label->setGeometry(8, y, 60, 20);
        auto* field = new QLineEdit(this);
        field->setGeometry(70, y, 92, 20);
        m_fields[row.id] = field;
        // Fifteen rows from 48 in steps of 21 end at 363. The links then start at 371 and, 18
        // high, just fit the window height of 390; another row needs a taller window.
        y += 21;
    }
    for (auto& [id, field] : m_fields) {
        field->setReadOnly(true);
        field->setFrame(false);
        // Transparent, so that the window's white shows through.
        field->setStyleSheet(QStringLiteral("background: transparent"));
    }
    m_refresh = new CHoverLink(this);
    m_refresh->setGeometry(60, y + 8, 40, 18);
    m_refresh->SetWindowText("刷新");
    m_refresh->SetDlgCtrlID(1035);
    m_refresh->SetCommandHandler([this](int) { OnRefresh(); });
    m_close = new CHoverLink(this);
    m_close->setGeometry(112, y + 8, 40, 18);
    m_close->SetWindowText("关闭");
    m_close->SetDlgCtrlID(1034);
    m_close->SetCommandHandler([this](int) { OnClose(); });
    // The skin module paints the background, under the white that paintEvent lays.
    platform::ui::skinppSetDialogEraseBkgnd(this, 1);
    // Gives paintEvent a picture to draw before any player has been set.
    m_picture = MakeDefaultPortrait(32);
}

void CPlayerInfoDlg::SetPlayer(std::span<const std::uint8_t> record) {
    m_player.Clear();
    // OnRefresh later takes the user id from this stored record.
    m_player.Assign(record);
    const PlayerDetails d = MakePlayerDetails(m_player.Bytes());
    LoadAvatar(d.nAvatarId);
    // The pointers refer to strings inside d and are used only while it lives.
    const std::pair<int, const std::string*> values[] = {
        {1040, &d.strName},     {1042, &d.strNickname}, {1043, &d.strWealthTitle}, {1044, &d.strSilver},
        {1047, &d.strLevel},    {1049, &d.strScore},    {1045, &d.strExperience},  {1048, &d.strDropRate},
        {1046, &d.strNetSpeed}, {1050, &d.strWins},     {1051, &d.strLosses},      {1052, &d.strDraws},
        {1053, &d.strWinRate},  {1054, &d.strFriend},   {1055, &d.strUnwelcome},   {1056, &d.strWatching},
    };
    // Each id listed above must have a field from the constructor: the index operator would
    // otherwise insert a null pointer, and setText would be called on it.
    for (const auto& [id, text] : values) m_fields[id]->setText(FromGbk(*text));
    // The fields repaint on their own, but the picture is drawn by paintEvent and needs this
    // request.
    update();
}

QString CPlayerInfoDlg::FieldText(int controlId) const {
    auto it = m_fields.find(controlId);
    return it == m_fields.end() ? QString() : it->second->text();
}

void CPlayerInfoDlg::LoadAvatar(int avatarId) {
    const std::optional<QPixmap> portrait = LoadPortraitFile(m_app.GetPortraitDir(), avatarId);
    m_bDefaultPicture = !portrait.has_value();
    if (portrait) {
        m_picture = portrait->scaled(32, 32);
        // Pixels in the mask colour become transparent and show the white below. The default
        // scaling blends no neighbouring pixels, so the colour still matches exactly after it.
        m_picture.setMask(m_picture.createMaskFromColor(kMaskColour));
    } else {
        m_picture = MakeDefaultPortrait(32);
    }
}

void CPlayerInfoDlg::DrawAvatar(QPainter& dc) { dc.drawPixmap(10, 4, 32, 32, m_picture); }

void CPlayerInfoDlg::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    dc.fillRect(rect(), Qt::white);
    DrawAvatar(dc);
}

void CPlayerInfoDlg::OnRefresh() {
    // Frees the mouse if a widget still holds it, so that the grab does not outlast the click.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    PlayResSound(kClickSound);
    // Only posts the request to the hall window; the fields change when SetPlayer is next called.
    m_app.Lobby().Post(m_app.GetHallWnd(), WM_HALL_PLAYERINFO, m_app.GetMainWindow(),
                       static_cast<std::uint32_t>(m_player.UserId()));
}

void CPlayerInfoDlg::OnClose() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    PlayResSound(kClickSound);
    hide();
}

// Escape arrives here. Unlike the base method, this sets no result and sends no finished signal.
void CPlayerInfoDlg::reject() { hide(); }
