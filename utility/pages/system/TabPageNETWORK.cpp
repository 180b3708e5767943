/*
 * Builds a placeholder page that holds only its header control 2901, pushed to the top by a
 * stretch below it.
 */
#include "utility/pages/system/TabPageNETWORK.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPageNETWORK::CTabPageNETWORK(CKavroHFunc& function, QWidget* parent)
    : SettingsPage(function, {PageHeader(2901, "IDC_PAGENETWORK_HEADER")}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(2901));
    layout->addStretch();
}

} // namespace zep
