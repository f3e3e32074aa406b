// CFacePickerWnd: the pop-up grid of face pictures that the chat pane opens
// from its face button. At creation it reads the faces folder once: every
// "*.bmp" that is not read-only (its owner-write bit is set), loads, and
// whose name begins with a positive number n ("12.bmp", "12a.bmp"; not
// "a12.bmp") becomes a 24-pixel button with the picture at 20x20 (white
// transparent), the remark of n from the folder's face.ini as tooltip, and
// id n. Faces are laid out ten to a row in order of their number, at most
// 256 of them. A click hides the picker and sends the owner WM_SENDFACE with
// n, for n from 1 to 256 only. Losing the focus hides the picker unless the
// cursor is over it. UI thread only.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "platform/ui/Messages.h"

class CImageButton;

class CFacePickerWnd : public QWidget {
public:
    static constexpr int kMaxFaces = 256;
    static constexpr int kCell = 24;
    static constexpr int kPicture = 20;
    static constexpr int kColumns = 10;

    explicit CFacePickerWnd(QWidget* parent = nullptr);

    void SetOwner(platform::ui::WindowId owner) { m_owner = owner; }
    // The faces folder (GBK), ending in a separator; read by Create.
    void SetFacesDir(const std::string& dir) { m_strFacesDir = dir; }
    // Loads the faces and makes their buttons; once.
    void Create();
    // 240 and 24 times the number of rows.
    void GetSize(int& width, int& height) const;
    int GetFaceCount() const { return static_cast<int>(m_buttons.size()); }
    // The face number of button i, and the button.
    int GetFaceNumber(int i) const { return m_numbers[static_cast<std::size_t>(i)]; }
    CImageButton* GetButton(int i) const { return m_buttons[static_cast<std::size_t>(i)]; }
    // A face button's command.
    void OnFaceCommand(int number);

protected:
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void HideUnlessHovered();

    platform::ui::WindowId m_owner = 0;
    std::string m_strFacesDir;
    bool m_bCreated = false;
    std::vector<CImageButton*> m_buttons;
    std::vector<int> m_numbers;
};

// The face number a file name starts with: blanks skipped, an optional sign,
// then digits up to the first other character; 0 when there are none.
int FaceNumberOfName(const std::string& name);
