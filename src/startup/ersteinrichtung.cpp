#include "startup/ersteinrichtung.h"

#include "startup/pfadangabe.h"

#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>

int ersteinrichtungAusfuehren(const QString &arbeitsverzeichnis)
{
    // Never shown: it only owns the dialog.
    QMainWindow besitzer;
    besitzer.hide();
    const QString antwort = QFileDialog::getOpenFileName(
        &besitzer, QStringLiteral("Ersteinrichtung von Klangmal: Wo befindet sich ffmpeg.exe?"), arbeitsverzeichnis,
        QStringLiteral("ffmpeg.exe (ffmpeg.exe);;Alle Dateien (*.*)"));
    if (antwort.isEmpty())
        return 0;
    const QString fehler = pfadangabeSchreiben(QDir(arbeitsverzeichnis).absoluteFilePath(pfadangabeName), antwort);
    if (fehler.isEmpty())
        return 0;
    // Otherwise the next start would ask again with no word why.
    std::fprintf(stderr, "%s\n", qPrintable(fehler));
    QMessageBox::critical(&besitzer, QStringLiteral("Klangmal"), fehler);
    return 1;
}
