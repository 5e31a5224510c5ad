#pragma once

#include <QString>

// How the page is named to the user: the name „Speichern unter…“ proposes, the window's title,
// and the notice after a save. No widget: the window shows these texts as they are.

namespace ablauf {

constexpr auto standardSeitenname = u"feedback.html";

// The name proposed for the page of a session whose first photo comes from `ersteDatei`: after
// the picture's folder („…/Aufsatz-3/a.jpg“ → „feedback-Aufsatz-3.html“), so that one page per
// pupil's folder needs no typing; a page's own name when the first photo came from a page (it is
// being worked on further); „feedback.html“ otherwise.
QString vorgeschlagenerSeitenname(const QString &ersteDatei, bool ausSeite);

// A name the user typed into the save dialog, as the page will be called: without „.html“ or
// „.htm“ at its end it gets „.html“, so that the receiver's system opens it in the browser.
QString mitSeitenendung(const QString &pfad);

// The window's title: the page the next s writes and the program, with Qt's mark for unsaved work
// („feedback-Aufsatz-3.html[*] – Klangmal“).
QString fenstertitel(const QString &seitenname);

// The notice after every save: „Gespeichert: feedback-Aufsatz-3.html (12,4 MB) in ~/Schule/7b“.
// Name and folder never break inside: the line may wrap only between the notice's words.
QString gespeichertText(const QString &pfad, qint64 groesse);

} // namespace ablauf
