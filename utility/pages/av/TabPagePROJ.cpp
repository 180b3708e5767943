/*
 * Builds a projector page that keeps its projector index and lays out only its header control,
 * 2701, above a stretch.
 */
#include "utility/pages/av/TabPagePROJ.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPagePROJ::CTabPagePROJ(CKavroHFunc& function, int projectorIndex, QWidget* parent)
    : SettingsPage(function, {PageHeader(2701, "IDC_PAGEPROJ_HEADER")}, parent), projectorIndex_(projectorIndex) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(2701));
    layout->addStretch();
}

} // namespace zep
