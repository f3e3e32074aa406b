// CPlayerInfoDlg: 详细信息, one player's record and statistics on a white
// window with his picture. 关闭 and Esc hide the window, which the next
// request shows again; 刷新 asks the lobby to send the record afresh
// (WM_HALL_PLAYERINFO with the main window and the player's user id).
#pragma once

#include <QDialog>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <map>
#include <span>

#include "client/core/LobbyRecords.h"

class CGameApp;
class CHoverLink;
class QLineEdit;

class CPlayerInfoDlg : public QDialog {
public:
    static constexpr int kTemplate = 146;
    static constexpr int kClickSound = 29010;

    explicit CPlayerInfoDlg(CGameApp& app, QWidget* parent = nullptr);

    // Copies the record, loads the picture and fills the fields.
    void SetPlayer(std::span<const std::uint8_t> record);
    const PLAYERINFO& GetPlayer() const { return m_player; }

    void OnRefresh();
    void OnClose();

    // For tests: the text of a field by its control id (1040 to 1056), and
    // whether the default picture is shown.
    QString FieldText(int controlId) const;
    bool ShowsDefaultPicture() const { return m_bDefaultPicture; }
    CHoverLink* CloseLink() const { return m_close; }
    CHoverLink* RefreshLink() const { return m_refresh; }

protected:
    void LoadAvatar(int avatarId);
    void DrawAvatar(QPainter& dc);
    void paintEvent(QPaintEvent* event) override;
    void reject() override;  // Esc: hide

private:
    CGameApp& m_app;
    PLAYERINFO m_player;
    QPixmap m_picture;
    bool m_bDefaultPicture = true;
    std::map<int, QLineEdit*> m_fields;
    CHoverLink* m_close = nullptr;    // 1034
    CHoverLink* m_refresh = nullptr;  // 1035
};
