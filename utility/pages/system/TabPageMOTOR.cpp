/*
 * Builds a placeholder page that holds only its header control 2801, pushed to the top by a
 * stretch.
 */
#include "utility/pages/system/TabPageMOTOR.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPageMOTOR::CTabPageMOTOR(CKavroHFunc& function, QWidget* parent)
    : SettingsPage(function, {PageHeader(2801, "IDC_PAGEMOTOR_HEADER")}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(2801));
    layout->addStretch();
}

} // namespace zep
