/*
 * Builds one microphone's equaliser panel from a five-row table and a PeqCurveView, and sends
 * every edit through ChangeBand, which stores into the image and writes to the console. Both views
 * are drawn from ShownBand. OnRefresh rewrites every row but hands the graph only the selected
 * band, so code that changes other bands calls HandAllBandsToGraph first. Rows chosen by code go
 * through SelectRow with the table's signals blocked, while a selection made by hand triggers
 * Refresh.
 */
#include "utility/pages/av/ParametricEqPanel.h"

#include "protocol/schema/Schema.h"
#include "utility/AccessibleNames.h"
#include "utility/Language.h"
#include "utility/pages/av/PeqCurveView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zep {
namespace {

using schema::FieldRef;

// One microphone's band fields; each is addressed by band number (0 to kPeqBandCount - 1) as its
// element.
struct BandFields {
    const schema::Field* frequency;
    const schema::Field* q;
    const schema::Field* gain;
};
// Indexed by mic_, so the panel's mic must be 0 or 1.
constexpr BandFields kPeqBandsOfMic[] = {
    {schema::Get("sound.mic1.peq{}.frequency"), schema::Get("sound.mic1.peq{}.q"), schema::Get("sound.mic1.peq{}.gain")},
    {schema::Get("sound.mic2.peq{}.frequency"), schema::Get("sound.mic2.peq{}.q"), schema::Get("sound.mic2.peq{}.gain")},
};

constexpr int kPeqTitle = 7001;
constexpr int kHintId = 7006;
constexpr int kBandColumnWidth = 40;
// Band number, frequency, gain and Q, in the order OnRefresh fills them.
constexpr int kColumns = 4;

std::vector<ControlDef> ParametricControls() {
    return {Caption(kPeqTitle, "IDC_SUBPEQ_STATIC_BAND", TextRole::SectionTitle),
            Button(ParametricEqPanel::kDefaultAllId, "IDC_SUBPEQ_BUTTON_DEFAULT"),
            Button(ParametricEqPanel::kFlattenAllId, "IDC_SUBPEQ_BUTTON_FLATTEN"),
            Caption(kHintId, "IDC_SUBPEQ_STATIC_HINT", TextRole::Note)};
}

} // namespace

ParametricEqPanel::ParametricEqPanel(ConsoleFunctions& function, int mic, QWidget* parent)
    : SettingsPanel(function, ParametricControls(), parent), mic_(mic) {
    // BuildLayout puts an item in every cell, which OnRefresh and SelectRow dereference without
    // checks.
    list_ = new QTableWidget(kPeqBandCount, kColumns, this);
    list_->setObjectName(QString::number(kListId));
    SetAccessibleNameKey(list_, "IDC_SUBPEQ_STATIC_BAND");
    RegisterWidget(kListId, list_);
    graph_ = new PeqCurveView(this);
    graph_->setObjectName(QString::number(kGraphId));
    RegisterWidget(kGraphId, graph_);
    BuildLayout();

    // Choosing a row by hand highlights its band; rows chosen by code come with signals blocked.
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { Refresh(); });
    // Each graph request first asks MayWrite; when it refuses, nothing is selected or stored, and
    // the graph keeps the handles last handed to it.
    connect(graph_, &PeqCurveView::bandSelected, this, &ParametricEqPanel::SelectBand);
    connect(graph_, &PeqCurveView::bandMoved, this, &ParametricEqPanel::SetBandCentre);
    connect(graph_, &PeqCurveView::bandWidthChanged, this, &ParametricEqPanel::SetBandWidth);
}

