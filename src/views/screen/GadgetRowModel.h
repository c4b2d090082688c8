#pragma once

#include "screen/RowModel.h"

#include <QMetaProperty>

namespace rondevo {

// Rows of one type: `Row` is a Q_GADGET whose properties are the roles, in their declared
// order, and whose `id` member identifies a row. The C++ side fills typed fields, so a role
// cannot be misspelt or forgotten there, and QML sees exactly the role names the row declares.
//
//   struct ChoiceRow {
//       Q_GADGET
//       Q_PROPERTY(QString id MEMBER id)
//       Q_PROPERTY(bool chosen MEMBER chosen)
//   public:
//       QString id;
//       bool chosen = false;
//       bool operator==(const ChoiceRow&) const = default;
//   };
template <class Row>
class GadgetRowModel : public RowModel {
public:
    // The first role; the role of a property is its position among the row's properties.
    static constexpr int firstRole = Qt::UserRole + 1;

    explicit GadgetRowModel(QObject* parent = nullptr)
        : RowModel(parent) {}

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const QMetaObject& meta = Row::staticMetaObject;
        const int property = meta.propertyOffset() + role - firstRole;
        if (role < firstRole || property >= meta.propertyCount())
            return {};
        return meta.property(property).readOnGadget(&rows_.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override {
        const QMetaObject& meta = Row::staticMetaObject;
        QHash<int, QByteArray> names;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            names.insert(firstRole + i - meta.propertyOffset(), meta.property(i).name());
        return names;
    }

    int count() const override { return int(rows_.size()); }
    const QList<Row>& rows() const { return rows_; }
    // The row with this id, or none.
    const Row* find(const QString& id) const {
        for (const Row& row : rows_)
            if (row.id == id)
                return &row;
        return nullptr;
    }

    QVariantMap get(int row) const override {
        QVariantMap values;
        if (row < 0 || row >= rows_.size())
            return values;
        const QMetaObject& meta = Row::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            values.insert(QString::fromLatin1(meta.property(i).name()),
                          meta.property(i).readOnGadget(&rows_.at(row)));
        return values;
    }

    QStringList ids() const override {
        QStringList result;
        result.reserve(rows_.size());
        for (const Row& row : rows_)
            result.append(row.id);
        return result;
    }

    void setRows(QList<Row> rows) {
        follow(rows_, std::move(rows), [](const Row& row) { return row.id; });
    }

private:
    QList<Row> rows_;
};

} // namespace rondevo
