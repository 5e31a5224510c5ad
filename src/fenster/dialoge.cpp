#include "fenster/dialoge.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>

QString ersteinrichtungFragen(const QString &arbeitsverzeichnis)
{
    // Never shown: it only owns the dialog.
    QMainWindow besitzer;
    besitzer.hide();
    return QFileDialog::getOpenFileName(
        &besitzer, QStringLiteral("Ersteinrichtung von Klangmal: Wo befindet sich ffmpeg.exe?"), arbeitsverzeichnis,
        QStringLiteral("ffmpeg.exe (ffmpeg.exe);;Alle Dateien (*.*)"));
}

void meldungZeigen(meldungsart art, const QString &text, QWidget *eltern)
{
    const QString titel = QStringLiteral("Klangmal");
    switch (art) {
    case meldungsart::hinweis:
        QMessageBox::information(eltern, titel, text);
        break;
    case meldungsart::warnung:
        QMessageBox::warning(eltern, titel, text);
        break;
    case meldungsart::fehler:
        QMessageBox::critical(eltern, titel, text);
        break;
    }
}
