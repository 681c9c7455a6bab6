// The contract certificates and their customer copies: the class-2 rows of
// the evaluation table grouped by certificate number, each group on pages of
// its own under the group's first customer name and its totals; the
// certificate six projects a page with the amount lines and the block the
// customer dates and seals, the copy ten a page without them.
#pragma once

#include "shell/report_run.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

namespace print {
class PageDocument;
}

namespace evaluation {

enum class CertificateKind { Certificate, CustomerCopy };

struct CertificateProject {
    QVariant number;  // KOJI on the certificate, KOJICD on the copy
    QString name, abbreviation;
    double amount = 0, tax = 0;
    QVariant start, end;
};

struct CertificateGroup {
    QVariant number;   // KNO of its first row
    QString customer;  // KKYANM of its first row, as stored
    std::vector<CertificateProject> projects;
    double amountTotal = 0, taxTotal = 0;
};

inline constexpr int kCertificateGroupLimit = 100;

struct CertificateData {
    std::vector<CertificateGroup> groups;
    // A group passed the limit: reading stopped at its first row over it.
    bool stopped = false;
};
// The class-2 rows in KNO, BUCD, KOJI order, grouped.
CertificateData ReadCertificateGroups(CertificateKind kind);

struct Company {
    QString address, name, representative;  // CONS_MST's first row, blank without one
};
Company ReadCompany();

// What the user is told when a group passed the limit.
QString certificateLimitText(CertificateKind kind);
inline int certificatePlaces(CertificateKind kind) { return kind == CertificateKind::Certificate ? 6 : 10; }

// The document on the page control reset for it; nothing drawn without a
// group. `today` names the era of the certificate's date line.
shell::ReportWritten WriteCertificates(print::PageDocument& vp, CertificateKind kind, const CertificateData& data,
                                       const Company& company, const QDate& today);

}  // namespace evaluation
