/*
 * Checks how a place's free-text category becomes a map style. Each row gives a category with the
 * group and symbol expected from PlaceStyle::forCategory, and a separate test pins the colour of
 * one group.
 */
#include "map/PlaceStyle.h"

#include <QtTest>

using rondevo::PlaceStyle;
using Group = PlaceStyle::Group;

// Lets Group be stored in a test table column and fetched again.
Q_DECLARE_METATYPE(Group)

class TstPlaceStyle : public QObject {
    Q_OBJECT

private slots:
    void groups_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<Group>("group");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("Vietnamese eatery") << "Quán ăn" << Group::Food << "fork.knife";
        // Without accents "banh" contains "an", so a match on those two letters must not win over
        // the bakery.
        QTest::newRow("banh before an") << "Bánh mì" << Group::Bakery << "birthday.cake.fill";
        QTest::newRow("milk tea") << "Trà sữa" << Group::Drinks << "mug.fill";
        QTest::newRow("empty") << "" << Group::Other << "mappin";
        // "bar" stands first in the text, yet Cafe wins: the order of the rules decides, not the
        // order of the words.
        QTest::newRow("bar and cafe: cafe first")
            << "Rooftop bar & cafe" << Group::Cafe << "cup.and.saucer.fill";
        QTest::newRow("capitals and accents") << "CÀ PHÊ" << Group::Cafe << "cup.and.saucer.fill";
        QTest::newRow("café") << "Café" << Group::Cafe << "cup.and.saucer.fill";
        QTest::newRow("beer club") << "Quán nhậu" << Group::Bar << "wineglass.fill";
        QTest::newRow("đ folds to d, no keyword") << "Điểm hẹn" << Group::Other << "mappin";
        QTest::newRow("vegetarian") << "Nhà hàng chay" << Group::Vegetarian << "leaf.fill";
        QTest::newRow("nuoc") << "Nước mía" << Group::Drinks << "mug.fill";
        QTest::newRow("an inside a word") << "Quán nướng" << Group::Food << "fork.knife";
        QTest::newRow("park") << "Park" << Group::Other << "mappin";
    }
    void groups() {
        QFETCH(QString, category);
        QFETCH(Group, group);
        QFETCH(QString, symbol);
        const PlaceStyle style = PlaceStyle::forCategory(category.toStdString());
        QCOMPARE(style.group, group);
        // Built from pointer and length, so the symbol needs no terminating null.
        QCOMPARE(QString::fromUtf8(style.symbol.data(), style.symbol.size()), symbol);
        // The flag is set for Other and for no other group in the table.
        QCOMPARE(style.platformTeal, group == Group::Other);
    }

    void colours() {
        const PlaceStyle food = PlaceStyle::forCategory("Restaurant");
        QCOMPARE(food.red, 0.88);
        QCOMPARE(food.green, 0.39);
        QCOMPARE(food.blue, 0.23);
    }
};

QTEST_APPLESS_MAIN(TstPlaceStyle)
#include "tst_placestyle.moc"
