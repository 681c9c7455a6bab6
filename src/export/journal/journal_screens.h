// The journal file screens on the export frame: the summary journal
// ZAIM_S.TXT (KJD0001), the detail and voucher journals ZAIM_M.TXT and
// ZAIM_F.TXT (KJD0002, KJD0003) and the tax-office inspection list
// ZAIM_Z.CSV (KJD0004). Each is its description and its body.
#pragma once

#include "export/export_frame.h"

namespace exports::journal {

extern const ExportScreenSpec kSummaryJournalScreen;
extern const ExportScreenSpec kDetailJournalScreen;
extern const ExportScreenSpec kVoucherJournalScreen;
extern const ExportScreenSpec kInspectionScreen;

// The box that follows every run of KJD0004 that did not fail, once the
// screen has closed.
QString inspectionDoneText();

}  // namespace exports::journal

class KJD0001 : public exports::ExportScreen {
    Q_OBJECT
public:
    explicit KJD0001(QWidget* parent = nullptr) : ExportScreen(exports::journal::kSummaryJournalScreen, parent) {}
};

class KJD0002 : public exports::ExportScreen {
    Q_OBJECT
public:
    explicit KJD0002(QWidget* parent = nullptr) : ExportScreen(exports::journal::kDetailJournalScreen, parent) {}
};

class KJD0003 : public exports::ExportScreen {
    Q_OBJECT
public:
    explicit KJD0003(QWidget* parent = nullptr) : ExportScreen(exports::journal::kVoucherJournalScreen, parent) {}
};

class KJD0004 : public exports::ExportScreen {
    Q_OBJECT
public:
    explicit KJD0004(QWidget* parent = nullptr) : ExportScreen(exports::journal::kInspectionScreen, parent) {}
};
