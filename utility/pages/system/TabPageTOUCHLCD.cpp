/*
 * Builds a placeholder page that holds only its header control 1801, pushed to the top by a
 * stretch below it.
 */
#include "utility/pages/system/TabPageTOUCHLCD.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPageTOUCHLCD::CTabPageTOUCHLCD(CKavroHFunc& function, QWidget* parent)
    : SettingsPage(function, {PageHeader(1801, "IDC_PAGETOUCHLCD_HEADER")}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(1801));
    layout->addStretch();
}

} // namespace zep
