/*
 * Builds an external protocol page that keeps its protocol index and shows only header control
 * 5201, pushed up by a stretch.
 */
#include "utility/pages/av/TabPagePROTOCOL.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPagePROTOCOL::CTabPagePROTOCOL(CKavroHFunc& function, int protocolIndex, QWidget* parent)
    : SettingsPage(function, {PageHeader(5201, "IDC_PAGEPROTOCOL_HEADER")}, parent), protocolIndex_(protocolIndex) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(5201));
    layout->addStretch();
}

} // namespace zep
