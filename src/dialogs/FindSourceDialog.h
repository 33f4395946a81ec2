// "Find Source": a small window listing the entries the selector offers (the
// salvos in salvo selection), filtered by what is typed into its filter box.
// Enter or a double-click makes the chosen entry the preset, as steps of the
// selector would, and closes the window; Escape closes it and changes nothing.
// While open it follows the switcher's tables: a link that drops empties the
// list, and the list fills again when the tables come back.
#pragma once

#include "operations/NameMatch.h"
#include "ground/Panel.h"
#include "operations/PresetChoices.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QListView;

namespace routelet {

class PresetChoiceModel;

class FindSourceDialog : public QDialog {
    Q_OBJECT
public:
    FindSourceDialog(Panel& panel, QWidget* parent = nullptr);
    ~FindSourceDialog() override;

    // Whether the panel has entries to choose from in its present state: not
    // in key entry, nor while no switcher data is shown.
    static bool available(const Panel& panel);

    // Puts the window beside `panel` (below it, or above when the screen has
    // no room below), inside the screen.
    void placeNear(const QWidget* panel);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void applyFilter();
    void choose();
    void followTables();

    Panel& panel_;
    PresetChoiceKind kind_ = PresetChoiceKind::None;
    std::vector<PresetChoice> choices_;
    std::unique_ptr<NameFilter> filter_;
    PresetChoiceModel* model_ = nullptr;
    QLineEdit* txtFilter_ = nullptr;
    QListView* lstSources_ = nullptr;
};

}  // namespace routelet
