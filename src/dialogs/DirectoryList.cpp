/*
 * Shows a directory as one flat list. fill lists the chain from the root down to the current
 * directory, each entry one step deeper, then the sub-directories of the current directory at the
 * next depth, sorted by name without regard to case. Each entry keeps its absolute path and depth
 * in item data, and IndentingDelegate uses the depth to indent it. Opening an entry with a
 * double-click or Enter passes its path to setPath, which refills the list and emits pathChanged
 * only when the path differs.
 */
#include "dialogs/DirectoryList.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace routelet {

namespace {

// Item data roles: the entry's absolute path, which open passes to setPath, and its indent level.
constexpr int PathRole = Qt::UserRole;
constexpr int DepthRole = Qt::UserRole + 1;

// Draws each entry indented by its depth. The depth is not part of the
// entry's text, so typing a directory's first letters finds it and assistive
// tools read its bare name.
class IndentingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        // For example, depth 2 with an "M" 9 pixels wide moves the text 18 pixels right.
        shifted.rect.setLeft(option.rect.left() + indentOf(option, index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The hint is widened by the same indent so deep entries are not cut and the scroll range
        // covers them.
        return {size.width() + indentOf(option, index), size.height()};
    }

private:
    static int indentOf(const QStyleOptionViewItem& option, const QModelIndex& index) {
        return index.data(DepthRole).toInt() * option.fontMetrics.horizontalAdvance(QLatin1Char('M'));
    }
};

QListWidgetItem* makeEntry(const QIcon& icon, const QString& name, const QString& path, int depth, QListWidget* list) {
    auto* item = new QListWidgetItem(icon, name, list);
    item->setData(PathRole, path);
    item->setData(DepthRole, depth);
    return item;
}

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentingDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryList::open);
}

bool DirectoryList::setPath(const QString& path) {
    const QFileInfo info(path);
    // Checked before anything is touched, so a failure leaves the list and path_ as they were.
    if (path.isEmpty() || !info.isDir() || !info.isReadable()) return false;
    // cleanPath turns "/a/b/../c" into "/a/c", so the same directory reached two ways compares
    // equal and emits nothing.
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    const bool changed = absolute != path_;
    path_ = absolute;
    // Refills even when the path is unchanged, so reopening the current directory shows
    // sub-directories added or removed since.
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
        // Stops at the root, or where cdUp fails, so the chain always ends.
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& dir : chain) {
        // A root has no file name, so it is shown by its native path, such as "/".
        const QString name = QDir(dir).isRoot() ? QDir::toNativeSeparators(dir) : QFileInfo(dir).fileName();
        current = makeEntry(openIcon, name, dir, depth++, this);
    }
    const QDir here(path_);
    for (const QString& sub : here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        makeEntry(closedIcon, sub, here.absoluteFilePath(sub), depth, this);
    }
    // The last chain entry is the current directory, so the keyboard starts on it.
    setCurrentItem(current);
}

void DirectoryList::open(QListWidgetItem* item) {
    if (!item) return;
    // The path of a deleted entry fails setPath, so the list is refilled from path_.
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
