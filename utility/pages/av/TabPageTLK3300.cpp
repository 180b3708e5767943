/*
 * Builds the TLK-3300 page from header 23001, which has no caption key, so the constructor sets
 * the header's text to the model name directly.
 */
#include "utility/pages/av/TabPageTLK3300.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zep {

CTabPageTLK3300::CTabPageTLK3300(CKavroHFunc& function, QWidget* parent)
    : SettingsPage(function, {PageHeader(23001, {})}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control(23001));
    layout->addStretch();
    controlAs<QLabel>(23001)->setText(QStringLiteral("TLK-3300"));
}

} // namespace zep
