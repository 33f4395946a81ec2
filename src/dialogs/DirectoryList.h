// A directory list: the current directory under its parents from the root,
// then its sub-directories. Double-click or Enter opens an entry.
#pragma once

#include <QListWidget>

namespace routelet {

class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget* parent = nullptr);

    // Absolute path of the current directory, with "/" separators; empty
    // until a path has been set.
    QString path() const { return path_; }
    // False, with nothing changed, when path is not a readable directory.
    bool setPath(const QString& path);

signals:
    void pathChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();
    void open(QListWidgetItem* item);

    QString path_;
};

}  // namespace routelet
