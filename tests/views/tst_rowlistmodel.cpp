/*
 * Checks that two row models, RowListModel over maps and GadgetRowModel over a typed row, turn a
 * new list of rows into inserts, removals, moves and changes that a view can follow. Rows are
 * written as short specs, which rowsOf expands into maps and typedRowsOf into ValueRow, so that
 * follow() can put both models through the same before-and-after cases. A reset is accepted only
 * where ids repeat.
 */
#include "screen/GadgetRowModel.h"
#include "screen/RowListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;

namespace {

// "b" is a row with id b; "b*" is the same row with a changed value.
QList<QVariantMap> rowsOf(const QStringList& specs) {
    QList<QVariantMap> rows;
    for (QString spec : specs) {
        // Noted before the asterisk is stripped: "d*" gives id "d" and value "d changed", plain
        // "d" gives "d" for both.
        const bool changed = spec.endsWith('*');
        spec.remove('*');
        rows.append({{"id", spec}, {"value", changed ? spec + " changed" : spec}});
    }
    return rows;
}

// The same rows with a type of their own.
struct ValueRow {
    // Gives a plain value type a meta-object, from which its properties can be listed and read
    // without making it a QObject.
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(int length MEMBER length)

public:
    QString id;
    QString value;
    int length = 0;
    // QCOMPARE needs this to compare whole lists of rows in follow().
    bool operator==(const ValueRow&) const = default;
};

// Built from rowsOf so that both models are given the same data. The length is that of the id, so
// "b*" becomes {"b", "b changed", 1}.
QList<ValueRow> typedRowsOf(const QStringList& specs) {
    QList<ValueRow> rows;
    for (const QVariantMap& row : rowsOf(specs)) {
        const QString value = row.value("id").toString();
        rows.append({value, row.value("value").toString(), int(value.size())});
    }
    return rows;
}

// What a delegate of the row sees, role by role.
QVariantMap rowAt(const QAbstractItemModel& model, int row) {
    // Goes through roleNames() and data() like a view, while get() is checked separately by the
    // callers.
    QVariantMap values;
    const QHash<int, QByteArray> roles = model.roleNames();
    for (auto role = roles.begin(); role != roles.end(); ++role)
        values.insert(QString::fromLatin1(role.value()),
                      model.data(model.index(row, 0), role.key()));
    return values;
}

// Both kinds of row model, filled with `before` and then `after`: the rows a delegate sees,
// and the ids its persistent indexes follow.
template <class Model, class Make>
void follow(Model& model, Make make, const QStringList& before, const QStringList& after,
            bool reset) {
    // Listens to the model's signals and fails the test when they contradict its contents. It is
    // attached before the first rows so that filling an empty model is covered too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(make(before));

    // Taken between the two lists: the model has to carry these indexes along as it inserts,
    // removes and moves rows.
    QList<QPersistentModelIndex> kept;
    for (int row = 0; row < model.rowCount(); ++row)
        kept.append(model.index(row));
    // Created after the first setRows(), so that only the step to the new list is counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.setRows(make(after));

    QCOMPARE(model.rows(), make(after));
    QCOMPARE(model.count(), int(after.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(rowAt(model, row).value("value"), rowsOf(after).at(row).value("value"));
        QCOMPARE(model.get(row).value("value"), rowsOf(after).at(row).value("value"));
    }
    QCOMPARE(resets.size(), reset ? 1 : 0);
    // A reset invalidates persistent indexes, so there is nothing left to follow.
    if (reset)
        return;
    // A delegate's row follows its id wherever the row went, and disappears with it.
    for (int i = 0; i < kept.size(); ++i) {
        // kept[i] was made for row i of the old list. Going from a, b, c to c, a, b, the index of
        // "a" must move from 0 to 1; going to b, c it must become invalid, which is read as -1 to
        // match what indexOf() gives for a missing id.
        const QString id = rowsOf(before).at(i).value("id").toString();
        const int expected = model.indexOf(id);
        QCOMPARE(kept.at(i).isValid() ? kept.at(i).row() : -1, expected);
    }
}

} // namespace

class TestRowListModel : public QObject {
    Q_OBJECT

private slots:
    void followsTheNewRows_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("reset");

