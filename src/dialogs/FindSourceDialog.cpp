/*
 * Shows the preset choices as a filter box over a list. load reads the choice kind and
 * PresetChoices from the panel state, builds a NameFilter over their names, and PresetChoiceModel
 * shows the matching rows as indexes into choices_. A 250 ms timer compares the state with the
 * loaded copy and reloads when they differ, keeping the current position if it is still listed.
 * Enter or a double-click takes the current row, checks it against the state again, then calls
 * MovePresetTo and accepts. Up, Down, Page Up and Page Down typed in the filter box go to the
 * list.
 */
#include "dialogs/FindSourceDialog.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/DialogText.h"
#include "display/Selector.h"

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace routelet {

// The entries the filter lets through, by their names.
class PresetChoiceModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // choices points at the dialog's own vector, which must outlive the model's use of it; rows
    // are indexes into it. A reset tells the view that everything changed.
    void show(const std::vector<PresetChoice>* choices, std::vector<int> rows) {
        beginResetModel();
        choices_ = choices;
        rows_ = std::move(rows);
        endResetModel();
    }
    // Two steps: the row picks an index from rows_, and that index picks the choice. For example,
    // with rows_ {3, 7}, row 1 is choice 7. row must be below rowCount.
    const PresetChoice& choiceAt(int row) const { return (*choices_)[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)])]; }
    // The row showing list position `position`, or 0.
    int rowOfPosition(int position) const {
        for (std::size_t row = 0; row < rows_.size(); ++row)
            if (choiceAt(static_cast<int>(row)).position == position) return static_cast<int>(row);
        return 0;
    }

    // A flat list: no item has children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the display role is given: each row's name, converted with toQt.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        return toQt(choiceAt(index.row()).name);
    }

private:
    const std::vector<PresetChoice>* choices_ = nullptr;
    std::vector<int> rows_;
};

namespace {

// The list is at least twelve text lines high.
constexpr int VisibleRows = 12;
constexpr int GapToPanel = 4;
constexpr int TableCheckMs = 250;

QLabel* makeBuddyLabel(const char* name, const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    nameAfterLabel(label, buddy);
    return label;
}

std::vector<std::string> namesOf(const std::vector<PresetChoice>& choices) {
    std::vector<std::string> names;
    names.reserve(choices.size());
    for (const PresetChoice& c : choices) names.push_back(c.name);
    return names;
}

// The four-iterator form also compares lengths, so an added or removed entry counts as a change,
// as does the same entries in another order.
bool sameChoices(const std::vector<PresetChoice>& a, const std::vector<PresetChoice>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PresetChoice& x, const PresetChoice& y) {
        return x.position == y.position && x.name == y.name;
    });
}

bool movesInList(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

}  // namespace

FindSourceDialog::FindSourceDialog(Panel& panel, QWidget* parent) : QDialog(parent), panel_(panel) {
    setObjectName("frmFindSource");
    setWindowTitle("Find Source");
    // The dialog stays on top whenever the panel is set topmost, so it is not hidden behind it.
    if (panel.state.StayOnTop == ZOrderTopMost) setWindowFlag(Qt::WindowStaysOnTopHint);

    txtFilter_ = new QLineEdit(this);
    txtFilter_->setObjectName("txtFilter");
    // Lets eventFilter pass the list-moving keys from the box to the list.
    txtFilter_->installEventFilter(this);
    model_ = new PresetChoiceModel(this);
    lstSources_ = new QListView(this);
    lstSources_->setObjectName("lstSources");
    lstSources_->setModel(model_);
    lstSources_->setUniformItemSizes(true);
    lstSources_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSources_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSources_->setMinimumHeight(lstSources_->fontMetrics().height() * VisibleRows);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeBuddyLabel("lblFilter", "Filter", txtFilter_, this));
    layout->addWidget(txtFilter_);
    layout->addWidget(makeBuddyLabel("lblSources", "Sources", lstSources_, this));
    layout->addWidget(lstSources_, 1);

    connect(txtFilter_, &QLineEdit::textChanged, this, &FindSourceDialog::applyFilter);
    connect(lstSources_, &QListView::doubleClicked, this, &FindSourceDialog::choose);

    load();
    // The preset's present position becomes current if it is listed; otherwise the first row does.
    lstSources_->setCurrentIndex(model_->index(model_->rowOfPosition(PresetPosition(panel_.state))));
    txtFilter_->setFocus();

    // The tables change under the window (a new name table, a link that
    // drops and comes back): a light check keeps the list current.
    auto* tableCheck = new QTimer(this);
    tableCheck->setInterval(TableCheckMs);
    connect(tableCheck, &QTimer::timeout, this, &FindSourceDialog::followTables);
    tableCheck->start();
}

