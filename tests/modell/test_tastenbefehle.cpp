// The working window's key map: what each key and combination comes to, and that the map is one
// (no key with two commands, every command with a key for the menu).
#include "modell/tastenbefehle.h"

#include <QTest>

#include <set>

using namespace modell;

// Checks how a key with its modifiers is turned into a command, and that the key table has no
// clashes or gaps. wirkung() passes one row at a time to tastenwirkungVon and compares the whole
// answer: the command, if any, whether the press counts as a Strg or Umschalt shortcut, and
// whether the window takes it. eindeutig() walks tastenbelegungen() itself. The declaration here
// lets Qt::KeyboardModifiers serve as a column type of the test data.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Commands are cast to int and counted from 0 in eindeutig(), so -1 cannot be mistaken for one.
constexpr int keiner = -1; // no command

} // namespace

class test_tastenbefehle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // behandelt is separate from was: a key can be taken without a command, as Strg+W is, or left
    // alone, as x is. No row expects a command together with behandelt false.
    void wirkung_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<Qt::KeyboardModifiers>("mit");
        QTest::addColumn<int>("was");
        QTest::addColumn<bool>("strg");
        QTest::addColumn<bool>("umschalt");
        QTest::addColumn<bool>("behandelt");
        // A row's values must have exactly the column's type, so the single flags are held as
        // Qt::KeyboardModifiers.
        const Qt::KeyboardModifiers ohne = Qt::NoModifier, strg = Qt::ControlModifier, umschalt = Qt::ShiftModifier;
        const auto b = [](befehl x) { return int(x); };
        QTest::newRow("w") << int(Qt::Key_W) << ohne << b(befehl::wiedergeben) << false << false << true;
        QTest::newRow("e") << int(Qt::Key_E) << ohne << b(befehl::entfernen) << false << false << true;
        QTest::newRow("s") << int(Qt::Key_S) << ohne << b(befehl::speichern) << false << false << true;
        QTest::newRow("v") << int(Qt::Key_V) << ohne << b(befehl::verschicken) << false << false << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << ohne << b(befehl::anhalten) << false << false << true;
        QTest::newRow("F1") << int(Qt::Key_F1) << ohne << b(befehl::anleitung) << false << false << true;
        QTest::newRow("Pfeil ab") << int(Qt::Key_Down) << ohne << b(befehl::hinunter) << false << false << true;
        QTest::newRow("Pfeil auf") << int(Qt::Key_Up) << ohne << b(befehl::hinauf) << false << false << true;
        QTest::newRow("Leertaste") << int(Qt::Key_Space) << ohne << b(befehl::sprung) << false << false << true;
        QTest::newRow("Strg+Z") << int(Qt::Key_Z) << strg << b(befehl::rueckgaengig) << true << false << true;
        QTest::newRow("Strg+Y") << int(Qt::Key_Y) << strg << b(befehl::wiederholen) << true << false << true;
        QTest::newRow("Strg+Umschalt+Z") << int(Qt::Key_Z) << (strg | umschalt) << b(befehl::wiederholen) << true << true << true;
        // The same command as plain s; only strgKuerzel tells the two apart.
        QTest::newRow("Strg+S") << int(Qt::Key_S) << strg << b(befehl::speichern) << true << false << true;
        QTest::newRow("Strg+Umschalt+S") << int(Qt::Key_S) << (strg | umschalt) << b(befehl::speichernUnter) << true << true << true;
        QTest::newRow("Strg+O") << int(Qt::Key_O) << strg << b(befehl::hinzufuegen) << true << false << true;
        // Shortcuts without a job: taken, so that no comment key's press counts, and nothing done.
        QTest::newRow("Strg+Umschalt+Y") << int(Qt::Key_Y) << (strg | umschalt) << keiner << true << true << true;
        QTest::newRow("Strg+W") << int(Qt::Key_W) << strg << keiner << true << false << true;
        QTest::newRow("Strg+Plus") << int(Qt::Key_Plus) << strg << keiner << true << false << true;
        QTest::newRow("Umschalt+W") << int(Qt::Key_W) << umschalt << keiner << false << true << true;
        // Umschalt changes letters only; Alt and the keypad change nothing.
        QTest::newRow("Umschalt+Pfeil ab") << int(Qt::Key_Down) << umschalt << b(befehl::hinunter) << false << false << true;
        QTest::newRow("Alt+w") << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::AltModifier) << b(befehl::wiedergeben) << false << false << true;
        QTest::newRow("Pfeil ab am Ziffernblock") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::KeypadModifier) << b(befehl::hinunter)
                                                  << false << false << true;
        // Alt drops out while Strg still counts, so this is undo just as Strg+Z is.
        QTest::newRow("Strg+Alt+Z") << int(Qt::Key_Z) << (strg | Qt::AltModifier) << b(befehl::rueckgaengig) << true << false << true;
        // Keys the window leaves to others.
        QTest::newRow("Strg allein") << int(Qt::Key_Control) << strg << keiner << false << false << false;
        // The modifier's own press is left alone although its flag is set, unlike Umschalt+W,
        // which is taken.
        QTest::newRow("Umschalt allein") << int(Qt::Key_Shift) << umschalt << keiner << false << false << false;
        QTest::newRow("x") << int(Qt::Key_X) << ohne << keiner << false << false << false;
        QTest::newRow("F4 mit Alt") << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::AltModifier) << keiner << false << false << false;
    }
    void wirkung()
    {
        QFETCH(int, taste);
        QFETCH(Qt::KeyboardModifiers, mit);
        QFETCH(int, was);
        QFETCH(bool, strg);
        QFETCH(bool, umschalt);
        QFETCH(bool, behandelt);
        const tastenwirkung w = tastenwirkungVon(Qt::Key(taste), mit);
        // was is empty when there is no command; keiner takes its place so that both sides compare
        // as int.
        QCOMPARE(w.was ? int(*w.was) : keiner, was);
        QCOMPARE(w.strgKuerzel, strg);
        QCOMPARE(w.umschaltKuerzel, umschalt);
        QCOMPARE(w.behandelt, behandelt);
    }

    // One command per key, and a key for every command.
    void eindeutig()
    {
        std::set<int> tasten, befehle;
        for (const tastenbelegung &b : tastenbelegungen()) {
            // toCombined packs key and modifiers into one number, so S and Strg+S are different
            // entries and only a real repeat makes insert() report false. The message shows that
            // number in hex.
            QVERIFY2(tasten.insert(b.taste.toCombined()).second, qPrintable(QString::number(b.taste.toCombined(), 16)));
            befehle.insert(int(b.was));
        }
        // Holds only while sprung is the last value of befehl and the values run from 0 without
        // gaps. A command added behind it has to take its place here.
        QCOMPARE(int(befehle.size()), int(befehl::sprung) + 1);
    }
};

// No application object is created; the tests only call functions and read a table.
QTEST_APPLESS_MAIN(test_tastenbefehle)
#include "test_tastenbefehle.moc"
