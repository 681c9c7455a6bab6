// KJD0006, the accounting-package journal SIWAKE.TXT: the export frame at
// its larger size, the first voucher number under the month, and on its
// right half the package and its three account codes, which 終了, the close
// box and a finished run store in the company row.
#pragma once

#include "export/export_frame.h"
#include "export/journal/package_journal.h"

class QFrame;
class QGroupBox;
class QRadioButton;

class KJD0006 : public exports::ExportScreen {
    Q_OBJECT
public:
    explicit KJD0006(QWidget* parent = nullptr);

    // Stores the codes, the package and the month.
    void SaveJournalSettings();
    // The chosen package, 1 to 3.
    int package() const;

    widgets::ImFrame3D* ImFrame3D1 = nullptr;
    widgets::ImNumber* cnbBangou = nullptr;
    QLabel* lblInfo = nullptr;
    QFrame* Line1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* opt1 = nullptr;
    QRadioButton* opt2 = nullptr;
    QRadioButton* opt3 = nullptr;
    widgets::ImFrame3D* cfrKCode1 = nullptr;  // "cfrNendo"
    widgets::ImNumber* cnbKCode1 = nullptr;
    widgets::ImFrame3D* ImFrame3D3 = nullptr;
    widgets::ImNumber* cnbKCode2 = nullptr;
    widgets::ImFrame3D* imfTax = nullptr;
    widgets::ImNumber* cnbKCode3 = nullptr;

protected:
    bool readyToRun() override;
    exports::RunEnd body(exports::ExportRun& run) override;
    void store() override;

private:
    void load();

    exports::journal::PackageSettings loaded_;  // as the screen opened on them
};
