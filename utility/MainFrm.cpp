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
    form_->Shutdown();
    event->accept();
}

} // namespace zep
