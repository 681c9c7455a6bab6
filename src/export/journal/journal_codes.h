// The codes every journal file and list writes at a fixed width: the
// line's number "000000", the vendor "0000", the project "0000000.00" and
// the account "00". Their patterns are parsed once: each line writes four.
#pragma once

#include <QString>
#include <QVariant>

namespace exports::journal {

QString lineNumberText(qint64 number);
QString vendorText(const QVariant& vendor);
QString projectText(const QVariant& project);
QString accountText(int account);

}  // namespace exports::journal
