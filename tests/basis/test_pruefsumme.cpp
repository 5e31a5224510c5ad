// The checksum is XXH64 with seed 0: a value written into a journal by one build must mean the
// same to another. The expected values are those of the reference implementation (xxhsum -H1).
#include "basis/pruefsumme.h"

#include <QByteArray>
#include <QTest>

using namespace basis;

namespace {

// Bytes of a pattern that no lane of the hash sees twice in a row.
QByteArray muster(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 7 + 3) % 256);
    return b;
}

} // namespace

class test_pruefsumme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Lengths around the 4-, 8- and 32-byte steps of the algorithm.
    void referenz_data()
    {
        QTest::addColumn<int>("laenge");
        QTest::addColumn<quint64>("wert");
        const std::pair<int, quint64> werte[] = {
            {0, 0xef46db3751d8e999ull},    {1, 0x1f25c8d0bc1f4bb6ull},  {3, 0x31d2363f52e564c9ull},
            {4, 0x9bb64b7d66ee9fdaull},    {7, 0x9a7b149959ce60d8ull},  {8, 0xdab99d95c6f90092ull},
            {31, 0xa2aa5f33cc4a6119ull},   {32, 0x23c3c17ef790fd97ull}, {33, 0x50a7cfc7ba588784ull},
            {63, 0x5e3e54b431c7493cull},   {64, 0x0eb64b3ef6eeb01full}, {65, 0xa383b724b2bd12f1ull},
            {100, 0xa61f8d4c170fe531ull},  {1000, 0x5f235fa033f1a3fbull}, {65537, 0x8c846e275f1376aeull},
        };
        for (const auto &[laenge, wert] : werte)
            QTest::newRow(qPrintable(QString::number(laenge))) << laenge << wert;
    }
    void referenz()
    {
        QFETCH(int, laenge);
        QFETCH(quint64, wert);
        const QByteArray b = muster(laenge);
        QCOMPARE(pruefsumme::von(b), wert);
        // Fed in pieces of every size up to a few lanes, the value is the same.
        for (qsizetype stueck = 1; stueck <= 70; ++stueck) {
            pruefsumme p;
            for (qsizetype i = 0; i < b.size(); i += stueck)
                p.hinzu(QByteArrayView(b).sliced(i, std::min(stueck, b.size() - i)));
            QCOMPARE(p.wert(), wert);
        }
    }
};

QTEST_GUILESS_MAIN(test_pruefsumme)
#include "test_pruefsumme.moc"
