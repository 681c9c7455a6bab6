// 工事証明書出力: the certificates and their customer copies, each chosen by
// its box; プレビュー and 印刷 (after the paper question) both show them in
// the preview window one after another with its 印刷 off (F7 there prints).
#pragma once

#include "reports/frame/report_screen.h"

namespace evaluation {

// KSP0010 on the report frame.
const reports::ReportScreenSpec& ksp0010();

}  // namespace evaluation
