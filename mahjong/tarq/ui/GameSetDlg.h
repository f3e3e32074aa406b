// CGameSetDlg: 设置, the product's three settings as check boxes. OK takes
// the check states; Cancel changes nothing.
#pragma once

#include <QDialog>

#include "mahjong/tarq/TarqSettings.h"

class QCheckBox;
class QPushButton;

class CGameSetDlg : public QDialog {
public:
    static constexpr int kTemplate = 145;

    CGameSetDlg(const TarqSettings& settings, QWidget* parent = nullptr);

    // IDOK or IDCANCEL; after IDOK, GetSettings holds the check states.
    int DoModal();
    const TarqSettings& GetSettings() const { return m_settings; }

    // For tests: the controls of the template.
    QCheckBox* QuickCatchBox() const { return m_quickCatch; }      // 1088
    QCheckBox* SilenceBox() const { return m_silence; }            // 1032
    QCheckBox* RejectLookOnBox() const { return m_rejectLookOn; }  // 1067
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void OnInitDialog();
    void OnOK();

private:
    TarqSettings m_settings;
    QCheckBox* m_quickCatch = nullptr;
    QCheckBox* m_silence = nullptr;
    QCheckBox* m_rejectLookOn = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
