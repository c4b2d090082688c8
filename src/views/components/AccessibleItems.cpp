#include "components/AccessibleItems.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>

namespace rondevo {

namespace {

// Qt Quick's own interface for an item, with the enabled state and a screen's identifier added.
// Qt Quick keeps its interface classes private, so this one asks the cache for Qt Quick's and
// forwards to it.
class CompletedItem : public QAccessibleInterface {
public:
    CompletedItem(QQuickItem* item, QAccessibleInterface* inner)
        : item_(item)
        , inner_(inner)
        , innerId_(QAccessible::uniqueId(inner)) {}

    ~CompletedItem() override {
        // The cache holds the inner interface too; it goes with this one.
        QAccessible::deleteAccessibleInterface(innerId_);
    }

    bool isValid() const override { return item_ && inner_->isValid(); }
    QObject* object() const override { return inner_->object(); }
    QWindow* window() const override { return inner_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return inner_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return inner_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return inner_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return inner_->parent(); }
    QAccessibleInterface* child(int index) const override { return inner_->child(index); }
    int childCount() const override { return inner_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return inner_->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override {
        const QString text = inner_->text(t);
        if (!text.isEmpty() || !item_)
            return text;
        if (t == QAccessible::Description && item_->inherits("QQuickPage"))
            return item_->objectName();
        // Qt hides a password field's name along with its text; the hint it shows in the box
        // names it instead.
        if (t == QAccessible::Name && inner_->state().passwordEdit)
            return item_->property("placeholderText").toString();
        // The box inside a combo box, which shows its choice, goes by the combo box's name.
        QQuickItem* holder = item_->parentItem();
        if (t == QAccessible::Name && holder && holder->inherits("QQuickComboBox") &&
            holder->property("contentItem").value<QQuickItem*>() == item_) {
            if (QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(holder))
                return combo->text(QAccessible::Name);
        }
        return text;
    }
    void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
    QRect rect() const override { return inner_->rect(); }
    QAccessible::Role role() const override { return inner_->role(); }
    QAccessible::State state() const override {
        QAccessible::State state = inner_->state();
        if (item_ && !item_->isEnabled())
            state.disabled = true;
        return state;
    }
    QColor foregroundColor() const override { return inner_->foregroundColor(); }
    QColor backgroundColor() const override { return inner_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return inner_->interface_cast(type);
    }

private:
    QPointer<QQuickItem> item_;
    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
};

// The item whose inner interface is being made: for it, the factories below this one answer.
thread_local QObject* making = nullptr;

QAccessibleInterface* completedItemFactory(const QString&, QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || item == making)
        return nullptr;
    QObject* const outer = making;
    making = item;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(item);
    making = outer;
    return inner ? new CompletedItem(item, inner) : nullptr;
}

} // namespace

void AccessibleItems::install() {
    // Qt asks the factory installed last first, and Qt Quick installs its own when it loads.
    QAccessible::installFactory(completedItemFactory);
}

} // namespace rondevo
