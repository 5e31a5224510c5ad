// Qt's own texts in German whatever the system speaks: the program loads Qt's German translation
// (package qt6-translations-l10n) before any window. The test runs under the C locale.
#include "start/deutsch.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace start;

class test_deutsch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qtSprichtDeutsch()
    {
        QVERIFY(qEnvironmentVariable("LANG").isEmpty() || !qEnvironmentVariable("LANG").startsWith(u"de"));
        const std::unique_ptr<QTranslator> deutsch = deutschLaden(*qApp);
        QVERIFY2(deutsch, "qtbase_de.qm fehlt (Paket qt6-translations-l10n)");

        // The standard buttons of a message box.
        QMessageBox m(QMessageBox::Question, QStringLiteral("Klangmal"), QStringLiteral("?"),
                      QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No | QMessageBox::Save | QMessageBox::Discard);
        QCOMPARE(m.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(m.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
        QCOMPARE(m.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
        QCOMPARE(m.button(QMessageBox::Save)->text(), QStringLiteral("Speichern"));
        QCOMPARE(m.button(QMessageBox::Discard)->text(), QStringLiteral("Verwerfen"));

        // Qt's own file dialog, where the platform has none.
        QFileDialog d(nullptr, QStringLiteral("Klangmal"));
        d.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Suchen in:"));
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text(), QStringLiteral("Datei&name:"));
        QStringList knoepfe;
        for (const QPushButton *k : d.findChildren<QPushButton *>())
            knoepfe << k->text();
        QVERIFY2(knoepfe.contains(QStringLiteral("&Öffnen")) && knoepfe.contains(QStringLiteral("Abbrechen")), qPrintable(knoepfe.join(u' ')));

        // Numbers and dates in the dialogs in German form.
        QCOMPARE(QLocale().language(), QLocale::German);
        QCOMPARE(QLocale().toString(1.5), QStringLiteral("1,5"));
    }
};

QTEST_MAIN(test_deutsch)
#include "test_deutsch.moc"
