// The print preview window PRN0000, the defaults every report gives the
// page control first (ResetPrinter), and the two values a report sets for
// the window: the paper of the caption and whether printing is offered.
//
// A report, in this order:
//
//     shell::previewValues().PaperCode = 1;             // A4
//     auto* prn = shell::PRN0000::Load();
//     prn->setWindowTitle("工種ﾏｽﾀﾘｽﾄ");
//     print::PageDocument& vp = prn->vsPrinter();
//     shell::ResetPrinter(vp);
//     vp.setPreview(preview); vp.setPaper(print::Paper(print::PaperKind::A4)); ... vp.StartDoc();
//     ... vp.Text(...), vp.AddTable(...), vp.NewPage() ...
//     vp.EndDoc();                    // a direct print goes to the printer here
//     if (preview) prn->ShowModal();  // returns when it closed; it is unloaded then
//
// With no data after Load, PRN0000::Unload() drops the window and its
// document.
#pragma once

#include "platform/print/page_document.h"

#include <QDialog>
#include <QPointer>

class QPushButton;

namespace print {
class PageView;
}

namespace shell {

struct PreviewValues {
    // Paper of the document about to be shown: 1 A4, 2 B4, 3 A5 (9 and 13
    // carry no label).
    qint16 PaperCode = 0;
    // Whether the window offers printing; a view-only report clears it
    // before it shows the window and sets it again afterwards.
    bool PreviewPrintEnabled = true;
    // F7 prints also while the print button is off: the certificates and
    // letters that always preview are printed that way.
    bool PrintKeyAlways = false;
};
PreviewValues& previewValues();

// Puts the page control back to the program's defaults, member by member.
void ResetPrinter(print::PageDocument& vsPrinter);

// "【 A4用紙 】", "【 B4用紙 】", "【 A5用紙 】" for the paper codes 1, 2, 3;
// "" for any other.
QString paperLabel(int paperCode);

class PRN0000 : public QDialog {
    Q_OBJECT
public:
    // The window, loaded now (size, place, print button) when it was not.
    static PRN0000* Load();
    static PRN0000* loaded();
    static void Unload();

    print::PageDocument& vsPrinter() { return *vsPrinter_; }
    print::PageView* pageView() const { return view_; }

    // Shows the window modally, the paper label after the report's caption;
    // returns when it has closed. The window is unloaded then: the pointer
    // must not be used again.
    void ShowModal();

    QPushButton* CmdTopPage = nullptr;
    QPushButton* CmdPrevPage = nullptr;
    QPushButton* CmdNextPage = nullptr;
    QPushButton* CmdBttmPage = nullptr;
    QPushButton* CmdSmall = nullptr;
    QPushButton* CmdBig = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdEnd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit PRN0000(QWidget* parent = nullptr);
    bool functionKey(int key);
    void topPage();
    void previousPage();
    void nextPage();
    void bottomPage();
    void smaller();
    void bigger();
    void printDocument();

    print::PageDocument* vsPrinter_;
    print::PageView* view_;
    bool maximised_ = false;
    static QPointer<PRN0000> instance_;
};

}  // namespace shell
