// CGameChatView: the chat pane. Its display (a CMarkupRichEdit) shows what
// is said at the table and what the framework wants the player to read,
// all as chat markup lines; below it an editable drop-down box takes the
// player's text (Enter sends it) and a square face button opens the face
// picker. The input row stays hidden until the game is entered.
//
// Sending keeps a flood limit: nothing goes out within 2000 ms of the last
// text or face. A text goes as its first 61 bytes, cut on a character
// boundary. Names of players inside lines are neutralised so that they
// cannot open tags; what players type is markup by design (faces travel
// as "<><z=n>"). The mahjong pane derives from it. UI thread only.
#pragma once

#include <QFont>
#include <QIcon>

#include <cstdint>
#include <memory>
#include <string>

#include "client/GameFormView.h"
#include "client/GamePanes.h"

class CFacePickerWnd;
class CImageButton;
class CMarkupRichEdit;
class QComboBox;

class CGameChatView : public CGameFormView, public IChatPane {
public:
    static constexpr int kInputId = 1;
    static constexpr int kFaceButtonId = 2;
    static constexpr std::uint32_t kFloodLimitMs = 2000;
    static constexpr std::size_t kMaxChatBytes = 61;

    // templateId: the pane's dialog template; displayId: its display control.
    CGameChatView(CGameApp* app, int templateId, int displayId, QWidget* parent = nullptr);
    ~CGameChatView() override;

    void OnInitialUpdate() override;
    // The frame that fetches the notice once the game is entered; may be null.
    void SetFrame(IGameFrame* frame) { m_pFrame = frame; }

    // Sends the input text as 201210 and shows it at once.
    virtual void SendChat();
    // Sends the input text as 201211; the server's echo shows it. Enter does this.
    virtual void SendChat2();
    virtual void SendFace(int number);
    // The text with the size cap at 3000 and links on, then links off and the cap at 300.
    virtual void AddAnnouncement(const std::string& markup);
    void AddLookOnStartLine(const PLAYERINFO& player) override;
    void AddLookOnEndLine(const PLAYERINFO& player) override;
    // Chat body: user id at byte 0, text from byte 48 to the body's end.
    void AddPlayerChat(Body body) override;
    // Record: user id at byte 0, kind at byte 8, text from byte 36.
    void AddChatRecord(Body body) override;
    // Call body: caller's id at byte 0, the called user's at byte 16.
    void AddCallLine(Body body) override;
    void AddEnterTableLine(const PLAYERINFO& player) override;
    void AddLeaveTableLine(const PLAYERINFO& player) override;
    void AddRandomTableLine() override;
    virtual void SetMaxFontSize(int twips);
    virtual void SetFaceButtonIcon(const QIcon& icon);
    // Faces folder (GBK, ending in a separator) of the picker and the display.
    virtual void SetFacesDir(const std::string& dir);
    // Every line of a text file, trimmed of blanks, into the input box's list.
    virtual void LoadPhrases(const std::string& path);
    virtual void EnableLinks(bool on);
    virtual void SetInputLayout(bool faceButtonShown);
    virtual void CreateFonts();
    virtual void CreateInputCombo();
    virtual void CreateFaceButton();

    // The face button's command: shows the picker above the button.
    void OnFaceButton();
    // Opens a link of the display (its text, GBK).
    void OnChatLinkClick(const std::string& linkText);

    CMarkupRichEdit* Display() const { return m_display; }
    int GetDisplayId() const { return m_nDisplayId; }
    QComboBox* InputBox() const { return m_input; }
    CImageButton* FaceButton() const { return m_faceButton; }
    CFacePickerWnd* FacePicker() const { return m_facePicker; }
    std::uint32_t LastSendTime() const { return m_nLastSendTime; }

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;
    void OnSize(int cx, int cy, bool changed) override;
    void paintEvent(QPaintEvent* event) override;

    void AppendLine(const std::string& markup);
    // The player's name for a line, neutralised; empty when unknown.
    std::string NameOf(int userId) const;

private:
    // The input text to send, or empty when nothing may go now.
    std::string TakeInput();
    bool FloodLimited() const;
    void AfterSend(const std::string& text);
    void Layout(int cx, int cy);
    void OnGameEntered();

    IGameFrame* m_pFrame = nullptr;
    std::uint32_t m_nLastSendTime = 0;
    bool m_bInputLayout = true;
    int m_nDisplayId;
    CMarkupRichEdit* m_display;
    QComboBox* m_input = nullptr;
    CImageButton* m_faceButton = nullptr;
    CFacePickerWnd* m_facePicker = nullptr;
    std::string m_strFacesDir;
    QFont m_paneFont;
};
