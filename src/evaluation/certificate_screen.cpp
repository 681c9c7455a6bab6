// The certificates' screen.
#include "evaluation/certificate_screen.h"

#include "evaluation/certificates.h"
#include "evaluation/forced_preview.h"
#include "platform/print/page_document.h"
#include "shell/menu.h"
#include "shell/today.h"

namespace evaluation {

namespace {

// Reading and drawing both happen inside the callback given to run.write. The kind alone carries
// the difference between the two documents: it picks the number column, the projects per page and
// the page layout.
bool printCertificates(reports::ReportRun& run, CertificateKind kind, const QString& caption)
{
    const PrintKeyInPreview printKey;
    // Taken once before the pages are written, so a run that passes midnight names one era
    // throughout.
    const QDate today = shell::Today();
    return run.write(run.describe(caption), [&](print::PageDocument& vp) {
        const CertificateData data = ReadCertificateGroups(kind);
        // The company is read only when there is a group to print. Without one, WriteCertificates
        // returns before it uses the blank Company.
        return WriteCertificates(vp, kind, data, data.groups.empty() ? Company{} : ReadCompany(), today);
    });
}

}  // namespace

const reports::ReportScreenSpec& ksp0010()
{
    using namespace reports;
    // Each entry in documents is tied to its check box by its box number, 0 or 1, so an entry that
    // is moved must keep its number.
    static const ReportScreenSpec spec{
        .code = "KSP0010",
        .caption = u"工事証明書  【 A4用紙 】",
        .width = 5820,
        .height = 5820,
        .paper = print::Paper(print::PaperKind::A4, print::Portrait, true),
        // Up keeps the cursor in either box; Enter after the last goes to プレビュー.
        .checks = CheckFrame{.name = "ImFrame3D1",
                             .place = {855, 500, 4095, 1400},
                             .firstTop = 400,
                             .step = 300,
                             .heights = {375, 500},
                             .upStays = true,
                             .afterLast = "CmdPrev"},
        .buttons = {{Button::Preview, {1720, 2500, 1200, 735}},
                    {Button::Print, {3000, 2500, 1095, 735}},
                    {Button::Close, {4170, 2500, 1095, 735}}},
        // Both buttons preview; the preview window names no paper.
        .flags = {.forcedPreview = true,
                  .forcedPreviewAsks = true,
                  .previewPaperCode = print::NoPaperLabel,
                  .enterPressesButtons = false},
        .documents = {{.report =
                           [](ReportRun& run) {
                               return printCertificates(run, CertificateKind::Certificate,
                                                        QStringLiteral("工事証明書"));
                           },
                       .box = 0,
                       .caption = u"工事請負契約内容証明書"},
                      {.report =
                           [](ReportRun& run) {
                               // The kind and the caption must change together: the kind decides
                               // what is drawn, while the caption goes to run.describe.
                               return printCertificates(run, CertificateKind::CustomerCopy,
                                                        QStringLiteral("工事証明書(お客様控え)"));
                           },
                       .box = 1,
                       .caption = u"〃証明書（お客様控え）"}},
    };
    return spec;
}

}  // namespace evaluation

TAKUCHO_REPORT_SCREEN(KSP0010, evaluation::ksp0010);
