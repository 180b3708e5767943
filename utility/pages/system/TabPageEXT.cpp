/*
 * Builds a placeholder page that holds only its header control 2301, pushed to the top by a
 * stretch.
 */
#include "utility/pages/system/TabPageEXT.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPageEXT::CTabPageEXT(CKavroHFunc& function, QWidget* parent)
    : SettingsPage(function, {PageHeader(2301, "IDC_PAGEEXT_HEADER")}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(2301));
    layout->addStretch();
}

} // namespace zep