        QTest::newRow("same ids, one value changed")
            << QStringList{"a", "b", "c"} << QStringList{"a", "b*", "c"} << false;
        QTest::newRow("first row removed")
            << QStringList{"a", "b", "c"} << QStringList{"b", "c"} << false;
        QTest::newRow("every second row removed")
            << QStringList{"a", "b", "c", "d", "e"} << QStringList{"b", "d"} << false;
        QTest::newRow("rows inserted in front, middle and end")
            << QStringList{"b", "d"} << QStringList{"a", "b", "c", "d", "e"} << false;
        QTest::newRow("last row moved to the front")
            << QStringList{"a", "b", "c"} << QStringList{"c", "a", "b"} << false;
        QTest::newRow("first row moved to the end")
            << QStringList{"a", "b", "c"} << QStringList{"b", "c", "a"} << false;
        QTest::newRow("reversed") << QStringList{"a", "b", "c", "d"}
                                  << QStringList{"d", "c", "b", "a"} << false;
        // Here a and c go, d changes and moves ahead of b, and x and y come in at the two ends.
        QTest::newRow("moved, changed, removed and inserted at once")
            << QStringList{"a", "b", "c", "d"} << QStringList{"x", "d*", "b", "y"} << false;
        QTest::newRow("emptied") << QStringList{"a", "b"} << QStringList{} << false;
        QTest::newRow("filled from empty") << QStringList{} << QStringList{"a", "b"} << false;
        // With "a" twice, an old row cannot be matched to one new row by its id.
        QTest::newRow("duplicate ids start afresh")
            << QStringList{"a", "b"} << QStringList{"a", "a", "b"} << true;
    }

    void followsTheNewRows() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(bool, reset);

        RowListModel maps({"id", "value"});
        follow(maps, rowsOf, before, after, reset);
        // A failed QCOMPARE inside follow() returns from follow() alone, so the failure has to be
        // asked for here to stop before the second model.
        if (QTest::currentTestFailed())
            return;
        GadgetRowModel<ValueRow> typed;
        follow(typed, typedRowsOf, before, after, reset);
    }

    // The signal is about the number, not the content: reordering and changing two rows leaves the
    // count of signals at 1, and emptying the model makes it 2.
    void countFollowsTheRows() {
        RowListModel model({"id"});
        QSignalSpy counts(&model, &RowListModel::countChanged);
        model.setRows(rowsOf({"a", "b"}));
        model.setRows(rowsOf({"b*", "a"}));
        QCOMPARE(model.count(), 2);
        QCOMPARE(counts.size(), 1);
        model.setRows({});
        QCOMPARE(model.count(), 0);
        QCOMPARE(counts.size(), 2);
    }

    // The roles are the row type's properties, in their order, each read from its field, so
    // a role cannot be named in one place and filled under another name in the other.
    void typedRowsPublishTheirFields() {
        GadgetRowModel<ValueRow> model;
        model.setRows({{"a", "first", 5}});
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.size(), 3);
        // Roles are numbered from firstRole without gaps, in the order the properties are declared
        // in ValueRow.
        QCOMPARE(roles.value(GadgetRowModel<ValueRow>::firstRole), QByteArray("id"));
        QCOMPARE(roles.value(GadgetRowModel<ValueRow>::firstRole + 1), QByteArray("value"));
        QCOMPARE(roles.value(GadgetRowModel<ValueRow>::firstRole + 2), QByteArray("length"));
        const QVariantMap expected{{"id", "a"}, {"value", "first"}, {"length", 5}};
        QCOMPARE(rowAt(model, 0), expected);
        QCOMPARE(model.get(0), expected);
        // A row past the end gives an empty map, and a role outside the published range, on either
        // side, gives an invalid QVariant.
        QCOMPARE(model.get(1), QVariantMap());
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        QVERIFY(!model.data(model.index(0), GadgetRowModel<ValueRow>::firstRole + 3).isValid());
        // find() gives access to the typed row itself, and null when no row has the id.
        QCOMPARE(model.find("a")->length, 5);
        QVERIFY(!model.find("b"));
    }
};

QTEST_MAIN(TestRowListModel)
#include "tst_rowlistmodel.moc"
