/*
 * Checks how far each label must rise so that none covers another. Labels are placed in list
 * order: earlier ones keep their place and later ones give way.
 */
#include "map/LabelStacking.h"

#include <QtTest>

using namespace rondevo::mercator;

using Boxes = std::vector<LabelBox>;
using Rises = std::vector<double>;
// Lets Qt Test carry both vector types as table columns.
Q_DECLARE_METATYPE(Boxes)
Q_DECLARE_METATYPE(Rises)

class TstLabelStacking : public QObject {
    Q_OBJECT

private slots:
    void labelsRiseOutOfEachOthersWay_data() {
        QTest::addColumn<Boxes>("boxes");
        QTest::addColumn<Rises>("rises");
        QTest::newRow("apart") << Boxes{{0, 100, 40, 14}, {50, 100, 40, 14}} << Rises{0, 0};
        QTest::newRow("side by side, touching")
            << Boxes{{0, 100, 40, 14}, {40, 100, 40, 14}} << Rises{0, 0};
        // The rise is the height of 14 plus a gap of 1.
        QTest::newRow("one spot") << Boxes{{0, 100, 40, 14}, {0, 100, 40, 14}} << Rises{0, 15};
        QTest::newRow("three at one spot")
            << Boxes{{0, 100, 40, 14}, {0, 100, 40, 14}, {0, 100, 40, 14}} << Rises{0, 15, 30};
        // The second label starts 5 lower, so it needs 5 more: 105 - 20 = 85, which is 15 from the
        // first.
        QTest::newRow("partly over") << Boxes{{0, 100, 40, 14}, {20, 105, 40, 14}} << Rises{0, 20};
        // Rising past the first puts it into a third, placed higher: it rises past that too.
        QTest::newRow("into another on the way up")
            << Boxes{{0, 100, 40, 14}, {0, 80, 40, 14}, {10, 100, 40, 14}} << Rises{0, 0, 35};
        QTest::newRow("none") << Boxes{} << Rises{};
    }
    void labelsRiseOutOfEachOthersWay() {
        QFETCH(Boxes, boxes);
        QFETCH(Rises, rises);
        QCOMPARE(stackLabels(boxes), rises);
    }
};

QTEST_APPLESS_MAIN(TstLabelStacking)
#include "tst_labelstacking.moc"