FindSourceDialog::~FindSourceDialog() = default;

// Offered only when the state has a kind of preset choice and NoSystem is not set.
bool FindSourceDialog::available(const Panel& panel) {
    return PresetChoiceKindOf(panel.state) != PresetChoiceKind::None && !panel.state.NoSystem;
}

void FindSourceDialog::load() {
    kind_ = PresetChoiceKindOf(panel_.state);
    choices_ = PresetChoices(panel_.state);
    // The filter is rebuilt for each load because it holds the names of the loaded choices.
    filter_ = std::make_unique<NameFilter>(namesOf(choices_));
    applyFilter();
}

void FindSourceDialog::applyFilter() {
    // The filter text is passed as UTF-32; the returned indexes become the model rows.
    model_->show(&choices_, filter_->matching(txtFilter_->text().toStdU32String()));
    // Each change of the filter makes the first match current. With no match the index is invalid,
    // and choose then does nothing.
    lstSources_->setCurrentIndex(model_->index(0));
}

// Shows the entries of the tables now, with the filter typed, keeping the
// current entry where it is still listed.
void FindSourceDialog::followTables() {
    // Same kind and same entries: nothing to reload, and the list and the filter text stay as they
    // are.
    if (PresetChoiceKindOf(panel_.state) == kind_ && sameChoices(PresetChoices(panel_.state), choices_)) return;
    const QModelIndex current = lstSources_->currentIndex();
    // -1 when there is no current row, so no position is restored after the reload.
    const int position = current.isValid() ? model_->choiceAt(current.row()).position : -1;
    load();
    if (position >= 0) lstSources_->setCurrentIndex(model_->index(model_->rowOfPosition(position)));
}

void FindSourceDialog::choose() {
    const QModelIndex current = lstSources_->currentIndex();
    if (!current.isValid()) return;
    const PresetChoice choice = model_->choiceAt(current.row());
    // The row came from the loaded copy, so it is checked against the state as it is now before
    // anything moves.
    if (!IsStillPresetChoice(panel_.state, kind_, choice)) {
        // The switcher's tables or the panel's mode changed while the window
        // was open: show what may be chosen now instead.
        load();
        return;
    }
    MovePresetTo(panel_, choice.position);
    accept();
}

void FindSourceDialog::keyPressEvent(QKeyEvent* event) {
    // Enter is handled here and not passed to QDialog, so it only ever chooses.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Up and Down in the filter box move in the list, so that the operator can
// type and choose without leaving the box.
bool FindSourceDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFilter_ && event->type() == QEvent::KeyPress &&
        movesInList(static_cast<QKeyEvent*>(event)->key())) {
        // The key event is handed on whole, so the list moves as if it had the focus, and the box
        // keeps the focus.
        QCoreApplication::sendEvent(lstSources_, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FindSourceDialog::placeNear(const QWidget* panel) {
    // adjustSize comes first so that frameGeometry gives the final size.
    adjustSize();
    const QRect anchor = panel->frameGeometry();
    const QScreen* screen = panel->screen() ? panel->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : anchor;
    const QSize size = frameGeometry().size();
    QPoint at(anchor.left(), anchor.y() + anchor.height() + GapToPanel);
    // If the dialog would pass the bottom of the free screen area, it goes above the panel
    // instead. For example, with the panel's bottom edge at 700, a 300-high dialog and free area
    // ending at 900, 704 + 300 overruns, so the top becomes panel top − 4 − 300.
    if (at.y() + size.height() > room.y() + room.height()) at.setY(anchor.y() - GapToPanel - size.height());
    // max keeps the upper bound at or above the lower one when the dialog is wider or taller than
    // the free area, so clamp gets a valid range and pins the left or top edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    move(at);
}

}  // namespace routelet
