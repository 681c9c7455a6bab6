// 工事証明のお願い: one request letter a page for each certificate customer,
// or for the customers of the grid, with the issue date, the company's
// sender block and the body kept by the letter text editor. Always
// previewed; the preview's F7 prints.
#pragma once

#include "reports/frame/report_screen.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace print {
class PageDocument;
}

namespace evaluation {

struct RequestLetter {
    QVariant number;  // KNO, Null printing empty
    QString name;
};

struct LetterSender {
    QString address;
    QString company;
    QString representative;
};

// Every certificate customer, one by certificate number: the name of the
// group's first row.
std::vector<RequestLetter> CertificateCustomerLetters();
// The chosen customers in their order, passing over codes that read as no
// number and customers without an evaluation row (their first row gives
// the letter).
std::vector<RequestLetter> ChosenCustomerLetters(const QStringList& codes);
// The company's block from the constants; blank when there is no row.
LetterSender ReadLetterSender();

// The letters into a started document, each on its page. Line breaks in
// the body may be CR LF, LF or CR.
void WriteRequestLetters(print::PageDocument& vp, const std::vector<RequestLetter>& letters, const LetterSender& sender,
                         const QString& body, const QDate& issued);

const reports::ReportScreenSpec& ksp0020();

}  // namespace evaluation
