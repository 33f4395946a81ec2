/*
 * Edits the display list in two two-column lists of text and key: the switcher's sources on the
 * left, the current list on the right. Each showing the dialog itself starts fills both lists from
 * the panel state through MasterListRows and CurrentListRows. Add and Add All copy the left rows
 * whose indexes RowsToAdd returns. Remove and Remove All change only the right list. OK hands the
 * right list's keys, in their order, to ApplyDisplayList. done empties both lists whatever the
 * result.
 */
#include "dialogs/DisplayListDialog.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/DialogText.h"
#include "operations/DisplayListApply.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace routelet {

namespace {

// Column indexes shared by the view setup, keysOf and KeyExists.
constexpr int TextColumn = 0;
constexpr int KeyColumn = 1;

// Extended selection lets Shift and Ctrl pick many rows for Add and Remove. Sorting stays off, so
// rows keep the order they were added in, and that order is what OK stores.
QTreeWidget* makeListView(QWidget* parent, const char* name, const QString& textHeader) {
    auto* view = new QTreeWidget(parent);
    view->setObjectName(name);
    view->setColumnCount(2);
    view->setHeaderLabels({textHeader, "Key"});
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSortingEnabled(false);
    view->header()->setStretchLastSection(false);
    // The text column takes the spare width; the key column is only as wide as its longest key.
    view->header()->setSectionResizeMode(TextColumn, QHeaderView::Stretch);
    view->header()->setSectionResizeMode(KeyColumn, QHeaderView::ResizeToContents);
    view->setMinimumSize(220, 260);
    return view;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& toolTip) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (!toolTip.isEmpty()) button->setToolTip(toolTip);
    return button;
}

// Row texts come from the panel as single-byte text and are converted with toQt.
QTreeWidgetItem* makeItem(const DisplayListRow& row) {
    return new QTreeWidgetItem(QStringList{toQt(row.text), toQt(row.key)});
}

void fill(QTreeWidget* view, const std::vector<DisplayListRow>& rows) {
    view->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const DisplayListRow& row : rows) items.append(makeItem(row));
    view->addTopLevelItems(items);
}

// Reads the key column of every row from top to bottom; OK and RowsToAdd depend on that order.
std::vector<std::string> keysOf(const QTreeWidget* view) {
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(view->topLevelItemCount()));
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        keys.push_back(view->topLevelItem(i)->text(KeyColumn).toStdString());
    return keys;
}

}  // namespace

DisplayListDialog::DisplayListDialog(Panel& panel, QWidget* parent) : QDialog(parent), panel_(panel) {
    setObjectName("frmDisplayListView");
    setWindowTitle("Edit Display Lists");
    setModal(true);
    buildControls();

    // The flag says whether only selected rows count (Add) or every row does (Add All).
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { addRows(true); });
    connect(cmdAddAll_, &QPushButton::clicked, this, [this] { addRows(false); });
    connect(cmdRemove_, &QPushButton::clicked, this, &DisplayListDialog::removeSelected);
    connect(cmdRemoveAll_, &QPushButton::clicked, this, &DisplayListDialog::removeAll);
    connect(cmdOk_, &QPushButton::clicked, this, &DisplayListDialog::ok);
    connect(cmdCancel_, &QPushButton::clicked, this, &DisplayListDialog::reject);
}

