#include "utility/MainFrm.h"

#include "utility/MainApp.h"
#include "utility/MainForm.h"

#include <QCloseEvent>

namespace zep {

CMainFrm::CMainFrm(CMainForm* form) : form_(form) {
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setCentralWidget(form);
    resize(form->sizeHint().expandedTo(QSize(1120, 760)));
}

void CMainFrm::closeEvent(QCloseEvent* event) {
    // The goodbye to the console comes first; the form closes this window again once it is done.
    if (!form_->ReadyToClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace zep
