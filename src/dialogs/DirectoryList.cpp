#include "dialogs/DirectoryList.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace routelet {

namespace {

constexpr int PathRole = Qt::UserRole;

QString indent(int depth) { return QString(depth * 2, QLatin1Char(' ')); }

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryList::open);
}

bool DirectoryList::setPath(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || !info.isReadable()) return false;
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    const bool changed = absolute != path_;
    path_ = absolute;
    fill();
    if (changed) emit pathChanged(path_);
    return true;
}

void DirectoryList::fill() {
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    QStringList chain;  // the current directory and its parents up to the root
    for (QDir d(path_);; ) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& dir : chain) {
        const QString name = QDir(dir).isRoot() ? QDir::toNativeSeparators(dir) : QFileInfo(dir).fileName();
        current = new QListWidgetItem(openIcon, indent(depth++) + name, this);
        current->setData(PathRole, dir);
    }
    const QDir here(path_);
    for (const QString& sub : here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(closedIcon, indent(depth) + sub, this);
        item->setData(PathRole, here.absoluteFilePath(sub));
    }
    setCurrentItem(current);
}

void DirectoryList::open(QListWidgetItem* item) {
    if (!item) return;
    if (!setPath(item->data(PathRole).toString())) fill();  // the entry has gone: show what is there now
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentItem());
        event->accept();  // Enter opens the directory; it does not press the dialog's default button
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace routelet
