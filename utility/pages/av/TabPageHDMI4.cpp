/*
 * Builds a page whose only control is its header, created by the base under id 10105.
 */
#include "utility/pages/av/TabPageHDMI4.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPageHDMI4::CTabPageHDMI4(CKavroHFunc& function, QWidget* parent)
    : SettingsPage(function, {PageHeader(10105, "IDC_PAGEHDMI4_HEADER")}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(10105));
    // The stretch keeps the header at the top.
    layout->addStretch();
}

} // namespace zep
