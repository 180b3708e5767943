#include "utility/update/TabPageUPDATE.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPageUPDATE::CTabPageUPDATE(CKavroHFunc& function, QWidget* parent)
    : SettingsPage(function, {PageHeader(2012, "IDC_PAGEUPDATE_HEADER")}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(2012));
    layout->addStretch();
}

} // namespace zep