void ParametricEqPanel::BuildLayout() {
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionsClickable(false);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Set after the stretch for all sections, so it overrides it for column 0 only.
    list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    list_->setColumnWidth(0, kBandColumnWidth);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int n = 0; n < kPeqBandCount; ++n) {
        for (int column = 0; column < kColumns; ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(column == 0 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
            list_->setItem(n, column, item);
        }
        list_->item(n, 0)->setText(QStringLiteral("#%1").arg(n + 1));
    }
    // Must come before the heights are summed, so the sum matches the text's rows.
    list_->resizeRowsToContents();
    // All five rows show without scrolling.
    int rows = 0;
    for (int n = 0; n < kPeqBandCount; ++n) rows += list_->rowHeight(n);
    list_->setFixedHeight(rows + list_->horizontalHeader()->sizeHint().height() + 2 * list_->frameWidth());
    list_->setMinimumWidth(260);

    auto* panel = new QHBoxLayout(this);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(control(kPeqTitle));
    left->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(control(kDefaultAllId));
    buttons->addWidget(control(kFlattenAllId));
    buttons->addStretch();
    left->addLayout(buttons);
    left->addWidget(control(kHintId));
    left->addStretch();
    // Stretch 1 on the left and 0 on the frame: spare width goes to the table, the graph keeps its
    // fixed size.
    panel->addLayout(left, 1);

    // The graph in a sunken frame of its own size.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(frame->frameWidth(), frame->frameWidth(), frame->frameWidth(), frame->frameWidth());
    inside->addWidget(graph_);
    panel->addWidget(frame, 0, Qt::AlignTop);
}

void ParametricEqPanel::LoadCaptions() {
    SettingsPanel::LoadCaptions();
    FillHeader();
    if (IsReady()) Refresh();
}

void ParametricEqPanel::FillHeader() {
    // Titles are separated by '|' and padded or cut to exactly four, e.g. "Band|Hz" gives "Band",
    // "Hz", "", "".
    QStringList titles = LangText("IDC_SUBPEQ_LIST_BAND_HDR").split(QLatin1Char('|'));
    while (titles.size() < kColumns) titles.append(QString());
    titles = titles.mid(0, kColumns);
    list_->setHorizontalHeaderLabels(titles);
}

PeqBand ParametricEqPanel::StoredBand(int n) const {
    const BandFields& fields = kPeqBandsOfMic[mic_];
    const auto element = static_cast<uint16_t>(n);
    PeqBand band;
    band.frequency = static_cast<uint16_t>(FieldValue({fields.frequency, element}));
    band.q = static_cast<uint8_t>(FieldValue({fields.q, element}));
    band.gain = static_cast<int8_t>(FieldValue({fields.gain, element}));
    return band;
}

PeqBand ParametricEqPanel::ShownBand(int n) const {
    PeqBand band = StoredBand(n);
    // Only 0 counts as unset: band 2 with frequency 0 shows 360 Hz, and Q 0 shows 10. Gain 0 is a
    // real 0 dB and is kept.
    if (band.frequency == 0) band.frequency = kDefaultFrequencies[static_cast<size_t>(n)];
    if (band.q == 0) band.q = kDefaultQ;
    return band;
}

int ParametricEqPanel::SelectedBand() const {
    const int row = list_->currentRow();
    // No current row (-1) falls back to band 0, so the graph has a band to highlight.
    return row >= 0 && row < kPeqBandCount ? row : 0;
}

void ParametricEqPanel::SelectRow(int n) {
    // Keeps itemSelectionChanged from calling Refresh mid-change; each caller refreshes once
    // afterwards.
    const QSignalBlocker quiet(list_);
    list_->clearSelection();
    // Sets currentRow, which SelectedBand reads; selectRow then marks the whole row.
    list_->setCurrentCell(n, 0);
    list_->selectRow(n);
    list_->scrollToItem(list_->item(n, 0));
}

void ParametricEqPanel::HandAllBandsToGraph() {
    std::array<PeqBand, kPeqBandCount> bands{};
    for (int n = 0; n < kPeqBandCount; ++n) bands[static_cast<size_t>(n)] = ShownBand(n);
    graph_->SetBands(bands);
}

void ParametricEqPanel::ShowBands() {
    SelectRow(0);
    HandAllBandsToGraph();
    Refresh();
}

void ParametricEqPanel::RefreshBands() {
    if (list_->currentRow() < 0) SelectRow(0);
    HandAllBandsToGraph();
    Refresh();
}

