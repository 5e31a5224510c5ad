#pragma once

#include <QByteArray>

#include <cstddef>

// Whether `daten` is a whole MP3 file: ID3v2 tags if any, then MPEG audio layer III frames, each
// header valid and each frame followed by the next, up to the last byte (or an ID3v1 tag).
bool istMp3(const QByteArray &daten);

// Whether `daten` begins as an MP3 file does: an ID3v2 tag, or the header of an MPEG audio frame
// of any layer. What a page's reader asks of a recording: the page only carries it, the browser
// plays it.
bool beginntWieMp3(const QByteArray &daten);

// The most bytes an MP3 of `samples` samples at the capture rate can take: the format's highest
// bit rate, 320 kbit/s, and room for the tags. Two minutes come to less than 5 MB.
qint64 mp3Obergrenze(std::size_t samples);
