/*
 * Builds the sound page, which takes no index: only header control 5002, pushed to the top by a
 * stretch.
 */
#include "utility/pages/av/TabPageSOUND.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPageSOUND::CTabPageSOUND(CKavroHFunc& function, QWidget* parent)
    : SettingsPage(function, {PageHeader(5002, "IDD_PAGESOUND")}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(5002));
    layout->addStretch();
}

} // namespace zep
