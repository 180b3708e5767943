/*
 * Builds a placeholder page that holds only its header control 2201, pushed to the top by a
 * stretch.
 */
#include "utility/pages/system/TabPageDEF.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPageDEF::CTabPageDEF(CKavroHFunc& function, QWidget* parent)
    : SettingsPage(function, {PageHeader(2201, "IDC_PAGEDEF_HEADER")}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(2201));
    layout->addStretch();
}

} // namespace zep
