// Runs a user action that brings up preview windows one after another and
// records each as the user saw it: its caption, its 印刷 button, the busy
// pointer, the caption of the screen behind it and the rows of its pages
// (pageRows); then closes it with F12, as the user would, unless `inPreview`
// closed it already.
#pragma once

#include "platform/print/page_document.h"
#include "platform/print/page_view.h"
#include "shell/preview/preview.h"
#include "support/page_rows.h"
#include "support/preview_shown.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace testing_support {

struct ShownPreview {
    QString caption;
    bool printEnabled = false;
    bool hourglass = false;
    QString screenCaption;
    std::vector<QStringList> pages;
};

inline std::vector<ShownPreview> previewing(const std::function<void()>& press, const QWidget* screen = nullptr,
                                            const std::function<void(shell::PRN0000*, size_t)>& inPreview = {})
{
    std::vector<ShownPreview> seen;
    whilePreviewsShow(press, [&](shell::PRN0000& prn) {
        if (!prn.isActiveWindow())
            return;
        ShownPreview s{prn.windowTitle(),
                       prn.CmdPrint->isEnabled(),
                       QApplication::overrideCursor() != nullptr,
                       screen ? screen->windowTitle() : QString(),
                       {}};
        for (int i = 0; i < prn.vsPrinter().PageCount(); ++i)
            s.pages.push_back(pageRows(prn.vsPrinter(), i));
        seen.push_back(s);
        if (inPreview)
            inPreview(&prn, seen.size());
        if (shell::PRN0000::loaded() == &prn && prn.isVisible())
            QTest::keyClick(prn.pageView(), Qt::Key_F12);
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return seen;
}

}  // namespace testing_support
