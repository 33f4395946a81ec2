// frmDisplayListView: the display list editor. Every source of the switcher on
// the left, the sources the selector offers on the right; the operator moves
// sources across and confirms with OK, which rewrites DisplayListFlags. The
// lists are a working copy: nothing in the panel state changes before OK.
//
// Made for one showing and destroyed afterwards:
//     DisplayListDialog dlg(panel, this);
//     dlg.exec();
#pragma once

#include "ground/Panel.h"
#include "operations/DisplayListRows.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace routelet {

class DisplayListDialog : public QDialog {
    Q_OBJECT
public:
    DisplayListDialog(Panel& panel, QWidget* parent);

    // True when some row of the current list has exactly this key.
    bool KeyExists(const QString& key) const;

    // OK, Cancel, Enter, Escape and the title-bar close all end here; the
    // lists are emptied on the way out.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void loadLists();
    void addRows(bool selectedOnly);
    void removeSelected();
    void removeAll();
    void ok();

    Panel& panel_;
    QLabel* lblMasterList_ = nullptr;
    QLabel* lblCurrentList_ = nullptr;
    QTreeWidget* lvChannel_ = nullptr;
    QTreeWidget* lvList_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdAddAll_ = nullptr;
    QPushButton* cmdRemove_ = nullptr;
    QPushButton* cmdRemoveAll_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace routelet
