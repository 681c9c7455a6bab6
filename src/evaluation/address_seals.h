// ＤＭシール: address seals twelve to an A4 sheet of label stock (two
// columns of six), for the customers of the master or of chosen classes,
// and for the certificate customers of the evaluation table or chosen
// customers. The seals of one run fill the sheets on from one source to
// the next.
#pragma once

#include "reports/frame/report_screen.h"

#include <QString>

#include <array>

namespace print {
class PageDocument;
}

namespace evaluation {

struct AddressSeal {
    QString post;
    QString address1;
    QString address2;
    QString name;
    QString number;  // the fifth line, "(...)"
};

// The sheet: where each seal's first line stands, from the paper's edges
// in twips.
namespace SealSheet {
inline constexpr double FirstRowTop = 1235;
inline constexpr double RowPitch = 42.3 / 25.4 * 1440;  // the stock's seal height
inline constexpr double LeftColumn = 898;
inline constexpr double RightColumn = 898 + 4939 + 440;
inline constexpr double LineWidth = 4939;  // a seal's lines, from its column
inline constexpr int Rows = 6;
}  // namespace SealSheet

// Lays seals out on a started document, left then right, a new sheet after
// six rows. Places are set with CurrentX / CurrentY, never carried on by
// line heights.
class SealWriter {
public:
    explicit SealWriter(print::PageDocument& vp);
    void add(const AddressSeal& seal);
    int seals() const { return seals_; }

private:
    void draw(const AddressSeal& seal, double left);
    // The line as it stays within the seal's width, the font set to its size.
    QString fitted(const QString& text, const QString& tail);
    print::PageDocument& vp_;
    int seals_ = 0;
};

// The settings of the sheet on the document before it starts.
void setUpSealDocument(print::PageDocument& vp);

const reports::ReportScreenSpec& ksp0060();
const reports::ReportScreenSpec& ksp0050();

}  // namespace evaluation
