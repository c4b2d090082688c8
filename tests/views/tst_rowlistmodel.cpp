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
        const bool changed = spec.endsWith('*');
        spec.remove('*');
        rows.append({{"id", spec}, {"value", changed ? spec + " changed" : spec}});
    }
    return rows;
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
        QTest::newRow("moved, changed, removed and inserted at once")
            << QStringList{"a", "b", "c", "d"} << QStringList{"x", "d*", "b", "y"} << false;
        QTest::newRow("emptied") << QStringList{"a", "b"} << QStringList{} << false;
        QTest::newRow("filled from empty") << QStringList{} << QStringList{"a", "b"} << false;
        QTest::newRow("duplicate ids start afresh")
            << QStringList{"a", "b"} << QStringList{"a", "a", "b"} << true;
    }

    void followsTheNewRows() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(bool, reset);

        RowListModel model({"id", "value"});
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(before));

        QList<QPersistentModelIndex> kept;
        for (int row = 0; row < model.rowCount(); ++row)
            kept.append(model.index(row));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.setRows(rowsOf(after));

        QCOMPARE(model.rows(), rowsOf(after));
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.data(model.index(row), Qt::UserRole + 1),
                     rowsOf(after).at(row).value("value"));
        }
        QCOMPARE(resets.size(), reset ? 1 : 0);
        if (reset)
            return;
        // A delegate's row follows its id wherever the row went, and disappears with it.
        for (int i = 0; i < kept.size(); ++i) {
            const QString id = rowsOf(before).at(i).value("id").toString();
            const int expected = model.indexOf(id);
            QCOMPARE(kept.at(i).isValid() ? kept.at(i).row() : -1, expected);
        }
    }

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
};

QTEST_MAIN(TestRowListModel)
#include "tst_rowlistmodel.moc"