void DisplayListDialog::buildControls() {
    lblMasterList_ = new QLabel("Select Channels ", this);
    lblMasterList_->setObjectName("lblMasterList");
    lvChannel_ = makeListView(this, "lvChannel", "Channel Alpha");
    nameAfterLabel(lblMasterList_, lvChannel_);

    lblCurrentList_ = new QLabel("Current List ", this);
    lblCurrentList_->setObjectName("lblCurrentList");
    lvList_ = makeListView(this, "lvList", "Channel");
    lvList_->setToolTip("Current Display List");
    nameAfterLabel(lblCurrentList_, lvList_);

    const QString addTip = "Add Selected Items to Current Display Listy";
    const QString removeTip = "Remove Selected Items from Current Display List";
    cmdAdd_ = makeButton(this, "cmdAdd", "&Add >>", addTip);
    cmdAddAll_ = makeButton(this, "cmdAddAll", "Add All >>", addTip);
    cmdRemove_ = makeButton(this, "cmdRemove", "<< &Remove", removeTip);
    cmdRemoveAll_ = makeButton(this, "cmdRemoveAll", "<< Remove All", removeTip);
    cmdOk_ = makeButton(this, "cmdOk", "&Ok", {});
    cmdCancel_ = makeButton(this, "cmdCancel", "&Cancel", {});
    cmdOk_->setDefault(true);  // Enter in either list confirms

    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    for (QPushButton* b : {cmdAdd_, cmdAddAll_, cmdRemove_, cmdRemoveAll_}) moveButtons->addWidget(b);
    moveButtons->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(lblMasterList_, 0, 0);
    lists->addWidget(lvChannel_, 1, 0);
    lists->addLayout(moveButtons, 1, 1);
    lists->addWidget(lblCurrentList_, 0, 2);
    lists->addWidget(lvList_, 1, 2);

    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(cmdOk_);
    closeButtons->addWidget(cmdCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(closeButtons);

    // Tab runs left to right: master list, the four move buttons, current list, then OK and
    // Cancel.
    setTabOrder(lvChannel_, cmdAdd_);
    setTabOrder(cmdAdd_, cmdAddAll_);
    setTabOrder(cmdAddAll_, cmdRemove_);
    setTabOrder(cmdRemove_, cmdRemoveAll_);
    setTabOrder(cmdRemoveAll_, lvList_);
    setTabOrder(lvList_, cmdOk_);
    setTabOrder(cmdOk_, cmdCancel_);
}

void DisplayListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Load once per showing, not whenever the window comes back (restored, or
    // active again after a message box), so the operator's edits survive.
    if (!event->spontaneous()) loadLists();
}

// Refills both lists from scratch, dropping any rows left from an earlier showing.
void DisplayListDialog::loadLists() {
    fill(lvChannel_, MasterListRows(panel_.state));
    fill(lvList_, CurrentListRows(panel_.state));
    lvChannel_->setFocus();
    // The first row becomes current without being selected, so the keyboard starts there but Add
    // copies nothing until the operator selects.
    if (lvChannel_->topLevelItemCount() > 0)
        lvChannel_->setCurrentItem(lvChannel_->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

// Linear scan comparing the whole key text, with case.
bool DisplayListDialog::KeyExists(const QString& key) const {
    for (int i = 0; i < lvList_->topLevelItemCount(); ++i)
        if (lvList_->topLevelItem(i)->text(KeyColumn) == key) return true;
    return false;
}

void DisplayListDialog::addRows(bool selectedOnly) {
    const int count = lvChannel_->topLevelItemCount();
    // One flag per left row, in row order, as RowsToAdd expects alongside the keys.
    std::vector<bool> chosen(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        chosen[static_cast<std::size_t>(i)] = !selectedOnly || lvChannel_->topLevelItem(i)->isSelected();

    QList<QTreeWidgetItem*> copies;
    // RowsToAdd gets the left keys, the flags and the keys already on the right, and returns the
    // left row indexes to copy.
    for (std::size_t i : RowsToAdd(keysOf(lvChannel_), chosen, keysOf(lvList_)))
        copies.append(lvChannel_->topLevelItem(static_cast<int>(i))->clone());
    lvList_->addTopLevelItems(copies);
}

void DisplayListDialog::removeSelected() {
    // Take every row out and put back the unselected ones in their order: one
    // pass over the list, however many rows are selected.
    std::vector<bool> selected(static_cast<std::size_t>(lvList_->topLevelItemCount()));
    for (std::size_t i = 0; i < selected.size(); ++i)
        selected[i] = lvList_->topLevelItem(static_cast<int>(i))->isSelected();
    // Nothing selected: the list is left untouched, current row included.
    if (std::find(selected.begin(), selected.end(), true) == selected.end()) return;

    // The selection flags were read before this, because rows taken out of the view no longer
    // carry its selection.
    QList<QTreeWidgetItem*> rows = lvList_->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> kept;
    int firstRemoved = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (selected.at(static_cast<std::size_t>(i))) {
            // The index in kept at the first removal is where the next surviving row lands. For
            // example, with A B C D and B and C selected, kept becomes A D and D becomes current;
            // if D was selected too, min picks A.
            if (firstRemoved < 0) firstRemoved = static_cast<int>(kept.size());
            delete rows[i];
        } else {
            kept.append(rows[i]);
        }
    }
    lvList_->addTopLevelItems(kept);
    lvList_->clearSelection();
    // Keep the keyboard where the first removed row was.
    if (firstRemoved >= 0 && !kept.isEmpty())
        lvList_->setCurrentItem(lvList_->topLevelItem(std::min(firstRemoved, static_cast<int>(kept.size()) - 1)), 0,
                                QItemSelectionModel::NoUpdate);
}

// Only the right list is emptied; the left list is untouched.
void DisplayListDialog::removeAll() { lvList_->clear(); }

// The keys are applied before accept, so the panel state changes only on OK.
void DisplayListDialog::ok() {
    ApplyDisplayList(panel_, keysOf(lvList_));
    accept();
}

// Clearing here covers every way out, so no row from this showing remains for the next.
void DisplayListDialog::done(int result) {
    lvChannel_->clear();
    lvList_->clear();
    QDialog::done(result);
}

}  // namespace routelet
