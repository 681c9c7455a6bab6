// The certificates' screen.
#include "evaluation/certificate_screen.h"

#include "evaluation/certificates.h"
#include "evaluation/forced_preview.h"
#include "evaluation/print_screen.h"
#include "platform/print/page_document.h"
#include "platform/widgets/caption_button.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/keys.h"
#include "platform/widgets/units.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/today.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

namespace evaluation {

namespace {

const print::Paper kPaper(print::PaperKind::A4);

}  // namespace

KSP0010::KSP0010(QWidget* parent) : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent)
{
    auto* frame = new widgets::ImFrame3D(this);
    frame->setObjectName(QStringLiteral("ImFrame3D1"));
    frame->setCaption(QStringLiteral("出力対象表."));
    frame->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);
    widgets::placeTwips(frame, 855, 500, 4095, 1400);
    const struct {
        const char* caption;
        int top, height;
    } boxes[] = {{"工事請負契約内容証明書", 900, 375}, {"〃証明書（お客様控え）", 1200, 500}};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(boxes[i].caption), this);
        box->setObjectName(QStringLiteral("ChkOption(%1)").arg(i));
        box->setFont(printScreenFont());
        box->setChecked(true);
        widgets::placeTwips(box, 990, boxes[i].top, 3600, boxes[i].height);
        ChkOption[i] = box;
    }

    CmdPrev = new QPushButton(QStringLiteral(" ﾌﾟﾚﾋﾞｭｰ    ( &V ) "), this);
    CmdPrev->setObjectName(QStringLiteral("CmdPrev"));
    connect(CmdPrev, &QPushButton::clicked, this, [this] { run(false); });
    setFunctionKey(7, QStringLiteral("  印刷     ( &P ) "), [this] { run(true); });
    setFunctionKey(12, QStringLiteral("  終了     ( &E )"), [this] { close(); });
    setUpPrintWindow(this, "KSP0010", QStringLiteral("工事証明書  【 A4用紙 】"),
                     {{CmdPrev, 1720, 1200}, {cmdF(7), 3000, 1095}, {cmdF(12), 4170, 1095}}, 2500);
    setTabOrder(ChkOption[0], ChkOption[1]);
    setTabOrder(ChkOption[1], CmdPrev);
    setTabOrder(CmdPrev, cmdF(7));
    setTabOrder(cmdF(7), cmdF(12));
    connect(this, &widgets::FunctionKeyForm::formKeyDown, this, &KSP0010::boxKey);

    loadPrintWindow(this, 5820, 5820);
}

KSP0010::~KSP0010() = default;

void KSP0010::boxKey(widgets::KeyArgs* key)
{
    QWidget* focused = QApplication::focusWidget();
    const int at = focused == ChkOption[0] ? 0 : focused == ChkOption[1] ? 1 : -1;
    if (at < 0)
        return;
    const int code = key->keyCode;
    if (code == widgets::Key::Return || code == widgets::Key::Tab || code == widgets::Key::Down) {
        // After the last box comes the first button.
        if (at == 0)
            ChkOption[1]->setFocus();
        else
            CmdPrev->setFocus();
        key->swallow();
    } else if (code == widgets::Key::Up) {
        key->swallow();
    }
}

void KSP0010::run(bool print)
{
    shell::previewValues().PaperCode = print::PaperA4;
    if (print && shell::ShowMessage(QStringLiteral("MSG0200"), shell::MsgYesNo, QStringLiteral("A4用紙"))
                     != shell::AnswerYes) {
        ChkOption[0]->setFocus();
        return;
    }
    {
        // Both buttons preview; the preview's 印刷 stays off until the run
        // ends, and F7 there prints.
        const PrintKeyInPreview printKey;
        shell::ReportSeries series(shell::ReportOutput::Preview, kPaper, false);
        series.start(true);
        const QDate today = shell::Today();
        const struct {
            CertificateKind kind;
            const char* caption;
        } documents[] = {{CertificateKind::Certificate, "工事証明書"},
                         {CertificateKind::CustomerCopy, "工事証明書(お客様控え)"}};
        for (int i = 0; i < 2; ++i) {
            if (!ChkOption[i]->isChecked())
                continue;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            shell::ReportDescription report;
            report.previewCaption = QString::fromUtf8(documents[i].caption);
            report.paper = kPaper;
            const CertificateKind kind = documents[i].kind;
            if (!series.write(report, [&](print::PageDocument& vp) {
                    // The preview window names no paper for this code.
                    shell::previewValues().PaperCode = print::PaperA4;
                    const CertificateData data = ReadCertificateGroups(kind);
                    return WriteCertificates(vp, kind, data, data.groups.empty() ? Company{} : ReadCompany(), today);
                }))
                break;
        }
        series.finish();
    }
    ChkOption[0]->setFocus();
}

}  // namespace evaluation

using evaluation::KSP0010;
TAKUCHO_REGISTER_SCREEN(KSP0010);
