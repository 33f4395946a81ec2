/*
 * Checks ExchangeSortOrder and SortNamesWithNumbers against exchangeSorted, a plain exchange sort
 * that compares names upper-cased and returns the permutation of original indices. Fixed rows pin
 * where equal names end up, seeded random tables compare whole permutations, and a last case
 * checks that a parallel number table is reordered along with its names.
 */
#include "link/NameSort.h"

#include <QtTest>

#include <random>

using namespace routelet;

namespace {

// Only ASCII a to z are raised, byte by byte, so Latin-1 letters and all other bytes compare
// unchanged.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The panel's exchange sort, written out as it has always run.
std::vector<std::size_t> exchangeSorted(const std::vector<std::string>& names) {
    std::vector<std::string> n = names;
    // index[k] holds the original position of the name now at k, so every swap of names is
    // mirrored here.
    std::vector<std::size_t> index(names.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    // This sort is not stable, because a swap with a later, smaller name can carry a name past its
    // equal. For {"cam","CAM","bar"}, i=0 swaps cam with bar, giving bar, CAM, cam and index 2, 1,
    // 0; CAM and cam then compare equal and stay.
    for (std::size_t i = 0; i < n.size(); ++i)
        for (std::size_t j = i + 1; j < n.size(); ++j)
            if (upper(n[i]) > upper(n[j])) {
                std::swap(n[i], n[j]);
                std::swap(index[i], index[j]);
            }
    return index;
}

}  // namespace

class TestNameSort : public QObject {
    Q_OBJECT
private slots:
    void equalNamesInTheExchangeSortsOrder_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("distinct names, any case") << QStringList{"beta", "Alpha", "gamma"} << QList<int>{1, 0, 2};
        // Traced in exchangeSorted, this gives 2, 1, 0, so CAM comes before cam.
        QTest::newRow("two equal names before a smaller one are swapped")
            << QStringList{"cam", "CAM", "bar"} << QList<int>{2, 1, 0};
        QTest::newRow("smaller name between equal ones keeps them")
            << QStringList{"cam", "bar", "CAM"} << QList<int>{1, 0, 2};
        QTest::newRow("equal names alone keep their order") << QStringList{"b", "B", "b"} << QList<int>{0, 1, 2};
    }
    void equalNamesInTheExchangeSortsOrder() {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, order);
        std::vector<std::string> n;
        for (const QString& s : names) n.push_back(s.toStdString());
        const std::vector<std::size_t> got = ExchangeSortOrder(n);
        // The result must match the reference sort and also the fixed order, which guards against
        // both drifting together.
        QCOMPARE(got, exchangeSorted(n));
        QCOMPARE(QList<int>(got.begin(), got.end()), order);
    }

    void sameOrderAsTheExchangeSortOnRandomTables() {
        // A fixed seed makes any failing table reproducible.
        std::mt19937 random(20240611);
        const std::vector<std::string> alphabets = {"aA", "abAB", "abcABC", "abcdefgh"};
        for (int round = 0; round < 3000; ++round) {
            const std::string& letters = alphabets[static_cast<std::size_t>(round) % alphabets.size()];
            // Counts run from 0 to 39, so empty tables are included.
            const std::size_t count = random() % 40;
            const std::size_t length = 1 + random() % 3;
            std::vector<std::string> names(count);
            for (std::string& name : names) {
                const std::size_t l = random() % 5 == 0 ? 0 : length;  // some empty, as unread entries are
                for (std::size_t c = 0; c < l; ++c) name.push_back(letters[random() % letters.size()]);
            }
            const std::vector<std::size_t> expected = exchangeSorted(names);
            if (ExchangeSortOrder(names) != expected) {
                std::string shown;
                for (const std::string& name : names) shown += "'" + name + "' ";
                QFAIL(qPrintable(QString::fromStdString("differs for: " + shown)));
            }
        }
    }

    void largeTableWithManyEqualNames() {
        std::mt19937 random(7);
        std::vector<std::string> names(1500);
        // Five one-letter stems, each followed by x, give many names that are equal when
        // upper-cased.
        for (std::string& name : names) name = std::string(1, "aAbBc"[random() % 5]) + "x";
        QCOMPARE(ExchangeSortOrder(names), exchangeSorted(names));
    }

    void numbersTravelWithTheirNames() {
        std::vector<std::string> names = {"cam", "CAM", "bar"};
        std::vector<std::int16_t> numbers = {7, 8, 9};
        SortNamesWithNumbers(names, numbers);
        QCOMPARE(names, (std::vector<std::string>{"bar", "CAM", "cam"}));
        // The numbers follow the same permutation 2, 1, 0 as the names.
        QCOMPARE(numbers, (std::vector<std::int16_t>{9, 8, 7}));
    }
};

QTEST_GUILESS_MAIN(TestNameSort)
#include "tst_NameSort.moc"