void ParametricEqPanel::OnRefresh(int) {
    for (int n = 0; n < kPeqBandCount; ++n) {
        const PeqBand band = ShownBand(n);
        // The cells are filled from ShownBand, so an unset band lists its defaults.
        list_->item(n, 1)->setText(QString::number(band.frequency));
        list_->item(n, 2)->setText(QString::number(band.gain));
        list_->item(n, 3)->setText(QString::number(band.q));
    }
    const int selected = SelectedBand();
    graph_->SetHighlightedBand(selected);
    // UpdateBand does not repaint, hence the update() after it.
    graph_->UpdateBand(ShownBand(selected), selected);
    graph_->update();
}

void ParametricEqPanel::SelectBand(int n) {
    if (!MayWrite()) return;
    SelectRow(n);
    Refresh();
}

void ParametricEqPanel::SetBandCentre(int n, int frequency, int gain) {
    if (!MayWrite()) return;
    SelectRow(n);
    // Q stays as it is (nullopt). Drag writes pass a timeout of 0; the buttons pass
    // kClickWriteTimeoutMs.
    ChangeBand(n, static_cast<uint16_t>(frequency), static_cast<int8_t>(gain), std::nullopt, 0);
    Refresh();
}

void ParametricEqPanel::SetBandWidth(int n, int q) {
    if (!MayWrite()) return;
    SelectRow(n);
    ChangeBand(n, std::nullopt, std::nullopt, static_cast<uint8_t>(q), 0);
    Refresh();
}

void ParametricEqPanel::OnClicked(int id) {
    if (!MayWrite() || (id != kDefaultAllId && id != kFlattenAllId)) return;
    for (int n = 0; n < kPeqBandCount; ++n) {
        // Two ChangeBand calls, each writing only if its value differs, so a band already shown at
        // 0 dB and Q 10 sends nothing.
        ChangeBand(n, std::nullopt, int8_t{0}, std::nullopt, kClickWriteTimeoutMs);
        if (id == kDefaultAllId) ChangeBand(n, std::nullopt, std::nullopt, kDefaultQ, kClickWriteTimeoutMs);
    }
    // Every band may have changed, and OnRefresh passes only the selected one to the graph.
    HandAllBandsToGraph();
    Refresh();
}

bool ParametricEqPanel::ChangeBand(int n, std::optional<uint16_t> frequency, std::optional<int8_t> gain,
                         std::optional<uint8_t> q, uint32_t timeoutMs) {
    const BandFields& fields = kPeqBandsOfMic[mic_];
    const auto element = static_cast<uint16_t>(n);
    const FieldRef frequencyField{fields.frequency, element};
    const FieldRef qField{fields.q, element};
    const FieldRef gainField{fields.gain, element};

    const PeqBand stored = StoredBand(n);
    const PeqBand shown = ShownBand(n);
    // Compared with the shown values: asking for Q 10 when the image holds 0 counts as no change.
    const bool newFrequency = frequency && *frequency != shown.frequency;
    const bool newGain = gain && *gain != shown.gain;
    const bool newQ = q && *q != shown.q;
    const int changes = int{newFrequency} + int{newGain} + int{newQ};
    // Nothing stored or written, and an unset band stays 0 in the image.
    if (changes == 0) return false;
    // The defaults shown for a band the console has never been given go into the image with the
    // change, and to the console in the same write.
    const bool withDefaults = stored.frequency == 0 || stored.q == 0;
    // An unset field takes its shown default even when another field changed. E.g. band 1 unset,
    // gain dragged to +3: frequency 100, Q 10 and gain 3 are stored, and one write sends them.
    if (newFrequency || stored.frequency == 0) StoreField(frequencyField, newFrequency ? *frequency : shown.frequency);
    if (newQ || stored.q == 0) StoreField(qField, newQ ? *q : shown.q);
    if (newGain) StoreField(gainField, *gain);

    // The single write from the frequency field to the gain field covers several changes or
    // freshly stored defaults; otherwise only the changed field goes.
    if (changes > 1 || withDefaults) {
        WriteFields(frequencyField, gainField, timeoutMs);
    } else if (newFrequency) {
        WriteField(frequencyField, timeoutMs);
    } else if (newGain) {
        WriteField(gainField, timeoutMs);
    } else {
        WriteField(qField, timeoutMs);
    }
    return true;
}

} // namespace zep
